// The reconciliation's three figures, each against a baseline in the same run, alternating:
//  1. a scan of 20,000 products, 5,000 contacts and 25,000 orders, all in sync, from the loopback
//     server on a thread of its own, against fetching the same pages alone (the same GETs, each
//     reply read as JSON); target at most 1.5 times. The longest UI-thread block during the scan
//     against the same timer's longest gap over the same time idle; target below 50 ms.
//  2. three years of orders (300,000 on the device) against a server list capped at 25,000: the
//     classification of the orders (275,000 of them local-only) against the bare select of id,
//     server_id and the compared columns; target at most twice.
//  3. merging 500 products stored twice, ten order lines on each copy that goes, in one batch
//     (one transaction), against bare UPDATEs of the same lines in one transaction; target the
//     merge under 1 s.
#include "change_log.h"
#include "core/api/http_client.h"
#include "core/api/http_request.h"
#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/utils/device_info.h"
#include "features/reconcile/data/divergence_reconciler.h"
#include "features/reconcile/data/divergence_scanner.h"
#include "order_bench_data.h"
#include "longest_gap.h"
#include "tenant_server.h"
#include "threaded_loopback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using json = nlohmann::ordered_json;

namespace {

// Runs up to three separate measurements, each on an app scope of its own in a temporary folder,
// and prints every round before a summary line. Each first fills its store with rows that follow
// fixed formulas, so the outcome is known in advance, and a result that differs where it is
// checked ends the process through qFatal instead of giving a meaningless time. Within a round the
// baseline runs first and the measured work second, and the ratios come from the sums over the
// rounds. The targets appear in the printed text only; a missed one doesn't change the exit code.
constexpr int kProducts = 20000;
constexpr int kContacts = 5000;
constexpr int kOrders = 25000;
constexpr int kRounds = 3;

// Fills the server's store with the rows that seedLocalInSync mirrors. The two functions must keep
// the same formulas and the same row order, or the scan reports differences and scanAgainstFetch
// stops the run.
void seedServer(ThreadedLoopback &loopback)
{
    // The store is filled on the thread that owns the anchor object. The blocking connection makes
    // the caller wait, which keeps the references captured by the lambda valid and ensures that no
    // request is made before the rows are there. Called from the anchor's own thread, it would
    // deadlock.
    QMetaObject::invokeMethod(
        &loopback.anchor,
        [&loopback] {
            PushStore &store = loopback.server->pushStore(loopback.demo.subdomain);
            for (int i = 0; i < kProducts; ++i)
                store.insert(u"product"_qs, {{"name", "Product " + std::to_string(i)},
                                             {"code", "P-" + std::to_string(100000 + i)},
                                             {"selling_price", 5.0 + i % 50},
                                             {"purchase_price", 3.0 + i % 40},
                                             {"quantity", i % 120},
                                             {"active", true}});
            for (int i = 0; i < kContacts; ++i)
                store.insert(u"contact"_qs, {{"name", "Customer " + std::to_string(i)},
                                             {"phone", "05" + std::to_string(10000000 + i)},
                                             {"is_customer", true}});
            for (int i = 0; i < kOrders; ++i)
                store.insert(u"order"_qs, {{"order_amount", 10.5 + i % 90},
                                           {"order_status", "completed"},
                                           {"payment_method", "cash"},
                                           {"paid_amount", 10.5 + i % 90}});
        },
        Qt::BlockingQueuedConnection);
}

// Writes the device's side of the same rows, pairing row i with server id i + 1 within each table,
// so it relies on the server numbering each kind from 1 in insertion order. Product 130, for
// example, gets server_id 131, code P-100130, selling price 5 + 30 = 35, purchase price 3 + 10 =
// 13 and quantity 10 on both sides.
void seedLocalInSync(AppDatabase &db)
{
    QCoro::waitFor(db.run([](SqlConnection &c) {
        // One transaction covers all 50,000 inserts; otherwise SQLite would commit after each
        // statement and the seeding would take far longer.
        c.transaction([&] {
            for (int i = 0; i < kProducts; ++i)
                c.execute(u"INSERT INTO products (id, server_id, name, code, selling_price, purchase_price, quantity, "
                          u"active) VALUES (?, ?, ?, ?, ?, ?, ?, 1)"_qs,
                          {OrderBenchSeed::productId(i), QString::number(i + 1), u"Product %1"_qs.arg(i),
                           u"P-%1"_qs.arg(100000 + i), 5.0 + i % 50, 3.0 + i % 40, double(i % 120)});
            for (int i = 0; i < kContacts; ++i)
                c.execute(u"INSERT INTO contacts (id, server_id, name, phone, is_customer) VALUES (?, ?, ?, ?, 1)"_qs,
                          {OrderBenchSeed::customerId(i), QString::number(i + 1), u"Customer %1"_qs.arg(i),
                           u"05%1"_qs.arg(10000000 + i)});
            for (int i = 0; i < kOrders; ++i)
                c.execute(u"INSERT INTO orders (id, server_id, order_amount, order_status, payment_method, paid_amount) "
                          u"VALUES (?, ?, ?, 'completed', 'cash', ?)"_qs,
                          {OrderBenchSeed::orderId(i), QString::number(i + 1), 10.5 + i % 90, 10.5 + i % 90});
        });
    }));
}

// A complete app scope over a temporary folder. The folder is declared before the scope, so it is
// destroyed after it, once the scope that was given its path is gone.
struct Shop
{
    QTemporaryDir dir;
    std::unique_ptr<AppScope> scope;

    // With a loopback the scope is pointed at that server and signed in to its demo tenant; with
    // null it stays signed out, which is enough for the measurements that only use the database.
    explicit Shop(ThreadedLoopback *loopback)
    {
        auto preferences = std::make_unique<SettingsPreferences>(dir.filePath(u"bench.ini"_qs));
        if (loopback)
            preferences->setString(QString::fromLatin1(ServiceSettings::baseDomainKey), loopback->server->baseDomain());
        // Has to come before the next statement, which moves the preferences into the scope and
        // leaves this pointer null.
        DeviceInfo::init(*preferences);
        scope = std::make_unique<AppScope>(dir.path(), std::move(preferences), std::make_unique<MemorySecureStore>());
        if (loopback)
            QCoro::waitFor(scope->authNotifier().setAuth(loopback->server->tenantDomain(loopback->demo.subdomain),
                                                         loopback->token));
        // Waits for one trivial query, so whatever the database must do before it can answer is
        // over before any clock starts.
        QCoro::waitFor(scope->appDatabase().rawSelect(u"SELECT 1"_qs));
    }
};

// The same pages the scan asks for, each reply read as JSON, and nothing more.
QCoro::Task<qint64> fetchPagesAlone(std::shared_ptr<HttpClient> client)
{
    // The client arrives as a shared pointer by value, so the coroutine's frame keeps it alive
    // across every suspension.
    qint64 rows = 0;
    for (const EntitySpec &rule : entitySpecs()) {
        const LegacyEndpoint endpoint = *legacyEndpointOf(rule.entity);
        // Despite its name in the query, offset counts pages from 1, not rows. A page shorter than
        // pageSize ends the entity: 20,000 products at 500 a page are 40 full pages and then an
        // empty 41st, unless maxPages stops the loop earlier. The literal limit of 500 must agree
        // with pageSize, or full pages would look short or the last one would be missed.
        for (int offset = 1; offset <= DivergenceScanner::maxPages; ++offset) {
            auto replied = client->get(u"%1?limit=500&offset=%2"_qs.arg(endpoint.path).arg(offset));
            const HttpResponse reply = co_await replied;
            const std::optional<json> body = reply.json();
            qint64 page = 0;
            // The first listed key that holds an array gives the page's rows. A reply that isn't a
            // JSON object, or has no such array, counts as zero rows and ends the entity; the
            // caller then notices the low total.
            if (body && body->is_object())
                for (const QString &key : endpoint.listKeys)
                    if (const auto list = body->find(key.toStdString()); list != body->end() && list->is_array()) {
                        page = qint64(list->size());
                        break;
                    }
            rows += page;
            if (page < DivergenceScanner::pageSize)
                break;
        }
    }
    co_return rows;
}

void scanAgainstFetch(ThreadedLoopback &loopback)
{
    seedServer(loopback);
    Shop shop(&loopback);
    seedLocalInSync(shop.scope->appDatabase());
    DivergenceScanner &scanner = shop.scope->service<DivergenceScanner>();
    qint64 scanMs = 0, fetchMs = 0, worstBlock = 0, worstIdle = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        const qint64 fetched = QCoro::waitFor(fetchPagesAlone(shop.scope->tenantHttpClient()));
        const qint64 fetch = t.elapsed();

        // The coroutine below writes to done and report by reference. Both, and the lambda itself,
        // outlive it because the loop body doesn't go on until done is set.
        bool done = false;
        DivergenceReport report;
        auto run = [&]() -> QCoro::Task<void> {
            auto scanned = scanner.scan();
            report = co_await scanned;
            done = true;
        };
        t.restart();
        QCoro::Task<void> running = run();
        // Watches the event loop while the scan is under way and returns once done is true, so the
        // elapsed time read next covers the whole scan.
        const qint64 block = longestGap([&] { return done; });
        const qint64 scan = t.elapsed();
        // Both sides must account for all 50,000 rows. Otherwise a failed page or a mismatch in
        // the seeds would make one side do less work and distort the ratio.
        if (report.summary.inSyncCount != kProducts + kContacts + kOrders || !report.divergences.empty() ||
            fetched != kProducts + kContacts + kOrders)
            qFatal("the scan found %lld in sync and %zu divergences; the fetch %lld rows", report.summary.inSyncCount,
                   report.divergences.size(), fetched);
        QElapsedTimer idle;
        idle.start();
        // The idle watch lasts as long as the scan just did, since a longer window gives the
        // system more chances to cause a large gap by itself.
        const qint64 idleGap = longestGap([&] { return idle.elapsed() >= scan; });
        std::printf("round %d: fetch alone %lld ms, scan %lld ms, longest UI block %lld ms, idle %lld ms\n",
                    round + 1, fetch, scan, block, idleGap);
        fetchMs += fetch;
        scanMs += scan;
        worstBlock = std::max(worstBlock, block);
        worstIdle = std::max(worstIdle, idleGap);
    }
    std::printf("scan of %d products, %d contacts, %d orders: %.2f times fetching the same pages alone (%lld ms "
                "against %lld ms over %d rounds; target at most 1.5); longest UI block %lld ms, idle baseline %lld "
                "ms (target below 50 ms)\n",
                kProducts, kContacts, kOrders, double(scanMs) / double(fetchMs), scanMs, fetchMs, kRounds, worstBlock,
                worstIdle);
}

void threeYearsOfOrders()
{
    constexpr int kLocalOrders = 300000;
    Shop shop(nullptr);
    QCoro::waitFor(OrderBenchSeed::seed(shop.scope->appDatabase(), kLocalOrders, 1, 300));
    // The server's list of the newest 25,000, as the capped list gives them.
    std::vector<DivergenceRow> server;
    // The ids run from 100000 to 124999, so with distinct server ids at most 25,000 of the 300,000
    // local orders can find a partner, and at least 275,000 can't.
    for (int o = 0; o < 25000; ++o)
        server.push_back(json{{"id", 100000 + o}, {"order_status", "completed"}});
    const EntitySpec &orders = *entitySpecOf(u"orders"_qs);
    qint64 classifyMs = 0, selectMs = 0;
    qint64 divergences = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The clock runs inside the job, here and for the classification below, so neither figure
        // includes the time to hand the job to the database and get its result back.
        const qint64 select = QCoro::waitFor(shop.scope->appDatabase().run([](SqlConnection &c) {
            QElapsedTimer t;
            t.start();
            const SqlRows rows = c.select(u"SELECT \"id\", \"server_id\", \"order_amount\", \"total_tax\", "
                                          u"\"order_status\", \"payment_method\", \"paid_amount\" FROM \"orders\""_qs);
            if (rows.size() != std::size_t(kLocalOrders))
                qFatal("read %zu orders", rows.size());
            return t.elapsed();
        }));
        const auto [classify, found] = QCoro::waitFor(shop.scope->appDatabase().run([&](SqlConnection &c) {
            QElapsedTimer t;
            t.start();
            // The job borrows orders and server by reference, which holds because waitFor doesn't
            // return before it has finished. A scan without a value counts as zero divergences,
            // which shows in the printed line and doesn't stop the run.
            const std::optional<DivergenceScanner::EntityScan> scan =
                DivergenceScanner::classifyEntity(c, orders, server, {}, {});
            return std::pair{t.elapsed(), qint64(scan ? scan->divergences.size() : 0)};
        }));
        std::printf("round %d: bare select %lld ms, classification %lld ms (%lld divergences)\n", round + 1, select,
                    classify, found);
        selectMs += select;
        classifyMs += classify;
        divergences = found;
    }
    std::printf("%d local orders against a list of 25,000: %lld divergences classified in %.2f times the bare select "
                "(%lld ms against %lld ms over %d rounds; target at most 2)\n",
                kLocalOrders, divergences, double(classifyMs) / double(selectMs), classifyMs, selectMs, kRounds);
}

void seedDuplicates(AppDatabase &db)
{
    QCoro::waitFor(db.run([](SqlConnection &c) {
        // Two rows with one server_id would break this unique index. IF EXISTS matters because the
        // function runs twice a round on the same database.
        c.execute(u"DROP INDEX IF EXISTS uq_products_server_id"_qs);
        c.transaction([&] {
            c.execute(u"DELETE FROM order_items"_qs);
            c.execute(u"DELETE FROM products"_qs);
            for (int p = 0; p < 500; ++p) {
                for (int copy = 0; copy < 2; ++copy)
                    c.execute(u"INSERT INTO products (id, server_id, name, selling_price, updated_at) "
                              u"VALUES (?, ?, ?, 1, ?)"_qs,
                              {OrderBenchSeed::id(char('1' + copy), p), QString::number(p + 1), u"Product"_qs,
                               qint64(2000 - copy)});
                for (int l = 0; l < 10; ++l)
                    c.execute(u"INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price) "
                              u"VALUES (?, 'o', ?, 'Product', 1, 1)"_qs,
                              {OrderBenchSeed::id('5', p * 10 + l), OrderBenchSeed::id('2', p)});
            }
        });
    }));
}

void mergeDuplicates()
{
    Shop shop(nullptr);
    AppDatabase &db = shop.scope->appDatabase();
    DivergenceReconciler &reconciler = shop.scope->service<DivergenceReconciler>();
    // The divergences are built by hand instead of scanned, so only the merging is measured. Each
    // names the shared server id and the uuid of copy '2', the one holding the order lines; they
    // must match what seedDuplicates writes.
    std::vector<DivergencePtr> merges;
    for (int p = 0; p < 500; ++p) {
        auto d = std::make_shared<Divergence>();
        d->entity = u"products"_qs;
        d->id = QString::number(p + 1);
        d->localUuid = OrderBenchSeed::id('2', p);
        d->category = DivergenceCategory::duplicateLocal;
        d->suggestedFix = DivergenceFixAction::mergeDuplicates;
        d->severity = DivergenceSeverity::safe;
        merges.push_back(d);
    }
    qint64 mergeMs = 0, updateMs = 0, worstMerge = 0;
    for (int round = 0; round < kRounds; ++round) {
        seedDuplicates(db);
        const qint64 update = QCoro::waitFor(db.run([](SqlConnection &c) {
            QElapsedTimer t;
            t.start();
            c.transaction([&] {
                for (int p = 0; p < 500; ++p)
                    c.execute(u"UPDATE order_items SET product_id = ? WHERE product_id = ?"_qs,
                              {OrderBenchSeed::id('1', p), OrderBenchSeed::id('2', p)});
            });
            return t.elapsed();
        }));
        // The bare updates have already moved every line to copy '1', so the pairs are seeded
        // again; without this the merge would find no lines left to move.
        seedDuplicates(db);
        QElapsedTimer t;
        t.start();
        // Timed from the caller's side, so the figure includes the trip to the database and
        // whatever runBatch does around its writes, while the bare updates are timed inside their
        // job.
        const ReconcileBatchResult result = QCoro::waitFor(reconciler.runBatch(merges, {}, false));
        const qint64 merge = t.elapsed();
        const SqlRows left = QCoro::waitFor(db.rawSelect(u"SELECT COUNT(*) AS n FROM products"_qs));
        // Of the 1,000 seeded products exactly one per pair must remain, and each merge must
        // report success.
        if (result.succeeded != 500 || left.front().integer(u"n") != 500)
            qFatal("merged %d, %lld products left", result.succeeded, left.front().integer(u"n"));
        std::printf("round %d: bare updates %lld ms, merge %lld ms\n", round + 1, update, merge);
        updateMs += update;
        mergeMs += merge;
        worstMerge = std::max(worstMerge, merge);
    }
    std::printf("merging 500 duplicate products with 10 lines each: %lld ms at worst in one transaction (%.1f ms "
                "average against %.1f ms of bare updates over %d rounds; target under 1000 ms)\n",
                worstMerge, double(mergeMs) / kRounds, double(updateMs) / kRounds, kRounds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Debug, info and warning messages format to nothing, which keeps the figures readable;
    // critical messages and the text of a failed qFatal check still appear.
    qSetMessagePattern(u"%{if-critical}%{message}%{endif}%{if-fatal}%{message}%{endif}"_qs);
    // An optional first argument, scan, orders or merge, picks a single measurement. Any other
    // word runs none of them and still returns 0.
    const QString only = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (only.isEmpty() || only == u"scan") {
        // Only the scan needs a server. The block destroys it before the next measurements start,
        // so it can't take time from them.
        ThreadedLoopback loopback;
        scanAgainstFetch(loopback);
    }
    if (only.isEmpty() || only == u"orders")
        threeYearsOfOrders();
    if (only.isEmpty() || only == u"merge")
        mergeDuplicates();
    return 0;
}
