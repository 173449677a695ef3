// The till's catalogue figures:
//  - a search text typed into the till to its grid updated and painted (PosCatalogueFilter to
//    PosProducts to the ProductGrid's model and the cards in view drawn), at 50,000 products,
//    against the same LIKE statement stepped through bare SQLite on the same connection;
//  - a scanned code to its product (PosRepository::findByCode) at 100,000 products, both a
//    product's own code and a variant's barcode, against a bare select of the product by its
//    code: first on the schema as the application makes it, then again once the code columns
//    are indexed (ix_products_code, ix_product_variants_code, ix_product_variants_barcode).
// Measured and baseline runs alternate, so both see the machine in the same state.
#include "core/db/app_database.h"
#include "features/pos/data/pos_repository.h"
#include "features/pos/providers/pos_providers.h"
#include "features/pos/ui/widgets/product_grid.h"
#include "offline_bench_scope.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kSearchProducts = 50000;
constexpr int kLookupProducts = 100000;
constexpr int kSearchRounds = 10;
constexpr int kLookupRounds = 2000;
// Each lookup reads the whole catalogue while the codes have no index.
constexpr int kUnindexedRounds = 50;

using Bench = OfflineBenchScope;

void seed(Bench &b, int from, int to)
{
    auto seeded = b.db().transaction([from, to](SqlConnection &c) {
        for (int i = from; i < to; ++i) {
            const QString id = u"p-%1"_qs.arg(i);
            c.execute(u"INSERT INTO products (id, name, code, name_ar, selling_price, created_at) "
                      "VALUES (?, ?, ?, ?, ?, ?)"_qs,
                      {id, u"Product %1"_qs.arg((qint64(i) * 7919) % kLookupProducts, 6, 10, QLatin1Char('0')),
                       u"C%1"_qs.arg(i), u"منتج %1"_qs.arg(i), double(i % 500) + 0.5, qint64(1700000000 + i)});
            c.execute(u"INSERT INTO product_variants (id, product_id, name, code, barcode) VALUES (?, ?, ?, ?, ?)"_qs,
                      {u"v-%1"_qs.arg(i), id, u"Size %1"_qs.arg(i % 7), u"VC%1"_qs.arg(i),
                       u"62%1"_qs.arg(i, 8, 10, QLatin1Char('0'))});
        }
    });
    QCoro::waitFor(seeded);
}

// Steps the statement through SQLite's own API, reading every column.
qint64 bareRows(SqlConnection &c, const QString &sql, const QString &arg)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(c.handle(), text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("prepare failed: %s", sqlite3_errmsg(c.handle()));
    const QByteArray utf8 = arg.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    qint64 rows = 0;
    qint64 sink = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int col = 0; col < columns; ++col)
            if (sqlite3_column_type(stmt, col) == SQLITE_TEXT)
                sink += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                                          sqlite3_column_bytes(stmt, col))
                            .size();
            else
                sink += sqlite3_column_int64(stmt, col);
        ++rows;
    }
    sqlite3_finalize(stmt);
    return sink == -1 ? -1 : rows;
}

struct Timing
{
    qint64 measured = 0;
    qint64 bare = 0;
};

qint64 timeBare(Bench &b, const QString &sql, const QString &arg, qint64 *rows)
{
    QElapsedTimer t;
    t.start();
    *rows = QCoro::waitFor(b.db().run([sql, arg](SqlConnection &c) { return bareRows(c, sql, arg); }));
    return t.nsecsElapsed();
}

Timing benchSearch(Bench &b)
{
    PosCatalogueFilter &filter = b.scope->service<PosCatalogueFilter>();
    PosCategories categories(*b.scope, nullptr);
    PosProducts shown(*b.scope, categories, nullptr);
    // The grid as the till shows it beside the cart on a desktop window.
    ProductGrid grid(*b.scope, shown, {});
    grid.resize(760, 720);
    grid.show();
    const QString sql = u"SELECT * FROM products WHERE "_qs + PosRepository::searchCondition() + u" ORDER BY name"_qs;
    // Texts that each find a good share of the catalogue, so the grid has something to redraw.
    const QStringList texts{u"12"_qs, u"34"_qs, u"منتج 4"_qs, u"C9"_qs, u"5"_qs};
    const auto typed = [&](const QString &text) -> size_t {
        // A different text first, so the one measured starts a query of its own.
        filter.setSearchQuery(u"~"_qs);
        while (!shown.isLoaded() || !shown.products().empty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        bool updated = false;
        QMetaObject::Connection once = QObject::connect(&grid, &ProductGrid::shown, [&] { updated = true; });
        QElapsedTimer t;
        t.start();
        filter.setSearchQuery(text);
        while (!updated)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The cards in view drawn with the new rows.
        grid.listView()->viewport()->repaint();
        const qint64 took = t.nsecsElapsed();
        QObject::disconnect(once);
        return size_t(took);
    };
    Timing r;
    qint64 rows = 0;
    timeBare(b, sql, PosRepository::searchPattern(texts.front()), &rows);
    typed(texts.front());
    for (int round = 0; round < kSearchRounds; ++round) {
        const QString text = texts.at(round % texts.size());
        r.bare += timeBare(b, sql, PosRepository::searchPattern(text), &rows);
        r.measured += qint64(typed(text));
        if (qint64(grid.model()->rowCount()) != rows || rows == 0)
            qFatal("the grid shows %d products, the bare statement %lld", grid.model()->rowCount(), rows);
    }
    return r;
}

struct LookupTiming
{
    qint64 ownCode = 0;
    qint64 barcode = 0;
    qint64 bare = 0;
};

LookupTiming benchLookup(Bench &b, int rounds)
{
    PosRepository &repository = b.scope->service<PosRepository>();
    const QString sql = u"SELECT * FROM products WHERE code = ? LIMIT 1"_qs;
    LookupTiming r;
    qint64 rows = 0;
    timeBare(b, sql, u"C1"_qs, &rows);
    QCoro::waitFor(repository.findByCode(u"C1"_qs));
    for (int round = 0; round < rounds; ++round) {
        const int i = int((qint64(round) * 104729) % kLookupProducts);
        const QString code = u"C%1"_qs.arg(i);
        const QString barcode = u"62%1"_qs.arg(i, 8, 10, QLatin1Char('0'));
        r.bare += timeBare(b, sql, code, &rows);
        if (rows != 1)
            qFatal("the bare select found %lld rows for %s", rows, qPrintable(code));
        QElapsedTimer t;
        t.start();
        const std::optional<Product> own = QCoro::waitFor(repository.findByCode(code));
        r.ownCode += t.nsecsElapsed();
        t.restart();
        const std::optional<Product> scanned = QCoro::waitFor(repository.findByCode(barcode));
        r.barcode += t.nsecsElapsed();
        const QString id = u"p-%1"_qs.arg(i);
        if (!own || own->id != id || !scanned || scanned->id != id)
            qFatal("the lookup of %s or %s missed %s", qPrintable(code), qPrintable(barcode), qPrintable(id));
    }
    return r;
}

double ms(qint64 ns, int runs)
{
    return double(ns) / 1e6 / runs;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Bench b;
    seed(b, 0, kSearchProducts);
    const Timing search = benchSearch(b);
    std::printf("search typed to grid updated and painted at %d products: %.2f ms against bare LIKE %.2f ms per run "
                "(target under 150 ms)\n",
                kSearchProducts, ms(search.measured, kSearchRounds), ms(search.bare, kSearchRounds));

    seed(b, kSearchProducts, kLookupProducts);
    const auto reportLookup = [](const char *schema, const LookupTiming &lookup, int rounds) {
        std::printf("code to product at %d products, %s: own code %.3f ms, variant barcode %.3f ms, against bare "
                    "select by code %.3f ms per lookup (target under 1 ms)\n",
                    kLookupProducts, schema, ms(lookup.ownCode, rounds), ms(lookup.barcode, rounds),
                    ms(lookup.bare, rounds));
    };
    reportLookup("schema as made", benchLookup(b, kUnindexedRounds), kUnindexedRounds);
    QCoro::waitFor(b.db().run([](SqlConnection &c) {
        c.execute(u"CREATE INDEX IF NOT EXISTS ix_products_code ON products(code)"_qs);
        c.execute(u"CREATE INDEX IF NOT EXISTS ix_product_variants_code ON product_variants(code)"_qs);
        c.execute(u"CREATE INDEX IF NOT EXISTS ix_product_variants_barcode ON product_variants(barcode)"_qs);
    }));
    reportLookup("code columns indexed", benchLookup(b, kLookupRounds), kLookupRounds);
    return 0;
}
