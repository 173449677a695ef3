/*
 * Kills a till process in the middle of placing sales and checks that the database it leaves holds
 * whole sales and no pieces. Each of the two tests starts this program again as a child, takes the
 * child's printed lines as the sign of how far it has got, kills it, and opens the child's
 * database once the process is gone. The first child sells offline, and its rows are counted
 * against the number of orders. The second sells to a server living in the parent, is killed
 * several times over the same data folder, and is followed by a run that just pushes, so that the
 * sales on both sides can be compared by id.
 */
#include "features/pos/data/order_service.h"
#include "features/pos/providers/cart_provider.h"

#include "child_program.h"
#include "child_scope.h"
#include "fake_connectivity_source.h"
#include "loopback_server.h"
#include "test_scope.h"

#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/utils/device_info.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

// The child is this test program again, running the disabled case below on the data folder
// this variable names.
constexpr char kChildFolder[] = "VELTANO_ORDER_KILL_CHILD";
// The cart holds one line per product, so child and parent both derive from this: the parent
// expects eight order_items rows per order.
constexpr int kProducts = 8;
// A sale takes one unit of each product, so this lasts for 100000 sales and a shortage of stock
// does not end the child's loop before the kill does.
constexpr double kStock = 100000;

// Hands the folder over through the environment, which a child process inherits. The variable is
// set while the base class's arguments are built and cleared in the constructor's body, so it
// exists in the parent just for that moment.
class TillProgram : public ChildProgram
{
public:
    explicit TillProgram(const QString &dataDir)
        : ChildProgram(QCoreApplication::applicationFilePath(), arguments(dataDir))
    {
        // Left set, the variable would reach later children too, and would make the disabled case
        // below run its endless loop in this process if it were selected here.
        qunsetenv(kChildFolder);
    }

private:
    // Static because it is called before the base class is constructed. Setting the variable is a
    // side effect the child depends on, not just the returned list.
    static QStringList arguments(const QString &dataDir)
    {
        qputenv(kChildFolder, dataDir.toUtf8());
        // The filter alone is not enough: googletest skips names starting with DISABLED_ unless
        // the first flag is given.
        return {u"--gtest_also_run_disabled_tests"_qs, u"--gtest_filter=OrderPlacementKillChild.*"_qs};
    }
};

} // namespace

// The till, as a process of its own: offline, it rings up the same sale of eight lines again and
// again until it is killed, saying so after each.
TEST(OrderPlacementKillChild, DISABLED_run)
{
    // Without a folder the case was not started by TillProgram, and going on would enter a loop
    // that nobody ends.
    if (qEnvironmentVariableIsEmpty(kChildFolder))
        GTEST_SKIP() << "the child of OrderPlacementKill";
    const QString dataDir = QString::fromUtf8(qgetenv(kChildFolder));
    auto preferences = std::make_unique<SettingsPreferences>(QDir(dataDir).filePath(u"prefs.ini"_qs));
    DeviceInfo::init(*preferences);
    AppScope scope(dataDir, std::move(preferences), std::make_unique<MemorySecureStore>());
    auto links = std::make_shared<FakeConnectivitySource::Links>();
    links->now = ConnectivityReport{LinkKind::none};
    scope.setConnectivitySource(std::make_unique<FakeConnectivitySource>(links));
    // The parent counts the queue rows later, so the engine must not work on them in the meantime.
    scope.syncEngine().pause();
    await(scope.authNotifier().setAuth(u"till.localhost:9"_qs, u"token"_qs));
    await(scope.appDatabase().transaction([](SqlConnection &c) {
        // Ten million numbers for each entity keep an offline sale supplied with order and voucher
        // numbers for as long as the loop runs.
        for (const char *entity : {"order", "voucher"})
            c.execute(u"INSERT INTO number_pools (id, entity, range_start, range_end, next_unused, format, "
                      u"reserved_at, expires_at) VALUES (?, ?, 1, 10000000, 1, 'N-{n}', 0, 4102444800000)"_qs,
                      {QString::fromLatin1(entity), QString::fromLatin1(entity)});
        // These are the accounts a fully paid sale books to: cash against revenue and cost against
        // inventory. They give the four voucher lines per sale that the parent counts.
        for (const char *role : {"main_cash", "sales_revenue", "cogs", "inventory"})
            c.execute(u"INSERT INTO accounts (id, code, name, type, nature, default_for) VALUES "
                      u"(?, ?, ?, 'asset', 'debit', ?)"_qs,
                      {QString::fromLatin1(role), QString::fromLatin1(role), QString::fromLatin1(role),
                       QString::fromLatin1(role)});
        for (int n = 0; n < kProducts; ++n)
            c.execute(u"INSERT INTO products (id, server_id, name, selling_price, purchase_price, quantity) "
                      u"VALUES (?, ?, ?, 10, 6, ?)"_qs,
                      {u"p%1"_qs.arg(n), QString::number(700 + n), u"Item %1"_qs.arg(n), kStock});
    }));
    auto read = scope.appDatabase().run([](SqlConnection &c) { return c.select<ProductsTable>(); });
    CartNotifier cart;
    for (const Product &p : await(std::move(read)))
        cart.addProduct(p);
    OrderService &orders = scope.service<OrderService>();
    // Placing leaves the cart as it is, so the same state can be sold again. Eight lines at 10
    // make the 80 paid here, which leaves nothing owed and so no fifth voucher line.
    for (int placed = 1;; ++placed) {
        await(orders.placeOrder(cart.state(), 80, {}));
        std::printf("placed %d\n", placed);
        // Output to a pipe is buffered in blocks, so without the flush the parent would not see
        // the line in time. As it follows the await, "placed 5" means that five placements have
        // returned.
        std::fflush(stdout);
    }
}

// The kill can land anywhere after the fifth sale, so the number of orders is read from the
// database and the other tables are held against it. With 7 orders there must be 56 items, 7
// vouchers, 28 voucher lines and a stock of 99993 for each product.
TEST(OrderPlacementKill, aTillKilledWhilePlacingLeavesEachSaleWholeOrNotAtAll)
{
    QTemporaryDir tillDir;
    {
        TillProgram till(tillDir.path());
        ASSERT_TRUE(till.waitForLine("placed 5")) << till.diagnostics().toStdString();
        ASSERT_TRUE(till.kill());
    }
    // Opening the file lets SQLite discard a transaction the kill cut off, so the counts below see
    // committed sales.
    AppDatabase db(QDir(tillDir.path()).filePath(QString::fromLatin1(AppDatabase::fileName)));
    const auto number = [&](const QString &sql) { return await(db.rawSelect(sql)).at(0).integer(u"n"); };
    const qint64 orders = number(u"SELECT COUNT(*) AS n FROM orders"_qs);
    ASSERT_GE(orders, 5);
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM order_items"_qs), orders * kProducts);
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM orders WHERE idempotency_key IS NOT NULL"_qs), orders);
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM vouchers"_qs), orders);
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM voucher_items"_qs), orders * 4);
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM sync_queue WHERE entity_type = 'order'"_qs), orders);
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM sync_queue WHERE entity_type = 'voucher'"_qs), orders);
    // The join asks for the same id and the same key, so a queue row whose key differs from its
    // order's would lower the count.
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM sync_queue q JOIN orders o ON o.id = q.entity_id AND "
                     u"o.idempotency_key = q.idempotency_key"_qs),
              orders)
        << "each queued sale under the key its order keeps";
    const SqlRows stock = await(db.rawSelect(u"SELECT quantity FROM products"_qs));
    ASSERT_EQ(stock.size(), std::size_t(kProducts));
    // Exact comparison works here because whole numbers of this size are held exactly in a double.
    for (const SqlRow &row : stock)
        EXPECT_EQ(row.real(u"quantity"), kStock - double(orders)) << "one off the shelf for every sale kept";
    db.close();
}

namespace {

// The child of the online kill test: its orders are the data folder, the base domain, the
// tenant, the token and "till" or "push", one a line.
constexpr char kOnlineChild[] = "VELTANO_ONLINE_ORDER_KILL_CHILD";
const QString kPlacePath = u"/api/v1/pos/place/order"_qs;
constexpr int kOnlineProducts = 3;

// The child reads these five values by position: the first four go to childScope and the last
// chooses the mode, so the order here and there must agree.
TestAsChild onlineTill(const QString &dataDir, LoopbackServer &server, const QString &token, const QString &mode)
{
    return TestAsChild(kOnlineChild, {dataDir, server.server().baseDomain(), server.demoDomain(), token, mode},
                       u"OrderPostKillChild.*"_qs);
}

} // namespace

// The till online, as a process of its own: on each start it first pushes what an earlier run
// left, as the application does; "push" then ends, "till" rings up one sale after another until
// it is killed.
TEST(OrderPostKillChild, DISABLED_run)
{
    const QStringList orders = TestAsChild::orders(kOnlineChild);
    if (orders.isEmpty())
        GTEST_SKIP() << "the child of OrderPostKill";
    ASSERT_EQ(orders.size(), 5);
    std::unique_ptr<AppScope> scope = childScope({orders[0], orders[1], orders[2], orders[3]});
    // Runs before the pause below, so what a killed run left in the queue is sent before new sales
    // begin.
    await(scope->syncEngine().pushPending());
    if (orders[4] == u"push") {
        sayToParent("pushed");
        return;
    }
    scope->syncEngine().pause();
    await(scope->appDatabase().transaction([](SqlConnection &c) {
        // Each start after the first finds the products already there. OR IGNORE skips them
        // instead of failing on the id, and so keeps the stock lowered by earlier runs.
        for (int n = 0; n < kOnlineProducts; ++n)
            c.execute(u"INSERT OR IGNORE INTO products (id, server_id, name, selling_price, purchase_price, quantity) "
                      u"VALUES (?, ?, ?, 10, 6, ?)"_qs,
                      {u"p%1"_qs.arg(n), QString::number(700 + n), u"Item %1"_qs.arg(n), kStock});
    }));
    auto read = scope->appDatabase().run([](SqlConnection &c) { return c.select<ProductsTable>(); });
    CartNotifier cart;
    for (const Product &p : await(std::move(read)))
        cart.addProduct(p);
    OrderService &till = scope->service<OrderService>();
    // Said after the start-up push, so the parent can tell the posts of that push from those of
    // new sales.
    sayToParent("ringing");
    for (;;) {
        await(till.placeOrder(cart.state(), 30, {}));
        sayToParent("placed");
    }
}

TEST(OrderPostKill, aTillKilledAnywhereInAnOnlineSaleLeavesItOnceOnTheServerAndOnceOnTheDevice)
{
    TestScope scope;
    LoopbackServer server(scope);
    ServerTenant &tenant = server.demoTenant();
    const QString token = tenant.issueToken(tenant.users.front().id);
    // The server ids 700 to 702 are the ones the child gives its own products, so the posted lines
    // name products the server holds.
    for (int n = 0; n < kOnlineProducts; ++n)
        tenant.push.insertAt(u"product"_qs, 700 + n, {{"name", "Item " + std::to_string(n)}});
    // The server takes each sale at once and answers a little later, as over a slow line: the
    // kills land before the post, while the reply is on its way and after it.
    ScriptedReply slow;
    slow.path = kPlacePath;
    slow.afterHandling = true;
    slow.delayMs = 40;
    slow.times = -1;
    server.server().script(slow);
    QTemporaryDir tillDir;
    const unsigned seed = std::random_device{}();
    // The trace puts the seed into a failure's message, from which the same series of delays can
    // be drawn again.
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    constexpr int trials = 6;
    for (int trial = 0; trial < trials; ++trial) {
        TestAsChild till = onlineTill(tillDir.path(), server, token, u"till"_qs);
        ASSERT_TRUE(till.waitForLine("ringing")) << till.diagnostics().toStdString();
        // Counted after "ringing", so the kill follows at least one new post in this trial. If a
        // post has already slipped in, the wait is simply for the next one.
        const qsizetype before = server.server().requestsTo(kPlacePath).size();
        ASSERT_TRUE(till.waitUntil([&] { return server.server().requestsTo(kPlacePath).size() > before; }))
            << till.diagnostics().toStdString();
        // Against the reply's delay of 40 ms, a draw of 10 kills while the first reply is held
        // back, and one of 100 well after it, among later sales.
        const int after = std::uniform_int_distribution<int>(0, 120)(random);
        QElapsedTimer waited;
        waited.start();
        till.waitUntil([&] { return waited.elapsed() >= after; });
        ASSERT_TRUE(till.kill());
    }
    server.server().clearScripts();
    {
        // This run sends what the last kill left behind. Waiting for its end as well makes sure it
        // has let go of the database before the parent opens it.
        TestAsChild till = onlineTill(tillDir.path(), server, token, u"push"_qs);
        ASSERT_TRUE(till.waitForLine("pushed")) << till.diagnostics().toStdString();
        ASSERT_TRUE(till.finished()) << till.diagnostics().toStdString();
    }

    QStringList held;
    // Orders without a text local_id did not come from the device and are left out of the
    // comparison.
    for (const nlohmann::ordered_json &order : server.server().pushStore().records(u"order"_qs))
        if (order.value("local_id", nlohmann::ordered_json()).is_string())
            held << QString::fromStdString(order.at("local_id").get<std::string>());
    AppDatabase db(QDir(tillDir.path()).filePath(QString::fromLatin1(AppDatabase::fileName)));
    QStringList kept;
    for (const SqlRow &row : await(db.rawSelect(u"SELECT id, synced FROM orders"_qs))) {
        kept << row.text(u"id");
        EXPECT_EQ(row.integer(u"synced"), 1) << "sent by the last start";
    }
    db.close();
    // Each trial waited for a further post, so the server must hold at least six sales.
    EXPECT_GE(held.size(), trials);
    EXPECT_EQ(QSet<QString>(held.begin(), held.end()).size(), held.size()) << "no sale twice on the server";
    // The two sides may list their orders differently. Sorted and joined, they compare as sets,
    // and a mismatch prints the ids.
    held.sort();
    kept.sort();
    EXPECT_EQ(held.join(u' ').toStdString(), kept.join(u' ').toStdString())
        << "each sale the server holds is on the device, and each on the device reached it";
}
