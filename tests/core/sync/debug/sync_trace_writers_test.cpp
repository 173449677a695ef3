/*
 * Runs a sync engine against a loopback server with tracing switched on, then reads the trace file
 * back and checks which lines were written, in what order, with which fields and under which cycle
 * id. A test builds a TracedShop, queues changes through addContact, addCategory or enqueue, and
 * scripts the server's replies before starting a cycle, since the replies must be waiting when the
 * requests arrive. After the cycle, ofEvent picks lines by event and linesAbout picks them by
 * queued row. The same tests cover cycles that are refused, secrets that must stay out of the
 * file, and a trace folder that cannot be written.
 */
#include "core/sync/debug/sync_trace.h"

#include "core/auth/auth_notifier.h"
#include "core/auth/auth_repository.h"
#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/web_socket_service.h"
#include "loopback_server.h"
#include "std_text.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "trace_lines.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUuid>

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// The id serves both as the row's key and as the queue entry's local id, which is how linesAbout
// later finds the lines of one change.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The json type here is ordered_json, which keeps fields in the order they were written, so
// comparing this list checks the field order as well as their presence. A null or empty object
// gives an empty list.
std::vector<std::string> keysOf(const json &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

using Keys = std::vector<std::string>;

// A shop signed in to the loopback server with tracing on, its channel enabled, and an engine
// whose waits and pauses are spent at once.
struct TracedShop
{
    // The order of these members matters: the server is built on the scope and the engine on the
    // scope's services, and destruction runs backwards, so the engine goes first and the scope
    // last.
    TestScope scope;
    LoopbackServer server{scope};
    std::unique_ptr<SyncEngine> engine;

    // The preference, the tenant's channel switch and both sets of timings are set before
    // signInDemo, so whatever the sign-in sets off finds them in place. The trace is initialised
    // after the sign-in, so a test that wants to see a sign-in traced has to log out and sign in
    // again.
    TracedShop()
    {
        scope.preferences().setBoolean(QString::fromLatin1(SyncTrace::enabledKey), true);
        server.demoTenant().websocketEnabled = true;
        WebSocketTiming channel;
        channel.reconnectUnit = 5ms;
        channel.disconnectDebounce = 7ms;
        channel.pullJitter = 20ms;
        scope.appScope().setWebSocketTiming(channel);
        PullWaits waits;
        waits.afterEntity = 0ms;
        waits.afterStep = 0ms;
        waits.afterRateLimit = {};
        // A coroutine that finishes without suspending: it ignores the duration it is given, so a
        // pause costs the test no time.
        waits.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        scope.appScope().setPullWaits(waits);
        server.signInDemo(scope);
        // These two values come back as device_id and tenant on the trace lines, where the first
        // test compares them.
        trace().init(u"till-1"_qs, server.demoDomain());
        // The scope's own engine stays out of the way; this one is the test's.
        scope.appScope().syncEngine().pause();
        SyncEngine::Timing timing;
        // An hour is far longer than a test runs. The tests count on the queue staying untouched
        // until they call fullSync or pushPending; the first one, for example, expects its first
        // claim to hold every queued row.
        timing.afterEnqueue = std::chrono::hours(1);
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
    }
    // The members are destroyed as soon as this body ends, so the channel is closed and the engine
    // given time to finish its work first. Otherwise a suspended coroutine or a late report could
    // resume on an engine, server or scope that is gone.
    ~TracedShop()
    {
        scope.appScope().webSocketService().close();
        waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }

    SyncTrace &trace() { return scope.appScope().syncTrace(); }
    AppDatabase &db() { return scope.database(); }
    // The queue stores short endpoints while the server is scripted and asked by full path:
    // /contact/store becomes /api/v1/contact/store.
    QString apiPath(const QString &endpoint) const { return u"/api/v1"_qs + endpoint; }
    // Several replies may be scripted for one path; they are used up in the order given, one per
    // request. A request with no scripted reply left is answered by the demo tenant itself, which
    // the folder test relies on.
    void script(const QString &endpoint, int status, const json &body)
    {
        server.server().script(ScriptedReply::json(apiPath(endpoint), status, body));
    }

    // The contact row is stored before its change is queued, under the same id, because a
    // successful push writes the server's id back to that row. The payload repeats the id and
    // name.
    QString addContact(const QString &name)
    {
        const QString id = newId();
        await(db().rawExecute(u"INSERT INTO contacts (id, name, is_customer) VALUES (?, ?, 1)"_qs, {id, name}));
        enqueue(u"/contact/store"_qs, id, u"contact"_qs, u"POST"_qs, u"create"_qs, json{{"id", s(id)}, {"name", s(name)}});
        return id;
    }
    // Every call uses the name Drinks, so two calls give two rows that differ by id alone. The
    // first test queues two of them to get a batch request.
    QString addCategory()
    {
        const QString id = newId();
        await(db().rawExecute(u"INSERT INTO categories (id, name) VALUES (?, 'Drinks')"_qs, {id}));
        enqueue(u"/category/store"_qs, id, u"category"_qs, u"POST"_qs, u"create"_qs,
                json{{"id", s(id)}, {"name", "Drinks"}});
        return id;
    }
    // Waits until the row is queued, so changes stand in the queue in the order a test adds them.
    // The payload is stored as compact JSON text; a deletion passes an empty object.
    void enqueue(const QString &endpoint, const QString &id, const QString &type, const QString &method,
                 const QString &operation, const json &payload)
    {
        await(scope.appScope().syncQueueDao().enqueue(endpoint, id, type, method, operation,
                                                      QString::fromStdString(payload.dump())));
    }

    // The lines about one queued row, oldest first, of these events.
    std::vector<json> linesAbout(const QString &localId, const std::vector<json> &lines)
    {
        // Lines without a local_id, such as those of the cycle, fall back to an empty string and
        // are passed over. File order is kept, so index 0 is the push.enqueue line and index 1 the
        // first outcome of a push.
        std::vector<json> found;
        for (const json &line : lines)
            if (line.value("local_id", "") == s(localId))
                found.push_back(line);
        return found;
    }
};

// The lines are const, so operator[] cannot add a missing key: every line handed in must have an
// event field. The matches are copied in file order.
std::vector<json> ofEvent(const std::vector<json> &lines, const char *event)
{
    std::vector<json> found;
    for (const json &line : lines)
        if (line["event"] == event)
            found.push_back(line);
    return found;
}

// Where the first line of this event stands, or -1.
int positionOf(const std::vector<json> &lines, const char *event)
{
    // Since -1 is smaller than any real position, a "comes before" check would pass for a missing
    // first event. The test therefore asserts that the events exist before it compares their
    // positions.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i]["event"] == event)
            return int(i);
    return -1;
}

} // namespace

// A whole cycle with every writer in it: the queue, the push (alone, or beside a batch), the
// pull and the channel, read back from the file.
TEST(SyncTraceWriters, aCycleLeavesEachWritersLinesWithTheirFieldsOnBothPushRoads)
{
    // The same four changes are sent twice, once with nothing else queued and once beside two
    // categories that go out as a batch. The contact lines must look the same either way.
    struct Road
    {
        const char *name;
        bool besideABatch;
    };
    for (const Road road : {Road{"single", false}, Road{"beside a batch", true}}) {
        SCOPED_TRACE(road.name);
        // A new shop for each pass gives an empty queue and a trace of its own, so the exact
        // counts below hold.
        TracedShop shop;
        if (road.besideABatch) {
            shop.addCategory();
            shop.addCategory();
        }
        // The three contacts post to the same path, so the order of these calls must match the
        // order of the replies scripted below: Amal gets the id 41, Badr the 422 and Cala the
        // reply without an id.
        const QString taken = shop.addContact(u"Amal"_qs);
        const QString refused = shop.addContact(u"Badr"_qs);
        const QString nameless = shop.addContact(u"Cala"_qs);
        // No contact row is stored for this id; the queued deletion is enough. The 77 is part of
        // the endpoint, while the trace names the change by this local id.
        const QString gone = newId();
        shop.enqueue(u"/contact/delete/77"_qs, gone, u"contact"_qs, u"DELETE"_qs, u"delete"_qs, json::object());
        shop.script(u"/contact/store"_qs, 200, json{{"id", 41}});
        shop.script(u"/contact/store"_qs, 422, json{{"message", "The name is taken."}});
        shop.script(u"/contact/store"_qs, 200, json{{"ok", true}});
        shop.script(u"/contact/delete/77"_qs, 404, json{{"message", "Not found"}});

        await(shop.engine->fullSync());
        // The channel connects in its own time after the cycle, so the lines are read for good
        // once its ws.connect line is there. An earlier reading could miss the channel's part.
        ASSERT_TRUE(waitUntil([&] { return !ofEvent(traceLines(shop.trace()), "ws.connect").empty(); }));
        const std::vector<json> lines = traceLines(shop.trace());
        // The two categories share one batch request; the contacts and the deletion go out singly
        // on both roads, so without categories there is no batch at all.
        EXPECT_EQ(shop.server.server().requestsTo(shop.apiPath(u"/sync/batch"_qs)).size(),
                  road.besideABatch ? 1 : 0);

        for (const json &line : lines) {
            const Keys keys = keysOf(line);
            // The slice below takes five keys, so a shorter line has to stop the test here, before
            // the iterator runs past the end.
            ASSERT_GE(keys.size(), 5u);
            EXPECT_EQ(Keys(keys.begin(), keys.begin() + 5), (Keys{"ts", "device_id", "tenant", "cycle_id", "event"}));
            EXPECT_EQ(line["device_id"], "till-1");
            EXPECT_EQ(line["tenant"], s(shop.server.demoDomain()));
        }

        // The queue: one line per change, outside any cycle, carrying the key it was queued with.
        const std::vector<json> enqueued = ofEvent(lines, "push.enqueue");
        // Three contacts and one deletion make 4 lines; the two categories bring them to 6.
        ASSERT_EQ(enqueued.size(), road.besideABatch ? 6u : 4u);
        for (const json &line : enqueued) {
            // The cycle_id field is written even outside a cycle, with a null value, so that the
            // leading fields stay the same on every line.
            EXPECT_EQ(keysOf(line), (Keys{"ts", "device_id", "tenant", "cycle_id", "event", "entity", "local_id",
                                          "idempotency_key", "extra"}));
            EXPECT_TRUE(line["cycle_id"].is_null());
            EXPECT_EQ(line["extra"].dump(), line["local_id"] == s(gone) ? R"({"operation":"delete"})"
                                                                        : R"({"operation":"create"})");
        }
        // Gives the key a change was queued with, so the push lines can be held against it. An
        // unknown id gives a null json, which matches no string key and fails the comparison.
        const auto keyOf = [&](const QString &id) {
            for (const json &line : enqueued)
                if (line["local_id"] == s(id))
                    return line["idempotency_key"];
            return json();
        };

        // The engine: the cycle and its pull under one id.
        const std::vector<json> starts = ofEvent(lines, "cycle.start");
        ASSERT_EQ(starts.size(), 1u);
        // Taken from the start line and compared with the other lines of the cycle: claim, pulls,
        // pushes and end.
        const json cycle = starts[0]["cycle_id"];
        ASSERT_TRUE(cycle.is_string());
        const std::vector<json> ends = ofEvent(lines, "cycle.end");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0]["cycle_id"], cycle);
        EXPECT_TRUE(ends[0]["duration_ms"].is_number_integer());
        const std::vector<json> claims = ofEvent(lines, "push.claim");
        ASSERT_FALSE(claims.empty());
        EXPECT_EQ(claims[0]["cycle_id"], cycle);
        // The first claim takes the whole queue, 4 or 6 rows. Later claims are left unchecked,
        // because the cycle pushes a second time and may find the nameless contact still pending.
        EXPECT_EQ(claims[0]["item_count"], road.besideABatch ? 6 : 4);
        for (const char *event : {"pull.start", "pull.done"}) {
            const std::vector<json> found = ofEvent(lines, event);
            ASSERT_EQ(found.size(), 1u) << event;
            EXPECT_EQ(found[0]["cycle_id"], cycle) << event;
        }
        EXPECT_TRUE(ofEvent(lines, "pull.done")[0]["duration_ms"].is_number_integer());
        EXPECT_LT(positionOf(lines, "cycle.start"), positionOf(lines, "push.claim"));
        EXPECT_LT(positionOf(lines, "push.claim"), positionOf(lines, "pull.start"));
        EXPECT_LT(positionOf(lines, "pull.done"), positionOf(lines, "cycle.end"));

        // The single pushes, alike on both roads.
        const std::vector<json> first = shop.linesAbout(taken, lines);
        // Index 0 is the enqueue line, so the push's outcome is looked for at index 1.
        ASSERT_GE(first.size(), 2u);
        const json &success = first[1];
        EXPECT_EQ(success["event"], "push.success");
        EXPECT_EQ(keysOf(success), (Keys{"ts", "device_id", "tenant", "cycle_id", "event", "entity", "local_id",
                                         "idempotency_key", "http_status", "duration_ms", "extra"}));
        EXPECT_EQ(success["cycle_id"], cycle);
        EXPECT_EQ(success["entity"], "contact");
        EXPECT_EQ(success["idempotency_key"], keyOf(taken));
        EXPECT_EQ(success["http_status"], 200);
        // Comparing the dumped text fixes the order of the fields as well as their values. The
        // preview is the reply's own JSON held as a string, hence the escaped quotes around id.
        EXPECT_EQ(success["extra"].dump(),
                  R"({"operation":"create","endpoint":"/contact/store","method":"POST","response_preview":"{\"id\":41}"})");

        const std::vector<json> second = shop.linesAbout(refused, lines);
        ASSERT_EQ(second.size(), 2u) << "refused for good: not sent again by the cycle's second push";
        const json &failure = second[1];
        EXPECT_EQ(failure["event"], "push.fail");
        EXPECT_EQ(keysOf(failure), (Keys{"ts", "device_id", "tenant", "cycle_id", "event", "entity", "local_id",
                                         "idempotency_key", "http_status", "duration_ms", "error", "extra"}));
        EXPECT_EQ(failure["idempotency_key"], keyOf(refused));
        EXPECT_EQ(failure["http_status"], 422);
        // The wording of the error is left open; it just has to say something.
        EXPECT_FALSE(failure["error"].get<std::string>().empty());
        // A refusal for good is marked permanent, while the change kept for another try below is
        // marked kept_pending instead.
        EXPECT_EQ(failure["extra"].dump(), R"({"operation":"create","endpoint":"/contact/store","method":"POST",)"
                                           R"("response_preview":"{\"message\":\"The name is taken.\"}","permanent":true})");

        // Accepted without an id: the acceptance, then the change kept to be sent again.
        const std::vector<json> third = shop.linesAbout(nameless, lines);
        // At least three lines, not exactly three: a change kept pending may be sent again by the
        // same cycle's second push and add lines of its own.
        ASSERT_GE(third.size(), 3u);
        EXPECT_EQ(third[1]["event"], "push.success");
        const json &kept = third[2];
        EXPECT_EQ(kept["event"], "push.fail");
        EXPECT_EQ(keysOf(kept), (Keys{"ts", "device_id", "tenant", "cycle_id", "event", "entity", "local_id",
                                      "idempotency_key", "http_status", "duration_ms", "error", "extra"}));
        EXPECT_EQ(kept["error"], "server_id extraction failed");
        EXPECT_EQ(kept["http_status"], 200);
        EXPECT_EQ(kept["extra"].dump(), R"({"operation":"create","endpoint":"/contact/store","method":"POST",)"
                                        R"("response_preview":"{\"ok\":true}","kept_pending":true})");

        // A deletion the server no longer knows: done, without the key.
        const std::vector<json> fourth = shop.linesAbout(gone, lines);
        ASSERT_EQ(fourth.size(), 2u);
        EXPECT_EQ(fourth[1]["event"], "push.success");
        EXPECT_EQ(keysOf(fourth[1]), (Keys{"ts", "device_id", "tenant", "cycle_id", "event", "entity", "local_id",
                                           "http_status", "duration_ms", "extra"}));
        EXPECT_EQ(fourth[1]["http_status"], 404);
        // A 404 to a deletion counts as success because the record is gone either way; the
        // idempotent mark sets it apart from a deletion the server carried out.
        EXPECT_EQ(fourth[1]["extra"].dump(),
                  R"({"operation":"delete","endpoint":"/contact/delete/77","method":"DELETE","idempotent":true,)"
                  R"("response_preview":"{\"message\":\"Not found\"}"})");

        // The pull: the unified request, each changed entity, the end of the unified road.
        const std::vector<json> unifiedStart = ofEvent(lines, "pull.unified_start");
        ASSERT_EQ(unifiedStart.size(), 1u);
        EXPECT_EQ(unifiedStart[0]["cycle_id"], cycle);
        const std::vector<json> unifiedDone = ofEvent(lines, "pull.unified_done");
        // Two lines share this event: the first closes the request and carries its status and
        // duration, the second closes the unified road and carries the number of entities.
        ASSERT_EQ(unifiedDone.size(), 2u);
        EXPECT_EQ(unifiedDone[0]["http_status"], 200);
        EXPECT_TRUE(unifiedDone[0]["duration_ms"].is_number_integer());
        EXPECT_EQ(keysOf(unifiedDone[0]["extra"]), (Keys{"with_delta", "full_pull"}));
        EXPECT_EQ(unifiedDone[1]["cycle_id"], cycle);
        EXPECT_EQ(unifiedDone[1]["extra"].dump(), R"({"path":"unified"})");
        const std::vector<json> entityStarts = ofEvent(lines, "pull.entity_start");
        const std::vector<json> entityEnds = ofEvent(lines, "pull.entity_done");
        ASSERT_FALSE(entityStarts.empty()) << "the demo shop has records to pull";
        ASSERT_EQ(entityStarts.size(), entityEnds.size());
        EXPECT_EQ(unifiedDone[1]["item_count"], int(entityStarts.size()));
        // Starts and ends are paired by index, which holds because entities are worked through one
        // after another: the end at place i must name the entity started at place i.
        for (size_t i = 0; i < entityStarts.size(); ++i) {
            EXPECT_EQ(entityStarts[i]["cycle_id"], cycle);
            EXPECT_EQ(entityEnds[i]["entity"], entityStarts[i]["entity"]);
            EXPECT_TRUE(entityEnds[i]["duration_ms"].is_number_integer());
        }

        // The channel, opened after the cycle.
        const std::vector<json> connected = ofEvent(lines, "ws.connect");
        EXPECT_EQ(keysOf(connected[0]["extra"]), Keys{"socket_id"});
        EXPECT_TRUE(connected[0]["cycle_id"].is_null());
        const std::vector<json> messages = ofEvent(lines, "ws.message");
        ASSERT_FALSE(messages.empty());
        // In the Pusher protocol this is the first message on a new connection, and it brings the
        // socket id. The trace keeps the event's name and nothing else of the message.
        EXPECT_EQ(messages[0]["extra"].dump(), R"({"pusher_event":"pusher:connection_established"})");
    }
}

// Each refusal with its reason; only a cycle that started carries an id.
TEST(SyncTraceWriters, aRefusedCycleIsTracedWithItsReasonAndNoCycleId)
{
    // holdBack brings a new shop into the state that makes its next cycle be refused; extra lists
    // the expected field names in their written order.
    struct Case
    {
        const char *reason;
        std::function<void(TracedShop &)> holdBack;
        Keys extra;
    };
    // For the cooldown, holdBack runs a whole cycle, so the file also holds that cycle's lines;
    // the one that follows too soon is the single skipped line. The values of until and
    // since_last_s depend on the clock, so just their names are compared.
    const Case cases[] = {
        {"paused", [](TracedShop &shop) { shop.engine->pause(); }, {"reason"}},
        {"rate_limited", [](TracedShop &shop) { shop.engine->notifyRateLimited(); }, {"reason", "until"}},
        {"cooldown", [](TracedShop &shop) { await(shop.engine->fullSync()); }, {"reason", "since_last_s"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        TracedShop shop;
        c.holdBack(shop);
        await(shop.engine->fullSync());
        const std::vector<json> skipped = ofEvent(traceLines(shop.trace()), "cycle.skipped");
        ASSERT_EQ(skipped.size(), 1u);
        EXPECT_TRUE(skipped[0]["cycle_id"].is_null());
        EXPECT_EQ(skipped[0]["extra"]["reason"], c.reason);
        EXPECT_EQ(keysOf(skipped[0]["extra"]), c.extra);
    }
}

TEST(SyncTraceWriters, aCycleRefusedWhileAnotherRunsDoesNotTakeTheRunningOnesId)
{
    TracedShop shop;
    // The running cycle's pull waits on a reply that is slow to come.
    ScriptedReply slow = ScriptedReply::json(shop.apiPath(u"/sync/unified-pull"_qs), 200, json::object());
    // The delay holds the first cycle inside its pull long enough for the second call to arrive
    // while it is running.
    slow.delayMs = 300;
    shop.server.server().script(slow);
    bool firstDone = false;
    // Starts the first cycle without waiting for it. The shop and the flag are passed as
    // parameters and not captured, because the lambda object is gone after this statement while
    // its coroutine is still suspended; the coroutine's own parameters live on with it.
    [](TracedShop &shop, bool &done) -> QCoro::Task<void> {
        auto cycle = shop.engine->fullSync();
        co_await cycle;
        done = true;
    }(shop, firstDone);
    // Once pull.start is in the file, the first cycle is known to be under way, so the next call
    // is sure to overlap it.
    ASSERT_TRUE(waitUntil([&] { return !ofEvent(traceLines(shop.trace()), "pull.start").empty(); }));
    await(shop.engine->fullSync());
    // The first cycle must end before the test does, since its coroutine still refers to the local
    // shop and flag.
    ASSERT_TRUE(waitUntil([&] { return firstDone; }));

    const std::vector<json> lines = traceLines(shop.trace());
    const std::vector<json> skipped = ofEvent(lines, "cycle.skipped");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0]["extra"].dump(), R"({"reason":"already_running"})");
    EXPECT_TRUE(skipped[0]["cycle_id"].is_null());
}

TEST(SyncTraceWriters, aStartedCycleWithoutASignInIsSkippedUnderItsOwnIdAndStillEnds)
{
    TracedShop shop;
    // With no sign-in the cycle is not refused at the door: it starts, takes an id, finds nobody
    // signed in and then ends.
    await(shop.scope.appScope().authNotifier().logout());
    await(shop.engine->fullSync());

    const std::vector<json> lines = traceLines(shop.trace());
    std::vector<std::string> events;
    for (const json &line : lines)
        if (QString::fromStdString(line["event"].get<std::string>()).startsWith(u"cycle."))
            events.push_back(line["event"]);
    // The skip stands between start and end. In the refused cycles above, the skipped line has a
    // null cycle_id instead.
    EXPECT_EQ(events, (std::vector<std::string>{"cycle.start", "cycle.skipped", "cycle.end"}));
    const std::vector<json> skipped = ofEvent(lines, "cycle.skipped");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0]["extra"].dump(), R"({"reason":"unauthenticated"})");
    EXPECT_EQ(skipped[0]["cycle_id"], ofEvent(lines, "cycle.start")[0]["cycle_id"]);
    EXPECT_TRUE(skipped[0]["cycle_id"].is_string());
}

// Neither the sign-in, nor a token renewed under a push, nor the channel's authorisation leaves
// anything of its own in the file: no token, no header, no reply of theirs.
TEST(SyncTraceWriters, nothingOfSignInRenewalOrChannelAuthorisationEntersTheTrace)
{
    TracedShop shop;
    // The fixture signed in before its trace was initialised, so the sign-in is repeated here with
    // the trace running; otherwise there would be no sign-in for it to leave out.
    await(shop.scope.appScope().authNotifier().logout());
    const LoginResult signedIn = await(shop.scope.appScope().authRepository().login(
        shop.server.demo().email, shop.server.demo().password, shop.server.demo().subdomain));
    ASSERT_TRUE(signedIn.success);
    const QString firstToken = shop.scope.appScope().authNotifier().state().token.value_or(QString());
    // An empty token would make the search below meaningless, because an empty string is found in
    // any text.
    ASSERT_FALSE(firstToken.isEmpty());

    // The push meets an expired token once: the client renews it and sends the push again.
    const QString id = shop.addContact(u"Amal"_qs);
    // One 401 is scripted, so the push sent again after the renewal gets the demo tenant's own
    // answer.
    shop.script(u"/contact/store"_qs, 401, json{{"message", "Unauthenticated."}});
    await(shop.engine->fullSync());
    const QString renewedToken = shop.scope.appScope().authNotifier().state().token.value_or(QString());
    ASSERT_NE(renewedToken, firstToken) << "the token was renewed";
    ASSERT_EQ(shop.server.server().requestsTo(shop.apiPath(u"/refresh-token"_qs)).size(), 1);
    // Being subscribed means the channel's authorisation is over, so anything it might have traced
    // is there to be found.
    ASSERT_TRUE(waitUntil([&] { return shop.scope.appScope().webSocketService().isSubscribed(); }));

    const std::vector<json> lines = traceLines(shop.trace());
    const std::vector<json> pushed = shop.linesAbout(id, lines);
    // The enqueue and the final success: the attempt met with 401 leaves no line of its own.
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed[1]["event"], "push.success") << "the trace was on all along";
    // The raw bytes of every trace file are searched, not the parsed fields, so a secret is
    // noticed wherever it stands in a line.
    QByteArray all;
    for (const QFileInfo &file : shop.trace().listFiles()) {
        QFile in(file.filePath());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        all += in.readAll();
    }
    // Besides the tokens and the password, the list holds header names and parts of the paths used
    // for sign-in, renewal and channel authorisation. The quotes around auth belong to the search,
    // so a longer word that contains it does not count.
    for (const QString &secret :
         {firstToken, renewedToken, shop.server.demo().password, u"Bearer"_qs, u"Authorization"_qs,
          u"refresh-token"_qs, u"/login"_qs, u"broadcasting"_qs, u"\"auth\""_qs})
        EXPECT_FALSE(all.contains(secret.toUtf8())) << secret.toStdString();
    for (const json &line : lines) {
        const std::string event = line["event"];
        // A position of 0 means the event begins with "ws."; other lines are passed over. For the
        // channel's lines a short list of allowed extra fields is checked, so a new field fails
        // here until it is added on purpose.
        if (event.rfind("ws.", 0) != 0)
            continue;
        for (const std::string &key : keysOf(line.value("extra", json::object()))) {
            EXPECT_TRUE(key == "socket_id" || key == "was_connected" || key == "pusher_event") << key;
        }
    }
}

// Whatever happens to the trace's folder, the lines are lost and the changes still go.
TEST(SyncTraceWriters, anUnusableOrVanishedTraceFolderLosesLinesButNotTheSync)
{
    // The first fault is there before the folder is made, the second strikes after a line has been
    // written to it.
    enum class Fault { folderIsAFile, deletedUnderneath };
    for (const Fault fault : {Fault::folderIsAFile, Fault::deletedUnderneath}) {
        SCOPED_TRACE(fault == Fault::folderIsAFile ? "a file where the folder goes" : "deleted underneath");
        TracedShop shop;
        const QString folder = shop.trace().folderPath();
        if (fault == Fault::folderIsAFile) {
            // Opening for writing creates an empty file under the folder's own name. It would fail
            // if the folder already stood there, so this must come before the first trace line is
            // written out.
            QFile blocker(folder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        } else {
            // Amal's change puts a real file in the folder, and the flush makes sure it is on disk
            // before the folder is removed. It also leaves a second row in the queue, which is why
            // the counts below are 1 or 2.
            shop.addContact(u"Amal"_qs);
            shop.trace().flush();
            ASSERT_FALSE(shop.trace().listFiles().isEmpty());
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
        const QString id = shop.addContact(u"Badr"_qs);
        await(shop.engine->pushPending());

        const std::vector<SyncQueueData> rows = await(shop.db().run([](SqlConnection &c) {
            return c.select<SyncQueueTable>({}, {}, u"id"_qs);
        }));
        ASSERT_EQ(rows.size(), fault == Fault::folderIsAFile ? 1u : 2u);
        for (const SyncQueueData &row : rows)
            EXPECT_EQ(row.status, u"completed") << row.entityId.toStdString();
        // A server_id on the contact shows that the reply was applied on the device, beyond the
        // queue row being marked completed.
        const QString sent = u"SELECT id FROM contacts WHERE id = ? AND server_id IS NOT NULL"_qs;
        EXPECT_EQ(await(shop.db().rawSelect(sent, {id})).size(), 1u);
        EXPECT_EQ(shop.server.demoTenant().push.creations(u"contact"_qs), fault == Fault::folderIsAFile ? 1 : 2);
        shop.trace().flush();
        EXPECT_TRUE(shop.trace().listFiles().isEmpty()) << "nothing was written anywhere";
        // The blocking file must still be a plain file: the trace may not replace it with a
        // folder. After the deletion there is no file under that name.
        EXPECT_EQ(QFileInfo(folder).isFile(), fault == Fault::folderIsAFile);
    }
}
