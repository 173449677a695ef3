/*
 * Checks a time limit put around a coroutine: a result or failure in time reaches the waiter, and
 * a late one does not. A task given up on is not cancelled but runs on, and WithinLimit::running
 * counts such tasks. Each case therefore waits for that count to fall to zero before the next one
 * starts.
 */
#include "core/utils/within_limit.h"

#include "test_scope.h"
#include "wait_until.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A task that ends after `after`, with 7 or a failure, and marks when it has.
QCoro::Task<int> endingAfter(std::chrono::milliseconds after, bool fails, std::shared_ptr<bool> ended)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(after);
    co_await timer;
    *ended = true;
    // The mark is set before the throw, so a failing task counts as ended too.
    if (fails)
        throw std::runtime_error("refused");
    co_return 7;
}

QCoro::Task<int> atOnce()
{
    co_return 7;
}

} // namespace

TEST(WithinLimit, aResultInTimeIsGivenALateOneIsDroppedAndAFailureInTimeIsThrown)
{
    const struct
    {
        const char *name;
        std::chrono::milliseconds takes;
        bool fails;
        std::optional<int> given;
        bool thrown;
    } cases[] = {
        {"in time", 10ms, false, 7, false},
        {"late", 400ms, false, std::nullopt, false},
        {"failing in time", 10ms, true, std::nullopt, true},
        {"failing late", 400ms, true, std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Shared with the task, which may write to it after await has returned.
        auto ended = std::make_shared<bool>(false);
        std::optional<int> given;
        bool thrown = false;
        try {
            given = await(WithinLimit::of(endingAfter(c.takes, c.fails, ended), 150ms));
        } catch (const std::runtime_error &e) {
            thrown = true;
            EXPECT_STREQ(e.what(), "refused");
        }
        EXPECT_EQ(given, c.given);
        EXPECT_EQ(thrown, c.thrown);
        EXPECT_EQ(*ended, c.takes < 150ms) << "the waiter went at the limit, not at the task's end";
        // Given up on, the task still runs to its end, and nothing of it reaches the waiter.
        ASSERT_TRUE(waitUntil([] { return WithinLimit::running() == 0; }));
        EXPECT_TRUE(*ended);
    }
}

TEST(WithinLimit, aTaskDoneBeforeItIsAwaitedGivesItsResult)
{
    // Even with a limit of zero, a task that finished as it started must give its result: being
    // done wins over the limit.
    EXPECT_EQ(await(WithinLimit::of(atOnce(), 0ms)), 7);
    EXPECT_EQ(WithinLimit::running(), 0);
}
