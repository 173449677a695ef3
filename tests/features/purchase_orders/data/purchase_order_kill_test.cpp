/*
 * Runs the client as a separate process, kills it while its create request waits for a reply, then
 * starts it again for one push pass and looks at the server's records and the client's database.
 * The parent test owns the loopback server and the data folder; that folder is what carries the
 * unfinished work from the first run to the second. Child and parent keep in step through printed
 * lines and through the requests the server has seen.
 */
#include "features/purchase_orders/data/purchase_order_repository.h"

#include "child_scope.h"
#include "loopback_server.h"
#include "purchase_routes.h"
#include "sync_queue_table.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

// A purchase order posted at once by a program killed before the server's reply: after the
// restart the next push puts it on the server once.

using json = nlohmann::ordered_json;

namespace {

// The child's orders: data folder, base domain, tenant, token and "create" or "push".
constexpr char kPurchaseChildOrders[] = "VELTANO_PURCHASE_KILL_CHILD";

TestAsChild purchaseClient(const QString &dataDir, LoopbackServer &server, const QString &token, const QString &mode)
{
    // The child reads these by position: the first four go to childScope and the fifth chooses the
    // mode, so the order here has to match the child's.
    return TestAsChild(kPurchaseChildOrders, {dataDir, server.server().baseDomain(), server.demoDomain(), token, mode},
                       u"PurchaseOrderKillChild.*"_qs);
}

const QString kKillSupplier = u"0d3a4c1e-2b5f-4a6d-8e7c-9f0a1b2c3d4e"_qs;
const QString kKillProduct = u"6e1d0f2a-8b3c-4d5e-9f6a-1b2c3d4e5f60"_qs;

} // namespace

// The application's side, as a process of its own: signs in, then creates an order online and
// waits for a reply the test never lets it read, or runs one push pass.
TEST(PurchaseOrderKillChild, DISABLED_run)
{
    const QStringList orders = TestAsChild::orders(kPurchaseChildOrders);
    // gtest leaves DISABLED_ tests out by default; switched on by hand without orders, the child
    // ends here.
    if (orders.isEmpty())
        GTEST_SKIP() << "the child of PurchaseOrderKill";
    ASSERT_EQ(orders.size(), 5);
    std::unique_ptr<AppScope> child = childScope({orders[0], orders[1], orders[2], orders[3]});
    AppScope &scope = *child;
    // This branch inserts nothing, because the first run already left the rows in the data folder.
    if (orders[4] == u"push") {
        await(scope.syncEngine().pushPending());
        sayToParent("pushed");
        return;
    }
    scope.syncEngine().pause();
    await(scope.appDatabase().rawExecute(
        u"INSERT INTO contacts (id, server_id, name, is_supplier) VALUES (?, '7', 'Supplier', 1)"_qs, {kKillSupplier}));
    await(scope.appDatabase().rawExecute(
        u"INSERT INTO products (id, server_id, name, selling_price, quantity) VALUES (?, '9', 'Tea', 5, 10)"_qs,
        {kKillProduct}));
    // Said before the create, because its await lasts until the kill and a later line would not
    // come in time.
    sayToParent("ready");
    PurchaseOrderItemInput line;
    line.productId = kKillProduct;
    line.quantity = 3;
    line.unitPrice = 4;
    await(scope.service<PurchaseOrderRepository>().create(kKillSupplier, DateTime::now(), std::nullopt, {line}));
    sayToParent("done");
}

TEST(PurchaseOrderKill, aProgramKilledBeforeTheCreatesReplyPutsTheOrderOnTheServerOnceAfterRestart)
{
    TestScope scope;
    LoopbackServer server(scope);
    ServerTenant &tenant = server.demoTenant();
    const QString token = tenant.issueToken(tenant.users.front().id);
    PushStore &store = server.server().pushStore();
    // Id 9 matches the server_id the child gives its own Tea row.
    store.insertAt(u"product"_qs, 9, {{"name", "Tea"}});
    QTemporaryDir clientDir;
    const QString path = u"/api/v1/purchase/order/store"_qs;

    // The server stores the order at once and answers long after the kill.
    ScriptedReply late = ScriptedReply::json(path, 201, json::object());
    late.afterHandling = true;
    late.delayMs = 20000;
    server.server().script(late);
    {
        TestAsChild client = purchaseClient(clientDir.path(), server, token, u"create"_qs);
        ASSERT_TRUE(client.waitForLine("ready")) << client.diagnostics().toStdString();
        ASSERT_TRUE(client.waitUntil([&] { return server.server().requestsTo(path).size() >= 1; }))
            << client.diagnostics().toStdString();
        ASSERT_TRUE(client.kill());
    }
    const QByteArray firstKey = server.server().requestsTo(path).front().header("Idempotency-Key");
    ASSERT_FALSE(firstKey.isEmpty());
    // The order is already stored although the client never saw a reply, so a resend under a new
    // key could make a second one.
    ASSERT_EQ(store.records(PurchaseRoutes::orders).size(), 1u);

    server.server().clearScripts();
    {
        TestAsChild client = purchaseClient(clientDir.path(), server, token, u"push"_qs);
        ASSERT_TRUE(client.waitForLine("pushed")) << client.diagnostics().toStdString();
        ASSERT_TRUE(client.finished()) << client.diagnostics().toStdString();
    }
    EXPECT_EQ(store.records(PurchaseRoutes::orders).size(), 1u) << "held once";
    const auto posts = server.server().requestsTo(path);
    // Two posts but one record: the second was recognised by its key.
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts.back().header("Idempotency-Key"), firstKey) << "sent again under its key";

    // Opened only after the second child has finished, so the two do not use the file at the same
    // time.
    AppDatabase db(QDir(clientDir.path()).filePath(QString::fromLatin1(AppDatabase::fileName)));
    const SqlRows orders = await(db.rawSelect(u"SELECT server_id, synced FROM purchase_orders"_qs));
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders.front().text(u"server_id"),
              QString::number(store.records(PurchaseRoutes::orders).front()["id"].get<qint64>()));
    EXPECT_EQ(orders.front().integer(u"synced"), 1);
    const auto rows = await(db.run([](SqlConnection &conn) { return conn.select<SyncQueueTable>({}, {}, u"id"_qs); }));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().status, u"completed"_qs);
    db.close();
}
