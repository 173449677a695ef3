/*
 * Drives BatchPusher against a scripted loopback server and a scoped database, then checks the
 * requests that arrived, the queue and record rows left behind and the JSON entries returned. The
 * fixture tests queue rows as already claimed, script the replies they need, and push either
 * through one batch request or one request per row. The push context is rebuilt from fixture
 * members for each push, so the chosen client and the batch flag carry over from one push to the
 * next within a test. The last two tests call the reply-reading helpers directly, without a
 * server.
 */
#include "core/sync/batch_pusher.h"

#include "core/api/http_client.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/push_context.h"
#include "core/sync/sync_queue_dao.h"
#include "loopback_server.h"
#include "sync_queue_table.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// The path as the server sees it. The returned entries name the same endpoint without the prefix,
// as /sync/batch.
const QString batchPath = u"/api/v1/sync/batch"_qs;

// Gives the plain form without the braces QUuid adds by default. A fresh value names a record the
// test never stored, which is how the waiting cases get a reference that cannot be resolved yet.
QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

class BatchPusherTest : public ::testing::Test
{
protected:
    BatchPusherTest() { loopback.signInDemo(scope); }

    AppDatabase &db() { return scope.database(); }

    // Picks up whatever client is set at the time of the push, or the tenant client when none is.
    // The batch flag is bound to the fixture's member rather than copied, so a test can see
    // afterwards that a push turned batching off.
    PushContext context()
    {
        return PushContext{db(),
                           scope.appScope().syncQueueDao(),
                           client ? client : scope.appScope().tenantHttpClient(),
                           dataSync,
                           trace,
                           std::nullopt,
                           batchEnabled};
    }

    // The tenant client, or one that hands back every reply whatever its status instead of
    // failing with it.
    void useClient(bool returningEveryReply)
    {
        // Dropping the old client first lets a loop go back to the tenant client after a turn that
        // used the other one.
        client.reset();
        if (returningEveryReply)
            useClientReturningEveryReply();
    }
    void useClientReturningEveryReply()
    {
        // Copies the tenant client's options, so the two clients differ in nothing but which
        // statuses they accept.
        HttpClientOptions options = scope.appScope().tenantHttpClient()->options();
        // Accepting any status sends a 404 or 422 down the ordinary reply path instead of the
        // client's failure path. The pusher has to handle both, so several tests run the same
        // status through each.
        options.acceptStatus = [](int) { return true; };
        client = std::make_shared<HttpClient>(options);
    }

    // A claimed queue row, as the pass hands it over.
    SyncQueueData queued(const QString &entityType, const QString &entityId, const QString &operation,
                         const QString &payload, const QString &endpoint, const QString &method = u"POST"_qs)
    {
        // The row starts at in_progress with no attempts and no error, so a later difference is
        // the push's doing. The key comes from the entity id: p1 gets key-p1, which a single push
        // sends as its Idempotency-Key.
        await(db().rawExecute(
            u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, "
            u"status, retry_count, idempotency_key) VALUES (?, ?, ?, ?, ?, ?, 'in_progress', 0, ?)"_qs,
            {entityType, entityId, operation, payload, endpoint, method, u"key-"_qs + entityId}, {u"sync_queue"_qs}));
        // Newest first, so an entity queued twice gives back the row just inserted.
        return await(db().select(SyncQueueTable{}, u"entity_id = ?"_qs, {entityId}, u"id DESC"_qs)).at(0);
    }
    SyncQueueData queued(const QString &entityType, const QString &entityId, const QString &operation,
                         const json &payload, const QString &endpoint, const QString &method = u"POST"_qs)
    {
        // The payload is stored as text. ordered_json keeps keys in insertion order, which the
        // exact comparisons of sent bodies rely on; the text overload can also take a payload that
        // is not JSON at all.
        return queued(entityType, entityId, operation, QString::fromStdString(payload.dump()), endpoint, method);
    }
    // Stores the record along with its queue row, because settling a push writes server_id and
    // synced to that record. The id doubles as the name, so p1 is sent as {"name":"p1"}. Ids must
    // differ within a test, as the database is shared by its loops.
    SyncQueueData product(const QString &id, const QString &operation = u"create"_qs,
                          const QString &endpoint = u"/product/store"_qs, const QString &method = u"POST"_qs)
    {
        await(db().rawExecute(u"INSERT INTO products (id, name, selling_price) VALUES (?, ?, 1)"_qs, {id, id},
                              {u"products"_qs}));
        return queued(u"product"_qs, id, operation, json{{"name", id.toStdString()}}, endpoint, method);
    }
    // Stores an order and queues an update of it. The refusal tests use orders because the reason
    // for a rejection is kept on the order's own record.
    SyncQueueData order(const QString &id, const QString &operation = u"update"_qs)
    {
        await(db().rawExecute(u"INSERT INTO orders (id, order_amount) VALUES (?, 10)"_qs, {id}, {u"orders"_qs}));
        return queued(u"order"_qs, id, operation, json{{"order_amount", 10}}, u"/order/update"_qs);
    }

    // The SyncQueueData a test holds is a snapshot from when it was queued. What the push did
    // shows only after reading the row again by its id.
    SyncQueueData reread(const SyncQueueData &row)
    {
        return await(db().select(SyncQueueTable{}, u"id = ?"_qs, {row.id})).at(0);
    }
    // A missing record gives an empty SqlRow instead of failing, so a test can check with
    // values().empty() that a record was removed or is still there. The table name is joined into
    // the SQL, since a table cannot be a bound parameter.
    SqlRow record(const QString &table, const QString &id)
    {
        const SqlRows rows = await(db().rawSelect(u"SELECT * FROM "_qs + table + u" WHERE id = ?"_qs, {id}));
        return rows.empty() ? SqlRow() : rows.front();
    }

    // Pushes the rows in one request and waits for the entries. The context is a named local so
    // that it lasts until the awaited push has finished.
    std::vector<json> batch(std::vector<SyncQueueData> rows)
    {
        PushContext ctx = context();
        return await(BatchPusher::pushBatch(ctx, std::move(rows)));
    }
    // The counterpart that sends one request per row. Its entries name each row's own endpoint,
    // and those of completed rows also carry a duration.
    std::vector<json> singly(std::vector<SyncQueueData> rows)
    {
        PushContext ctx = context();
        return await(BatchPusher::pushIndividual(ctx, std::move(rows)));
    }

    // times is the number of requests the reply is meant to answer. It has to be raised where the
    // client itself sends a request again, or the repeat would find no scripted reply.
    void script(const QString &path, int status, const json &body, int times = 1)
    {
        ScriptedReply reply = ScriptedReply::json(path, status, body);
        reply.times = times;
        loopback.server().script(reply);
    }

    // Reads the row again and compares what is stored now; the copy passed in serves for its id
    // and as a label. A nullopt error means that no message is stored, which is not the same as an
    // empty one.
    void expectRow(const SyncQueueData &row, const QString &status, qint64 retries, const std::optional<QString> &error)
    {
        const SyncQueueData now = reread(row);
        EXPECT_EQ(now.status, status) << row.entityId.toStdString();
        EXPECT_EQ(now.retryCount, retries) << row.entityId.toStdString();
        EXPECT_EQ(now.errorMessage, error) << row.entityId.toStdString();
    }

    // Declaration order matters: loopback, dataSync and trace are built from scope, so scope has
    // to come first. Destruction runs the other way round, which keeps it alive until they are
    // gone.
    TestScope scope;
    LoopbackServer loopback{scope};
    DataSyncService dataSync{scope.database()};
    SyncTrace trace{scope.preferences(), scope.dataDir()};
    // True at the start of each test, since gtest builds a new fixture. A loop that pushes several
    // times has to set it back itself.
    bool batchEnabled = true;
    std::shared_ptr<HttpClient> client;
};

// Joins the entries into one JSON text, so a single comparison covers their number, their order,
// their keys and the order of those keys.
std::string dumped(const std::vector<json> &entries)
{
    json list = json::array();
    for (const json &e : entries)
        list.push_back(e);
    return list.dump();
}

} // namespace

TEST_F(BatchPusherTest, aBatchOfThreeCreationsReclaimsTheConflictAndCompletesEveryRow)
{
    const SyncQueueData p1 = product(u"p1"_qs), p2 = product(u"p2"_qs), p3 = product(u"p3"_qs);
    // Results belong to operations by position. The second is a conflict, but its existing_id
    // names the record the server already has, so p2 takes 42 as its server id and is completed.
    // The third carries its id inside data rather than at the top.
    script(batchPath, 200,
           {{"results",
             {{{"success", true}, {"id", 101}},
              {{"success", false}, {"conflict", true}, {"existing_id", "42"}},
              {{"success", true}, {"data", {{"id", 103}}}}}}});

    const std::vector<json> entries = batch({p1, p2, p3});

    const auto sent = loopback.server().requestsTo(batchPath);
    // An ASSERT, because sent[0] below must not be read from an empty list.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("X-Sync-Push"), "true");
    // Each queue row has a key, but this request covers three rows, so none is sent. The local_id
    // in each operation is what names the record to the server.
    EXPECT_TRUE(sent[0].header("Idempotency-Key").isEmpty());
    EXPECT_EQ(sent[0].json().dump(),
              R"({"operations":[{"entity_type":"product","operation":"create","data":{"name":"p1"},"local_id":"p1"},)"
              R"({"entity_type":"product","operation":"create","data":{"name":"p2"},"local_id":"p2"},)"
              R"({"entity_type":"product","operation":"create","data":{"name":"p3"},"local_id":"p3"}]})");

    EXPECT_EQ(dumped(entries),
              R"([{"entity_type":"product","local_entity_id":"p1","status":"success","operation":"create",)"
              R"("endpoint":"/sync/batch","http_method":"POST"},)"
              R"({"entity_type":"product","local_entity_id":"p2","status":"success_conflict_reclaimed",)"
              R"("operation":"create","endpoint":"/sync/batch","http_method":"POST"},)"
              R"({"entity_type":"product","local_entity_id":"p3","status":"success","operation":"create",)"
              R"("endpoint":"/sync/batch","http_method":"POST"}])");
    // Ids may arrive as numbers, as 101 and 103 do, or as text like 42. They are read back from
    // the record as text either way.
    const std::vector<std::pair<SyncQueueData, QString>> expected = {{p1, u"101"_qs}, {p2, u"42"_qs}, {p3, u"103"_qs}};
    for (const auto &[row, serverId] : expected) {
        expectRow(row, u"completed"_qs, 0, std::nullopt);
        EXPECT_EQ(record(u"products"_qs, row.entityId).text(u"server_id"), serverId);
        EXPECT_EQ(record(u"products"_qs, row.entityId).integer(u"synced"), 1);
    }
    EXPECT_TRUE(batchEnabled);
}

TEST_F(BatchPusherTest, anOperationWithoutAResultCountsAnAttemptAndIsMarkedForTheNextBatch)
{
    const SyncQueueData p1 = product(u"p1"_qs), p2 = product(u"p2"_qs), p3 = product(u"p3"_qs);
    // Two results for three operations: by position they settle p1 and p2, which leaves p3 without
    // an outcome and without an entry.
    script(batchPath, 200, {{"results", {{{"success", true}, {"id", 1}}, {{"success", true}, {"id", 2}}}}});

    const std::vector<json> entries = batch({p1, p2, p3});

    EXPECT_EQ(entries.size(), 2u);
    expectRow(p1, u"completed"_qs, 0, std::nullopt);
    expectRow(p2, u"completed"_qs, 0, std::nullopt);
    // The server may have made it: only a batch, where its local id is known, may send it again.
    expectRow(p3, u"failed"_qs, 1, SyncQueueDao::sentInBatch);
    EXPECT_EQ(record(u"products"_qs, u"p3"_qs).integer(u"synced"), 0);
}

// One reply settles its rows together; a row whose own writes fail goes back as one the reply did
// not settle, with nothing of its settle left, and the rows after it are settled all the same.
TEST_F(BatchPusherTest, aRowThatCannotBeSettledGoesBackAloneAndTheOthersAreSettled)
{
    const SyncQueueData p1 = product(u"p1"_qs), p2 = product(u"p2"_qs), p3 = product(u"p3"_qs);
    // The trigger refuses just the write of server id 102, which by position is p2's. Its settle
    // therefore fails partway through, while p1 and p3 can write theirs.
    await(db().rawExecute(u"CREATE TRIGGER refuse BEFORE UPDATE OF server_id ON products WHEN NEW.server_id = '102' "
                          "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"_qs));
    script(batchPath, 200,
           {{"results",
             {{{"success", true}, {"id", 101}}, {{"success", true}, {"id", 102}}, {{"success", true}, {"id", 103}}}}});

    const std::vector<json> entries = batch({p1, p2, p3});

    // The entries are those of p1 and p3. A row whose settle failed must not be reported as a
    // success.
    EXPECT_EQ(entries.size(), 2u);
    expectRow(p1, u"completed"_qs, 0, std::nullopt);
    expectRow(p2, u"failed"_qs, 1, SyncQueueDao::sentInBatch);
    expectRow(p3, u"completed"_qs, 0, std::nullopt);
    // Both fields have to be untouched. A server id or synced flag left over from the failed
    // settle would show the record as done while its queue row still waits to be sent again.
    EXPECT_TRUE(isNull(record(u"products"_qs, u"p2"_qs).value(u"server_id")));
    EXPECT_EQ(record(u"products"_qs, u"p2"_qs).integer(u"synced"), 0);
    EXPECT_EQ(record(u"products"_qs, u"p3"_qs).text(u"server_id"), u"103"_qs);
}

TEST_F(BatchPusherTest, eachResultShapeGivesItsOwnOutcome)
{
    // The order in the batch call decides which result each row gets, so the names here follow the
    // list of results below.
    const SyncQueueData notNumeric = product(u"p1"_qs), refused = product(u"p2"_qs), noId = product(u"p3"_qs),
                        byStatus = product(u"p4"_qs), refusedQuietly = product(u"p5"_qs);
    // In order: a conflict whose id, -1, cannot be used; a refusal with an error object; a success
    // that names no id; a conflict told by status 409 with its id under data; and a refusal that
    // gives no reason.
    script(batchPath, 200,
           {{"results",
             {{{"success", false}, {"conflict", true}, {"existing_id", -1}},
              {{"success", false}, {"error", {{"code", {"taken"}}}}},
              {{"success", true}, {"name", "no id here"}},
              {{"success", false}, {"status_code", 409}, {"data", {{"existing_id", 7}}}},
              {{"success", false}}}}});

    const std::vector<json> entries = batch({notNumeric, refused, noId, byStatus, refusedQuietly});

    // The server has both records under their local ids: each goes again only in a batch.
    expectRow(notNumeric, u"failed"_qs, 1, u"sent in a batch; conflict without existing_id"_qs);
    // An error object is kept as its JSON text. The message does not begin with the batch wording
    // the two rows around it have, because here the server said that it refused the operation.
    expectRow(refused, u"failed"_qs, 1, uR"({"code":["taken"]})"_qs);
    expectRow(noId, u"failed"_qs, 1,
              uR"(sent in a batch; server_id extraction failed: {"success":true,"name":"no id here"})"_qs);
    EXPECT_TRUE(isNull(record(u"products"_qs, u"p3"_qs).value(u"server_id"))) << "no server id, not synced";
    EXPECT_EQ(record(u"products"_qs, u"p3"_qs).integer(u"synced"), 0);
    // A status of 409 does the work of the conflict flag, and the id is found one level down, so
    // this row is completed with server id 7.
    expectRow(byStatus, u"completed"_qs, 0, std::nullopt);
    EXPECT_EQ(record(u"products"_qs, u"p4"_qs).text(u"server_id"), u"7"_qs);
    // With no error in the result there is nothing to store: the attempt counts, the message stays
    // null, and the entry below shows null as well.
    expectRow(refusedQuietly, u"failed"_qs, 1, std::nullopt);

    // Five rows give four entries. The conflict without a usable id, p1, is put back in the queue
    // without being reported.
    EXPECT_EQ(
        dumped(entries),
        R"([{"entity_type":"product","local_entity_id":"p2","status":"failed","error_message":"{\"code\":[\"taken\"]}",)"
        R"("operation":"create","endpoint":"/sync/batch","http_method":"POST"},)"
        R"({"entity_type":"product","local_entity_id":"p3","status":"retry_pending_parse_failure",)"
        R"("operation":"create","endpoint":"/sync/batch","http_method":"POST",)"
        R"("error_message":"server_id extraction failed"},)"
        R"({"entity_type":"product","local_entity_id":"p4","status":"success_conflict_reclaimed",)"
        R"("operation":"create","endpoint":"/sync/batch","http_method":"POST"},)"
        R"({"entity_type":"product","local_entity_id":"p5","status":"failed","error_message":null,)"
        R"("operation":"create","endpoint":"/sync/batch","http_method":"POST"}])");
}

TEST_F(BatchPusherTest, aRowWhoseReferenceIsNotOnTheServerIsLeftOutOfTheBatch)
{
    const SyncQueueData p1 = product(u"p1"_qs), p2 = product(u"p2"_qs);
    // unit_id points to a unit that is not stored, so it has no server id to send in its place.
    // Only the queue row is made here, with no product record, as nothing gets settled for it.
    const SyncQueueData waiting =
        queued(u"product"_qs, u"p3"_qs, u"create"_qs, json{{"unit_id", newUuid().toStdString()}}, u"/product/store"_qs);
    script(batchPath, 200, {{"results", {{{"success", true}, {"id", 1}}, {{"success", true}, {"id", 2}}}}});

    // The waiting row stands in the middle, so pairing results with the rows passed in, instead of
    // the operations sent, would give id 2 to the wrong row.
    batch({p1, waiting, p2});

    const auto sent = loopback.server().requestsTo(batchPath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].json()["operations"].size(), 2u);
    EXPECT_EQ(sent[0].json()["operations"][1]["local_id"], "p2") << "results follow the operations sent";
    expectRow(p2, u"completed"_qs, 0, std::nullopt);
    EXPECT_EQ(record(u"products"_qs, u"p2"_qs).text(u"server_id"), u"2"_qs);
    // Leaving a row out costs it nothing: it stays claimed, with no attempt counted and no error
    // stored.
    expectRow(waiting, u"in_progress"_qs, 0, std::nullopt);
}

namespace {
// One way for a whole batch to fail, with the state expected afterwards. Both rows of the batch
// have to end up the same, so one set of expectations serves for the two.
struct BatchFailureCase
{
    const char *name;
    int status;
    ScriptedReply::Kind kind;
    // Chooses the client through useClient: true hands an error status to the pusher as a reply,
    // false makes the client fail with it.
    bool clientReturnsEveryReply;
    bool batchStaysEnabled;
    // How the rows come back: the server never had them, it may have them, or nothing counts.
    const char *rowStatus;
    // Attempts counted after one push, starting from 0. A lost connection leaves it at 0, the
    // other cases raise it to 1.
    int retries;
    QString error;
};
} // namespace

TEST_F(BatchPusherTest, aFailedBatchPutsEveryRowBackAndDisablesTheBatchOnlyWhenTheEndpointIsMissing)
{
    const QString unavailable = u"batch cleanup: batch endpoint not available"_qs;
    const QString sent = SyncQueueDao::sentInBatch;
    // Two messages tell the outcomes apart. The unavailable one goes with batching turned off and
    // rows back at pending; the sent one goes with batching left on, since the server may have
    // handled the rows. A 500 appears under both: failed by the client it leaves batching on,
    // handed back as a reply it turns batching off.
    const BatchFailureCase cases[] = {
        {"404 from the client", 404, ScriptedReply::Kind::normal, false, false, "pending", 1, unavailable},
        {"405 from the client", 405, ScriptedReply::Kind::normal, false, false, "pending", 1, unavailable},
        {"500 from the client", 500, ScriptedReply::Kind::normal, false, true, "failed", 1, sent},
        {"a lost connection", 200, ScriptedReply::Kind::closeConnection, false, true, "pending", 0, sent},
        {"500 handed back as a reply", 500, ScriptedReply::Kind::normal, true, false, "pending", 1, unavailable},
        {"a reply that is no object", 200, ScriptedReply::Kind::normal, false, true, "failed", 1, sent},
    };
    int n = 0;
    for (const BatchFailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have turned this off, and the next context would carry that over.
        batchEnabled = true;
        useClient(c.clientReturnsEveryReply);
        // Gives each case its own rows, a1 and b1, then a2 and b2, in the database they share.
        const QString tag = QString::number(++n);
        const SyncQueueData a = product(u"a"_qs + tag), b = product(u"b"_qs + tag);
        // The name is compared as a string_view because == between two char pointers would compare
        // addresses. The raw body is valid JSON, but an array has no results member to read.
        ScriptedReply reply = std::string_view(c.name) == "a reply that is no object"
                                  ? ScriptedReply::raw(batchPath, 200, "[1, 2]")
                                  : ScriptedReply::json(batchPath, c.status, {{"message", "nope"}});
        reply.kind = c.kind;
        // The network layer sends again once on a dropped kept-alive connection.
        reply.times = c.kind == ScriptedReply::Kind::closeConnection ? 2 : 1;
        loopback.server().script(reply);

        const std::vector<json> entries = batch({a, b});

        // When the batch fails as a whole no row is reported; what happened is recorded in the
        // queue alone.
        EXPECT_TRUE(entries.empty());
        EXPECT_EQ(batchEnabled, c.batchStaysEnabled);
        expectRow(a, QString::fromLatin1(c.rowStatus), c.retries, c.error);
        expectRow(b, QString::fromLatin1(c.rowStatus), c.retries, c.error);
        // A reply that was not used up would otherwise answer the next case's request to the same
        // path.
        loopback.server().clearScripts();
    }
}

TEST_F(BatchPusherTest, aSingleCreationStoresTheServerIdAndReportsItsDuration)
{
    const SyncQueueData row = product(u"p1"_qs);
    script(u"/api/v1/product/store"_qs, 201, {{"id", 55}});

    const std::vector<json> entries = singly({row});

    const auto sent = loopback.server().requestsTo(u"/api/v1/product/store"_qs);
    ASSERT_EQ(sent.size(), 1);
    // A request for a single row carries that row's own key, unlike a batch.
    EXPECT_EQ(sent[0].header("Idempotency-Key"), "key-p1");
    EXPECT_EQ(sent[0].header("X-Sync-Push"), "true");
    expectRow(row, u"completed"_qs, 0, std::nullopt);
    EXPECT_EQ(record(u"products"_qs, u"p1"_qs).text(u"server_id"), u"55"_qs);
    EXPECT_EQ(record(u"products"_qs, u"p1"_qs).integer(u"synced"), 1);
    ASSERT_EQ(entries.size(), 1u);
    json entry = entries[0];
    // The time taken differs from run to run, so its type is checked and the value then set to 0.
    // Assigning to an existing key keeps its place, so the text comparison still holds.
    EXPECT_TRUE(entry["duration_ms"].is_number_integer());
    entry["duration_ms"] = 0;
    EXPECT_EQ(entry.dump(),
              R"({"entity_type":"product","local_entity_id":"p1","status":"success","operation":"create",)"
              R"("endpoint":"/product/store","http_method":"POST","duration_ms":0})");
}

TEST_F(BatchPusherTest, aSingleCreationWhoseReplyHoldsNoIdCountsOneAttempt)
{
    const SyncQueueData row = product(u"p1"_qs);
    // The status says success, but the body is plain text and names no id. Without one the record
    // cannot be tied to the server's, so the row is not completed.
    loopback.server().script(ScriptedReply::raw(u"/api/v1/product/store"_qs, 200, "created"));

    const std::vector<json> entries = singly({row});

    // Failed with retries left: sent again under its key, archived if no id ever comes.
    expectRow(row, u"failed"_qs, 1, u"server_id extraction failed: created"_qs);
    EXPECT_EQ(record(u"products"_qs, u"p1"_qs).integer(u"synced"), 0);
    // This entry has no duration, unlike that of a completed row, and leaves out the reply text
    // that the queue row's message keeps.
    EXPECT_EQ(dumped(entries),
              R"([{"entity_type":"product","local_entity_id":"p1","status":"retry_pending_parse_failure",)"
              R"("operation":"create","endpoint":"/product/store","http_method":"POST",)"
              R"("error_message":"server_id extraction failed"}])");
}

TEST_F(BatchPusherTest, aPermanentRefusalExhaustsTheRowAndMarksTheDocumentRejected)
{
    // The same refusal comes once as a client failure and once as a reply. Both have to end in the
    // same row state and the same reason on the order.
    for (const bool returned : {false, true}) {
        SCOPED_TRACE(returned ? "handed back as a reply" : "failed by the client");
        useClient(returned);
        const QString id = returned ? u"o2"_qs : u"o1"_qs;
        const SyncQueueData row = order(id);
        script(u"/api/v1/order/update"_qs, 422, {{"message", "The amount is invalid."}});

        EXPECT_TRUE(singly({row}).empty());

        const SyncQueueData now = reread(row);
        EXPECT_EQ(now.status, u"failed"_qs);
        // A permanent refusal takes the count from 0 to 99 in one push, where an ordinary failure
        // adds one.
        EXPECT_EQ(now.retryCount, 99);
        // A reply handed back has only its status to report. A client failure adds its own text
        // after the colon, and just the start of that is compared.
        if (returned)
            EXPECT_EQ(now.errorMessage, u"HTTP 422 (permanent)"_qs);
        else
            EXPECT_TRUE(now.errorMessage.value_or(QString()).startsWith(u"HTTP 422 (permanent): HTTP 422"_qs))
                << now.errorMessage.value_or(QString()).toStdString();
        // The order keeps the status together with the server's own message, and the wording is
        // the same on both paths.
        EXPECT_EQ(record(u"orders"_qs, id).text(u"rejection_reason"), u"HTTP 422: The amount is invalid."_qs);
    }
}

TEST_F(BatchPusherTest, aRefusalIsTracedWithWhatTheServerSaid)
{
    // The trace was built with the fixture, before this preference was set, so it has to be told
    // to read the setting again.
    scope.preferences().setBoolean(QString::fromLatin1(SyncTrace::enabledKey), true);
    trace.refreshEnabled();
    useClientReturningEveryReply();
    const SyncQueueData row = order(u"o1"_qs);
    script(u"/api/v1/order/update"_qs, 422, {{"message", "The amount is invalid."}});

    singly({row});

    // Events have to be written out before the files are read, or the last ones could be missing.
    trace.flush();
    std::vector<json> failures;
    for (const QFileInfo &file : trace.listFiles()) {
        QFile in(file.filePath());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // The trace holds one JSON object per line. Splitting leaves an empty piece after a final
        // newline, and json::parse would throw on it, so empty pieces are skipped first.
        for (const QByteArray &line : in.readAll().split('\n'))
            if (!line.isEmpty() && json::parse(line.toStdString())["event"] == "push.fail")
                failures.push_back(json::parse(line.toStdString()));
    }
    // The reply as the failure it is, then the failure report that says it is for good.
    ASSERT_EQ(failures.size(), 2u);
    for (const json &fail : failures) {
        EXPECT_EQ(fail["local_id"], "o1");
        EXPECT_EQ(fail["http_status"], 422);
    }
    EXPECT_EQ(failures[0]["error"], "HTTP 422");
    // The endpoint is the one from the queue row, without the /api/v1 prefix. The server's body is
    // kept as text, which is why its quotes are escaped inside the JSON.
    EXPECT_EQ(failures[0]["extra"].dump(),
              R"({"operation":"update","endpoint":"/order/update","method":"POST",)"
              R"("response_preview":"{\"message\":\"The amount is invalid.\"}"})");
    // The second event repeats the details of the first and adds the permanent flag, which is what
    // sets the two apart.
    EXPECT_EQ(failures[1]["error"], "HTTP 422 (permanent)");
    EXPECT_EQ(failures[1]["extra"].dump(),
              R"({"operation":"update","endpoint":"/order/update","method":"POST",)"
              R"("response_preview":"{\"message\":\"The amount is invalid.\"}","permanent":true})");
}

TEST_F(BatchPusherTest, aDeletionTheServerNoLongerKnowsIsDoneAndItsRowRemoved)
{
    int n = 0;
    // Either status means that the record is already gone from the server, which is what the
    // deletion was for. Two statuses through two clients give four rows, d1 to d4.
    for (const int status : {404, 410}) {
        for (const bool returned : {false, true}) {
            SCOPED_TRACE(std::to_string(status) + (returned ? " handed back" : " from the client"));
            useClient(returned);
            const QString id = u"d"_qs + QString::number(++n);
            // The product is stored locally as well, so that its removal after the push can be
            // seen.
            const SyncQueueData row = product(id, u"delete"_qs, u"/product/delete"_qs);
            script(u"/api/v1/product/delete"_qs, status, {{"message", "Not found"}});

            const std::vector<json> entries = singly({row});

            expectRow(row, u"completed"_qs, 0, std::nullopt);
            EXPECT_TRUE(record(u"products"_qs, id).values().empty()) << "the local row is gone";
            ASSERT_EQ(entries.size(), 1u);
            json entry = entries[0];
            entry["duration_ms"] = 0;
            // The status is success_idempotent rather than plain success, although the queue row
            // ends up completed in the same way.
            EXPECT_EQ(entry.dump(), R"({"entity_type":"product","local_entity_id":")" + id.toStdString() +
                                        R"(","status":"success_idempotent","operation":"delete",)"
                                        R"("endpoint":"/product/delete","http_method":"POST","duration_ms":0})");
        }
    }
}

TEST_F(BatchPusherTest, aCreationOrUpdateAnsweredNotFoundIsAnOrdinaryFailure)
{
    struct Case
    {
        const char *operation;
        const char *endpoint;
        int status;
        bool returned;
    };
    // These statuses complete a deletion, but here the missing target means the write did not
    // happen. One attempt is counted, and the result must not depend on which client was used.
    const Case cases[] = {
        {"create", "/product/store", 404, false},
        {"create", "/product/store", 404, true},
        {"update", "/product/update", 410, false},
        {"update", "/product/update", 410, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.status) + (c.returned ? " handed back" : ""));
        useClient(c.returned);
        const QString id = u"n"_qs + QString::number(++n);
        const QString endpoint = QString::fromLatin1(c.endpoint);
        const SyncQueueData row = product(id, QString::fromLatin1(c.operation), endpoint);
        // The queue row holds the endpoint without its prefix, while scripts are matched on the
        // full path.
        script(u"/api/v1"_qs + endpoint, c.status, {{"message", "Not found"}});

        EXPECT_TRUE(singly({row}).empty());

        const SyncQueueData now = reread(row);
        EXPECT_EQ(now.status, u"failed"_qs);
        EXPECT_EQ(now.retryCount, 1);
        // Only a deletion may take the local record with it; here it has to stay, still marked as
        // not synced.
        EXPECT_FALSE(record(u"products"_qs, id).values().empty());
        EXPECT_EQ(record(u"products"_qs, id).integer(u"synced"), 0);
    }
}

TEST_F(BatchPusherTest, aConflictWithNothingNewCountsOneAttemptAndARateLimitNone)
{
    int n = 0;
    // This 409 body names no existing_id, so there is no server record to take over and it counts
    // as a failure. A 429 only asks to wait, so the row goes back to pending at no cost.
    for (const int status : {409, 429}) {
        for (const bool returned : {false, true}) {
            SCOPED_TRACE(std::to_string(status) + (returned ? " handed back" : " from the client"));
            useClient(returned);
            const QString id = u"c"_qs + QString::number(++n);
            const SyncQueueData row = order(id);
            // The tenant client waits out one 429 and asks again.
            script(u"/api/v1/order/update"_qs, status, {{"message", "Try later"}}, 2);

            EXPECT_TRUE(singly({row}).empty());

            const SyncQueueData now = reread(row);
            EXPECT_EQ(now.status, status == 409 ? u"failed"_qs : u"pending"_qs);
            EXPECT_EQ(now.retryCount, status == 409 ? 1 : 0);
            // Neither answer is a verdict on the order itself, so no reason is stored on it,
            // unlike after a 422.
            EXPECT_TRUE(isNull(record(u"orders"_qs, id).value(u"rejection_reason")));
            loopback.server().clearScripts();
        }
    }
}

TEST_F(BatchPusherTest, aSinglePushCountsNoAttemptWhenTheConnectionIsLostAndOneForAServerFault)
{
    struct Case
    {
        const char *name;
        int status;
        ScriptedReply::Kind kind;
        int delayMs; // past the client's receive time-out when set
        const char *rowStatus;
        qint64 retries;
    };
    const Case cases[] = {
        {"500", 500, ScriptedReply::Kind::normal, 0, "failed", 1},
        {"502", 502, ScriptedReply::Kind::normal, 0, "failed", 1},
        {"dropped", 200, ScriptedReply::Kind::closeConnection, 0, "pending", 0},
        {"timed out", 200, ScriptedReply::Kind::normal, 600, "pending", 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The client is built anew for each case from the tenant client's options. With a time-out
        // of 150 ms, the reply delayed by 600 ms comes too late, while the cases without a delay
        // have time to answer.
        HttpClientOptions options = scope.appScope().tenantHttpClient()->options();
        options.receiveTimeout = std::chrono::milliseconds(150);
        client = std::make_shared<HttpClient>(options);
        const QString tag = QString::number(++n);
        // The second row shows whether the push carries on after the first one has failed.
        const SyncQueueData first = order(u"o"_qs + tag), second = order(u"q"_qs + tag);
        ScriptedReply reply = ScriptedReply::json(u"/api/v1/order/update"_qs, c.status, {{"message", "down"}});
        reply.kind = c.kind;
        reply.delayMs = c.delayMs;
        reply.times = c.kind == ScriptedReply::Kind::closeConnection ? 2 : 1;
        loopback.server().script(reply);
        // Requests to this path add up over the cases, so each case measures from its own starting
        // count.
        const qsizetype before = loopback.server().requestsTo(u"/api/v1/order/update"_qs).size();

        singly({first, second});

        const SyncQueueData now = reread(first);
        EXPECT_EQ(now.status, QString::fromLatin1(c.rowStatus));
        EXPECT_EQ(now.retryCount, c.retries);
        if (c.retries == 0) {
            // Nothing more goes while the server cannot be reached; the pass releases the rest.
            expectRow(second, u"in_progress"_qs, 0, std::nullopt);
        } else {
            // For a 500 or 502 the reply is scripted once, for the first row. What the second
            // receives is not fixed here, so the check is just that it was dealt with and that its
            // request went out, making two in all.
            EXPECT_NE(reread(second).status, u"in_progress"_qs) << "the next row still goes";
            EXPECT_EQ(loopback.server().requestsTo(u"/api/v1/order/update"_qs).size(), before + 2);
        }
        loopback.server().clearScripts();
    }
}

TEST_F(BatchPusherTest, aSinglePushWaitsForItsPathPlaceholderAndGivesUpAnUnreadablePayload)
{
    // No record is stored under this id, so the placeholder in the path below cannot be replaced
    // by a server id.
    const QString parent = newUuid();
    const SyncQueueData waiting = queued(u"purchase_return"_qs, u"r1"_qs, u"approve"_qs, json::object(),
                                         u"/purchase-returns/%LOCAL_"_qs + parent + u"%/approve"_qs);
    const SyncQueueData broken = queued(u"product"_qs, u"p9"_qs, u"update"_qs, u"{not json"_qs, u"/product/update"_qs);

    // Counted over all paths, so a request sent to an unexpected address would show up too.
    const qsizetype before = loopback.server().requests().size();

    EXPECT_TRUE(singly({waiting, broken}).empty());

    EXPECT_EQ(loopback.server().requests().size(), before) << "neither is sent";
    // An unresolved path is treated like an unresolved reference in a batch: the row stays claimed
    // and no attempt is counted.
    expectRow(waiting, u"in_progress"_qs, 0, std::nullopt);
    // Read by hand instead of through expectRow, because the retry count is only bounded from
    // below.
    const SyncQueueData now = reread(broken);
    EXPECT_EQ(now.status, u"failed"_qs);
    EXPECT_EQ(now.errorMessage, u"Invalid payload: not JSON"_qs);
    EXPECT_GE(now.retryCount, SyncQueueDao::maxRetries) << "given up, so the next pass archives it";
}

TEST(BatchPusherReading, readableErrorMessages)
{
    // Plain text is used up to 199 characters and ignored from 200 on. In an object, message goes
    // before error, and a null or empty value is passed over. Under errors, the number 3 is
    // skipped to reach the next field, whereas an empty list ends the search. An errors value that
    // is itself a list gives nothing.
    const struct
    {
        json body;
        std::optional<QString> message;
    } cases[] = {
        {"abc", u"abc"_qs},
        {std::string(199, 'x'), QString(199, u'x')},
        {std::string(200, 'x'), std::nullopt},
        {"", std::nullopt},
        {{{"message", "Taken"}, {"error", "other"}}, u"Taken"_qs},
        {{{"message", nullptr}, {"error", "Bad input"}}, u"Bad input"_qs},
        {{{"detail", "Gone"}}, u"Gone"_qs},
        {{{"message", ""}, {"errors", {{"name", {"The name is required.", "Too short."}}}}},
         u"The name is required."_qs},
        {{{"errors", {{"count", 3}, {"code", "Code taken"}}}}, u"Code taken"_qs},
        {{{"errors", {{"name", json::array()}, {"code", "Code taken"}}}}, std::nullopt},
        {{{"message", 12}}, std::nullopt},
        {{{"errors", {"a", "b"}}}, std::nullopt},
        {json::array({"abc"}), std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto &c : cases) {
        // The cases have no names, so a failure is labelled with the body that caused it.
        SCOPED_TRACE(c.body.dump());
        EXPECT_EQ(BatchPusher::extractErrorMessage(c.body), c.message);
    }
}

TEST(BatchPusherReading, conflictsAndExistingIds)
{
    // Whether a result is a conflict and which id it names are two separate questions. A result
    // can be a conflict with no usable id, or name an id without being a conflict, so both answers
    // are listed for each case.
    const struct
    {
        json result;
        // A conflict flag has to be a real boolean beside an existing_id that is not null, though
        // -1 or an empty text will do. Status 409 with id 0 or no id is not a conflict, but with
        // the id 8 under data it is. An error text counts when it mentions existing_id; the word
        // Duplicate alone does not.
        bool conflict;
        // Integers such as 42 and text such as inv-7_a give an id, as text. The values 0, -1 and
        // 1.5, empty text, and text with a space or a slash give none. A top-level value decides
        // even when it is unusable: 1.5 beside a 6 under data gives nothing, while data alone
        // gives 6.
        std::optional<QString> existing;
    } cases[] = {
        {{{"conflict", true}, {"existing_id", 42}}, true, u"42"_qs},
        {{{"conflict", true}, {"existing_id", "42"}}, true, u"42"_qs},
        {{{"conflict", true}, {"existing_id", "inv-7_a"}}, true, u"inv-7_a"_qs},
        {{{"conflict", true}, {"existing_id", "a/b"}}, true, std::nullopt},
        {{{"conflict", true}, {"existing_id", -1}}, true, std::nullopt},
        {{{"conflict", true}, {"existing_id", ""}}, true, std::nullopt},
        {{{"conflict", true}, {"existing_id", "a b"}, {"data", {{"existing_id", 5}}}}, true, std::nullopt},
        {{{"conflict", true}, {"existing_id", nullptr}}, false, std::nullopt},
        {{{"conflict", "true"}, {"existing_id", 42}}, false, u"42"_qs},
        {{{"status_code", 409}, {"data", {{"existing_id", "8"}}}}, true, u"8"_qs},
        {{{"status_code", 409}, {"existing_id", 0}}, false, std::nullopt},
        {{{"status_code", 409}}, false, std::nullopt},
        {{{"status_code", 422}, {"existing_id", 3}}, false, u"3"_qs},
        {{{"error", "Duplicate, existing_id: 9"}, {"existing_id", 9}}, true, u"9"_qs},
        {{{"error", "Duplicate"}, {"existing_id", 9}}, false, u"9"_qs},
        {{{"existing_id", 1.5}, {"data", {{"existing_id", 6}}}}, false, std::nullopt},
        {{{"data", {{"existing_id", 6}}}}, false, u"6"_qs},
        {json::array(), false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result.dump());
        EXPECT_EQ(BatchPusher::isConflictWithExistingId(c.result), c.conflict);
        EXPECT_EQ(BatchPusher::extractExistingId(c.result), c.existing);
    }
}
