/*
 * Checks how queued local changes are pushed to a loopback server and what each answer does to the
 * queue row, the local record and the server's store. Push signs a scope in and builds an engine
 * on it; a test writes a record and its queue row, scripts replies where the normal answer will
 * not do, runs a pass and reads both sides back. Many tests then clear the fault and run a second
 * pass, to show that the change arrives without being created twice. Passes are started by hand
 * with pass(), except where a test is about the engine starting one itself.
 */
#include "core/sync/sync_engine.h"

#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/sync/debug/sync_activity_notifier.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/sync_error_classifier.h"
#include "core/sync/sync_queue_dao.h"
#include "loopback_server.h"
#include "recording_pull.h"
#include "std_text.h"
#include "sync_archive_table.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "trace_lines.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QUuid>

using json = nlohmann::ordered_json;

namespace {

// The braces are left out because tests put the id inside %LOCAL_...% path markers and payloads as
// well as in the id column.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A signed-in scope on the loopback server, and an engine whose waits are recorded, not spent.
struct Push
{
    TestScope scope;
    LoopbackServer server{scope};
    // Declared before the engine because the engine's wait function writes here; being destroyed
    // later, the vector outlives each wait the engine makes.
    std::vector<std::chrono::milliseconds> waits;
    std::unique_ptr<SyncEngine> engine;

    // Only the reconnect test passes a unit of its own; the others keep the engine's default.
    explicit Push(std::chrono::milliseconds reconnectUnit = SyncEngine::Timing().reconnectUnit)
    {
        server.signInDemo(scope);
        SyncEngine::Timing timing;
        timing.afterEnqueue = std::chrono::milliseconds(20);
        timing.reconnectUnit = reconnectUnit;
        // Notes the requested length and finishes at once, so a backoff of seconds costs the test
        // nothing and can still be asserted. The lambda holds this, so a Push must stay where it
        // was built.
        timing.wait = [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
            waits.push_back(ms);
            co_return;
        };
        // Rows are stamped with the database's own time, so the engine reads the real clock; tests age rows instead.
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
    }

    ~Push()
    {
        // A pass a test no longer waits for (its rows are settled after the server has them)
        // and the reports the pass does not await end with the test, before the engine goes.
        waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }

    AppDatabase &db() { return scope.database(); }
    SyncQueueDao &queue() { return scope.appScope().syncQueueDao(); }
    PushStore &store() { return server.server().pushStore(); }
    QString apiPath(const QString &endpoint) const { return u"/api/v1"_qs + endpoint; }

    // A local contact and its queued creation, in one transaction.
    QString addContact(const QString &name, int priority = 1)
    {
        const QString id = newId();
        await(queue().transaction([&](SqlConnection &c, SyncQueueDao::Writer &q) {
            c.execute(u"INSERT INTO contacts (id, name, is_customer) VALUES (?, ?, 1)"_qs, {id, name});
            // The local id is written both as the row's entity id and as the payload's "id". The
            // entity id is what leads from the reply back to the contact that receives the server
            // id.
            q.enqueue({u"/contact/store"_qs, id, u"contact"_qs, u"POST"_qs, u"create"_qs,
                       QString::fromStdString(json{{"id", s(id)}, {"name", s(name)}}.dump()), priority});
        }));
        return id;
    }
    // Writes the queue row only. A test that needs the local record, for instance to see a server
    // id stored on it, has to insert it first.
    void enqueue(const QString &endpoint, const QString &entityId, const QString &type, const QString &method,
                 const QString &operation, const json &payload, int priority = 1)
    {
        await(queue().enqueue(endpoint, entityId, type, method, operation, QString::fromStdString(payload.dump()),
                              priority));
    }
    // Ordering by id gives the rows in the order they were queued, and tests rely on that when
    // they index the result, as in rows()[1] for the second edit.
    std::vector<SyncQueueData> rows()
    {
        return await(db().run([](SqlConnection &c) { return c.select<SyncQueueTable>({}, {}, u"id"_qs); }));
    }
    SyncQueueData onlyRow()
    {
        // A function that returns a value cannot use ASSERT, so a wrong count is recorded as a
        // failure and an empty queue yields a default row, which spares the test a crash on
        // front().
        auto all = rows();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? SyncQueueData{} : all.front();
    }
    QString text(const QString &sql, const SqlArgs &args = {})
    {
        // Only the first column of the first row is read. "<no row>" keeps a record that does not
        // exist apart from one whose column is empty.
        const SqlRows r = await(db().rawSelect(sql, args));
        return r.empty() ? u"<no row>"_qs : sqlValueText(r.front().values().front());
    }
    // Makes every queued row older, as if the pass had ended that long ago.
    void age(qint64 seconds)
    {
        // The shift is relative, so calls add up: age(23 * 3600) followed by age(2 * 3600) leaves
        // a row 25 hours older than it was stamped.
        await(db().rawExecute(u"UPDATE sync_queue SET created_at = created_at - ?"_qs, {seconds}, {u"sync_queue"_qs}));
    }
    void pass() { await(engine->pushPending()); }
};

} // namespace

TEST(SyncEnginePush, aQueuedCreationReachesTheServerOnceAndItsIdComesBack)
{
    Push p;
    const QString id = p.addContact(u"Amal"_qs);
    p.pass();

    const auto records = p.store().records(u"contact"_qs);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["name"], "Amal");
    // The server's id is a number while the local column is compared as text, so it is turned into
    // a string once and used for both sides.
    const QString serverId = QString::number(records[0]["id"].get<qint64>());
    EXPECT_EQ(p.text(u"SELECT server_id FROM contacts WHERE id = ?"_qs, {id}), serverId);
    EXPECT_EQ(p.text(u"SELECT synced FROM contacts WHERE id = ?"_qs, {id}), u"1");
    EXPECT_EQ(p.onlyRow().status, u"completed");

    const auto sent = p.server.server().requestsTo(p.apiPath(u"/contact/store"_qs));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("X-Sync-Push"), "true");
    // The key sent is the one stored in the queue row. Because it lives with the row, a later
    // attempt can carry the same key and be recognised by the server.
    EXPECT_EQ(sent[0].header("Idempotency-Key"), p.onlyRow().idempotencyKey.toUtf8());

    // The pass reports to the activity log and, without waiting, to the server.
    const auto &activity = p.scope.appScope().syncActivity().entries();
    ASSERT_EQ(activity.size(), 1);
    EXPECT_EQ(activity[0].status, u"completed");
    EXPECT_EQ(activity[0].entityId, std::optional<QString>(id));
    // The pass does not await its report to the server, so the log may still be empty when pass()
    // returns and has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return !p.store().syncLog().empty(); }));
    const json &entry = p.store().syncLog().front();
    EXPECT_EQ(entry["status"], "success");
    // The report names the record twice: entity_id is the id the server just gave, local_entity_id
    // the one used on the device.
    EXPECT_EQ(entry["entity_id"], s(serverId));
    EXPECT_EQ(entry["local_entity_id"], s(id));

    p.pass();
    EXPECT_EQ(p.store().creations(u"contact"_qs), 1) << "a completed row is not sent again";
}

TEST(SyncEnginePush, aSecondPassWhileOneRunsAndAPausedEngineSendNothing)
{
    Push p;
    p.addContact(u"Amal"_qs);
    // The delay of 100 ms keeps the first pass open long enough for the second call to arrive
    // while it is running.
    p.server.server().script([&] {
        auto r = ScriptedReply::json(p.apiPath(u"/contact/store"_qs), 200, json{{"id", 5}});
        r.delayMs = 100;
        return r;
    }());
    QCoro::Task<void> first = p.engine->pushPending();
    EXPECT_TRUE(p.engine->isBusy());
    // This call lands during the first pass. Amal's row is already taken by then, so whatever
    // follows finds nothing left to send and the count stays at one request.
    p.pass();
    await(std::move(first));
    EXPECT_FALSE(p.engine->isBusy());
    EXPECT_EQ(p.server.server().requestsTo(p.apiPath(u"/contact/store"_qs)).size(), 1);

    p.addContact(u"Badr"_qs);
    // Pausing does not touch the queue: the pass returns without a request, and Badr's row goes
    // out with the first pass after resume(), which takes the count from 1 to 2.
    p.engine->pause();
    p.pass();
    EXPECT_EQ(p.server.server().requestsTo(p.apiPath(u"/contact/store"_qs)).size(), 1);
    p.engine->resume();
    p.pass();
    EXPECT_EQ(p.server.server().requestsTo(p.apiPath(u"/contact/store"_qs)).size(), 2);
}

TEST(SyncEnginePush, theServersAnswerDecidesWhatBecomesOfTheRow)
{
    struct Case
    {
        const char *name;
        int status;
        json body;
        const char *rowStatus;
        // Here 0 means the answer cost nothing, 1 that one attempt was counted and the row may go
        // again, and 10 that the change was given up at once.
        qint64 retries;
        const char *error; // prefix of the stored error; nullptr for none
        const char *entry; // the reported status; nullptr for no entry
    };
    // The status alone does not settle the outcome. The two 403 cases differ only in their
    // message: one says the work was already done and completes the row, the other fails it for
    // good. The three 409 cases depend on whether the reply brings a version the record does not
    // have yet.
    const Case cases[] = {
        {"invalid", 422, json{{"message", "The name field is required."}}, "failed", 10,
         "Server error (422): ", "validation_error"},
        {"server fault", 500, json{{"message", "boom"}}, "failed", 1, "Server error (500): ", "server_error"},
        {"bad gateway", 502, json{{"message", "upstream"}}, "failed", 1, "Server error (502): ", "server_error"},
        {"not found", 404, json{{"message", "gone"}}, "failed", 1, "Server error (404): ", "server_error"},
        {"already done", 403, json{{"message", "Only draft purchase returns can be approved"}}, "completed", 0, nullptr,
         nullptr},
        {"forbidden", 403, json{{"message", "No"}}, "failed", 10, "Server error (403): ", "validation_error"},
        {"version conflict", 409, json{{"server_version", 7}}, "pending", 0, nullptr, "conflict"},
        // The record is at version 1 already: the same answer again would follow for ever.
        {"conflict with nothing new", 409, json{{"server_version", 1}}, "failed", 1, "Version conflict", "conflict"},
        {"conflict without a version", 409, json{{"message", "conflict"}}, "failed", 1, "Version conflict", "conflict"},
        {"signed out", 401, json{{"message", "Unauthenticated."}}, "pending", 0, "Signed out", nullptr},
        {"rate limited", 429, json{{"message", "slow down"}}, "pending", 0, "Rate limited, will retry", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Push p;
        const QString id = p.addContact(u"Amal"_qs);
        // The tenant client replays a 429 once by itself; the push sees the second.
        auto reply = ScriptedReply::json(p.apiPath(u"/contact/store"_qs), c.status, c.body);
        // With -1 the reply is used for every request to the path, so a repeat made by the client
        // gets the same answer and does not reach the server's normal handling.
        reply.times = -1;
        p.server.server().script(reply);
        auto pulls = std::make_shared<RecordingPull::Calls>();
        // The recording double takes the place of the real pull, so a conflict's request for data
        // shows up as "all" in the log. It has to be installed before the pass.
        p.scope.appScope().setDataSyncServiceFactory(RecordingPull::factory(pulls));
        p.pass();

        EXPECT_EQ(pulls->log.contains(u"all"_qs), c.status == 409) << "a conflict asks for the server's data";
        const SyncQueueData row = p.onlyRow();
        EXPECT_EQ(s(row.status), c.rowStatus);
        EXPECT_EQ(row.retryCount, c.retries);
        if (c.error)
            EXPECT_TRUE(row.errorMessage && row.errorMessage->startsWith(QString::fromUtf8(c.error)))
                << s(row.errorMessage.value_or(u"<none>"_qs));
        else
            EXPECT_FALSE(row.errorMessage);
        const auto &activity = p.scope.appScope().syncActivity().entries();
        if (c.entry) {
            ASSERT_EQ(activity.size(), 1);
            EXPECT_EQ(activity[0].status, u"failed");
        } else {
            EXPECT_TRUE(activity.empty());
        }
        if (c.status == 409) {
            // The local contact starts at version 1. A conflict reporting 7 moves it to 7, so the
            // next attempt has something new to send; a reported 1 or no version leaves it at 1.
            const bool newer = c.body.contains("server_version") && c.body["server_version"] == 7;
            EXPECT_EQ(p.text(u"SELECT version FROM contacts WHERE id = ?"_qs, {id}), newer ? u"7" : u"1");
        }
        if (c.status == 429) {
            EXPECT_TRUE(p.engine->isRateLimited()) << "the engine holds back after the server asked it to";
            // Exactly one wait of 5000 ms was asked of the engine's wait function. It was
            // recorded, not slept.
            EXPECT_EQ(p.waits, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(5000)}));
        }
    }
}

TEST(SyncEnginePush, aLostConnectionKeepsTheRowUnpunishedAndLeavesTheRestForLater)
{
    Push p;
    std::vector<QString> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(p.addContact(u"Customer %1"_qs.arg(i)));
    // Qt sends a request again once when a kept-alive connection drops, so every attempt at
    // the third row is dropped.
    for (int i = 0; i < 2; ++i)
        p.server.server().script(ScriptedReply::json(p.apiPath(u"/contact/store"_qs), 200, json{{"id", 100 + i}}));
    // Scripted replies for one path are used in the order they were added. The first two rows take
    // the answers with ids 100 and 101, and the drop begins with the third row.
    auto drop = ScriptedReply::json(p.apiPath(u"/contact/store"_qs), 200, json::object());
    drop.kind = ScriptedReply::Kind::closeConnection;
    drop.times = -1;
    p.server.server().script(drop);
    p.pass();

    const auto rows = p.rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].status, u"completed");
    EXPECT_EQ(rows[1].status, u"completed");
    // A dropped connection says nothing about the change itself, so the row returns to pending
    // with no attempt counted, unlike the failed rows that a 5xx answer leaves.
    EXPECT_EQ(rows[2].status, u"pending");
    EXPECT_EQ(rows[2].retryCount, 0);
    // Released by the pass that claimed them, unpunished: no orphan age to wait for.
    EXPECT_EQ(rows[3].status, u"pending");
    EXPECT_EQ(rows[4].status, u"pending");
    EXPECT_EQ(rows[4].retryCount, 0);
    // Only the two rows that were answered are logged; the dropped one and the two that were never
    // sent leave no entry.
    EXPECT_EQ(p.scope.appScope().syncActivity().entries().size(), 2);

    // The server is back; the next pass sends the rest, once each.
    p.server.server().clearScripts();
    p.pass();
    for (const SyncQueueData &row : p.rows())
        EXPECT_EQ(row.status, u"completed");
    // Three and not five: the first two rows were answered by a script in place of the server's
    // handling, so its store never made records for them.
    EXPECT_EQ(p.store().creations(u"contact"_qs), 3);
}

TEST(SyncEnginePush, aReplyLostAfterTheServerActedIsResentUnderTheSameKeyAndCreatesNothingNew)
{
    Push p;
    const QString id = p.addContact(u"Amal"_qs);
    // The reply is cut short after the server made the record.
    ScriptedReply cut = ScriptedReply::json(p.apiPath(u"/contact/store"_qs), 200, json::object());
    // The request is handled normally first and the scripted reply is sent afterwards. That is why
    // the store holds one creation although the client never received a usable answer.
    cut.afterHandling = true;
    cut.kind = ScriptedReply::Kind::truncated;
    cut.times = -1;
    p.server.server().script(cut);
    p.pass();
    SyncQueueData row = p.onlyRow();
    // A reply that began and broke off counts as an attempt, so the row is failed with 1 retry. A
    // connection closed without a reply leaves it pending with 0.
    EXPECT_EQ(row.status, u"failed");
    EXPECT_EQ(row.retryCount, 1);
    EXPECT_EQ(p.store().creations(u"contact"_qs), 1);

    p.server.server().clearScripts();
    p.pass();
    row = p.onlyRow();
    EXPECT_EQ(row.status, u"completed");
    EXPECT_EQ(p.store().creations(u"contact"_qs), 1) << "the second attempt was answered from its key";
    EXPECT_GE(p.store().idempotentReplays(), 1);
    // The repeated request gets the id of the record made the first time, so the contact ends up
    // linked to the one record in the store.
    EXPECT_EQ(p.text(u"SELECT server_id FROM contacts WHERE id = ?"_qs, {id}),
              QString::number(p.store().records(u"contact"_qs).at(0)["id"].get<qint64>()));
}

TEST(SyncEnginePush, aChangeThatKeepsFailingIsArchivedWithAMessageStaffCanRead)
{
    Push p;
    p.addContact(u"Amal"_qs);
    auto down = ScriptedReply::json(p.apiPath(u"/contact/store"_qs), 503, json{{"message", "maintenance"}});
    down.times = -1;
    p.server.server().script(down);
    // Each pass costs exactly one attempt, and the row stays in the queue up to and including the
    // last one allowed.
    for (int attempt = 1; attempt <= SyncQueueDao::maxRetries; ++attempt) {
        p.pass();
        EXPECT_EQ(p.onlyRow().retryCount, attempt);
    }
    // This extra pass sends nothing. It finds the retries used up and moves the row from the queue
    // to the archive, which is why the request count below still equals maxRetries.
    p.pass();
    EXPECT_TRUE(p.rows().empty());
    const auto archived = await(p.db().run([](SqlConnection &c) { return c.select<SyncArchiveTable>(); }));
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(archived[0].retryCount, SyncQueueDao::maxRetries);
    ASSERT_TRUE(archived[0].errorMessage);
    // Staff see the classifier's text, not the stored one, so the message kept in the archive must
    // still be one that the classifier can map, in both languages.
    const SyncErrorInfo info = SyncErrorClassifier::classify(503, *archived[0].errorMessage);
    EXPECT_EQ(info.messageEn(), u"Server temporarily unavailable");
    EXPECT_EQ(info.messageAr(), u"السيرفر غير متاح مؤقتاً");
    EXPECT_EQ(p.server.server().requestsTo(p.apiPath(u"/contact/store"_qs)).size(), SyncQueueDao::maxRetries)
        << "an exhausted row is not sent again";
}

TEST(SyncEnginePush, aChildQueuedBeforeItsParentGoesOutAfterItWithTheParentsServerId)
{
    Push p;
    // The product names a brand that is queued after it, and so is its approval of a return
    // whose creation comes later.
    const QString brand = newId(), product = newId(), ret = newId();
    await(p.db().rawExecute(u"INSERT INTO brands (id, name) VALUES (?, 'Acme')"_qs, {brand}));
    await(p.db().rawExecute(u"INSERT INTO products (id, name, selling_price, brand_id) VALUES (?, 'Tea', 1.5, ?)"_qs,
                            {product, brand}));
    await(p.db().rawExecute(u"INSERT INTO purchase_returns (id, return_number, return_date) VALUES (?, 'PR-1', 0)"_qs,
                            {ret}));
    // The path carries a %LOCAL_<id>% marker because the return has no server id when the approval
    // is queued. The marker is replaced when the row is sent, which needs the return's creation to
    // be done.
    p.enqueue(u"/purchase-returns/%LOCAL_"_qs + ret + u"%/approve"_qs, ret, u"purchase_return"_qs, u"POST"_qs,
              u"approve"_qs, json{{"note", "ok"}});
    // The payload refers to the brand by its local id. At this point the brand has no server id,
    // so the row cannot be sent in a form the server would understand.
    p.enqueue(u"/product/store"_qs, product, u"product"_qs, u"POST"_qs, u"create"_qs,
              json{{"id", s(product)}, {"name", "Tea"}, {"brand_id", s(brand)}});
    p.enqueue(u"/purchase-returns"_qs, ret, u"purchase_return"_qs, u"POST"_qs, u"create"_qs,
              json{{"id", s(ret)}, {"reason", "damaged"}});
    p.enqueue(u"/brand/store"_qs, brand, u"brand"_qs, u"POST"_qs, u"create"_qs,
              json{{"id", s(brand)}, {"name", "Acme"}});

    // The queue order is approval, product, return, brand. The first two come before what they
    // depend on and are held back, while the return and the brand depend on nothing and go out.
    p.pass();
    EXPECT_EQ(p.store().creations(u"product"_qs), 0) << "the product waits for its brand";
    EXPECT_EQ(p.store().creations(u"brand"_qs), 1);
    EXPECT_EQ(p.store().creations(u"purchase-return"_qs), 1);
    EXPECT_TRUE(p.server.server().requestsTo(u"/api/v1/purchase-returns/1/approve"_qs).isEmpty());

    // The rows are made a minute older instead of waiting for real. By now the brand and the
    // return have server ids, so this pass can send the two that were held back.
    p.age(60);
    p.pass();
    const auto products = p.store().records(u"product"_qs);
    ASSERT_EQ(products.size(), 1u);
    const qint64 brandServerId = p.store().records(u"brand"_qs).at(0)["id"].get<qint64>();
    EXPECT_EQ(products[0]["brand_id"], brandServerId) << "the brand's server id, as a number";
    // The id is read from the store, so the expected path is the one the marker must have become,
    // whatever number the server chose.
    const QString approvePath = u"/api/v1/purchase-returns/%1/approve"_qs.arg(
        p.store().records(u"purchase-return"_qs).at(0)["id"].get<qint64>());
    EXPECT_EQ(p.server.server().requestsTo(approvePath).size(), 1);
    for (const SyncQueueData &row : p.rows())
        EXPECT_EQ(row.status, u"completed") << s(row.entityType) << " " << s(row.operation);
    // References are resolved for the request only. The stored text is compared whole, key order
    // included, which works because ordered_json keeps keys in the order they were written.
    EXPECT_EQ(p.text(u"SELECT payload FROM sync_queue WHERE entity_id = ? AND operation = 'create'"_qs, {product}),
              QString::fromStdString(json{{"id", s(product)}, {"name", "Tea"}, {"brand_id", s(brand)}}.dump()))
        << "the queued row keeps its local ids";
}

TEST(SyncEnginePush, aReferenceStillMissingAfterADayFailsTheChangeForGood)
{
    Push p;
    const QString customer = newId();
    await(p.db().rawExecute(u"INSERT INTO contacts (id, name) VALUES (?, 'Amal')"_qs, {customer}));
    // The order names a customer that exists on the device, has no server id and has no creation
    // in the queue, so the reference can never be resolved here.
    p.enqueue(u"/order/store"_qs, newId(), u"order"_qs, u"POST"_qs, u"create"_qs, json{{"customer_id", s(customer)}},
              0);
    // At 23 hours the row is still inside the 24-hour limit, so the pass lets it go back to
    // pending without counting an attempt.
    p.age(23 * 3600);
    p.pass();
    EXPECT_EQ(p.onlyRow().status, u"pending") << "waits without an entry, released by its pass";
    EXPECT_TRUE(p.scope.appScope().syncActivity().entries().empty());

    // Two hours more make 25 in all, which is past the limit. The row now fails with its retries
    // set to 10 at once, and no request for the order was ever made.
    p.age(2 * 3600);
    p.pass();
    const SyncQueueData row = p.onlyRow();
    EXPECT_EQ(row.status, u"failed");
    EXPECT_EQ(row.retryCount, 10);
    EXPECT_EQ(row.errorMessage, std::optional<QString>(u"FK resolution timeout: dependency not synced within 24h"_qs));
    EXPECT_TRUE(p.server.server().requestsTo(u"/api/v1/order/store"_qs).isEmpty());
}

TEST(SyncEnginePush, anUpdateGoesOutUnderTheRecordsServerIdAndWaitsWhileItHasNone)
{
    Push p;
    const QString id = p.addContact(u"Amal"_qs);
    // The payload holds the contact's local id, the only one known when the edit is queued. The
    // request checked below must carry the server's id in its place.
    p.enqueue(u"/contact/update"_qs, id, u"contact"_qs, u"PUT"_qs, u"update"_qs,
              json{{"id", s(id)}, {"name", "Amal B"}});
    p.pass();
    // Both went in one pass: the creation first, so the update found the server id it gave.
    const auto records = p.store().records(u"contact"_qs);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["name"], "Amal B");
    const auto updates = p.server.server().requestsTo(p.apiPath(u"/contact/update"_qs));
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].json()["id"], records[0]["id"]);
}

TEST(SyncEnginePush, changesOfAnotherTenantAreNeverSentToThisOne)
{
    Push p;
    p.addContact(u"Amal"_qs);
    // The row was queued for the signed-in tenant, so its domain is rewritten by hand. A row of
    // another tenant is passed over and stays pending; it is not failed, as it is still valid for
    // its own tenant.
    await(p.db().rawExecute(u"UPDATE sync_queue SET tenant_domain = 'other.localhost:1'"_qs, {}, {u"sync_queue"_qs}));
    p.pass();
    EXPECT_TRUE(p.server.server().requestsTo(p.apiPath(u"/contact/store"_qs)).isEmpty());
    EXPECT_EQ(p.onlyRow().status, u"pending");
}

TEST(SyncEnginePush, aPayloadThatIsNotJsonIsGivenUpInsteadOfBlockingEveryPass)
{
    Push p;
    // Queued directly, because the helper takes a json value and could not produce text that does
    // not parse.
    await(p.queue().enqueue(u"/contact/store"_qs, newId(), u"contact"_qs, u"POST"_qs, u"create"_qs, u"{not json"_qs));
    const QString good = p.addContact(u"Badr"_qs);
    p.pass();
    const auto rows = p.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].status, u"failed");
    // The count is put at or above the limit in a single pass, since trying the same text again
    // could not succeed.
    EXPECT_GE(rows[0].retryCount, SyncQueueDao::maxRetries);
    EXPECT_EQ(rows[1].status, u"completed") << "the next row still goes";
}

TEST(SyncEnginePush, twoNewCatalogueRecordsGoInOneBatchAndTheOtherRowsAlone)
{
    Push p;
    const QString a = newId(), b = newId();
    // The two categories share a name but have ids of their own, so they are two records and must
    // each get a result from the batch reply.
    for (const QString &id : {a, b}) {
        await(p.db().rawExecute(u"INSERT INTO categories (id, name) VALUES (?, 'Drinks')"_qs, {id}));
        p.enqueue(u"/category/store"_qs, id, u"category"_qs, u"POST"_qs, u"create"_qs,
                  json{{"id", s(id)}, {"name", "Drinks"}});
    }
    p.addContact(u"Amal"_qs);
    p.pass();
    // Both categories travel in the one batch request and none through /category/store, while the
    // contact queued beside them takes its own endpoint.
    EXPECT_EQ(p.server.server().requestsTo(p.apiPath(u"/sync/batch"_qs)).size(), 1);
    EXPECT_TRUE(p.server.server().requestsTo(p.apiPath(u"/category/store"_qs)).isEmpty());
    EXPECT_EQ(p.server.server().requestsTo(p.apiPath(u"/contact/store"_qs)).size(), 1);
    for (const SyncQueueData &row : p.rows())
        EXPECT_EQ(row.status, u"completed") << s(row.entityType);
    // The batch reply has to be matched back to each local record; a server id on the first
    // category shows that it was.
    EXPECT_NE(p.text(u"SELECT server_id FROM categories WHERE id = ?"_qs, {a}), u"");
}

TEST(SyncEnginePush, aQueuedChangeAsksForAPushShortlyAfter)
{
    Push p;
    // The test connects the queue's hook to the engine itself. From here on no pass() is called:
    // adding a contact starts the 20 ms delay set in the fixture, and the push follows from that.
    p.queue().onEnqueued = [&] { p.engine->onEnqueued(); };
    p.addContact(u"Amal"_qs);
    EXPECT_TRUE(waitUntil([&] { return p.store().creations(u"contact"_qs) == 1; }));

    p.engine->notifyRateLimited();
    p.addContact(u"Badr"_qs);
    // The wait is five times the 20 ms delay and keeps the event loop running, so a push that had
    // been scheduled would have reached the server by now.
    QTest::qWait(100);
    EXPECT_EQ(p.store().creations(u"contact"_qs), 1) << "no push is asked for while rate-limited";
}

TEST(SyncEnginePush, aServerIdThatCannotBeStoredKeepsTheChangeAndTheRecordUnsynced)
{
    Push p;
    const QString id = p.addContact(u"Amal"_qs);
    // The trigger fires only on updates of server_id, so the request itself succeeds and the
    // server makes the contact; just the step that stores the id on the device is refused.
    await(p.db().rawExecute(u"CREATE TRIGGER refuse BEFORE UPDATE OF server_id ON contacts "
                            "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"_qs));
    p.pass();
    SyncQueueData row = p.onlyRow();
    EXPECT_EQ(row.status, u"failed") << "one attempt counted, retries left";
    // A local write that fails is counted like a failed attempt, and the contact stays unsynced.
    // Marking it synced without its id would leave it with no link to the server's record.
    EXPECT_EQ(row.retryCount, 1);
    EXPECT_EQ(p.text(u"SELECT synced FROM contacts WHERE id = ?"_qs, {id}), u"0");

    // Once it can be stored, the change goes again under its key and nothing new is made.
    await(p.db().rawExecute(u"DROP TRIGGER refuse"_qs));
    p.pass();
    EXPECT_EQ(p.onlyRow().status, u"completed");
    EXPECT_EQ(p.text(u"SELECT synced FROM contacts WHERE id = ?"_qs, {id}), u"1");
    // The server saw two requests for this contact but made one record, because the second carried
    // the key stored in the row.
    EXPECT_EQ(p.store().creations(u"contact"_qs), 1);
    EXPECT_NE(p.text(u"SELECT server_id FROM contacts WHERE id = ?"_qs, {id}), u"");
}

TEST(SyncEnginePush, aTimedOutRequestCostsNoAttemptAnUnreadableReplyOneAndTheRetryMakesNothingTwice)
{
    struct Case
    {
        const char *name;
        bool slow; // answered after the client stopped waiting; else a page that is not JSON
        const char *status;
        qint64 retries;
    };
    const Case cases[] = {{"too slow", true, "pending", 0}, {"not JSON", false, "failed", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Push p;
        TenantHttpClient::Timing timing = p.scope.appScope().httpTiming();
        // The client gives up after 300 ms while the slow reply takes 900 ms, so the timeout is
        // reached with a wide margin.
        timing.receiveTimeout = std::chrono::milliseconds(300);
        p.scope.appScope().setHttpTiming(timing);
        p.server.signInDemo(p.scope); // a new sign-in state: the next client takes the timing
        const QString id = p.addContact(u"Amal"_qs);
        ScriptedReply reply = ScriptedReply::raw(p.apiPath(u"/contact/store"_qs), 200, "<html>busy</html>");
        if (c.slow) {
            reply = ScriptedReply::json(p.apiPath(u"/contact/store"_qs), 200, json::object());
            // In the slow case the server makes the record before the client gives up, and the
            // retry is answered from its key. In the other case the page replaces the handling,
            // and the retry makes the record for the first time. Both end at one creation.
            reply.afterHandling = true;
            reply.delayMs = 900;
        }
        reply.times = -1;
        p.server.server().script(reply);
        p.pass();
        SyncQueueData row = p.onlyRow();
        EXPECT_EQ(s(row.status), c.status);
        EXPECT_EQ(row.retryCount, c.retries);
        EXPECT_EQ(p.text(u"SELECT synced FROM contacts WHERE id = ?"_qs, {id}), u"0");

        p.server.server().clearScripts();
        // When the client gave up at 300 ms, the 900 ms reply was still about 600 ms away. Waiting
        // 1000 ms lets it arrive before the second pass starts, so it cannot disturb the result.
        QTest::qWait(c.slow ? 1000 : 0); // the late reply of the first attempt goes nowhere
        p.pass();
        EXPECT_EQ(p.onlyRow().status, u"completed");
        EXPECT_EQ(p.store().creations(u"contact"_qs), 1);
        EXPECT_EQ(p.text(u"SELECT synced FROM contacts WHERE id = ?"_qs, {id}), u"1");
    }
}

TEST(SyncEnginePush, aDeletionTheServerNoLongerKnowsIsDoneOnTheInlineRoadToo)
{
    // Either status means that the record is gone on the server, which is what a deletion wants.
    // For a creation the table above shows the opposite: a 404 fails the row and counts an
    // attempt.
    for (const int status : {404, 410}) {
        SCOPED_TRACE(status);
        Push p;
        const QString id = newId();
        // The product is already known to the server under 77 and marked as pending deletion, the
        // state a deletion made offline leaves until the server has confirmed it.
        await(p.db().rawExecute(u"INSERT INTO products (id, name, selling_price, server_id, pending_deletion) "
                                "VALUES (?, 'Tea', 1, '77', 1)"_qs,
                                {id}));
        p.enqueue(u"/product/delete"_qs, id, u"product"_qs, u"POST"_qs, u"delete"_qs, json{{"id", 77}});
        p.server.server().script(ScriptedReply::json(p.apiPath(u"/product/delete"_qs), status, {{"message", "gone"}}));
        p.pass();

        const SyncQueueData row = p.onlyRow();
        EXPECT_EQ(row.status, u"completed");
        EXPECT_EQ(row.retryCount, 0);
        // Completing the deletion also removes the local row. If only the queue row were settled,
        // the marked product would stay on the device with nothing left to finish the job.
        EXPECT_EQ(p.text(u"SELECT COUNT(*) FROM products WHERE id = ?"_qs, {id}), u"0")
            << "the record does not come back on the device";
    }
}

TEST(SyncEnginePush, twoOfflineEditsOfOneRecordGoOutWithTheVersionTheRecordHasWhenSent)
{
    Push p;
    // The record is put straight into the server's store, so both sides start at version 1 without
    // any request being made.
    const qint64 serverId = p.store().insert(u"contact"_qs, json{{"name", "Amal"}, {"version", 1}});
    const QString id = newId();
    await(p.db().rawExecute(u"INSERT INTO contacts (id, name, server_id, version) VALUES (?, 'Amal', ?, 1)"_qs,
                            {id, QString::number(serverId)}));
    // Both edits were made offline against version 1.
    for (const char *name : {"Amal B", "Amal C"})
        p.enqueue(u"/contact/update"_qs, id, u"contact"_qs, u"PUT"_qs, u"update"_qs,
                  json{{"id", serverId}, {"name", name}, {"version", 1}});

    p.pass(); // the first lands (server at 2); the second meets the conflict and learns version 2
    EXPECT_EQ(p.rows()[1].status, u"pending") << s(p.rows()[1].errorMessage.value_or(u""_qs));
    EXPECT_EQ(p.rows()[1].retryCount, 0) << "a conflict that brings something new costs nothing";
    p.pass();

    for (const SyncQueueData &row : p.rows())
        EXPECT_EQ(row.status, u"completed");
    EXPECT_EQ(p.store().record(u"contact"_qs, serverId).value()["name"], "Amal C");
    const auto updates = p.server.server().requestsTo(p.apiPath(u"/contact/update"_qs));
    // Three requests for two edits: the first edit, the second one meeting the conflict, and the
    // second one again after the version was learned.
    ASSERT_EQ(updates.size(), 3);
    // The last request carries 2 although the queued payload still says 1. Sent with the queued
    // number, it would run into the same conflict in every pass.
    EXPECT_EQ(updates[2].json()["version"], 2) << "read from the record when sent, not when queued";
    EXPECT_EQ(p.text(u"SELECT payload FROM sync_queue WHERE id = ?"_qs, {p.rows()[1].id}).contains(u"\"version\":1"),
              true)
        << "the queued row itself is left as it was";
}

TEST(SyncEnginePush, aRowWhoseBatchReplyWasLostGoesAgainOnlyInABatchAndIsReclaimed)
{
    Push p;
    const QString a = newId(), b = newId();
    for (const QString &id : {a, b}) {
        await(p.db().rawExecute(u"INSERT INTO categories (id, name) VALUES (?, 'Drinks')"_qs, {id}));
        p.enqueue(u"/category/store"_qs, id, u"category"_qs, u"POST"_qs, u"create"_qs,
                  json{{"id", s(id)}, {"name", "Drinks"}});
    }
    // The server makes both records, then the connection drops before the reply.
    ScriptedReply lost = ScriptedReply::json(p.apiPath(u"/sync/batch"_qs), 200, json::object());
    lost.afterHandling = true;
    lost.kind = ScriptedReply::Kind::closeConnection;
    lost.times = 2; // the network layer tries a dropped kept-alive connection once more
    p.server.server().script(lost);
    p.pass();
    // Both records exist on the server although the device saw no answer, so the rows must not be
    // sent in a way that would create them again.
    EXPECT_EQ(p.store().creations(u"category"_qs), 2);
    for (const SyncQueueData &row : p.rows()) {
        EXPECT_EQ(row.status, u"pending");
        EXPECT_EQ(row.retryCount, 0) << "a lost connection costs no attempt";
        // The marker is kept in the error column although nothing failed. It is what later tells
        // the engine that this row has already been in a batch and must not take the single
        // endpoint.
        EXPECT_EQ(row.errorMessage, SyncQueueDao::sentInBatch);
    }

    // One of them alone: still a batch, never the single road without a key the server knows.
    p.server.server().clearScripts();
    // With the other row removed there is nothing left to group this one with, so only the marker
    // can bring it into a batch.
    await(p.db().rawExecute(u"DELETE FROM sync_queue WHERE entity_id = ?"_qs, {b}, {u"sync_queue"_qs}));
    p.pass();
    EXPECT_TRUE(p.server.server().requestsTo(p.apiPath(u"/category/store"_qs)).isEmpty());
    // The count stays at 2 from the first pass. The repeated batch entry is matched to the record
    // already made, and its id is handed back.
    EXPECT_EQ(p.store().creations(u"category"_qs), 2) << "the server holds each record once";
    EXPECT_EQ(p.onlyRow().status, u"completed");
    // Two checks are needed: the first rules out that the local category has disappeared, the
    // second that it is there without a server id.
    EXPECT_NE(p.text(u"SELECT server_id FROM categories WHERE id = ?"_qs, {a}), u"<no row>");
    EXPECT_NE(p.text(u"SELECT server_id FROM categories WHERE id = ?"_qs, {a}), u"");
}

TEST(SyncEnginePush, rowsAnEarlierProcessLeftInProgressAreTakenBackByTheFirstPassAtOnce)
{
    Push p;
    p.addContact(u"Amal"_qs);
    // Setting the status by hand imitates rows that a process had claimed when it ended. The
    // engine of this test has not run a pass yet, so it can hold no claim of its own.
    await(p.db().rawExecute(u"UPDATE sync_queue SET status = 'in_progress'"_qs, {}, {u"sync_queue"_qs}));
    p.pass();
    EXPECT_EQ(p.onlyRow().status, u"completed") << "no thirty seconds to wait after a start";

    // Later in the same process a fresh "in_progress" row may still be on its way elsewhere.
    p.addContact(u"Badr"_qs);
    await(p.db().rawExecute(u"UPDATE sync_queue SET status = 'in_progress' WHERE status = 'pending'"_qs, {},
                            {u"sync_queue"_qs}));
    // This is the second pass of the same engine, so the takeover at the start no longer applies.
    // Badr's fresh row is left alone and the store still holds only Amal.
    p.pass();
    EXPECT_EQ(p.store().creations(u"contact"_qs), 1);
}

TEST(SyncEnginePush, anErrorInsideAPassReleasesEveryRowItClaimed)
{
    Push p;
    p.addContact(u"Amal"_qs);
    p.addContact(u"Badr"_qs);
    // Settling the first row fails as if the device ran out of memory.
    await(p.db().rawExecute(u"CREATE TRIGGER no_room BEFORE UPDATE OF status ON sync_queue "
                            "WHEN NEW.status = 'completed' BEGIN SELECT RAISE(ABORT, 'out of memory'); END"_qs));
    // The error leaves the pass through the awaited task. Amal's request was already answered at
    // this point; only recording the result was refused.
    EXPECT_ANY_THROW(p.pass());
    // Both claims are undone before the error goes out: Amal's, whose settle failed, and Badr's,
    // which was claimed in the same pass. Left in progress, they would be skipped by the next pass
    // of this engine.
    for (const SyncQueueData &row : p.rows()) {
        EXPECT_EQ(row.status, u"pending");
        EXPECT_EQ(row.retryCount, 0);
    }

    await(p.db().rawExecute(u"DROP TRIGGER no_room"_qs));
    p.pass();
    for (const SyncQueueData &row : p.rows())
        EXPECT_EQ(row.status, u"completed");
    EXPECT_EQ(p.store().creations(u"contact"_qs), 2) << "the first went again under its key";
}

TEST(SyncEnginePush, aServerIdInAPathIsCheckedAndOnlyAPlainOneIsSent)
{
    struct Case
    {
        const char *serverId;
        const char *path; // nullptr: nothing is sent
    };
    // The accepted ids consist of letters, digits, hyphens and underscores. Each of the others
    // holds a character that would change the path or is not plain: a slash, a question mark, a
    // percent sign or a space.
    const Case cases[] = {
        {"57", "/api/v1/purchase-returns/57/approve"},
        {"pr-9_A", "/api/v1/purchase-returns/pr-9_A/approve"},
        {"1/../../users/1", nullptr},
        {"5?admin=1", nullptr},
        {"%LOCAL_x%", nullptr},
        {"a b", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serverId);
        Push p;
        const QString ret = newId();
        await(p.db().rawExecute(
            u"INSERT INTO purchase_returns (id, return_number, return_date, server_id) VALUES (?, 'PR-1', 0, ?)"_qs,
            {ret, QString::fromLatin1(c.serverId)}));
        // The marker in the path is replaced by the server_id inserted above, so each case's text
        // would become part of the request's path.
        p.enqueue(u"/purchase-returns/%LOCAL_"_qs + ret + u"%/approve"_qs, ret, u"purchase_return"_qs, u"POST"_qs,
                  u"approve"_qs, json{{"note", "ok"}});
        // Signing in may already have made requests, so the count is taken just before the pass
        // and compared with itself afterwards.
        const qsizetype before = p.server.server().requests().size();
        p.pass();

        const SyncQueueData row = p.onlyRow();
        if (c.path) {
            EXPECT_EQ(p.server.server().requestsTo(QString::fromLatin1(c.path)).size(), 1);
        } else {
            EXPECT_EQ(p.server.server().requests().size(), before) << "nothing reaches the server";
            EXPECT_EQ(row.status, u"failed");
            // The refusal is counted as one attempt and keeps a message of its own, so the row is
            // not retried without limit.
            EXPECT_EQ(row.retryCount, 1);
            EXPECT_EQ(row.errorMessage, std::optional<QString>(u"server id not usable in a path"_qs));
        }
    }
}

TEST(SyncEnginePush, aCreationAnsweredWithoutAUsableIdIsSentUnderItsKeyUntilItIsGivenUp)
{
    // Each value is valid JSON but no usable id: a negative number, an empty string, a fraction, a
    // number far beyond 64 bits (1.2e29 against about 9.2e18), a boolean and an object.
    for (const json &id : {json(-7), json(""), json(12.75), json(1.2e29), json(true), json::object()}) {
        SCOPED_TRACE(id.dump());
        Push p;
        const QString local = p.addContact(u"Amal"_qs);
        // The status says success, so only the body reveals the problem. The row may not be
        // completed on the strength of the 201 alone.
        auto reply = ScriptedReply::json(p.apiPath(u"/contact/store"_qs), 201, json{{"id", id}});
        reply.times = -1;
        p.server.server().script(reply);
        for (int attempt = 1; attempt <= SyncQueueDao::maxRetries; ++attempt)
            p.pass();
        EXPECT_EQ(p.onlyRow().retryCount, SyncQueueDao::maxRetries);
        EXPECT_EQ(p.text(u"SELECT COALESCE(server_id, '<none>') || synced FROM contacts WHERE id = ?"_qs, {local}),
                  u"<none>0")
            << "no id stored, not synced";
        // The key is read now because the next pass archives the row, and afterwards the queue has
        // nothing left to compare the requests with.
        const QString key = p.onlyRow().idempotencyKey;
        p.pass();
        EXPECT_TRUE(p.rows().empty()) << "archived, not sent every pass for ever";

        const auto sent = p.server.server().requestsTo(p.apiPath(u"/contact/store"_qs));
        // Each counted attempt made one request and the archiving pass made none. All of them
        // carry the same key, so a server that did create the record could recognise the repeats.
        EXPECT_EQ(sent.size(), SyncQueueDao::maxRetries);
        for (const RecordedRequest &r : sent)
            EXPECT_EQ(r.header("Idempotency-Key"), key.toUtf8());
    }
}

// A settle that fails part-way (here the queue row refuses "completed") leaves nothing of itself:
// no server id and no synced mark on a record whose change is still to be sent. Inline and in a
// batch; once the settle can be written, the change goes again and the server makes nothing twice.
TEST(SyncEnginePush, aSettleThatFailsPartWayLeavesNoServerIdOrSyncedMarkBehind)
{
    struct Case
    {
        const char *road;
        const char *table;
        const char *entityType;
        const char *endpoint;
        bool passThrows; // the inline road ends the pass with the error, the batch road records it
    };
    // The same fault is run on both roads. Contacts are sent one at a time to their own endpoint,
    // and the two categories are sent together, so the settle happens at different points of the
    // pass.
    const Case cases[] = {
        {"inline", "contacts", "contact", "/contact/store", true},
        {"batch", "categories", "category", "/category/store", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.road);
        Push p;
        const QString table = QString::fromLatin1(c.table);
        const QString ids[] = {newId(), newId()};
        for (const QString &id : ids) {
            await(p.db().rawExecute(QStringLiteral("INSERT INTO %1 (id, name) VALUES (?, 'Amal')").arg(table), {id}));
            p.enqueue(QString::fromLatin1(c.endpoint), id, QString::fromLatin1(c.entityType), u"POST"_qs, u"create"_qs,
                      json{{"id", s(id)}, {"name", "Amal"}});
        }
        // The refused write is the queue row's change to completed. Storing the server id and the
        // synced mark belongs to the same settle, so those must be undone with it.
        await(p.db().rawExecute(u"CREATE TRIGGER no_room BEFORE UPDATE OF status ON sync_queue "
                                "WHEN NEW.status = 'completed' BEGIN SELECT RAISE(ABORT, 'out of memory'); END"_qs));
        if (c.passThrows)
            EXPECT_ANY_THROW(p.pass());
        else
            p.pass();
        // Inline, the error ends the pass at the first row, so the second contact was never sent
        // and one record exists. The batch had already delivered both categories before either was
        // settled, which makes two.
        EXPECT_EQ(p.store().creations(QString::fromLatin1(c.entityType)), c.passThrows ? 1 : 2);
        for (const QString &id : ids) {
            // "-/0" reads as no server id and not synced. A half-written settle would show up as a
            // number before the slash or a 1 after it.
            EXPECT_EQ(
                p.text(
                    QStringLiteral("SELECT COALESCE(server_id, '-') || '/' || synced FROM %1 WHERE id = ?").arg(table),
                    {id}),
                u"-/0")
                << s(id);
        }
        // Only "completed" is ruled out, because the roads may leave different states: inline the
        // claims are released, while the batch road records the error on the row.
        for (const SyncQueueData &row : p.rows())
            EXPECT_NE(row.status, u"completed");

        await(p.db().rawExecute(u"DROP TRIGGER no_room"_qs));
        p.pass();
        // The total is 2 on both roads. Inline, the retry repeats the first contact under its key
        // and makes the second one; in the batch both records existed already.
        EXPECT_EQ(p.store().creations(QString::fromLatin1(c.entityType)), 2);
        for (const SyncQueueData &row : p.rows())
            EXPECT_EQ(row.status, u"completed");
        // The query asks for synced = 1, so a record that the retry did not mark gives no row and
        // fails the check.
        for (const QString &id : ids)
            EXPECT_NE(
                p.text(QStringLiteral("SELECT COALESCE(server_id, '') FROM %1 WHERE id = ? AND synced = 1").arg(table),
                       {id}),
                u"<no row>")
                << s(id);
    }
}

// The pull can bring the record a creation made before the creation's reply is read. The reply's
// id is then held by another row, the same record: the two become one and the change is done,
// rather than refused by the unique server id and sent again for ever.
TEST(SyncEnginePush, aCreationWhoseIdThePullAlreadyBroughtMergesTheTwoRowsAndIsDone)
{
    Push p;
    const QString local = p.addContact(u"Amal"_qs);
    const QString pulled = newId();
    // This stands for the pulled copy of the same contact: another local id, server id 555 and
    // already synced. The reply scripted below hands the same 555 to the local creation.
    await(p.db().rawExecute(
        u"INSERT INTO contacts (id, server_id, name, is_customer, synced, updated_at) VALUES (?, '555', 'Amal', 1, 1, 1)"_qs,
        {pulled}));
    // Both rows get the same updated_at, so neither counts as the newer one when they are merged.
    await(p.db().rawExecute(u"UPDATE contacts SET updated_at = 1 WHERE id = ?"_qs, {local}));
    p.server.server().script(ScriptedReply::json(p.apiPath(u"/contact/store"_qs), 200, json{{"id", 555}}));
    p.pass();
    const SyncQueueData row = p.onlyRow();
    EXPECT_EQ(row.status, u"completed");
    EXPECT_EQ(row.retryCount, 0);
    // The query joins all contacts into one text. A single id/server id/synced group therefore
    // also proves that no second row is left.
    EXPECT_EQ(p.text(u"SELECT group_concat(id || '/' || server_id || '/' || synced) FROM contacts"_qs),
              pulled + u"/555/1"_qs)
        << "the row the pull linked stays; the local copy is folded into it";
    EXPECT_EQ(row.entityId, pulled) << "the queued change now names the row that stayed";

    p.pass();
    EXPECT_EQ(p.server.server().requestsTo(p.apiPath(u"/contact/store"_qs)).size(), 1) << "sent once";
}

TEST(SyncEnginePush, aPushAskedForDuringAPassEndsAfterOneMorePassThatSendsTheLaterChange)
{
    Push p;
    const auto sent = [&] { return p.server.server().requestsTo(p.apiPath(u"/contact/store"_qs)).size(); };
    int passes = 0;
    QObject::connect(p.engine.get(), &SyncEngine::pushFinished, [&] { ++passes; });
    p.addContact(u"Amal"_qs);
    // The slow reply keeps the first pass open for 150 ms, time enough to queue Badr and ask for
    // two more pushes.
    auto slow = ScriptedReply::json(p.apiPath(u"/contact/store"_qs), 200, json{{"id", 5}});
    slow.delayMs = 150;
    p.server.server().script(slow);
    QCoro::Task<void> first = p.engine->pushPending();
    // The running pass has claimed Amal; Badr is queued after that.
    ASSERT_TRUE(waitUntil([&] { return sent() == 1; }));
    p.addContact(u"Badr"_qs);

    // This call and the pass() after it both arrive while the first pass runs. Neither may return
    // early, because the running pass claimed its rows before Badr was queued.
    QCoro::Task<void> second = p.engine->pushPending();
    p.pass();
    EXPECT_EQ(sent(), 2) << "the call returns once Badr has been sent";
    await(std::move(second));
    await(std::move(first));
    // One running pass and one follow-up make 2. If each waiting caller started a pass of its own,
    // the count would be 3.
    EXPECT_EQ(passes, 2) << "callers during one pass share the pass after it";
    for (const SyncQueueData &row : p.rows())
        EXPECT_EQ(row.status, u"completed");
}

TEST(SyncEnginePush, aPushAskedForDuringAPassOfAPausedEngineSendsNothingMore)
{
    Push p;
    const auto sent = [&] { return p.server.server().requestsTo(p.apiPath(u"/contact/store"_qs)).size(); };
    p.addContact(u"Amal"_qs);
    auto slow = ScriptedReply::json(p.apiPath(u"/contact/store"_qs), 200, json{{"id", 5}});
    slow.delayMs = 150;
    p.server.server().script(slow);
    QCoro::Task<void> first = p.engine->pushPending();
    ASSERT_TRUE(waitUntil([&] { return sent() == 1; }));
    p.addContact(u"Badr"_qs);
    // The push is asked for before the pause, so a follow-up is already due. It has to look at the
    // paused state when it is about to start, not when it was requested.
    QCoro::Task<void> second = p.engine->pushPending();
    p.engine->pause();
    await(std::move(second));
    await(std::move(first));
    // Amal's request was under way before the pause and is allowed to finish. Badr stays queued,
    // and both awaited calls still return.
    EXPECT_EQ(sent(), 1);
    p.engine->resume();
    p.pass();
    EXPECT_EQ(sent(), 2);
}

// Both roads of a pass that sends rows one by one: alone (one row) and beside a batch.
TEST(SyncEnginePush, everySinglePushIsTracedAsASuccessOrAFailureOnBothRoads)
{
    struct Road
    {
        const char *name;
        bool besideABatch;
    };
    for (const Road road : {Road{"inline", false}, Road{"beside a batch", true}}) {
        SCOPED_TRACE(road.name);
        Push p;
        // Setting the preference is followed by refreshEnabled(), so that the trace object of the
        // running scope takes up the new value before the pass.
        p.scope.preferences().setBoolean(QString::fromLatin1(SyncTrace::enabledKey), true);
        SyncTrace &trace = p.scope.appScope().syncTrace();
        trace.refreshEnabled();
        if (road.besideABatch) {
            for (int i = 0; i < 2; ++i) {
                const QString id = newId();
                await(p.db().rawExecute(u"INSERT INTO categories (id, name) VALUES (?, 'Drinks')"_qs, {id}));
                p.enqueue(u"/category/store"_qs, id, u"category"_qs, u"POST"_qs, u"create"_qs,
                          json{{"id", s(id)}, {"name", "Drinks"}});
            }
        }
        const QString taken = p.addContact(u"Amal"_qs);
        const QString refused = p.addContact(u"Badr"_qs);
        // The two scripts are used in order: Amal is answered with 200 and Badr with 422, which
        // gives one success and one failure in a known sequence.
        p.server.server().script(ScriptedReply::json(p.apiPath(u"/contact/store"_qs), 200, json{{"id", 41}}));
        p.server.server().script(
            ScriptedReply::json(p.apiPath(u"/contact/store"_qs), 422, json{{"message", "The name is taken."}}));
        p.pass();
        EXPECT_EQ(p.server.server().requestsTo(p.apiPath(u"/sync/batch"_qs)).size(), road.besideABatch ? 1 : 0);

        std::vector<json> pushes;
        // Lines for other entities are left out. Beside a batch the categories may leave push
        // events too, and they would upset the count of two.
        for (const json &line : traceLines(trace))
            if (line["event"] == "push.success" || line["event"] == "push.fail")
                if (line.value("entity", "") == "contact")
                    pushes.push_back(line);
        ASSERT_EQ(pushes.size(), 2u);
        EXPECT_EQ(pushes[0]["event"], "push.success");
        EXPECT_EQ(pushes[0]["local_id"], s(taken));
        EXPECT_EQ(pushes[0]["http_status"], 200);
        EXPECT_EQ(pushes[0]["extra"]["endpoint"], "/contact/store");
        EXPECT_EQ(pushes[1]["event"], "push.fail");
        EXPECT_EQ(pushes[1]["local_id"], s(refused));
        EXPECT_EQ(pushes[1]["http_status"], 422);
        EXPECT_TRUE(pushes[1].contains("error"));
    }
}

TEST(SyncEnginePush, aPassThatLostItsConnectionIsFollowedSoonByAnotherButNotWhilePaused)
{
    using namespace std::chrono_literals;
    // The engine's default unit is replaced by 5 ms, so that the pass following a lost connection
    // comes within the time of a test.
    Push p(5ms);
    // No other trigger: no queued-change timer, no poll, no cycle.
    p.queue().onEnqueued = {};
    p.addContact(u"Amal"_qs);
    // Qt sends a request again once when a kept-alive connection drops.
    auto drop = ScriptedReply::json(p.apiPath(u"/contact/store"_qs), 200, json::object());
    drop.kind = ScriptedReply::Kind::closeConnection;
    // The two drops cover the first attempt and its one repeat by Qt. After that the script is
    // used up and the server answers normally, so the next pass can succeed.
    drop.times = 2;
    p.server.server().script(drop);
    p.pass();
    ASSERT_EQ(p.onlyRow().status, u"pending");
    EXPECT_EQ(p.onlyRow().retryCount, 0);

    p.engine->pause();
    // The wait is twelve times the 5 ms unit, so a follow-up that ignored the pause would have
    // created the contact by now.
    QTest::qWait(60);
    EXPECT_EQ(p.store().creations(u"contact"_qs), 0) << "a paused engine pushes nothing";
    p.engine->resume();
    // No pass() is called after resume(): the engine has to come back to the row on its own.
    EXPECT_TRUE(waitUntil([&] { return p.store().creations(u"contact"_qs) == 1; }));
    // The server has the record a moment before the device has settled the row, so the status
    // needs a wait of its own.
    EXPECT_TRUE(waitUntil([&] { return p.onlyRow().status == u"completed"; }));
}
