/*
 * Pushes queued returns to a loopback server, then checks the local database, the queue and the
 * requests the server recorded. A test writes a return and its create in one transaction, may
 * queue an approval behind it, scripts the server's reply, and then calls push. That call runs
 * either the engine's pass or a claim, push and release by hand, and is awaited to its end, so a
 * reply has to be scripted before it. The fixture's scope, server and engine work on the same
 * database, which is how a server id learned by one queue row becomes visible to the next.
 */
#include "core/sync/batch_pusher.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/push_context.h"
#include "core/sync/server_id_write_back.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "loopback_server.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QUuid>

// A queued return on its way to the server: the id its create's reply names (the kind's object,
// else "data", else "id"), the change a reply without one keeps queued under its key, and the
// approval and reversal that wait for the return's server id in their path.

namespace {

using json = nlohmann::ordered_json;

// The bare form, without braces, goes unchanged into row ids, idempotency keys and the path marker
// of queuedAction.
QString returnPushNewId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One sort of return under the names each side knows it by: the queue's entity type, the local
// table, the request path and the loopback store's resource.
struct Kind
{
    const char *entityType;
    const char *table;
    // Kept without the "/api/v1" prefix, which the tests add when they script a reply or look up a
    // request.
    const char *endpoint;
    const char *serverResource;
};
const Kind salesKind{"sales_return", "sales_returns", "/sales-returns", "sales-return"};
const Kind purchaseKind{"purchase_return", "purchase_returns", "/purchase-returns", "purchase-return"};

// The two roads a queued change takes: the engine's pass sends it alone, and, next to a batch,
// the one-by-one pusher.
enum class Road { enginePass, individual };

class ReturnPushTest : public ::testing::Test
{
protected:
    ReturnPushTest()
    {
        // Signing in comes before the engine is built on the same scope.
        loopback.signInDemo(scope);
        SyncEngine::Timing timing;
        // An hour outlasts a test, so a pass timed from an enqueue does not slip in between the
        // steps; passes come from push alone.
        timing.afterEnqueue = std::chrono::hours(1);
        // The engine's waits end at once, so a failed request costs the test no real time.
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
    }
    ~ReturnPushTest() override
    {
        // The destructor's body runs while the members still exist, so the engine finishes its
        // work before the scope and the server it uses are torn down.
        waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }

    AppDatabase &db() { return scope.database(); }
    SyncQueueDao &queue() { return scope.appScope().syncQueueDao(); }
    PushStore &store() { return loopback.server().pushStore(); }

    // Gives the first column of the first row as text. A missing row and a NULL column get
    // different markers, so a check for "<NULL>" does not pass merely because the row has gone.
    QString text(const QString &sql, const SqlArgs &args = {})
    {
        const SqlRows rows = await(db().rawSelect(sql, args));
        if (rows.empty())
            return u"<no row>"_qs;
        const SqlValue &v = rows.front().values().front();
        return isNull(v) ? u"<NULL>"_qs : sqlValueText(v);
    }

    // A draft return of one line of the product and its queued create, committed together as the
    // repository writes them.
    QString queuedReturn(const Kind &kind, const QString &productId)
    {
        const QString id = returnPushNewId();
        // The same key goes into the return's row, the request body and the queue entry; the
        // replay test reads it from the row and compares it with the header sent.
        const QString key = returnPushNewId();
        // The line names the product by its local id. The approval test sees 77 arrive at the
        // server, so the id is exchanged while the change is being sent.
        json body = {{"return_date", "2026-12-04"},
                     {"items",
                      {{{"product_id", productId.toStdString()},
                        {"quantity", 2.0},
                        {"unit_price", 5.0},
                        {"tax", 0.0},
                        {"discount", 0.0}}}},
                     {"idempotency_key", key.toStdString()}};
        // The type is a C string, so it is compared through string_view, by its text and not by
        // its address.
        if (kind.entityType == std::string_view("sales_return"))
            body["refund_method"] = "cash";
        await(queue().transaction([&](SqlConnection &c, SyncQueueDao::Writer &q) {
            // The total of 10 is the body's single line, 2 x 5.0 without tax or discount. The
            // server id is left unset for the push to fill in.
            c.execute(
                u"INSERT INTO "_qs + QString::fromLatin1(kind.table) +
                    u" (id, return_number, return_date, total_amount, idempotency_key) VALUES (?, ?, 0, 10, ?)"_qs,
                {id, u"R-"_qs + id.left(8), key});
            q.enqueue(QueuedChange(QString::fromLatin1(kind.endpoint), id, QString::fromLatin1(kind.entityType),
                                   u"POST"_qs, u"create"_qs, QString::fromStdString(body.dump()), 0, key));
        }));
        return id;
    }
    // The return's approval or reversal as the repository queues it while the return has no server id.
    void queuedAction(const Kind &kind, const QString &id, const QString &action)
    {
        const QString prefix =
            kind.entityType == std::string_view("sales_return") ? u"approve-sr-"_qs : u"approve-pr-"_qs;
        // Only an approval carries a key. It is built from the local id, so it is known before the
        // server id is and stays the same however often the approval is queued.
        const std::optional<QString> key = action == u"approve" ? std::optional(prefix + id) : std::nullopt;
        // The path holds a marker where the server id belongs: local id "ab" gives
        // /sales-returns/%LOCAL_ab%/approve, which the approval test later finds sent as
        // /sales-returns/<server id>/approve.
        await(
            queue().enqueue(QueuedChange(QString::fromLatin1(kind.endpoint) + u"/%LOCAL_"_qs + id + u"%/"_qs + action,
                                         id, QString::fromLatin1(kind.entityType), u"POST"_qs, action,
                                         QString::fromStdString(json{{"local_id", id.toStdString()}}.dump()), 1, key)));
    }
    // Returns the local id, the one a return's line refers to; the server id is stored beside it
    // for the push to look up.
    QString product(const QString &serverId)
    {
        const QString id = returnPushNewId();
        await(db().rawExecute(u"INSERT INTO products (id, server_id, name, selling_price) VALUES (?, ?, 'Tea', 5)"_qs,
                              {id, serverId}, {u"products"_qs}));
        return id;
    }

    // Ordered by id, so the last element is the change queued most recently.
    std::vector<SyncQueueData> rows()
    {
        return await(db().run([](SqlConnection &c) { return c.select<SyncQueueTable>({}, {}, u"id"_qs); }));
    }

    // Both roads end with the queue settled, so a caller can read the rows as soon as this
    // returns. The individual road does by hand what a pass would otherwise surround the pusher
    // with: it claims the pending rows first and releases them afterwards.
    void push(Road road)
    {
        if (road == Road::enginePass) {
            await(engine->pushPending());
            return;
        }
        const std::vector<SyncQueueData> claimed = await(queue().claimPending());
        bool batchEnabled = true;
        PushContext ctx{db(),         queue(),     scope.appScope().tenantHttpClient(), dataSync, trace,
                        std::nullopt, batchEnabled};
        await(BatchPusher::pushIndividual(ctx, claimed));
        std::vector<qint64> ids;
        for (const SyncQueueData &row : claimed)
            ids.push_back(row.id);
        // The release names exactly the rows that were claimed. It leaves their outcome alone: the
        // tests still read "completed" or "failed" after it.
        await(queue().releaseClaimed(ids));
    }

    // Declared first and so destroyed last, since the members below are built on it; the engine,
    // declared last, goes first.
    TestScope scope;
    LoopbackServer loopback{scope};
    DataSyncService dataSync{scope.database()};
    SyncTrace trace{scope.preferences(), scope.dataDir()};
    std::unique_ptr<SyncEngine> engine;
};

// A queue row the pass finished: removed by the engine's pass, "completed" after the pusher.
bool finished(const std::vector<SyncQueueData> &left, qint64 id)
{
    // A row that is still there counts by its status; one that is not found was removed, which
    // also means finished.
    for (const SyncQueueData &row : left)
        if (row.id == id)
            return row.status == u"completed";
    return true;
}

} // namespace

// Runs the table of replies over both roads. For each, a fresh return is pushed once, then its
// server id, its synced flag and its queue row are compared with the case.
TEST_F(ReturnPushTest, aCreatesServerIdIsReadFromTheKindsObjectThenDataThenIdAndWithoutOneItStaysQueued)
{
    struct Case
    {
        const char *name;
        const Kind &kind;
        json reply;
        const char *serverId; // "<NULL>": none, the change kept for another try
    };
    // The first container that is an object decides alone. With "sales_return" set to 5 the member
    // is passed over and data's 8 is taken; with an object holding just a return number the search
    // ends there, although 3 and 4 stand further on in the reply.
    const Case cases[] = {
        {"the kind's object before a top-level id", salesKind, {{"sales_return", {{"id", 5}}}, {"id", 99}}, "5"},
        {"data before a top-level id", salesKind, {{"data", {{"id", 7}}}, {"id", 99}}, "7"},
        {"a top-level id alone", purchaseKind, {{"id", 9}}, "9"},
        {"a text id", salesKind, {{"sales_return", {{"id", "42"}}}}, "42"},
        {"the purchase object", purchaseKind, {{"purchase_return", {{"id", 12}}}, {"data", {{"id", 1}}}}, "12"},
        {"a kind's member that is no object gives way to data",
         salesKind,
         {{"sales_return", 5}, {"data", {{"id", 8}}}},
         "8"},
        {"the kind's object names no id: none, whatever else the reply has",
         salesKind,
         {{"sales_return", {{"return_number", "SR-1"}}}, {"data", {{"id", 3}}}, {"id", 4}},
         "<NULL>"},
        {"data without an id", purchaseKind, {{"data", json::object()}, {"id", 4}}, "<NULL>"},
        {"the other kind's object is not this one's", salesKind, {{"purchase_return", {{"id", 6}}}}, "<NULL>"},
        {"an id no path may carry", purchaseKind, {{"purchase_return", {{"id", "a/b"}}}}, "<NULL>"},
        {"nothing at all", salesKind, {{"success", true}}, "<NULL>"},
    };
    const QString productId = product(u"77"_qs);
    for (const Road road : {Road::enginePass, Road::individual}) {
        // The replies name the same ids on both roads: the first road's returns go, or the
        // second's would be merged into them as one record.
        for (const char *table : {"sales_returns", "purchase_returns"})
            await(db().rawExecute(u"DELETE FROM "_qs + QString::fromLatin1(table), {}));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (road == Road::enginePass ? " (engine pass)" : " (one by one)"));
            const QString id = queuedReturn(c.kind, productId);
            // Read before the push, because the engine's pass removes a finished row and its id
            // could not be found afterwards.
            const qint64 row = rows().back().id;
            loopback.server().script(
                ScriptedReply::json(u"/api/v1"_qs + QString::fromLatin1(c.kind.endpoint), 201, c.reply));
            push(road);
            const QString table = QString::fromLatin1(c.kind.table);
            EXPECT_EQ(text(u"SELECT server_id FROM "_qs + table + u" WHERE id = ?"_qs, {id}),
                      QString::fromLatin1(c.serverId));
            const bool named = QLatin1String(c.serverId) != QLatin1String("<NULL>");
            EXPECT_EQ(text(u"SELECT synced FROM "_qs + table + u" WHERE id = ?"_qs, {id}), named ? u"1"_qs : u"0"_qs);
            if (named) {
                EXPECT_TRUE(finished(rows(), row)) << "the change is not sent again";
                continue;
            }
            // In SQL, joining a NULL gives NULL, so a row without an error message reads as
            // "<NULL>" and fails the check below. The 1 is the single try just made.
            const QString kept = text(u"SELECT status || ' ' || retry_count || ' ' || error_message FROM sync_queue "
                                      "WHERE id = ?"_qs,
                                      {row});
            EXPECT_TRUE(kept.startsWith(u"failed 1 server_id extraction failed"_qs)) << kept.toStdString();
            // Out of the way of the next case's scripted reply.
            await(db().rawExecute(u"DELETE FROM sync_queue WHERE id = ?"_qs, {row}));
        }
    }
    // The 11 cases on two roads make 22 creates; a resend of a finished or failed change would
    // raise the sum.
    EXPECT_EQ(loopback.server().requestsTo(u"/api/v1/sales-returns"_qs).size() +
                  loopback.server().requestsTo(u"/api/v1/purchase-returns"_qs).size(),
              2 * qsizetype(std::size(cases)))
        << "each create went once";
}

// The rule is not special to returns: a contact whose reply has an empty "data" object stays
// unsynced and its change is marked failed.
TEST_F(ReturnPushTest, anotherKindsCreateWithoutAnIdIsStillKeptForAnotherTry)
{
    const QString id = returnPushNewId();
    await(queue().transaction([&](SqlConnection &c, SyncQueueDao::Writer &q) {
        c.execute(u"INSERT INTO contacts (id, name, is_customer) VALUES (?, 'Amal', 1)"_qs, {id});
        q.enqueue(QueuedChange(u"/contact/store"_qs, id, u"contact"_qs, u"POST"_qs, u"create"_qs,
                               QString::fromStdString(json{{"name", "Amal"}}.dump())));
    }));
    loopback.server().script(ScriptedReply::json(u"/api/v1/contact/store"_qs, 201, {{"data", json::object()}}));
    push(Road::enginePass);
    EXPECT_EQ(text(u"SELECT synced FROM contacts WHERE id = ?"_qs, {id}), u"0"_qs);
    // Stops the test on an empty queue, where front() below would be undefined.
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows().front().status, u"failed"_qs);
    EXPECT_TRUE(rows().front().errorMessage.value_or(QString()).startsWith(u"server_id extraction failed"_qs));
}

TEST_F(ReturnPushTest, anApprovalWaitsForItsReturnsServerIdThenGoesToItsPathOnce)
{
    const QString productId = product(u"77"_qs);
    for (const Kind *kind : {&salesKind, &purchaseKind}) {
        SCOPED_TRACE(kind->entityType);
        const QString resource = QString::fromLatin1(kind->serverResource);
        const QString id = queuedReturn(*kind, productId);
        queuedAction(*kind, id, u"approve"_qs);
        // The create cannot reach the server yet: the approval has no path to go to either.
        loopback.server().script(
            ScriptedReply::json(u"/api/v1"_qs + QString::fromLatin1(kind->endpoint), 503, {{"message", "down"}}));
        // The server's record already holds earlier requests, including the first kind's approval,
        // so the loop below starts from this mark.
        const qsizetype before = loopback.server().requests().size();
        push(Road::enginePass);
        // Still "pending" and not "failed": waiting for the id has not been counted against the
        // approval. The first kind's approval is completed by the second round, so the count is 1
        // in both.
        EXPECT_EQ(text(u"SELECT COUNT(*) FROM sync_queue WHERE operation = 'approve' AND status = 'pending'"_qs),
                  u"1"_qs);
        for (qsizetype i = before; i < loopback.server().requests().size(); ++i)
            EXPECT_FALSE(loopback.server().requests()[i].path.contains(u"/approve"_qs)) << "nothing went to approve";

        // Next pass: the create takes its id, then the approval goes to that id's path.
        push(Road::enginePass);
        const QString serverId =
            text(u"SELECT server_id FROM "_qs + QString::fromLatin1(kind->table) + u" WHERE id = ?"_qs, {id});
        // Without an id the approval's path below would be meaningless, so the test stops here.
        ASSERT_NE(serverId, u"<NULL>"_qs);
        const QString approvePath =
            u"/api/v1"_qs + QString::fromLatin1(kind->endpoint) + u"/"_qs + serverId + u"/approve"_qs;
        const auto sent = loopback.server().requestsTo(approvePath);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.front().header("Idempotency-Key"),
                  ((kind == &salesKind ? u"approve-sr-"_qs : u"approve-pr-"_qs) + id).toUtf8());
        // A missing record becomes a null JSON value whose "status" is null too, so the check
        // fails without a crash.
        EXPECT_EQ(store().record(resource, serverId.toLongLong()).value_or(json())["status"], "approved");
        EXPECT_EQ(store().returnTransitions(resource, u"approve"_qs), 1);
        // The create and the approval both carry the return's local id as entity_id, so one count
        // covers the two, whether they were removed or kept as completed.
        EXPECT_EQ(text(u"SELECT COUNT(*) FROM sync_queue WHERE entity_id = ? AND status <> 'completed'"_qs, {id}),
                  u"0"_qs);

        // The create's body named the product by its server id, as a number.
        const auto created = loopback.server().requestsTo(u"/api/v1"_qs + QString::fromLatin1(kind->endpoint));
        ASSERT_FALSE(created.isEmpty());
        // The last create is the one from the second pass, after the 503.
        EXPECT_EQ(created.back().json()["items"][0]["product_id"], 77);
    }
}

TEST_F(ReturnPushTest, aCreateTakenWithoutAServerIdStaysQueuedUnderItsKeyUntilTheReplayNamesIt)
{
    // The server makes the return, but its answer names no id.
    ScriptedReply withoutId = ScriptedReply::json(u"/api/v1/sales-returns"_qs, 201, {{"success", true}});
    // Together the flags let the server handle the request first and then send the scripted body
    // in place of its own answer. The record therefore exists when the create is sent again.
    withoutId.afterHandling = true;
    withoutId.answersInstead = true;
    loopback.server().script(withoutId);
    const QString id = queuedReturn(salesKind, product(u"77"_qs));
    queuedAction(salesKind, id, u"approve"_qs);
    const QString key = text(u"SELECT idempotency_key FROM sales_returns WHERE id = ?"_qs, {id});
    // Three passes leave room for the answer without an id, the replay that brings it, and the
    // approval that depends on it.
    for (int pass = 0; pass < 3; ++pass)
        push(Road::enginePass);

    // Sent again under the same key, the server answered with the record it made, once; the
    // approval then went to that record's path.
    const QList<RecordedRequest> creates = loopback.server().requestsTo(u"/api/v1/sales-returns"_qs);
    ASSERT_GE(creates.size(), 2) << "the answer without an id settled nothing";
    // An unchanged key is what lets the server recognise the second create as the first one; a new
    // key would make a second return.
    for (const RecordedRequest &sent : creates)
        EXPECT_EQ(sent.header("Idempotency-Key"), key.toUtf8());
    EXPECT_EQ(store().creations(u"sales-return"_qs), 1) << "made once";
    const QString serverId = text(u"SELECT server_id FROM sales_returns WHERE id = ?"_qs, {id});
    // The id is a number on the server and text in the local table, so it is converted before
    // comparing.
    EXPECT_EQ(serverId, QString::number(store().records(u"sales-return"_qs).front()["id"].get<qint64>()));
    EXPECT_EQ(loopback.server().requestsTo(u"/api/v1/sales-returns/"_qs + serverId + u"/approve"_qs).size(), 1);
    EXPECT_EQ(store().returnTransitions(u"sales-return"_qs, u"approve"_qs), 1);
}
