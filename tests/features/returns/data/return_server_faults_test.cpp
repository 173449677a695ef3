#include "return_shop.h"

#include "child_scope.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>

// A return's create, approval and reversal posted to a server that fails them in every way a
// shop meets: whatever the failure, the device keeps what it wrote and exactly one queued change
// under the request's key, and the next push puts the change on the server once.

using json = nlohmann::ordered_json;

namespace {

enum class Op { create, approve, reverse };

const char *opName(Op op)
{
    return op == Op::create ? "create" : op == Op::approve ? "approve" : "reverse";
}

// How long a reply may take in these tests, and how long the slow server takes: a time-out costs
// a fraction of a second, not the application's minute.
constexpr std::chrono::milliseconds kReceiveTimeout{300};
constexpr int kSlowReplyMs = 1500;

struct Fault
{
    const char *name;
    std::function<ScriptedReply(const QString &path)> reply;
    // Approval and reversal read no body: a 2xx is their acceptance, whatever it carries.
    bool forActions = true;
    // A refused create takes its draft away instead (ReturnCreate).
    bool forCreate = true;
};

ScriptedReply afterHandling(ScriptedReply reply)
{
    reply.afterHandling = true;
    return reply;
}

ScriptedReply kind(const QString &path, ScriptedReply::Kind k, int times = 1)
{
    ScriptedReply reply;
    reply.path = path;
    reply.kind = k;
    reply.times = times;
    return reply;
}

const Fault kFaults[] = {
    {"server error",
     [](const QString &p) {
         return ScriptedReply::json(p, 503, {{"message", "Service Unavailable"}});
     }},
    {"refused with 422",
     [](const QString &p) {
         return ScriptedReply::json(p, 422, {{"message", "The given data was invalid."}});
     },
     true, false},
    {"time-out after the server made the change",
     [](const QString &p) {
         ScriptedReply slow = afterHandling(ScriptedReply::json(p, 200, json::object()));
         slow.delayMs = kSlowReplyMs;
         return slow;
     }},
    {"malformed reply", [](const QString &p) { return ScriptedReply::raw(p, 201, "{\"success\": tr"); }, false},
    {"reply cut short after the server made the change",
     [](const QString &p) { return afterHandling(kind(p, ScriptedReply::Kind::truncated)); }},
    // The network layer tries a closed kept-alive connection once more.
    {"dropped connection", [](const QString &p) { return kind(p, ScriptedReply::Kind::closeConnection, 2); }},
    {"dropped connection after the server made the change",
     [](const QString &p) { return afterHandling(kind(p, ScriptedReply::Kind::closeConnection, 2)); }},
};

struct Kind
{
    ReturnKind kind;
    const char *name;
    const char *path;     // the create's path below the server's root
    const char *resource; // the server's store
    const char *keyPrefix;
};
const Kind kKinds[] = {
    {ReturnKind::sales, "sales", "/api/v1/sales-returns", "sales-return", "approve-sr-"},
    {ReturnKind::purchase, "purchase", "/api/v1/purchase-returns", "purchase-return", "approve-pr-"},
};

// Stock of the returned product after each step: a sales return puts 2 back, a purchase return
// takes 2 out; a reversal undoes it.
double stockAfter(ReturnKind kind, Op op)
{
    if (op == Op::approve)
        return kind == ReturnKind::sales ? 12 : 8;
    return 10;
}

QString statusAfter(Op op)
{
    return op == Op::create ? u"draft"_qs : op == Op::approve ? u"approved"_qs : u"reversed"_qs;
}

} // namespace

TEST(ReturnServerFaults, aFailedPostKeepsTheChangeQueuedOnceAndThePushPutsItOnTheServerOnce)
{
    for (const Kind &k : kKinds) {
        for (const Op op : {Op::create, Op::approve, Op::reverse}) {
            for (const Fault &fault : kFaults) {
                if (op != Op::create ? !fault.forActions : !fault.forCreate)
                    continue;
                SCOPED_TRACE(std::string(k.name) + " " + opName(op) + ": " + fault.name);
                // One case a call: a failed assertion ends the case, not the table.
                [&] {
                    ReturnShop shop;
                    TenantHttpClient::Timing timing;
                    timing.connectTimeout = kReceiveTimeout;
                    timing.receiveTimeout = kReceiveTimeout;
                    timing.centralTimeout = kReceiveTimeout;
                    timing.renewalTimeout = kReceiveTimeout;
                    timing.wait = [](std::chrono::seconds) -> QCoro::Task<void> { co_return; };
                    shop.scope.appScope().setHttpTiming(std::move(timing));
                    PushStore &store = shop.server.server().pushStore();
                    const QString resource = QString::fromLatin1(k.resource);
                    const QString tea = shop.product(u"9"_qs, 10);
                    ReturnDraft draft;
                    draft.kind = k.kind;
                    draft.items = {ReturnShop::item(tea, 2)};
                    draft.returnDate = ReturnShop::march7;

                    // The steps before the one that fails reach the server at once.
                    QString id;
                    QString path = QString::fromLatin1(k.path);
                    if (op == Op::create)
                        shop.server.server().script(fault.reply(path));
                    id = await(shop.returns.createReturn(draft));
                    if (op != Op::create) {
                        const std::optional<QString> serverId = shop.record(k.kind, id).serverId;
                        ASSERT_TRUE(serverId) << "the create went through at once";
                        const QString base = path + u"/"_qs + *serverId;
                        if (op == Op::reverse)
                            await(shop.returns.approveReturn(k.kind, id));
                        path = base + (op == Op::approve ? u"/approve"_qs : u"/reverse"_qs);
                        shop.server.server().script(fault.reply(path));
                        if (op == Op::approve)
                            await(shop.returns.approveReturn(k.kind, id));
                        else
                            await(shop.returns.reverseReturn(k.kind, id));
                    }
                    ASSERT_GE(shop.requestsTo(path).size(), 1) << "the failing request was made";

                    // What the device wrote stays, and the change waits in the queue once, under its key.
                    const ReturnRecord local = shop.record(k.kind, id);
                    EXPECT_EQ(local.status, statusAfter(op));
                    EXPECT_FALSE(local.synced);
                    EXPECT_EQ(shop.stock(tea), stockAfter(k.kind, op));
                    std::vector<SyncQueueData> waiting;
                    for (SyncQueueData &row : shop.queueOf(id))
                        if (row.status != u"completed")
                            waiting.push_back(std::move(row));
                    ASSERT_EQ(waiting.size(), 1u);
                    EXPECT_EQ(waiting.front().status, u"pending"_qs);
                    EXPECT_EQ(waiting.front().operation, QString::fromLatin1(opName(op)));
                    const QString key = waiting.front().idempotencyKey;
                    if (op == Op::create) {
                        EXPECT_EQ(key, shop.storedKey(k.kind, id));
                    } else if (op == Op::approve) {
                        EXPECT_EQ(key, QString::fromLatin1(k.keyPrefix) + id);
                    }
                    EXPECT_FALSE(key.isEmpty());

                    // The fault passes; the next push brings the change to the server, once.
                    shop.server.server().clearScripts();
                    shop.push();
                    const ReturnRecord after = shop.record(k.kind, id);
                    EXPECT_EQ(after.status, statusAfter(op)) << "the push keeps the return as the device made it";
                    EXPECT_TRUE(after.synced);
                    EXPECT_EQ(shop.stock(tea), stockAfter(k.kind, op));
                    EXPECT_EQ(store.creations(resource), 1) << "one return on the server";
                    const std::vector<json> held = store.records(resource);
                    ASSERT_EQ(held.size(), 1u);
                    ASSERT_TRUE(after.serverId);
                    EXPECT_EQ(*after.serverId, QString::number(held.front()["id"].get<qint64>()));
                    EXPECT_EQ(held.front()["status"], statusAfter(op).toStdString());
                    EXPECT_EQ(store.returnTransitions(resource, u"approve"_qs), op == Op::create ? 0 : 1);
                    EXPECT_EQ(store.returnTransitions(resource, u"reverse"_qs), op == Op::reverse ? 1 : 0);
                    for (const SyncQueueData &row : shop.queueOf(id))
                        EXPECT_EQ(row.status, u"completed"_qs) << row.operation.toStdString();
                    // A try the server may have taken is sent again under the same key, so the server
                    // answers it from its key store instead of taking it twice.
                    const QList<RecordedRequest> tries = shop.requestsTo(path);
                    ASSERT_GE(tries.size(), 2);
                    EXPECT_EQ(tries.back().header("Idempotency-Key"), key.toUtf8());
                    if (op != Op::reverse) {
                        for (const RecordedRequest &sent : tries)
                            EXPECT_EQ(sent.header("Idempotency-Key"), key.toUtf8());
                    }
                }();
            }
        }
    }
}

namespace {

// The child is this test program again, running the disabled case below with its orders in this
// variable: data folder, base domain, tenant, token and "create", "approve" or "push", one a line.
constexpr char kChildOrders[] = "VELTANO_RETURN_KILL_CHILD";

// The child's orders: data folder, base domain, tenant, token and "create", "approve" or "push".
TestAsChild returnClient(const QString &dataDir, LoopbackServer &server, const QString &token, const QString &mode)
{
    return TestAsChild(kChildOrders, {dataDir, server.server().baseDomain(), server.demoDomain(), token, mode},
                       u"ReturnServerFaultsKillChild.*"_qs);
}

const QString kTea = u"5d1c0e2a-7b3f-4c8d-9e6a-0f1b2c3d4e5f"_qs;

} // namespace

// The application's side, as a process of its own: signs in, then creates a sales return online
// (and, for "approve", approves it) and waits for a reply that the test never lets it read, or
// runs one push pass.
TEST(ReturnServerFaultsKillChild, DISABLED_run)
{
    const QStringList orders = TestAsChild::orders(kChildOrders);
    if (orders.isEmpty())
        GTEST_SKIP() << "the child of ReturnServerFaultsKill";
    ASSERT_EQ(orders.size(), 5);
    std::unique_ptr<AppScope> child = childScope({orders[0], orders[1], orders[2], orders[3]});
    AppScope &scope = *child;

    if (orders[4] == u"push") {
        await(scope.syncEngine().pushPending());
        sayToParent("pushed");
        return;
    }
    scope.syncEngine().pause();
    await(scope.appDatabase().rawExecute(
        u"INSERT INTO products (id, server_id, name, selling_price, quantity) VALUES (?, '9', 'Tea', 5, 10)"_qs,
        {kTea}));
    sayToParent("ready");
    ReturnRepository &returns = scope.service<ReturnRepository>();
    ReturnDraft draft;
    draft.items = {{kTea, u"Tea"_qs, 2, 5, 3, 0, 0}};
    draft.returnDate = DateTime::now();
    const QString id = await(returns.createReturn(draft));
    sayToParent("created");
    if (orders[4] == u"approve")
        await(returns.approveReturn(ReturnKind::sales, id));
    sayToParent("done");
}

TEST(ReturnServerFaultsKill, aProgramKilledBeforeThePostsReplyGetsTheChangeToTheServerOnceAfterRestart)
{
    const struct
    {
        const char *mode;
        const char *path; // the server gives the first return id 1
        const char *operation;
    } cases[] = {
        {"create", "/api/v1/sales-returns", "create"},
        {"approve", "/api/v1/sales-returns/1/approve", "approve"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        TestScope scope;
        LoopbackServer server(scope);
        ServerTenant &tenant = server.demoTenant();
        const QString token = tenant.issueToken(tenant.users.front().id);
        QTemporaryDir clientDir;
        const QString path = QString::fromLatin1(c.path);
        PushStore &store = server.server().pushStore();

        // The server makes the change at once and answers long after the kill.
        ScriptedReply late = ScriptedReply::json(path, 200, json::object());
        late.afterHandling = true;
        late.delayMs = 20000;
        server.server().script(late);
        {
            TestAsChild client = returnClient(clientDir.path(), server, token, QString::fromLatin1(c.mode));
            ASSERT_TRUE(client.waitForLine("ready")) << client.diagnostics().toStdString();
            ASSERT_TRUE(client.waitUntil([&] { return server.server().requestsTo(path).size() >= 1; }))
                << client.diagnostics().toStdString();
            ASSERT_TRUE(client.kill());
        }
        const QByteArray firstKey = server.server().requestsTo(path).front().header("Idempotency-Key");
        ASSERT_FALSE(firstKey.isEmpty());
        EXPECT_EQ(store.creations(u"sales-return"_qs), 1);

        QString returnId;
        {
            AppDatabase db(QDir(clientDir.path()).filePath(QString::fromLatin1(AppDatabase::fileName)));
            const auto rows =
                await(db.run([](SqlConnection &conn) { return conn.select<SyncQueueTable>({}, {}, u"id"_qs); }));
            std::vector<SyncQueueData> open;
            for (const SyncQueueData &row : rows)
                if (row.status != u"completed")
                    open.push_back(row);
            ASSERT_EQ(open.size(), 1u) << "the change and its queue row were written before the post";
            EXPECT_EQ(open.front().status, u"in_progress");
            EXPECT_EQ(open.front().operation, QString::fromLatin1(c.operation));
            EXPECT_EQ(open.front().idempotencyKey.toUtf8(), firstKey);
            returnId = open.front().entityId;
            db.close();
        }

        server.server().clearScripts();
        {
            TestAsChild client = returnClient(clientDir.path(), server, token, u"push"_qs);
            ASSERT_TRUE(client.waitForLine("pushed")) << client.diagnostics().toStdString();
            ASSERT_TRUE(client.finished()) << client.diagnostics().toStdString();
        }

        EXPECT_EQ(store.creations(u"sales-return"_qs), 1) << "held once";
        EXPECT_EQ(store.returnTransitions(u"sales-return"_qs, u"approve"_qs),
                  qint64(c.operation == std::string("approve")));
        const auto posts = server.server().requestsTo(path);
        ASSERT_EQ(posts.size(), 2);
        EXPECT_EQ(posts.back().header("Idempotency-Key"), firstKey) << "sent again under its key";

        AppDatabase db(QDir(clientDir.path()).filePath(QString::fromLatin1(AppDatabase::fileName)));
        const SqlRows returns =
            await(db.rawSelect(u"SELECT server_id, synced, status FROM sales_returns WHERE id = ?"_qs, {returnId}));
        ASSERT_EQ(returns.size(), 1u);
        EXPECT_EQ(returns.front().text(u"server_id"),
                  QString::number(store.records(u"sales-return"_qs).front()["id"].get<qint64>()));
        EXPECT_EQ(returns.front().integer(u"synced"), 1);
        EXPECT_EQ(returns.front().text(u"status"),
                  QString::fromLatin1(c.operation == std::string("approve") ? "approved" : "draft"));
        const auto rows =
            await(db.run([](SqlConnection &conn) { return conn.select<SyncQueueTable>({}, {}, u"id"_qs); }));
        for (const SyncQueueData &row : rows)
            EXPECT_EQ(row.status, u"completed") << row.operation.toStdString();
        db.close();
    }
}
