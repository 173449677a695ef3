/*
 * Checks how the pull service queues its pulls: a pull of one entity waits while a full pull or
 * another pull of that entity runs, and calls that wait together share one run and its outcome.
 * The tests start several calls without awaiting them, hold the first one open with a delayed
 * reply, then count the requests that reached the server and read what the product pull noted as
 * it began.
 */
#include "pull_service_fixture.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

// A product pull that notes whether a full pull was running when it began, then asks the server.
struct WatchedProducts : PullServiceFixture
{
    std::vector<bool> startedDuringFullPull;
    std::vector<int> overlapping;
    int running = 0;

    WatchedProducts(std::function<QCoro::Task<void>(PullContext &)> inner = asking(u"/product/list"_qs))
    {
        pulls.products = [this, inner](PullContext &ctx) -> QCoro::Task<void> {
            startedDuringFullPull.push_back(scope.appScope().syncState().state().isSyncing);
            // Notes how many product pulls were already running, then counts this one. A lone run
            // notes 0; one that began inside another would note 1.
            overlapping.push_back(running++);
            try {
                auto asked = inner(ctx);
                co_await asked;
            } catch (...) {
                // A failed pull must leave the count too, or the next run would look like an
                // overlap.
                --running;
                throw;
            }
            --running;
        };
        make();
    }

    void slowUnified()
    {
        ScriptedReply slow = ScriptedReply::json(api(QString::fromLatin1(UnifiedPullService::path)), 200,
                                                 json{{"data", json::object()}});
        slow.delayMs = 300;
        server.server().script(slow);
    }
};

} // namespace

TEST(OnePullAtATime, callsForOneEntityWaitingBehindAFullPullMergeIntoOneAndNeverOverlapIt)
{
    WatchedProducts w;
    w.slowUnified();
    w.script(u"/product/list"_qs, 200, json{{"data", json::array()}}, -1);

    // The task starts when called, so the full pull is already held by the 300 ms reply when the
    // next three calls arrive.
    QCoro::Task<bool> all = w.service->syncAll(u"c"_qs, w.scope.appScope().syncState(), w.server.demoDomain());
    QCoro::Task<void> first = w.service->syncEntityByName(u"products"_qs);
    QCoro::Task<void> second = w.service->syncEntityByName(u"products"_qs);
    QCoro::Task<void> roles = w.service->syncEntityByName(u"roles"_qs);
    EXPECT_TRUE(await(std::move(all)));
    await(std::move(first));
    await(std::move(second));
    await(std::move(roles));

    EXPECT_EQ(w.requestsTo(u"/product/list"_qs), 1) << "the two waiting calls ran as one";
    EXPECT_EQ(w.startedDuringFullPull, std::vector<bool>{false});
    EXPECT_EQ(w.requestsTo(u"/role/list"_qs), 1) << "another entity still has its own turn";
    const QStringList asked = w.paths();
    EXPECT_LT(asked.indexOf(u"/product/list"_qs), asked.indexOf(u"/role/list"_qs)) << "turns keep their order";
}

TEST(OnePullAtATime, aCallAskedWhileItsEntityRunsWaitsForANewRunAndMergedCallsShareAFailure)
{
    WatchedProducts w;
    ScriptedReply slow = ScriptedReply::json(PullServiceFixture::api(u"/product/list"_qs), 200, json::object());
    slow.delayMs = 200;
    w.server.server().script(slow);
    // Answers the second request, so a failure shows which run a call was given.
    w.script(u"/product/list"_qs, 500, json{{"message", "down"}});

    QCoro::Task<void> running = w.service->syncEntityByName(u"products"_qs);
    QCoro::Task<void> waiting = w.service->syncEntityByName(u"products"_qs);
    QCoro::Task<void> joined = w.service->syncEntityByName(u"products"_qs);
    EXPECT_NO_THROW(await(std::move(running)));
    EXPECT_THROW(await(std::move(waiting)), HttpError);
    EXPECT_THROW(await(std::move(joined)), HttpError);
    EXPECT_EQ(w.requestsTo(u"/product/list"_qs), 2);
    EXPECT_EQ(w.overlapping, (std::vector<int>{0, 0})) << "the second run began after the first ended";
}
