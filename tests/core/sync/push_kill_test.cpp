/*
 * Kills a real client process in the middle of a push and checks that a second run on the same
 * data directory finishes the work without the server holding anything twice. Each test delays the
 * server's answers, starts a PushClient with new changes, waits until the server has seen the
 * request and kills the client. It then starts clients with nothing new to queue, so whatever they
 * send comes from the database left on disk. The idempotency key stored with each change ties the
 * two runs together. The test opens that database itself only while no client is running, and
 * closes it before the next one starts.
 */
#include "child_program.h"
#include "core/db/app_database.h"
#include "loopback_server.h"
#include "sync_queue_table.h"
#include "test_programs.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The push client process: the application's push side, killed or left to finish by the test.
class PushClient : public ChildProgram
{
public:
    // The flag in what selects the kind of change the client makes, and enqueue says how many.
    // Both runs of a test must get the same directory, as the database in it is all that passes
    // from one to the next.
    PushClient(const QString &dataDir, LoopbackServer &server, const QString &token, int enqueue,
               const QString &what = u"--enqueue"_qs)
        : ChildProgram(besideTestProgram(VELTANO_PUSH_CLIENT), arguments(dataDir, server, token, enqueue, what))
    {
    }

private:
    // Static because it runs while the base class is being constructed, before this object exists.
    // With enqueue at 0 the flag is left out, and the client only pushes what it finds in its
    // database.
    static QStringList arguments(const QString &dataDir, LoopbackServer &server, const QString &token, int enqueue,
                                 const QString &what)
    {
        QStringList args{dataDir, server.server().baseDomain(), server.demoDomain(), token};
        if (enqueue > 0)
            args << what << QString::number(enqueue);
        return args;
    }
};

} // namespace

// Single creations, killed while the third of six is on its way: two are answered, one is made but
// unconfirmed and three have not been sent.
TEST(PushKill, anApplicationKilledMidPushResendsUnderTheSameKeysAndTheServerHoldsEachChangeOnce)
{
    TestScope scope;
    LoopbackServer server(scope);
    ServerTenant *tenant = server.server().state().tenant(server.demo().subdomain);
    const QString token = tenant->issueToken(tenant->users.front().id);
    QTemporaryDir clientDir;
    const QString storePath = u"/api/v1/contact/store"_qs;
    constexpr int changes = 6;

    // Every creation is made at once but answered late, so the kill finds one made on the
    // server whose reply the client never read.
    ScriptedReply slow = ScriptedReply::json(storePath, 200, nlohmann::ordered_json::object());
    // The request is really handled before the wait, so the record exists while the client still
    // knows nothing of it. The -1 keeps the delay in force for every request until clearScripts.
    slow.afterHandling = true;
    slow.delayMs = 400;
    slow.times = -1;
    server.server().script(slow);
    {
        PushClient client(clientDir.path(), server, token, changes);
        ASSERT_TRUE(client.waitForLine("queued")) << client.diagnostics().toStdString();
        // The client waits for each answer before the next request, so the third arrives after two
        // delays, about 800 ms after the first. Its own answer is another 400 ms away, and the
        // kill has to land in that gap for the count of 3 below to hold.
        ASSERT_TRUE(client.waitUntil([&] { return server.server().requestsTo(storePath).size() >= 3; }));
        ASSERT_TRUE(client.kill());
    }
    EXPECT_EQ(server.server().pushStore().creations(u"contact"_qs), 3);

    // Later: the rows the killed pass held are old enough to be taken back.
    std::vector<SyncQueueData> before;
    {
        // Opened only now that the client is dead, and closed at the end of the block so that the
        // next client has the file to itself.
        AppDatabase db(QDir(clientDir.path()).filePath(QString::fromLatin1(AppDatabase::fileName)));
        await(db.rawExecute(u"UPDATE sync_queue SET created_at = created_at - 120"_qs));
        before = await(db.run([](SqlConnection &c) { return c.select<SyncQueueTable>({}, {}, u"id"_qs); }));
        db.close();
    }
    ASSERT_EQ(before.size(), size_t(changes));
    // Rows are read in id order, so index 2 is the third change. The size check above must stay an
    // ASSERT, or a short result would be read past its end.
    EXPECT_EQ(before[2].status, u"in_progress") << "the kill came while the third was on its way";

    server.server().clearScripts();
    {
        // Nothing new is queued, so every request of this run comes from the rows the killed
        // client left.
        PushClient client(clientDir.path(), server, token, 0);
        ASSERT_TRUE(client.waitForLine("pushed")) << client.diagnostics().toStdString();
        ASSERT_TRUE(client.finished()) << client.diagnostics().toStdString();
    }

    PushStore &store = server.server().pushStore();
    // Three records were made before the kill and three more now, which makes six. The third
    // change is sent again, but its key is known, so the server replays the earlier answer instead
    // of making a seventh.
    EXPECT_EQ(store.creations(u"contact"_qs), changes);
    EXPECT_GE(store.idempotentReplays(), 1) << "the change made before the kill was answered from its key";
    // A count of six could still hide a duplicate beside a lost change; six different names rule
    // that out.
    QSet<QString> names;
    for (const auto &record : store.records(u"contact"_qs))
        names.insert(QString::fromStdString(record["name"].get<std::string>()));
    EXPECT_EQ(names.size(), changes);

    // Every key that reached the server twice is one that had been sent before the kill.
    QHash<QByteArray, int> sentPerKey;
    for (const RecordedRequest &r : server.server().requestsTo(storePath))
        ++sentPerKey[r.header("Idempotency-Key")];
    // The server's list of requests spans both runs, so each key the queue held after the kill
    // must turn up in it. A client that made new keys on restart would fail here.
    for (const SyncQueueData &row : before)
        EXPECT_TRUE(sentPerKey.contains(row.idempotencyKey.toUtf8())) << row.entityId.toStdString();

    AppDatabase db(QDir(clientDir.path()).filePath(QString::fromLatin1(AppDatabase::fileName)));
    const auto after = await(db.run([](SqlConnection &c) { return c.select<SyncQueueTable>({}, {}, u"id"_qs); }));
    for (const SyncQueueData &row : after)
        EXPECT_EQ(row.status, u"completed") << row.entityId.toStdString();
    // A completed queue row is not enough: each contact must also have its server id and its
    // synced mark, including the one whose first answer was lost.
    const SqlRows unsynced = await(db.rawSelect(u"SELECT id FROM contacts WHERE server_id IS NULL OR synced = 0"_qs));
    EXPECT_TRUE(unsynced.empty());
    db.close();
}

// Here all three records travel in one batch request, so a single lost answer leaves every one of
// them unconfirmed.
TEST(PushKill, anApplicationKilledWhileItsBatchWasAnsweredReclaimsTheRecordsAtTheNextStart)
{
    TestScope scope;
    LoopbackServer server(scope);
    ServerTenant *tenant = server.server().state().tenant(server.demo().subdomain);
    const QString token = tenant->issueToken(tenant->users.front().id);
    QTemporaryDir clientDir;
    const QString batchPath = u"/api/v1/sync/batch"_qs;
    constexpr int changes = 3;

    // The server makes the records at once and answers late: the kill finds them made and the
    // reply unread.
    ScriptedReply slow = ScriptedReply::json(batchPath, 200, nlohmann::ordered_json::object());
    slow.afterHandling = true;
    // Only one request is needed before the kill, and two seconds leave ample time to kill the
    // client before its answer goes out.
    slow.delayMs = 2000;
    slow.times = -1;
    server.server().script(slow);
    {
        PushClient client(clientDir.path(), server, token, changes, u"--categories"_qs);
        ASSERT_TRUE(client.waitForLine("queued")) << client.diagnostics().toStdString();
        ASSERT_TRUE(client.waitUntil([&] { return server.server().requestsTo(batchPath).size() >= 1; }));
        ASSERT_TRUE(client.kill());
    }
    // An ASSERT, because the rest means something only if the server already holds all three
    // records when the second client starts.
    ASSERT_EQ(server.server().pushStore().creations(u"category"_qs), changes);

    // At once, as a restart would: nothing waits for the killed pass's rows to age.
    server.server().clearScripts();
    {
        PushClient client(clientDir.path(), server, token, 0);
        ASSERT_TRUE(client.waitForLine("pushed")) << client.diagnostics().toStdString();
        ASSERT_TRUE(client.finished()) << client.diagnostics().toStdString();
    }

    // Still 3 after the restart: the records were recognised and not made again.
    EXPECT_EQ(server.server().pushStore().creations(u"category"_qs), changes) << "each record is held once";
    EXPECT_TRUE(server.server().requestsTo(u"/api/v1/category/store"_qs).isEmpty()) << "never sent alone";
    AppDatabase db(QDir(clientDir.path()).filePath(QString::fromLatin1(AppDatabase::fileName)));
    const auto after = await(db.run([](SqlConnection &c) { return c.select<SyncQueueTable>({}, {}, u"id"_qs); }));
    ASSERT_EQ(after.size(), size_t(changes));
    for (const SyncQueueData &row : after)
        EXPECT_EQ(row.status, u"completed") << row.entityId.toStdString();
    // An empty server_id counts as missing too, so a reclaimed record must have received a real id
    // and not just a synced mark.
    const SqlRows unsynced =
        await(db.rawSelect(u"SELECT id FROM categories WHERE server_id IS NULL OR server_id = '' OR synced = 0"_qs));
    EXPECT_TRUE(unsynced.empty());
    db.close();
}

// A payment is posted at once rather than waiting for a push, so its row, its queue entry and its
// key must all outlast a kill during that post.
TEST(PushKill, aPaymentKilledDuringItsPostIsThereAfterTheRestartAndThePushSendsItOnceUnderItsKey)
{
    TestScope scope;
    LoopbackServer server(scope);
    ServerTenant *tenant = server.server().state().tenant(server.demo().subdomain);
    const QString token = tenant->issueToken(tenant->users.front().id);
    QTemporaryDir clientDir;
    const QString storePath = u"/api/v1/purchase/payment/store"_qs;
    const auto stored =
        ScriptedReply::json(storePath, 200, nlohmann::ordered_json{{"data", {{"id", 7}, {"payment_number", "PAY-7"}}}});

    // The post at once reaches the server and its answer does not come back before the kill.
    ScriptedReply hanging = stored;
    // Twenty seconds is far longer than the steps up to the kill take, so the client cannot have
    // read an answer by then.
    hanging.delayMs = 20000;
    server.server().script(hanging);
    {
        PushClient client(clientDir.path(), server, token, 1, u"--payments"_qs);
        ASSERT_TRUE(client.waitForLine("paying")) << client.diagnostics().toStdString();
        ASSERT_TRUE(client.waitUntil([&] { return server.server().requestsTo(storePath).size() >= 1; }));
        ASSERT_TRUE(client.kill());
    }
    const QList<RecordedRequest> posted = server.server().requestsTo(storePath);
    ASSERT_EQ(posted.size(), 1);
    // This key is the reference for the rest of the test. It must match the payment row, the queue
    // row, and both the header and the body of the later push.
    const QByteArray key = posted[0].header("Idempotency-Key");
    ASSERT_FALSE(key.isEmpty());

    const QString dbPath = QDir(clientDir.path()).filePath(QString::fromLatin1(AppDatabase::fileName));
    {
        // By the kill, both the payment and its queue row had to be on disk under the key already
        // sent. Without the queue row nothing would send the payment again; with another key the
        // server could not tell that it is the same one.
        AppDatabase db(dbPath);
        const SqlRows payments = await(db.rawSelect(u"SELECT id, idempotency_key, synced FROM supplier_payments"_qs));
        ASSERT_EQ(payments.size(), size_t(1)) << "the payment outlived the kill";
        EXPECT_EQ(payments[0].text(u"idempotency_key").toUtf8(), key);
        EXPECT_EQ(payments[0].integer(u"synced"), 0);
        const auto queued = await(db.run([](SqlConnection &c) { return c.select<SyncQueueTable>({}, {}, u"id"_qs); }));
        ASSERT_EQ(queued.size(), size_t(1)) << "its queue row outlived the kill with it";
        EXPECT_EQ(queued[0].entityType, u"supplier_payment"_qs);
        EXPECT_EQ(queued[0].operation, u"create"_qs);
        EXPECT_EQ(queued[0].entityId, payments[0].text(u"id"));
        EXPECT_EQ(queued[0].idempotencyKey.toUtf8(), key);
        db.close();
    }

    // The restart's push sends it under the key of the post the kill cut off; a later push has
    // nothing left to send.
    server.server().clearScripts();
    ScriptedReply answering = stored;
    // The answer stays available for both passes, so a wrong second send would be answered and
    // recorded, and the count of requests below would show it.
    answering.times = -1;
    server.server().script(answering);
    for (int pass = 0; pass < 2; ++pass) {
        PushClient client(clientDir.path(), server, token, 0);
        ASSERT_TRUE(client.waitForLine("pushed")) << client.diagnostics().toStdString();
        ASSERT_TRUE(client.finished()) << client.diagnostics().toStdString();
    }
    const QList<RecordedRequest> sent = server.server().requestsTo(storePath);
    // One request from the killed client and one from the first pass make 2; the second pass must
    // add none.
    ASSERT_EQ(sent.size(), 2) << "the killed post and the push, nothing more";
    EXPECT_EQ(sent[1].header("Idempotency-Key"), key);
    EXPECT_EQ(nlohmann::json::parse(sent[1].body.toStdString())["idempotency_key"], key.toStdString());

    AppDatabase db(dbPath);
    const SqlRows payment = await(db.rawSelect(u"SELECT server_id, payment_number, synced FROM supplier_payments"_qs));
    ASSERT_EQ(payment.size(), size_t(1));
    // The reply gives the id as the number 7, and the payment row holds it as text.
    EXPECT_EQ(payment[0].text(u"server_id"), u"7"_qs);
    EXPECT_EQ(payment[0].text(u"payment_number"), u"PAY-7"_qs);
    EXPECT_EQ(payment[0].integer(u"synced"), 1);
    const auto after = await(db.run([](SqlConnection &c) { return c.select<SyncQueueTable>({}, {}, u"id"_qs); }));
    // The queue row is kept and marked completed, not removed, and no second row was added for the
    // same payment.
    ASSERT_EQ(after.size(), size_t(1));
    EXPECT_EQ(after[0].status, u"completed"_qs);
    db.close();
}
