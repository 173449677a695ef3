// Stock takes on a device signed in where nothing answers, its engine paused:
//  (a) StockTakeRepository::create of a full stock take over 10,000 active products, 2,000 of
//      them with three active variants (14,000 lines), from the call to its commit, the store
//      entry with every line included, against the same lines inserted by hand in one bare SQLite
//      transaction on the same connection, alternating. Target: a create under 1 s.
//  (b) a plus press on the count screen of a 2,000-line stock take, from the press to the pill,
//      the border and the bottom bar repainted from the stored line, with the longest stretch
//      the interface thread was held meanwhile (a 1 ms timer notes each gap). Targets: under
//      50 ms to the repaint, no block over 16 ms.
#include "bench_stats.h"
#include "offline_bench_scope.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/utils/device_info.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/providers/stock_take_items_model.h"
#include "features/stock_take/ui/screens/stock_take_count_screen.h"
#include "features/stock_take/ui/widgets/stock_take_count_delegate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// BareLines' join turns these into 14,000 lines: 8,000 products without variants give one each,
// and 2,000 with three variants give 6,000.
constexpr int kProducts = 10000;
constexpr int kWithVariants = 2000;
constexpr int kVariantsEach = 3;
// An even number, so the create and the bare insert each go first in half of the rounds, four of
// the eight.
constexpr int kCreates = 8;
constexpr int kCountLines = 2000;
// Counted presses only; benchPlus makes five more before them that are left out of the figures.
constexpr int kPresses = 60;

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Takes nanoseconds, as QElapsedTimer gives them: 1,500,000 becomes 1.5.
double ms(double ns)
{
    return ns / 1e6;
}

void seedCatalogue(OfflineBenchScope &b)
{
    auto seeded = b.db().transaction([](SqlConnection &c) {
        for (int i = 0; i < kProducts; ++i) {
            const QString id = uuid();
            const bool variants = i < kWithVariants;
            c.execute(u"INSERT INTO products (id, server_id, name, selling_price, purchase_price, quantity, "
                      u"has_variants) VALUES (?, ?, ?, 10, 6, ?, ?)"_qs,
                      {id, QString::number(1000 + i), u"Product %1"_qs.arg(i, 5, 10, QLatin1Char('0')),
                       double(i % 37), qint64(variants)});
            // The first 2,000 products get variants, the rest skip the loop. The factor 3 in the
            // variant's server id has to follow kVariantsEach: with four variants, product 0's
            // last and product 1's first would both be 50003. As it stands the ids run from 50000
            // to 55999, clear of the products' 1000 to 10999.
            for (int v = 0; variants && v < kVariantsEach; ++v)
                c.execute(u"INSERT INTO product_variants (id, server_id, product_id, name, quantity, sort_order) "
                          u"VALUES (?, ?, ?, ?, ?, ?)"_qs,
                          {uuid(), QString::number(50000 + i * 3 + v), id, u"Size %1"_qs.arg(v), double(v + 2),
                           qint64(v)});
        }
    });
    QCoro::waitFor(seeded);
}

// For statements that take no parameters and whose rows nobody needs. A failure ends the process,
// so no figure is printed from a half-done run.
void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s failed: %s", sql, sqlite3_errmsg(db));
}

// The same lines by hand: one transaction, the statement prepared once.
struct BareLines
{
    // The texts are kept as UTF-8, so their conversion is done before the clock of a bare run
    // starts.
    struct Line
    {
        QByteArray product;
        QByteArray name;
        double quantity;
    };
    std::vector<Line> lines;

    explicit BareLines(AppDatabase &db)
    {
        lines = QCoro::waitFor(db.run([](SqlConnection &c) {
            std::vector<Line> out;
            // The left join gives a product one row per variant, or a single row with null variant
            // columns. Product 3's second variant becomes "Product 00003 - Size 1" with the
            // variant's quantity, 3. For a product without variants, ' - ' joined to null is null,
            // so COALESCE leaves the bare name and the product's own quantity.
            c.forEachRow(u"SELECT p.id AS id, p.name || COALESCE(' - ' || v.name, '') AS name, "
                         u"COALESCE(v.quantity, p.quantity) AS q FROM products p LEFT JOIN product_variants v ON "
                         u"v.product_id = p.id ORDER BY p.name"_qs,
                         {}, [&out](const SqlRow &row) {
                             out.push_back({row.text(u"id").toUtf8(), row.text(u"name").toUtf8(), row.real(u"q")});
                         });
            return out;
        }));
    }

    void write(sqlite3 *db) const
    {
        sqlite3_stmt *insert = nullptr;
        if (sqlite3_prepare_v2(db,
                               "INSERT INTO stock_take_items (id, stock_take_id, product_id, product_name, "
                               "system_quantity, counted_quantity, variance, synced) VALUES (?, 'bare', ?, ?, ?, 0, ?, 0)",
                               -1, &insert, nullptr) != SQLITE_OK)
            qFatal("prepare failed: %s", sqlite3_errmsg(db));
        // SQLite refuses a BEGIN inside an open transaction, so write() has to be called through
        // run() and not transaction(). IMMEDIATE takes the write lock here instead of at the first
        // insert.
        exec(db, "BEGIN IMMEDIATE");
        for (const Line &l : lines) {
            const QByteArray id = uuid().toUtf8();
            // This id's buffer ends with the iteration while its binding lasts until the next one,
            // so SQLite copies it. The product and name below stay in lines past the finalize and
            // are bound without a copy.
            sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, l.product.constData(), int(l.product.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, l.name.constData(), int(l.name.size()), SQLITE_STATIC);
            sqlite3_bind_double(insert, 4, l.quantity);
            // Counted less system quantity: nothing is counted yet, so a line with 5 in stock
            // starts at -5.
            sqlite3_bind_double(insert, 5, -l.quantity);
            if (sqlite3_step(insert) != SQLITE_DONE)
                qFatal("bare insert failed: %s", sqlite3_errmsg(db));
            // A stepped statement must be reset before it can be bound again. The old bindings
            // survive the reset, and the next round overwrites all five.
            sqlite3_reset(insert);
        }
        exec(db, "COMMIT");
        sqlite3_finalize(insert);
        // Takes the rows out again, so they do not pile up from run to run.
        exec(db, "DELETE FROM stock_take_items WHERE stock_take_id = 'bare'");
    }
};

void benchCreate(OfflineBenchScope &b)
{
    StockTakeRepository &takes = b.scope->service<StockTakeRepository>();
    const BareLines bare(b.db());
    std::printf("(a) a full stock take over %d products (%d with %d variants): %zu lines\n", kProducts, kWithVariants,
                kVariantsEach, bare.lines.size());
    const auto timeCreate = [&] {
        QElapsedTimer t;
        t.start();
        const QString id = must(takes.create(DateTime::now(), {}, u"ST-0001"_qs, u"full"_qs, {}));
        // Read before the clean-up below, so the deletes are not part of the create's time.
        const qint64 elapsed = t.nsecsElapsed();
        // Each run starts from the same tables.
        QCoro::waitFor(b.db().rawExecute(u"DELETE FROM stock_take_items WHERE stock_take_id = ?"_qs, {id}));
        QCoro::waitFor(b.db().rawExecute(u"DELETE FROM stock_takes WHERE id = ?"_qs, {id}));
        QCoro::waitFor(b.db().rawExecute(u"DELETE FROM sync_queue"_qs));
        return elapsed;
    };
    const auto timeBare = [&] {
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(b.db().run([&bare](SqlConnection &c) { bare.write(c.handle()); }));
        return t.nsecsElapsed();
    };
    // One uncounted run of each, so first-use costs such as cold caches stay out of the medians.
    timeCreate();
    timeBare();
    std::vector<qint64> creates, bares;
    for (int i = 0; i < kCreates; ++i) {
        // The order flips every round, so neither kind always runs in the state the other has just
        // left.
        if (i % 2) {
            creates.push_back(timeCreate());
            bares.push_back(timeBare());
        } else {
            bares.push_back(timeBare());
            creates.push_back(timeCreate());
        }
    }
    const double createMs = ms(median(creates));
    const double bareMs = ms(median(bares));
    std::printf("    create with its store entry: median %.1f ms (worst %.1f ms) over %d runs\n", createMs,
                ms(double(*std::max_element(creates.begin(), creates.end()))), kCreates);
    std::printf("    the same lines inserted bare: median %.1f ms, ratio %.2f\n", bareMs, createMs / bareMs);
    // The median decides here; a single slow create shows only as the worst figure above.
    std::printf("    target: under 1 s: %s\n", createMs < 1000.0 ? "met" : "MISSED");
}

void benchPlus(OfflineBenchScope &b)
{
    const QString id = uuid();
    auto seeded = b.db().transaction([id](SqlConnection &c) {
        c.execute(u"INSERT INTO stock_takes (id, reference, status, date, scope_type, synced, created_at) VALUES "
                  u"(?, 'ST-0002', 'in_progress', 1772700000, 'full', 0, 1772700000)"_qs,
                  {id});
        // Zero-padded names sort in the order of insertion, and every line starts uncounted: 5 in
        // the system, variance -5.
        for (int i = 0; i < kCountLines; ++i)
            c.execute(u"INSERT INTO stock_take_items (id, stock_take_id, product_id, product_name, system_quantity, "
                      u"counted_quantity, variance, synced) VALUES (?, ?, ?, ?, 5, 0, -5, 0)"_qs,
                      {uuid(), id, uuid(), u"Line %1"_qs.arg(i, 4, 10, QLatin1Char('0'))});
    });
    QCoro::waitFor(seeded);

    StockTakeCountScreen screen(*b.scope, id);
    screen.resize(1280, 900);
    screen.show();
    QElapsedTimer loading;
    loading.start();
    // The lines arrive through the event loop, so it has to be run for the screen to leave its
    // loading view.
    while (screen.view() == StockTakeCountScreen::View::loading && loading.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Handles what the change of view left posted, so that it does not fall into the first press.
    QCoreApplication::processEvents();

    // The interface thread's gaps: a 1 ms timer notes the longest time between two of its ticks.
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    ticker.setInterval(1);
    // While the thread is free, ticks come about 1 ms apart; a handler that holds it for 20 ms
    // delays the next tick, and that gap is noted. The lambda refers to locals declared before the
    // ticker, which therefore outlive it.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });

    bool painted = false;
    struct PaintWatch : QObject
    {
        bool *painted;
        explicit PaintWatch(bool *p) : painted(p) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                *painted = true;
            // False lets the event go on to the viewport, which still has to paint itself.
            return false;
        }
    } watch(&painted);
    screen.listView()->viewport()->installEventFilter(&watch);

    std::vector<qint64> presses;
    std::vector<qint64> gaps;
    for (int i = 0; i < kPresses + 5; ++i) {
        const QModelIndex first = screen.model()->index(0);
        const double before = screen.model()->itemAt(0)->countedQuantity;
        painted = false;
        ticker.start();
        // Restarted together with the ticker, or the pause since the last press would count as a
        // gap.
        sinceTick.restart();
        longestGap = 0;
        QElapsedTimer t;
        t.start();
        screen.cards()->increment(first);
        // A press is over once the model's count differs from the one before it and the viewport
        // has painted since the press. After 5 seconds the wait ends regardless, and the time
        // spent is recorded as it is.
        while ((screen.model()->itemAt(0)->countedQuantity == before || !painted) && t.elapsed() < 5000) {
            // With the new count in and no paint seen, one is asked for. Qt merges repeated
            // update() calls, so asking on every turn does not queue a paint for each.
            if (screen.model()->itemAt(0)->countedQuantity != before && !painted)
                screen.listView()->viewport()->update();
            // The 1 ms limit brings control back to the loop's condition even while events keep
            // coming.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        const qint64 elapsed = t.nsecsElapsed();
        ticker.stop();
        if (i >= 5) {
            presses.push_back(elapsed);
            gaps.push_back(longestGap);
        }
    }
    const double pressMs = ms(median(presses));
    // The block target is judged on the worst press, unlike the repaint target, which takes the
    // median: one gap of 20 ms among the 60 presses misses it.
    const double worstGap = ms(double(*std::max_element(gaps.begin(), gaps.end())));
    std::printf("(b) plus on a %d-line count screen to the repainted line and bar: median %.1f ms (worst %.1f ms) over "
                "%d presses\n",
                kCountLines, pressMs, ms(double(*std::max_element(presses.begin(), presses.end()))), kPresses);
    std::printf("    longest stretch the interface thread was held: %.1f ms (median of the presses' longest %.1f ms)\n",
                worstGap, ms(median(gaps)));
    std::printf("    targets: under 50 ms: %s; no block over 16 ms: %s\n", pressMs < 50.0 ? "met" : "MISSED",
                worstGap <= 16.0 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this has to come
    // first. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OfflineBenchScope b;
    QElapsedTimer seeding;
    seeding.start();
    // The catalogue has to be in place before benchCreate, whose full stock take and bare lines
    // are both drawn from it.
    seedCatalogue(b);
    std::printf("seeded %d products in %.0f ms\n", kProducts, ms(double(seeding.nsecsElapsed())));
    benchCreate(b);
    benchPlus(b);
    return 0;
}
