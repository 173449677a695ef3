/*
 * Drives DirectPost against a loopback server and the scope's own database, then reads back both
 * what was answered and what the queue holds. The first test looks at the answer alone, the second
 * settles a row that is already in progress, and the last runs postOrQueue from the write to the
 * settled row. Each case builds its own server and database, so no scripted reply or queue row
 * reaches the next one. The queue row and the contact are read together throughout, because they
 * have to commit or roll back together.
 */
#include "core/sync/direct_post.h"

#include "db_probe.h"
#include "loopback_server.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/api/http_request.h"
#include "core/app_scope.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/within_limit.h"

#include <gtest/gtest.h>

#include <stdexcept>

using json = nlohmann::ordered_json;

namespace {

// The path as the server sees it. The requests below name only "/things", and the tenant client
// puts "/api/v1" in front, so scripts and recorded posts must use this longer form.
const QString kPath = QStringLiteral("/api/v1/things");

// The server is built from the scope, so the scope has to stay declared first; it is then also
// destroyed last.
struct Posting
{
    TestScope scope;
    LoopbackServer server{scope};

    Posting()
    {
        server.signInDemo(scope);
        // With the engine paused, a row left pending stays pending. A background push could
        // otherwise take it and change the status a test is about to read.
        scope.appScope().syncEngine().pause();
    }

    DirectPostAnswer post()
    {
        return await(DirectPost::send(scope.appScope().tenantHttpClient(), HttpRequest::post(u"/things"_qs, json{})));
    }

    // A contact and its change, committed together with the change on its way.
    qint64 written(const QString &contactId)
    {
        // The returned row id is what status() and DirectPost::settle take to find this change
        // again.
        return await(
            scope.appScope().syncQueueDao().transaction([contactId](SqlConnection &c, SyncQueueDao::Writer &queue) {
                c.execute(u"INSERT INTO contacts (id, name) VALUES (?, 'Before')"_qs, {contactId});
                QueuedChange change(u"/contacts"_qs, contactId, u"contact"_qs, u"POST"_qs, u"create"_qs, u"{}"_qs);
                // Set before enqueueing, so the row is never visible as pending and starts out the
                // way a direct post under way leaves it.
                change.status = SyncQueueDao::inProgress;
                return queue.enqueue(std::move(change));
            }));
    }
    QString status(qint64 row)
    {
        // value(0) gives an empty string when the row does not exist, so a missing row fails the
        // comparison instead of reading out of range.
        return texts(scope.database(), u"SELECT status FROM sync_queue WHERE id = ?"_qs, {row}).value(0);
    }
    QString name(const QString &contactId)
    {
        return texts(scope.database(), u"SELECT name FROM contacts WHERE id = ?"_qs, {contactId}).value(0);
    }
};

} // namespace

TEST(DirectPost, anAnswerTellsAcceptedRefusedAndUnansweredApartWithoutThrowing)
{
    ScriptedReply dropped = ScriptedReply::raw(kPath, 200, {});
    dropped.kind = ScriptedReply::Kind::closeConnection;
    // Minus one drops every attempt. A single drop could be hidden by the network layer, which
    // resends once on a kept-alive connection.
    dropped.times = -1;
    const struct
    {
        const char *name;
        ScriptedReply reply;
        bool accepted;
        int status;
        json body;
        // What messageOf should return when given "none" as its fallback. A message that is not
        // text counts as missing: {"message": 7} gives "none", while {"message": "Closed"} gives
        // "Closed".
        QString message;
    } cases[] = {
        {"created", ScriptedReply::json(kPath, 201, json{{"id", 3}}), true, 201, json{{"id", 3}}, u"none"_qs},
        {"refused with a reason", ScriptedReply::json(kPath, 422, json{{"message", "Closed"}}), false, 422,
         json{{"message", "Closed"}}, u"Closed"_qs},
        {"a server error", ScriptedReply::json(kPath, 500, json{{"message", 7}}), false, 500, json{{"message", 7}},
         u"none"_qs},
        {"a 2xx that is not JSON", ScriptedReply::raw(kPath, 200, "OK"), true, 200, nullptr, u"none"_qs},
        {"no reply at all", dropped, false, 0, nullptr, u"none"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Posting posting;
        posting.server.server().script(c.reply);
        const DirectPostAnswer answer = posting.post();
        EXPECT_EQ(answer.accepted, c.accepted);
        // Status 0 stands for no reply at all, which keeps a dropped connection apart from a 500,
        // although both count as not accepted.
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(DirectPost::messageOf(answer, u"none"_qs), c.message);
        EXPECT_EQ(answer.error.isEmpty(), c.accepted) << "a failure says why for the log";
    }
}

TEST(DirectPost, settlingCompletesTheRowWithWhatTheAnswerStoresOrHandsItBackWithNothingStored)
{
    const struct
    {
        const char *name;
        // Runs inside the transaction that completes the row. An empty function means there is
        // nothing to store, and the row goes back to pending.
        DirectPost::Store store;
        bool completed;
        QString name_;
    } cases[] = {
        {"a store that succeeds", [](SqlConnection &c) { c.execute(u"UPDATE contacts SET name = 'After'"_qs); }, true,
         u"After"_qs},
        {"a store that fails half-way",
         [](SqlConnection &c) {
             c.execute(u"UPDATE contacts SET name = 'Half'"_qs);
             // Thrown after the update, so "Half" has already been written when the transaction
             // fails. The contact must read "Before" again, and settle must report false instead
             // of passing the exception on.
             throw std::runtime_error("disk full");
         },
         false, u"Before"_qs},
        {"no store: the answer was not usable", {}, false, u"Before"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Posting posting;
        const QString contact = u"c-1"_qs;
        const qint64 row = posting.written(contact);
        ASSERT_EQ(posting.status(row), u"in_progress") << "no push may take it meanwhile";
        const bool completed =
            await(DirectPost::settle(posting.scope.appScope().syncQueueDao(), row, c.store, u"Test: "_qs));
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(posting.status(row), c.completed ? u"completed" : u"pending");
        EXPECT_EQ(posting.name(contact), c.name_) << "what the store wrote commits with the row or not at all";
        EXPECT_EQ(count(posting.scope.database(), u"sync_queue"_qs), 1) << "never a second change";
    }
}

namespace {

// How postOrQueue went for one contact written "Before", its store naming it "After" and its
// undo removing it.
struct RoadTaken
{
    DirectPost::Road road;
    std::vector<QString> statuses; // of the contact's rows, oldest first
    QString name;                  // empty when the contact is gone
    QList<RecordedRequest> posts;
    QString key; // of the row postOrQueue wrote
};

// The defaults describe a contact that can be posted at once, with a store and an undo, so a case
// names only what differs. Designated initialisers must follow the declaration order, so moving a
// field here breaks the table below.
struct RoadCase
{
    const char *name;
    bool online = true;
    bool resolved = true;
    // A change of the contact waits in the queue already.
    bool waiting = false;
    // The cases that should only queue script a reply too. Zero recorded posts then shows that
    // nothing was sent, not that nobody answered.
    std::optional<ScriptedReply> reply;
    bool stores = true;
    bool undoes = true;
    std::chrono::milliseconds limit = DirectPost::timeLimit;
};

RoadTaken take(const RoadCase &c)
{
    Posting posting;
    TestScope &scope = posting.scope;
    const QString contact = u"c-1"_qs;
    if (c.waiting)
        await(scope.appScope().syncQueueDao().enqueue(u"/contacts"_qs, contact, u"contact"_qs, u"POST"_qs, u"create"_qs,
                                                      u"{}"_qs));
    if (c.reply)
        posting.server.server().script(*c.reply);
    // Set only after the waiting change is in the queue, and before postOrQueue chooses its road.
    scope.setOnline(c.online);
    scope.appScope().setDirectPostLimit(c.limit);

    DirectPost::Write write = [contact, c](SqlConnection &conn) -> DirectPost::Change {
        conn.execute(u"INSERT INTO contacts (id, name) VALUES (?, 'Before')"_qs, {contact});
        QueuedChange change(u"/things"_qs, contact, u"contact"_qs, u"POST"_qs, u"update"_qs, u"{\"n\":1}"_qs);
        // The body sent directly and the payload stored in the row are given separately and must
        // say the same, here {"n":1}. A handed-back row is pushed from its stored payload.
        return {std::move(change), c.resolved, json{{"n", 1}}};
    };
    DirectPost::Answers answers;
    answers.component = u"Test: "_qs;
    // Works in two stages: the outer function looks at the answer, and the store it returns writes
    // to the database when the row is settled. Left unset, even an accepted answer hands the row
    // back.
    if (c.stores)
        answers.accepted = [](const DirectPostAnswer &) -> DirectPost::Store {
            return [](SqlConnection &conn) { conn.execute(u"UPDATE contacts SET name = 'After'"_qs); };
        };
    // Decides what a refusal does. With it, a 422 removes both the contact and the row; without
    // it, the row returns to pending and the contact stays.
    if (c.undoes)
        answers.undoRefused = [contact](SqlConnection &conn) {
            conn.execute(u"DELETE FROM contacts WHERE id = ?"_qs, {contact});
        };
    RoadTaken road;
    road.road = await(DirectPost::postOrQueue(scope.appScope(), write, answers)).road;
    const QStringList statuses = texts(scope.database(), u"SELECT status FROM sync_queue ORDER BY id"_qs);
    road.statuses.assign(statuses.begin(), statuses.end());
    road.name = posting.name(contact);
    road.posts = posting.server.server().requestsTo(kPath);
    // The newest row is the one postOrQueue wrote, since a waiting change was enqueued before it.
    // After an undone refusal no row is left and the key is empty.
    road.key = texts(scope.database(), u"SELECT idempotency_key FROM sync_queue ORDER BY id DESC LIMIT 1"_qs).value(0);
    // A post given up on ends before the server and the scope go; its answer changes nothing.
    EXPECT_TRUE(waitUntil([] { return WithinLimit::running() == 0; }));
    // Compares with the state read before the wait. In the late case the limit passes after 100 ms
    // and the reply comes at 400 ms, so a late settlement would show up here.
    EXPECT_EQ(texts(scope.database(), u"SELECT status FROM sync_queue ORDER BY id"_qs), statuses);
    EXPECT_EQ(posting.name(contact), road.name);
    return road;
}

} // namespace

TEST(DirectPost, postOrQueueWritesTheRowForTheRoadItTakesAndSettlesItByTheAnswer)
{
    const ScriptedReply created = ScriptedReply::json(kPath, 201, json{{"id", 3}});
    const ScriptedReply refused = ScriptedReply::json(kPath, 422, json{{"message", "Closed"}});
    const ScriptedReply failing = ScriptedReply::json(kPath, 500, json{{"message", "down"}});
    ScriptedReply late = created;
    // Four times the 100 ms limit its case sets, so the limit clearly passes first.
    late.delayMs = 400;
    using R = DirectPost::Road;
    const struct
    {
        RoadCase in;
        R road;
        std::vector<QString> statuses;
        QString name;
        int posts;
    } cases[] = {
        {{.name = "offline", .online = false, .reply = created}, R::queued, {u"pending"_qs}, u"Before"_qs, 0},
        {{.name = "naming a record the server lacks", .resolved = false, .reply = created},
         R::queued,
         {u"pending"_qs},
         u"Before"_qs,
         0},
        {{.name = "behind a change still queued", .waiting = true, .reply = created},
         R::queued,
         {u"pending"_qs, u"pending"_qs},
         u"Before"_qs,
         0},
        {{.name = "accepted and stored", .reply = created}, R::completed, {u"completed"_qs}, u"After"_qs, 1},
        {{.name = "accepted with nothing to store", .reply = created, .stores = false},
         R::handedBack,
         {u"pending"_qs},
         u"Before"_qs,
         1},
        {{.name = "refused, and undone", .reply = refused}, R::refused, {}, QString(), 1},
        {{.name = "refused, with nothing to undo", .reply = refused, .undoes = false},
         R::handedBack,
         {u"pending"_qs},
         u"Before"_qs,
         1},
        {{.name = "a server error", .reply = failing}, R::handedBack, {u"pending"_qs}, u"Before"_qs, 1},
        {{.name = "an answer later than the limit", .reply = late, .limit = std::chrono::milliseconds(100)},
         R::handedBack,
         {u"pending"_qs},
         u"Before"_qs,
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.name);
        const RoadTaken road = take(c.in);
        EXPECT_EQ(road.road, c.road);
        EXPECT_EQ(road.statuses, c.statuses);
        EXPECT_EQ(road.name, c.name);
        // Fatal on a mismatch, because front() below needs a recorded post.
        ASSERT_EQ(road.posts.size(), c.posts);
        if (c.posts == 0)
            continue;
        const RecordedRequest &sent = road.posts.front();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.json(), json({{"n", 1}}));
        // When the refused row has been deleted there is no stored key to compare with, so only
        // the presence of the header can be checked.
        if (!road.key.isEmpty())
            EXPECT_EQ(sent.header("Idempotency-Key"), road.key.toUtf8()) << "keyed by its row";
        else
            EXPECT_FALSE(sent.header("Idempotency-Key").isEmpty());
    }
}
