// The product pull's figure against the loopback tenant server started in this process, on a
// thread of its own: 20,000 products in 100 scripted pages of 200, pulled into an empty table by
// the product pull (requests, reply guard, readers, a transaction per page with a savepoint per
// record, id maps, cursor), against a bare prepared insert of the same rows in the same number
// of transactions. The two run in alternating rounds, so both see the machine in the same state.
#include "core/api/http_client.h"
#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/pull/product_pull.h"
#include "core/sync/pull/pull_context.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/device_info.h"
#include "signed_in_bench.h"
#include "tenant_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

// The page and row counts feed both sides: makePages builds the rows from them, pullOnce checks
// its row count against kRows, and main divides kRows by the median seconds. 100 pages of 200 make
// 20,000 rows, and since both loops commit by page, changing kPageSize also changes how many rows
// share a transaction.
constexpr int kPages = 100;
constexpr int kPageSize = 200;
constexpr int kRows = kPages * kPageSize;
// An odd number of rounds gives median a true middle value.
constexpr int kRounds = 5;

// Builds the pages once, from the row number alone, so each round and each side works on identical
// data.
std::vector<json> makePages()
{
    std::vector<json> pages;
    for (int p = 0; p < kPages; ++p) {
        json list = json::array();
        for (int i = 0; i < kPageSize; ++i) {
            // Numbers run on across pages from 1: page 0 holds 1 to 200 and page 99 holds 19,801
            // to 20,000. They must stay distinct, because they become server_id values under a
            // unique index, and a repeat would stop the bare insert.
            const int id = p * kPageSize + i + 1;
            list.push_back({{"id", id},
                            {"title", {{"en", "Product " + std::to_string(id)}, {"ar", "منتج " + std::to_string(id)}}},
                            {"product_code", "P-" + std::to_string(id)},
                            {"selling_price", 10.5 + id % 100},
                            {"purchase_price", 7.25},
                            {"quantity", id % 40},
                            {"tax", 15},
                            {"discount", 0},
                            {"reorder_level", 5},
                            {"version", 1}});
        }
        pages.push_back(json{{"products", std::move(list)}, {"total", kRows}});
    }
    return pages;
}

struct Bench : SignedInBench
{
    // Creates the same partial unique index that bareOnce puts on its own table, so both sides pay
    // for keeping it up on every insert.
    Bench()
    {
        QCoro::waitFor(scope->appDatabase().rawExecute(
            u"CREATE UNIQUE INDEX IF NOT EXISTS uq_products_server_id ON products(server_id) WHERE server_id IS NOT NULL"_qs));
    }

    // Fixes the path for the product list. The base call is qualified because this function hides
    // the base name.
    void script(const std::vector<json> &pages) { SignedInBench::script(u"/product/list"_qs, pages); }

    // Seconds for one pull of every page into an empty table.
    double pullOnce(const std::vector<json> &pages)
    {
        // Everything up to the timer puts the bench back to its starting state and stays out of
        // the figure. The rows, the saved sync timestamp and the id maps have to go together: a
        // cursor or map entry left from the last round would describe rows that have just been
        // deleted.
        QCoro::waitFor(scope->appDatabase().rawExecute(u"DELETE FROM products"_qs));
        SyncTimestamps::clear(scope->preferences(), u"products"_qs);
        maps = {};
        script(pages);
        PullContext ctx{scope->appDatabase(), scope->tenantHttpClient(), scope->preferences(), maps};
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(ProductPull::run(ctx));
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        // Counted after the clock has been read. A pull that dropped rows would otherwise pass for
        // a fast one.
        const SqlRows count = QCoro::waitFor(scope->appDatabase().rawSelect(u"SELECT COUNT(*) FROM products"_qs));
        if (count.front().integer(u"COUNT(*)") != kRows)
            qFatal("the pull stored %lld rows", static_cast<long long>(count.front().integer(u"COUNT(*)")));
        return seconds;
    }
};

// The same pages fetched and parsed alone, nothing written: seconds.
double fetchOnce(Bench &b, const std::vector<json> &pages)
{
    b.script(pages);
    auto client = b.scope->tenantHttpClient();
    QElapsedTimer timer;
    timer.start();
    // The requests go one after another, each waited for before the next. The offset sent is the
    // page number, 1 to 100, not a count of rows to skip.
    for (int page = 1; page <= kPages; ++page) {
        const HttpResponse reply =
            QCoro::waitFor(client->get(u"/product/list?limit=200&offset="_qs + QString::number(page)));
        // Parsing belongs to the measured time, so this check stays inside the timed loop.
        if (!reply.json())
            qFatal("page %d did not parse", page);
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// The same rows by a bare prepared insert, in a file of the same form and journal, a transaction
// per page: seconds.
double bareOnce(const QString &path, const std::vector<json> &pages)
{
    SqlConnection conn(path);
    conn.useWriteAheadLog();
    conn.executeScript(ProductsTable::info().createTableSql());
    // The file is kept between rounds, so the last round's rows are deleted here, before the clock
    // starts; their server ids would otherwise clash with the new ones.
    conn.executeScript(u"CREATE UNIQUE INDEX IF NOT EXISTS uq_products_server_id ON products(server_id) "
                       "WHERE server_id IS NOT NULL; DELETE FROM products"_qs);
    sqlite3 *db = conn.handle();
    sqlite3_stmt *insert = nullptr;
    // Every column the pull writes, with the values it writes.
    sqlite3_prepare_v2(db,
                       "INSERT INTO products (id, server_id, name, name_ar, code, selling_price, purchase_price, "
                       "quantity, tax, discount, discount_type, product_type, active, reorder_level, has_variants, "
                       "multi_unit_enabled, version, synced, last_synced, created_at, updated_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'flat', 'product', 1, ?, 0, 0, ?, 1, ?, ?, ?)",
                       -1, &insert, nullptr);
    QElapsedTimer timer;
    timer.start();
    for (const json &page : pages) {
        // One transaction per page, as in the pull: 200 inserts to a commit, 100 commits in all.
        // IMMEDIATE takes the write lock at the start rather than at the first insert.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const json &r : page["products"]) {
            // A fresh id for each row, made inside the timed loop, so its cost counts towards the
            // baseline.
            const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8();
            const std::string serverId = std::to_string(r["id"].get<int>());
            // References into the page's own strings avoid a copy; the page outlives the row's
            // binds.
            const std::string &name = r["title"]["en"].get_ref<const std::string &>();
            const std::string &nameAr = r["title"]["ar"].get_ref<const std::string &>();
            const std::string &code = r["product_code"].get_ref<const std::string &>();
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            // SQLITE_TRANSIENT has SQLite copy the text during the bind, so the row's local
            // buffers need not outlive it.
            sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, serverId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, nameAr.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 6, r["selling_price"].get<double>());
            sqlite3_bind_double(insert, 7, r["purchase_price"].get<double>());
            sqlite3_bind_double(insert, 8, r["quantity"].get<double>());
            sqlite3_bind_double(insert, 9, r["tax"].get<double>());
            sqlite3_bind_double(insert, 10, r["discount"].get<double>());
            sqlite3_bind_int64(insert, 11, r["reorder_level"].get<qint64>());
            sqlite3_bind_int64(insert, 12, r["version"].get<qint64>());
            sqlite3_bind_int64(insert, 13, now);
            sqlite3_bind_int64(insert, 14, now);
            sqlite3_bind_int64(insert, 15, now);
            if (sqlite3_step(insert) != SQLITE_DONE)
                qFatal("the bare insert failed: %s", sqlite3_errmsg(db));
            // A stepped statement must be reset before it can be bound again. The reset keeps the
            // old bindings, but the next row overwrites all fifteen.
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // The statement must be finalized before conn closes the database it belongs to.
    sqlite3_finalize(insert);
    return seconds;
}

// Takes a copy, so sorting leaves the caller's list in order. The list must not be empty. With
// five values it returns index 2, the third smallest, so one slow round does not shift the result;
// an even count would give the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.info=false");
    const std::vector<json> pages = makePages();
    Bench bench;
    const QString barePath = bench.dir.filePath(u"bare.db"_qs);

    std::vector<double> pulled, bare, fetched;
    for (int round = 0; round < kRounds; ++round) {
        // Each round runs all three measurements in turn, so a slow spell of the machine falls on
        // each of them.
        pulled.push_back(bench.pullOnce(pages));
        bare.push_back(bareOnce(barePath, pages));
        fetched.push_back(fetchOnce(bench, pages));
    }
    // Rows per second from the median time: a median of 0.5 s would give 40,000.
    const double pullRate = kRows / median(pulled);
    const double bareRate = kRows / median(bare);
    std::printf("product pull: %d products in %d pages, %d rounds (median)\n", kRows, kPages, kRounds);
    std::printf("  pull:        %10.0f rows/s (%.3f s)\n", pullRate, median(pulled));
    std::printf("  bare insert: %10.0f rows/s (%.3f s)\n", bareRate, median(bare));
    // A ratio of 0.50 means the pull takes twice as long as the bare insert. The target is only
    // printed; the exit code stays 0 either way.
    std::printf("  pull / bare: %.2f (target at least 0.50)\n", pullRate / bareRate);
    // Shown for comparison only: this time is not taken off the pull's figure.
    std::printf("  of the pull, the 100 requests alone (fetched and parsed): %.3f s\n", median(fetched));
    return 0;
}
