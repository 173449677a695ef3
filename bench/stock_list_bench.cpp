// The stock list on a device holding 20,000 active products: a change of the search text, from
// the call that sets it to the model holding the new first page (the repository's page read on
// the database worker, its rows mapped and delivered on the UI thread), against the same LIKE
// query run bare on a connection of its own to the same file, its rows stepped and their columns
// read. The two alternate, one search text after another. Target: a ratio of at most 1.5.
#include "bench_stats.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/utils/device_info.h"
#include "features/stock/providers/stock_list_model.h"
#include "features/stock/providers/stock_list_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kProducts = 20000;
constexpr int kRounds = 60;
constexpr int kWarmUp = 6;

const char *const kWords[] = {"Tea", "Rice", "Dates", "Coffee", "Sugar", "Flour", "Oil", "Salt", "Honey", "Milk"};

void seed(AppDatabase &db)
{
    auto seeded = db.transaction([](SqlConnection &c) {
        for (int i = 0; i < kProducts; ++i)
            c.execute(u"INSERT INTO products (id, name, name_ar, code, selling_price, purchase_price, quantity) "
                      u"VALUES (?, ?, ?, ?, 10, 6, ?)"_qs,
                      {u"p-%1"_qs.arg(i, 6, 10, QLatin1Char('0')),
                       QString::fromLatin1(kWords[i % 10]) + u" %1"_qs.arg(i), u"منتج %1"_qs.arg(i),
                       u"C%1"_qs.arg(i * 7919 % 100000, 5, 10, QLatin1Char('0')), double(i % 50)});
    });
    QCoro::waitFor(seeded);
}

// The page the repository reads, by hand.
qint64 bareQuery(sqlite3 *db, const QByteArray &pattern)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT * FROM products WHERE active = 1 AND (name LIKE ?1 OR code LIKE ?1 OR name_ar LIKE "
                           "?1) ORDER BY name, id LIMIT ? OFFSET ?",
                           -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("prepare failed: %s", sqlite3_errmsg(db));
    sqlite3_bind_text(stmt, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
    sqlite3_bind_int(stmt, 2, StockListModel::pageSize);
    sqlite3_bind_int(stmt, 3, 0);
    qint64 bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int col = 0; col < sqlite3_column_count(stmt); ++col)
            bytes += sqlite3_column_bytes(stmt, col);
    sqlite3_finalize(stmt);
    if (bytes == 0)
        qFatal("the bare query found nothing");
    return t.nsecsElapsed();
}

qint64 modelSearch(StockListState &state, StockListModel &model, const QString &text)
{
    QElapsedTimer t;
    t.start();
    state.setSearch(text);
    while (model.status() != StockListModel::Status::rows)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    const qint64 elapsed = t.nsecsElapsed();
    if (model.rowCount() == 0)
        qFatal("the model found nothing for %s", qPrintable(text));
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto preferences = std::make_unique<SettingsPreferences>(dir.filePath(QStringLiteral("bench.ini")));
    DeviceInfo::init(*preferences);
    AppScope scope(dir.path(), std::move(preferences), std::make_unique<MemorySecureStore>());
    seed(scope.appDatabase());

    sqlite3 *bare = nullptr;
    if (sqlite3_open_v2(scope.appDatabase().filePath().toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        qFatal("the bare connection did not open");

    StockListState &state = scope.service<StockListState>();
    StockListModel model(scope);
    while (model.status() != StockListModel::Status::rows)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    std::vector<qint64> viaModel, viaBare;
    for (int round = 0; round < kRounds + kWarmUp; ++round) {
        // A new text every round, so the model never answers from what it holds.
        const QString text = QString::fromLatin1(kWords[round % 10]) + u' ' + QString::number(round % 9 + 1);
        const qint64 m = modelSearch(state, model, text);
        const qint64 b = bareQuery(bare, (u'%' + text + u'%').toUtf8());
        if (round >= kWarmUp) {
            viaModel.push_back(m);
            viaBare.push_back(b);
        }
    }
    sqlite3_close(bare);
    const double m = median(viaModel);
    const double b = median(viaBare);
    std::printf("stock list over %d active products, search change to delivered first page:\n", kProducts);
    std::printf("  model   median %.3f ms\n  bare    median %.3f ms\n  ratio   %.2f (target <= 1.5)\n", m / 1e6,
                b / 1e6, m / b);
    return 0;
}
