#include "core/sync/direct_post.h"

#include "db_probe.h"
#include "loopback_server.h"
#include "test_scope.h"

#include "core/api/http_request.h"
#include "core/app_scope.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"

#include <gtest/gtest.h>

#include <stdexcept>

using json = nlohmann::ordered_json;

namespace {

const QString kPath = QStringLiteral("/api/v1/things");

struct Posting
{
    TestScope scope;
    LoopbackServer server{scope};

    Posting()
    {
        server.signInDemo(scope);
        scope.appScope().syncEngine().pause();
    }

    DirectPostAnswer post()
    {
        return await(DirectPost::send(scope.appScope().tenantHttpClient(), HttpRequest::post(u"/things"_qs, json{})));
    }

    // A contact and its change, committed together with the change on its way.
    qint64 written(const QString &contactId)
    {
        return await(
            scope.appScope().syncQueueDao().transaction([contactId](SqlConnection &c, SyncQueueDao::Writer &queue) {
                c.execute(u"INSERT INTO contacts (id, name) VALUES (?, 'Before')"_qs, {contactId});
                QueuedChange change(u"/contacts"_qs, contactId, u"contact"_qs, u"POST"_qs, u"create"_qs, u"{}"_qs);
                change.status = SyncQueueDao::inProgress;
                return queue.enqueue(std::move(change));
            }));
    }
    QString status(qint64 row)
    {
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
    dropped.times = -1;
    const struct
    {
        const char *name;
        ScriptedReply reply;
        bool accepted;
        int status;
        json body;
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
        DirectPost::Store store;
        bool completed;
        QString name_;
    } cases[] = {
        {"a store that succeeds", [](SqlConnection &c) { c.execute(u"UPDATE contacts SET name = 'After'"_qs); }, true,
         u"After"_qs},
        {"a store that fails half-way",
         [](SqlConnection &c) {
             c.execute(u"UPDATE contacts SET name = 'Half'"_qs);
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
