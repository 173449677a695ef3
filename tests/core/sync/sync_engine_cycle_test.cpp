/*
 * Checks when the sync engine starts a cycle, refuses one, polls for changes or pushes alone, and
 * in which order the steps run. Most tests build a Cycle, whose recording pull and pushFinished
 * handler write to one shared log, so a test can compare the exact sequence of pushes and pulls.
 * Cooldowns and rate limits follow a clock that moves when a test advances it, while polls and
 * delayed pushes use real but very short timers and are awaited with waitUntil. Refusals leave no
 * mark in the log and are read from the trace files instead. Tests that involve logout or closing
 * the application use the scope's own engine.
 */
#include "core/sync/sync_engine.h"

#include "core/auth/auth_notifier.h"
#include "core/auth/log_capture.h"
#include "core/storage/preferences.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/sync_pause_guard.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_state.h"
#include "loopback_server.h"
#include "recording_pull.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QUuid>

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// A signed-in scope on the loopback server with a pull that only records, and an engine on a
// clock the test moves, whose seconds of the poll last a millisecond.
struct Cycle
{
    TestScope scope;
    LoopbackServer server{scope};
    // Shared because the pull services made by the factory write to it while the test reads it and
    // sets its switches.
    std::shared_ptr<RecordingPull::Calls> calls = std::make_shared<RecordingPull::Calls>();
    // Declared after scope and server, so it is destroyed before them.
    std::unique_ptr<SyncEngine> engine;
    // The interval in seconds announced for each round of the poll, in order; the first entry is
    // the starting interval.
    std::vector<int> scheduled;

    explicit Cycle(bool signIn = true)
    {
        // Set before signing in and before the engine exists, so that whatever asks for a pull
        // service gets the recording one.
        scope.appScope().setDataSyncServiceFactory(RecordingPull::factory(calls));
        scope.preferences().setBoolean(QString::fromLatin1(SyncTrace::enabledKey), true);
        // The preference has to be written first; this call makes the trace take it up. Without it
        // skippedReasons would find nothing to read.
        scope.appScope().syncTrace().refreshEnabled();
        if (signIn)
            server.signInDemo(scope);
        SyncEngine::Timing timing;
        timing.afterEnqueue = 20ms;
        timing.afterOnline = 20ms;
        // A poll interval of 30 takes about 30 ms and the longest, 300, about 0.3 s, while the
        // numbers in scheduled stay in seconds.
        timing.pollSecond = 1ms;
        // Returns at once, so pauses the engine makes through this hook cost no time.
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        // The engine reads the time from the scope's clock, so a cooldown passes when a test calls
        // advanceSecs, however long the test really takes.
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, [this] { return scope.clock().now(); });
        // Written when a push finishes, into the same list the recording pull fills, which is what
        // makes their order comparable.
        QObject::connect(engine.get(), &SyncEngine::pushFinished, [this] { calls->log.append(u"push"_qs); });
        QObject::connect(engine.get(), &SyncEngine::nextPollScheduled, [this](int s) { scheduled.push_back(s); });
        // Points the queue at this engine, so that adding a change sets off its delayed push.
        scope.appScope().syncQueueDao().onEnqueued = [this] { engine->onEnqueued(); };
    }

    ~Cycle()
    {
        // Coroutines still running use the engine and the log, so they get time to end before the
        // members go. A held pull keeps the engine busy, so a test that sets holdAll must clear it
        // before its Cycle ends.
        waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }

    // Returns when the cycle has ended, or right away when it was refused; only the log or the
    // trace tells which.
    void fullSync() { await(engine->fullSync()); }
    QString apiPath(const QString &endpoint) const { return u"/api/v1"_qs + endpoint; }
    qsizetype lastChangeRequests() { return server.server().requestsTo(apiPath(u"/sync/last-change"_qs)).size(); }

    // The reasons of the refused cycles the trace holds, in order.
    QStringList skippedReasons(std::vector<json> *extras = nullptr)
    {
        SyncTrace &trace = scope.appScope().syncTrace();
        // Entries may still be buffered; they must be in the files before these are read.
        trace.flush();
        QStringList reasons;
        for (const QFileInfo &file : trace.listFiles()) {
            QFile f(file.filePath());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : f.readAll().split('\n')) {
                // Splitting a file that ends in a newline leaves an empty last piece, which the
                // JSON parser would throw on.
                if (line.trimmed().isEmpty())
                    continue;
                const json entry = json::parse(line.toStdString());
                if (entry.value("event", "") != "cycle.skipped")
                    continue;
                reasons.append(QString::fromStdString(entry["extra"]["reason"].get<std::string>()));
                if (extras)
                    extras->push_back(entry["extra"]);
            }
        }
        return reasons;
    }

    // Replies to the next question about the last change.
    void answerLastChange(int status, const json &body, QList<QPair<QByteArray, QByteArray>> headers = {})
    {
        ScriptedReply reply = ScriptedReply::json(apiPath(u"/sync/last-change"_qs), status, body);
        reply.headers = std::move(headers);
        server.server().script(std::move(reply));
    }

    // Puts only the queue entry in place, with no contact row in the local table, which is enough
    // to set off and observe a push.
    void addContact(const QString &name)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        await(scope.appScope().syncQueueDao().enqueue(
            u"/contact/store"_qs, id, u"contact"_qs, u"POST"_qs, u"create"_qs,
            QString::fromStdString(json{{"id", id.toStdString()}, {"name", name.toStdString()}}.dump())));
    }
};

} // namespace

TEST(SyncEngineCycle, aCyclePushesPullsPushesAgainReadsTheMarkerAndThenOpensTheChannel)
{
    Cycle c;
    c.server.demoTenant().websocketEnabled = true;
    // An empty list of changes next to a marker: what matters here is that the cycle takes over
    // the marker.
    c.answerLastChange(200, json{{"last_change", "2026-12-01T10:00:00.000Z"}, {"changes", json::object()}});
    // Starts at -1 so that a second push that never happens differs from one that saw 0 requests.
    qsizetype markerAskedAtSecondPush = -1;
    // Qt runs handlers in the order they were connected, so the constructor's handler has already
    // logged this push and the count reads 2 during the second one.
    QObject::connect(c.engine.get(), &SyncEngine::pushFinished, [&] {
        if (c.calls->log.count(u"push"_qs) == 2)
            markerAskedAtSecondPush = c.lastChangeRequests();
    });

    c.fullSync();

    EXPECT_EQ(c.calls->log, (QStringList{u"push"_qs, u"all"_qs, u"push"_qs}));
    ASSERT_EQ(c.calls->cycleIds.size(), 1);
    EXPECT_TRUE(c.calls->cycleIds.front().has_value()) << "the pull runs under the cycle's id";
    EXPECT_EQ(markerAskedAtSecondPush, 0) << "the marker is read after the second push";
    EXPECT_EQ(c.lastChangeRequests(), 1);
    EXPECT_EQ(c.engine->knownLastChange(), u"2026-12-01T10:00:00.000Z"_qs);
    EXPECT_FALSE(c.engine->isBusy());
    // The channel is tried after the cycle, on its own.
    EXPECT_TRUE(waitUntil([&] { return c.server.server().requestsTo(c.apiPath(u"/tenant/features"_qs)).size() == 1; }));
}

TEST(SyncEngineCycle, aCycleIsRefusedWhileOneRunsWhilePausedOrRateLimitedAndWithinThirtySeconds)
{
    Cycle c;
    // One running: the second call returns at once.
    c.calls->holdAll = true;
    bool firstDone = false;
    // The coroutine outlives this temporary lambda, so captures would dangle once it suspends; the
    // references are passed as parameters and refer to locals of the test.
    [](Cycle &c, bool &done) -> QCoro::Task<void> {
        auto cycle = c.engine->fullSync();
        co_await cycle;
        done = true;
    }(c, firstDone);
    ASSERT_TRUE(waitUntil([&] { return c.calls->log.contains(u"all"_qs); }));
    EXPECT_TRUE(c.engine->isBusy());
    // Comes back although the pull is still held, which shows that a refused call does not queue
    // up behind the running cycle.
    c.fullSync();
    EXPECT_EQ(c.calls->log.count(u"all"_qs), 1);
    c.calls->holdAll = false;
    ASSERT_TRUE(waitUntil([&] { return firstDone; }));

    // Ten seconds after the end: cooldown, with the seconds it has been.
    c.scope.clock().advanceSecs(10);
    c.fullSync();
    // Paused and rate-limited come before the cooldown, so move past it first.
    c.scope.clock().advanceSecs(20);
    c.engine->pause();
    c.fullSync();
    c.engine->resume();
    c.engine->notifyRateLimited();
    c.fullSync();
    EXPECT_EQ(c.calls->log.count(u"all"_qs), 1) << "every one of these was refused";

    std::vector<json> extras;
    EXPECT_EQ(c.skippedReasons(&extras),
              (QStringList{u"already_running"_qs, u"cooldown"_qs, u"paused"_qs, u"rate_limited"_qs}));
    ASSERT_EQ(extras.size(), 4u);
    // The entries line up with the reasons above: index 1 is the cooldown with its 10 seconds,
    // index 3 the rate limit with the time it ends.
    EXPECT_EQ(extras[1]["since_last_s"], 10);
    EXPECT_TRUE(extras[3].contains("until"));

    // Ten seconds on the rate limit is over, and the cooldown too: the cycle runs and clears it.
    c.scope.clock().advanceSecs(10);
    c.fullSync();
    EXPECT_EQ(c.calls->log.count(u"all"_qs), 2);
    EXPECT_FALSE(c.engine->rateLimitedUntil().has_value());
}

TEST(SyncEngineCycle, aPauseLastsUntilItsLastHolderIsGoneAndAResumeWithoutOneDoesNothing)
{
    Cycle c;
    LogCapture log;
    c.engine->resume(); // nothing held: this must not count against the pauses below
    auto checkout = std::make_unique<SyncPauseGuard>(*c.engine);
    // Takes the holders from one to two and back to one. Were a pause a plain flag, this release
    // would end it while checkout still lives.
    std::make_unique<SyncPauseGuard>(*c.engine).reset(); // a second holder, come and gone
    EXPECT_TRUE(c.engine->isPaused());

    c.addContact(u"Kept back"_qs);
    await(c.engine->pushPending());
    c.fullSync();
    // The push after an enqueue is due after 20 ms, so 60 ms is enough for it to show up if the
    // pause did not stop it.
    QTest::qWait(60); // past the push that follows an enqueue
    EXPECT_TRUE(c.calls->log.isEmpty()) << "no push and no cycle while the first holder lives";
    // One entry for fullSync alone; the held back pushes are not recorded as skipped cycles.
    EXPECT_EQ(c.skippedReasons(), QStringList{u"paused"_qs});

    checkout.reset();
    EXPECT_FALSE(c.engine->isPaused());
    // Runs although the clock has not moved since the paused attempt: a cycle refused for a pause
    // starts no cooldown.
    c.fullSync();
    EXPECT_TRUE(c.calls->log.contains(u"all"_qs));
    const QStringList lines = log.lines();
    // Two holders and a stray resume still give one line each, because the engine logs the first
    // pause and the last release, not every call.
    EXPECT_EQ(lines.filter(u"SyncEngine: PAUSED"_qs).size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(u"SyncEngine: RESUMED"_qs).size(), 1) << lines.join(u'\n').toStdString();
}

TEST(SyncEngineCycle, aSignedOutCycleHoldsBackOnlySignedOutCyclesNotTheFirstOfANewSignIn)
{
    Cycle c(false);
    // Refused for lack of a sign-in, but unlike a paused cycle it does start a cooldown, as the
    // second attempt one second later shows.
    c.fullSync();
    c.scope.clock().advanceSecs(1);
    c.fullSync();
    EXPECT_TRUE(c.calls->log.isEmpty());
    EXPECT_EQ(c.lastChangeRequests(), 0);
    EXPECT_EQ(c.skippedReasons(), (QStringList{u"unauthenticated"_qs, u"cooldown"_qs}));

    // The sign-in's full sync runs at once, whatever the start-up's signed-out cycle left.
    c.server.signInDemo(c.scope);
    // Three seconds after the first signed-out attempt, well inside the thirty, so this cycle runs
    // only because that cooldown does not count for a signed-in user.
    c.scope.clock().advanceSecs(2);
    c.fullSync();
    EXPECT_EQ(c.calls->log, (QStringList{u"push"_qs, u"all"_qs, u"push"_qs}));
    EXPECT_EQ(c.lastChangeRequests(), 1);

    // Its own cycles keep their distance as before.
    c.scope.clock().advanceSecs(3);
    c.fullSync();
    EXPECT_EQ(c.calls->log.count(u"all"_qs), 1);
    EXPECT_EQ(c.skippedReasons().last(), u"cooldown"_qs);
}

TEST(SyncEngineCycle, aFailedPullIsLoggedAndTheCycleStillEndsWithItsMarker)
{
    Cycle c;
    // The pull fails after it has been logged, so "all" still appears. The second push and the
    // marker must follow regardless, or one bad pull would hold back local changes.
    c.calls->failAll = true;
    c.answerLastChange(200, json{{"last_change", "m1"}});
    c.fullSync();
    EXPECT_EQ(c.calls->log, (QStringList{u"push"_qs, u"all"_qs, u"push"_qs}));
    EXPECT_EQ(c.engine->knownLastChange(), u"m1"_qs);
    EXPECT_FALSE(c.engine->isBusy());
}

TEST(SyncEngineCycle, aQueuedChangeIsPushedAloneShortlyAfterAndOnlyWhileOnline)
{
    Cycle c;
    c.addContact(u"Amal"_qs);
    // The push comes 20 ms after the enqueue, not within the call, so it has to be waited for.
    EXPECT_TRUE(waitUntil([&] { return c.calls->log.contains(u"push"_qs); }));
    EXPECT_EQ(c.server.server().pushStore().creations(u"contact"_qs), 1);
    EXPECT_EQ(c.calls->log, QStringList{u"push"_qs}) << "a push, and no pull";

    c.scope.setOnline(false);
    const int checks = c.scope.connectivityChecks();
    c.addContact(u"Badr"_qs);
    QTest::qWait(80);
    // Proves that the delayed push did wake up and ask whether the device is online. Without this,
    // the unchanged count below could just mean that the timer never fired.
    EXPECT_GT(c.scope.connectivityChecks(), checks);
    EXPECT_EQ(c.server.server().pushStore().creations(u"contact"_qs), 1) << "nothing is pushed while offline";
}

TEST(SyncEngineCycle, thePollStartsAtItsClampedIntervalAndBacksOffWhileNothingChanges)
{
    struct Case
    {
        int asked;
        int first;
    };
    // The asked interval is kept between 30 and 300 seconds: 5 and 15 are raised to 30, 60 stays,
    // 1000 is cut to 300.
    for (const Case &k : {Case{5, 30}, Case{15, 30}, Case{60, 60}, Case{1000, 300}}) {
        Cycle c;
        c.engine->startPeriodicSync(k.asked);
        ASSERT_TRUE(waitUntil([&] { return !c.scheduled.empty(); }));
        EXPECT_EQ(c.scheduled.front(), k.first) << k.asked;
        c.engine->stopPeriodicSync();
    }

    Cycle c;
    const QList<QPair<QByteArray, QByteArray>> tag{{"ETag", "\"1\""}};
    // A null marker counts as nothing new, so this first reply already doubles the interval, and
    // its tag is there for the next question.
    c.answerLastChange(200, json{{"last_change", nullptr}}, tag);
    for (int i = 0; i < 5; ++i)
        c.answerLastChange(304, nullptr, tag);
    c.engine->startPeriodicSync();
    // Six scripted replies follow the starting interval, which makes seven entries: 30 doubles to
    // 60, 120 and 240, then 480 is capped at 300 and stays there.
    ASSERT_TRUE(waitUntil([&] { return c.scheduled.size() >= 7; }));
    c.engine->stopPeriodicSync();
    // More rounds may have been scheduled before the poll stopped, so only the first seven are
    // compared.
    EXPECT_EQ(std::vector<int>(c.scheduled.begin(), c.scheduled.begin() + 7),
              (std::vector<int>{30, 60, 120, 240, 300, 300, 300}));
    const auto asked = c.server.server().requestsTo(c.apiPath(u"/sync/last-change"_qs));
    ASSERT_GE(asked.size(), 2);
    EXPECT_TRUE(asked[0].header("If-None-Match").isEmpty());
    EXPECT_EQ(asked[1].header("If-None-Match"), "\"1\"") << "the tag of the last reply goes with the next question";
    EXPECT_TRUE(c.calls->log.isEmpty()) << "nothing changed, nothing pulled";
}

TEST(SyncEngineCycle, aChangedMarkerPullsOnlyTheEntitiesPastTheirCursorAndResetsTheInterval)
{
    Cycle c;
    // These preferences are the cursors of two entities: units stands exactly at the server's time
    // and products an hour behind it. Brands is left without one on purpose.
    c.scope.preferences().setString(u"sync_ts_units"_qs, u"2026-12-01T10:00:00.000Z"_qs);
    c.scope.preferences().setString(u"sync_ts_products"_qs, u"2026-12-01T09:00:00.000Z"_qs);
    c.answerLastChange(304, nullptr);
    c.answerLastChange(200, json{{"last_change", "m2"},
                                 {"changes",
                                  {{"products", "2026-12-01T10:00:00.000Z"},
                                   {"contacts", nullptr},
                                   {"units", "2026-12-01T10:00:00.000Z"},
                                   {"brands", "2026-12-01T08:00:00.000Z"}}}});
    std::vector<SyncState> states;
    // The state is copied inside the signal, so each step is kept before the next one overwrites
    // it.
    QObject::connect(&c.scope.appScope().syncState(), &SyncStateNotifier::changed,
                     [&] { states.push_back(c.scope.appScope().syncState().state()); });
    c.engine->startPeriodicSync();
    ASSERT_TRUE(waitUntil([&] { return c.scheduled.size() >= 3; }));
    c.engine->stopPeriodicSync();

    EXPECT_EQ(c.scheduled[1], 60) << "a 304 doubles the interval";
    EXPECT_EQ(c.scheduled[2], 30) << "a changed marker sets it back";
    // A partial cycle has the frame of a full one, a push before and after, but pulls entities by
    // name and then the deletions instead of "all".
    EXPECT_EQ(c.calls->log,
              (QStringList{u"push"_qs, u"entity:products"_qs, u"entity:brands"_qs, u"deletions"_qs, u"push"_qs}))
        << "no contacts (no time), no units (not past its cursor); brands has no cursor";
    EXPECT_EQ(c.engine->knownLastChange(), u"m2"_qs);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_TRUE(states[0].isSyncing);
    EXPECT_EQ(states[0].currentPhase, u"products"_qs);
    EXPECT_FALSE(states[2].isSyncing);
    EXPECT_EQ(states[2].progress, 100);
    EXPECT_TRUE(states[2].lastSyncTime.has_value());
}

TEST(SyncEngineCycle, aChangedMarkerWithoutAListRunsAFullCycleAndTheSameMarkerBacksOff)
{
    Cycle c;
    c.answerLastChange(200, json{{"last_change", "m3"}});
    c.answerLastChange(200, json{{"last_change", "m3"}});
    // Past the cycle's cooldown, so the next question is asked.
    QObject::connect(c.engine.get(), &SyncEngine::fullSyncFinished, [&] { c.scope.clock().advanceSecs(31); });
    c.engine->startPeriodicSync();
    ASSERT_TRUE(waitUntil([&] { return c.scheduled.size() >= 3; }));
    c.engine->stopPeriodicSync();
    EXPECT_EQ(c.calls->log.count(u"all"_qs), 1) << "the first reply starts a full cycle";
    // Starting interval 30, then 30 again because the marker was new, then 60 because it was not.
    EXPECT_EQ(c.scheduled[1], 30);
    EXPECT_EQ(c.scheduled[2], 60) << "the same marker again counts as nothing new";
}

TEST(SyncEngineCycle, thePollAsksNothingWhilePausedOfflineOrInTheCooldown)
{
    Cycle c;
    c.engine->pause();
    c.engine->startPeriodicSync();
    // Rounds go on being scheduled during a pause; they just end without a question. That is why
    // the poll needs no restart after resume.
    ASSERT_TRUE(waitUntil([&] { return c.scheduled.size() >= 3; }));
    EXPECT_EQ(c.lastChangeRequests(), 0);
    EXPECT_EQ(c.scheduled[2], 30) << "the interval stays while paused";
    c.engine->resume();

    c.scope.setOnline(false);
    const size_t seen = c.scheduled.size();
    // Two more entries, because a round already waiting may account for the first; the second
    // shows that one whole round began and ended offline.
    ASSERT_TRUE(waitUntil([&] { return c.scheduled.size() >= seen + 2; }));
    EXPECT_EQ(c.lastChangeRequests(), 0);
    c.scope.setOnline(true);

    c.fullSync();
    // The cycle itself asks for the marker, so the poll is measured against the count after it and
    // not against zero. The clock is not moved from here on, so the cooldown lasts to the end of
    // the test.
    const qsizetype afterCycle = c.lastChangeRequests();
    const size_t seenAfterCycle = c.scheduled.size();
    ASSERT_TRUE(waitUntil([&] { return c.scheduled.size() >= seenAfterCycle + 2; }));
    c.engine->stopPeriodicSync();
    EXPECT_EQ(c.lastChangeRequests(), afterCycle) << "within the cooldown the poll does not ask";
}

TEST(SyncEngineCycle, stoppingThePollDuringItsSweepKeepsItStopped)
{
    Cycle c;
    c.engine->startPeriodicSync();
    // Stopped before the first interval has been announced. The work begun by the start is still
    // under way and must not bring the poll back when it ends.
    c.engine->stopPeriodicSync();
    // Time enough for that work to finish; a poll that went on would have left its first interval
    // in scheduled.
    QTest::qWait(80);
    EXPECT_TRUE(c.scheduled.empty());
    EXPECT_FALSE(c.engine->isPeriodicSyncRunning());
}

TEST(SyncEngineCycle, comingBackOnlineStartsACycleShortlyAfterButNotWhileOneRuns)
{
    Cycle c;
    c.scope.setOnline(false);
    c.scope.setOnline(true);
    // The cycle waits 20 ms after the link returns.
    EXPECT_TRUE(c.calls->log.isEmpty()) << "not at once";
    ASSERT_TRUE(waitUntil([&] { return c.calls->log.count(u"all"_qs) == 1; }));
    // The pull is logged before the cycle is over, so the test waits for idle before moving the
    // clock and starting the next cycle.
    ASSERT_TRUE(waitUntil([&] { return !c.engine->isBusy(); }));

    // Online while a cycle runs: nothing then; the next online report after it starts one.
    c.scope.clock().advanceSecs(60);
    c.calls->holdAll = true;
    // Starts the cycle without waiting for it, which the test needs because holdAll keeps it from
    // ending.
    c.engine->requestFullSync();
    ASSERT_TRUE(waitUntil([&] { return c.calls->log.count(u"all"_qs) == 2; }));
    c.scope.setOnline(false);
    c.scope.reportLinks({LinkKind::wifi});
    c.calls->holdAll = false;
    ASSERT_TRUE(waitUntil([&] { return !c.engine->isBusy(); }));
    // Three times the 20 ms delay: a cycle put off by the report during the running one would have
    // started by now.
    QTest::qWait(60);
    EXPECT_EQ(c.calls->log.count(u"all"_qs), 2);
    c.scope.clock().advanceSecs(60);
    // The device was not offline in between: a new report of a working link is enough to start a
    // cycle once the cooldown is over.
    c.scope.reportLinks({LinkKind::ethernet});
    EXPECT_TRUE(waitUntil([&] { return c.calls->log.count(u"all"_qs) == 3; }));
}

TEST(SyncEngineCycle, anEntityPullIsIgnoredWhilePausedOrRateLimited)
{
    Cycle c;
    // Each call names a different entity, so the log shows which one got through: the first, made
    // with nothing in the way.
    await(c.engine->syncEntityByName(u"products"_qs));
    c.engine->pause();
    await(c.engine->syncEntityByName(u"orders"_qs));
    c.engine->resume();
    c.engine->notifyRateLimited();
    await(c.engine->syncEntityByName(u"contacts"_qs));
    EXPECT_EQ(c.calls->log, QStringList{u"entity:products"_qs});
}

TEST(SyncEngineCycle, signingOutStopsThePollOfTheScopesEngine)
{
    TestScope scope;
    LoopbackServer server(scope);
    server.signInDemo(scope);
    // The scope's own engine, because logging out has to reach the engine the application uses;
    // the one a Cycle creates is separate from it.
    SyncEngine &engine = scope.appScope().syncEngine();
    engine.startPeriodicSync();
    EXPECT_TRUE(engine.isPeriodicSyncRunning());
    await(scope.appScope().authNotifier().logout());
    EXPECT_FALSE(engine.isPeriodicSyncRunning());
}

TEST(SyncEngineCycle, aCycleStillUnderWayWhenTheApplicationClosesEndsWithIt)
{
    // Each end lets the cycle go on to its next step (the database's to the server, the marker's
    // to the channel's feature check): that step must end too, or it would wait for ever on a
    // network that is gone.
    enum class Moment { waitingForTheDatabase, waitingForTheServer };
    for (Moment moment : {Moment::waitingForTheDatabase, Moment::waitingForTheServer}) {
        SCOPED_TRACE(moment == Moment::waitingForTheDatabase ? "database" : "server");
        // Held by pointer so that the test can destroy it in the middle of a cycle, as closing the
        // application does.
        auto scope = std::make_unique<TestScope>();
        LoopbackServer server(*scope);
        scope->appScope().setDataSyncServiceFactory(RecordingPull::factory(std::make_shared<RecordingPull::Calls>()));
        server.signInDemo(*scope);
        ScriptedReply never = ScriptedReply::json(u"/api/v1/sync/last-change"_qs, 200, json::object());
        // A minute is far longer than the test waits, so the cycle cannot end because this reply
        // arrived.
        never.delayMs = 60'000;
        server.server().script(never);

        LogCapture log;
        bool ended = false;
        // No captures here either: the coroutine runs on after the lambda is gone, and ended
        // belongs to the loop body, which outlives it.
        auto cycle = [](SyncEngine &engine, bool &done) -> QCoro::Task<void> {
            // A cycle cut off by closing may end with an exception. Either way done is set, since
            // the test asks whether it ends, not how.
            try {
                auto running = engine.fullSync();
                co_await running;
            } catch (const std::exception &) {
            }
            done = true;
        }(scope->appScope().syncEngine(), ended);
        // In the server case the request must have arrived first. In the database case the scope
        // is destroyed with no wait at all, while the cycle is still at its early steps.
        if (moment == Moment::waitingForTheServer) {
            ASSERT_TRUE(waitUntil([&] { return !server.server().requestsTo(never.path).isEmpty(); }));
        }
        scope.reset();
        // Checked without running the event loop again, so the cycle has to be over by the time
        // the scope's destructor returns.
        EXPECT_TRUE(ended);
        if (moment == Moment::waitingForTheServer) {
            // The line shows that the cycle went past the marker to the feature check and that
            // this check failed at once instead of hanging.
            EXPECT_TRUE(log.contains(u"WebSocket: feature check failed"_qs)) << log.lines().join(u'\n').toStdString();
        }
    }
}

TEST(SyncEngineCycle, changesQueuedOfflineArePushedShortlyAfterTheLinkReturnsWhatEverHoldsTheCycleBack)
{
    struct Case
    {
        const char *name;
        bool cycleRunning;
    };
    for (const Case k : {Case{"in the cooldown", false}, Case{"while a cycle runs", true}}) {
        SCOPED_TRACE(k.name);
        Cycle c;
        // Leaves a fresh cooldown behind, which by itself is the first case: the link returns
        // while no cycle may start.
        c.fullSync();
        if (k.cycleRunning) {
            // Past the thirty seconds, so the requested cycle is accepted and then held open.
            c.scope.clock().advanceSecs(60);
            c.calls->holdAll = true;
            c.engine->requestFullSync();
            ASSERT_TRUE(waitUntil([&] { return c.calls->log.count(u"all"_qs) == 2; }));
        }
        c.scope.setOnline(false);
        // Queued while offline, so the push that follows an enqueue cannot deliver it; the return
        // of the link has to.
        c.addContact(u"Amal"_qs);
        c.scope.setOnline(true);
        EXPECT_TRUE(waitUntil([&] { return c.server.server().pushStore().creations(u"contact"_qs) == 1; }));
        // The same number of pulls as before the link returned: one from the first cycle, plus the
        // held one in the second case. The contact therefore arrived by a push of its own.
        EXPECT_EQ(c.calls->log.count(u"all"_qs), k.cycleRunning ? 2 : 1) << "no cycle is started for it";
        // Lets the held cycle end, so that the Cycle's destructor finds the engine idle.
        c.calls->holdAll = false;
    }
}
