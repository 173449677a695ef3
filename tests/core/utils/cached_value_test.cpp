/*
 * Exercises a cache of one value that is filled by a coroutine, using loads the tests end by hand.
 * Reads parks each load until finish() or fail() resumes it, so a test can look at the cache in
 * the middle of a read and end several reads out of order. Watcher joins such loads to a cache and
 * counts its change callbacks. The last two tests build their own cache, to destroy it during a
 * read or from inside its own callback.
 */
#include "core/utils/cached_value.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Cache = CachedValue<int>;
using Status = Cache::Status;

// Reads the test ends by hand, in any order: finish(i, v) gives read i its value, fail(i) its
// failure. A read started with `fast` set ends at once.
struct Reads
{
    // One load's record, shared by the started list and the coroutine waiting on it, so it lasts
    // as long as either needs it.
    struct Read
    {
        // Null until the coroutine suspends, and for good if the read was fast.
        std::coroutine_handle<> waiter;
        std::optional<int> value;
        bool failed = false;
        bool done = false;
    };
    struct Wait
    {
        std::shared_ptr<Read> read;
        // A read already done does not suspend, so a fast load runs to its end inside the call
        // that started it.
        bool await_ready() const noexcept { return read->done; }
        void await_suspend(std::coroutine_handle<> waiting) { read->waiter = waiting; }
        void await_resume() const noexcept {}
    };

    std::vector<std::shared_ptr<Read>> started;
    // What a read started from now on ends with at once; none: it waits to be ended.
    std::optional<int> fastValue;
    bool fastFailure = false;

    // The record joins started before anything is awaited, so a read's index is its place in the
    // order of calls, counted from 0.
    QCoro::Task<int> load()
    {
        auto read = std::make_shared<Read>();
        started.push_back(read);
        if (fastValue || fastFailure) {
            read->value = fastValue;
            read->failed = fastFailure;
            read->done = true;
        }
        Wait ended{read};
        co_await ended;
        if (read->failed)
            throw std::runtime_error("disk gone");
        // A value is present whenever failed is false: end() derives failed from the value, and
        // the fast path is taken only with a value or a failure.
        co_return *read->value;
    }
    // Ends a waiting read, once only: the handle is kept after the resume, and resuming a finished
    // coroutine is undefined.
    void end(std::size_t i, std::optional<int> value)
    {
        // An owning copy, since the resume below runs other code that may change started while the
        // record is in use.
        const std::shared_ptr<Read> read = started.at(i);
        read->value = value;
        read->failed = !value;
        // The result must be complete before the resume, which runs the rest of load() and
        // whatever awaits it inside this call.
        read->done = true;
        if (read->waiter)
            read->waiter.resume();
    }
    void finish(std::size_t i, int value) { end(i, value); }
    void fail(std::size_t i) { end(i, std::nullopt); }
};

// The loader captures this, so a Watcher must stay where it was built. The cache is declared last
// and so destroyed first, while the reads it refers to still exist.
struct Watcher
{
    Reads reads;
    // The callback holds its own share of the counter, so the count does not depend on how long
    // the cache lives.
    std::shared_ptr<int> changes = std::make_shared<int>(0);
    std::unique_ptr<Cache> cache =
        std::make_unique<Cache>([this](Cache::Run) { return reads.load(); }, [changes = changes] { ++*changes; });
};

enum class Move { read, invalidate, reset };

void apply(Cache &cache, Move move)
{
    switch (move) {
    case Move::read:
        cache.read();
        return;
    case Move::invalidate:
        cache.invalidate();
        return;
    case Move::reset:
        cache.reset();
        return;
    }
}

} // namespace

TEST(CachedValue, itIsIdleUntilReadAndAReadStartsOnce)
{
    Watcher w;
    EXPECT_EQ(w.cache->status(), Status::idle);
    EXPECT_FALSE(w.cache->loading());
    EXPECT_TRUE(w.reads.started.empty()) << "nothing is read before anyone asks";
    w.cache->read();
    // A second call during the read joins the one under way instead of starting another.
    w.cache->read();
    ASSERT_EQ(w.reads.started.size(), 1u);
    w.reads.finish(0, 4);
    w.cache->read();
    EXPECT_EQ(w.reads.started.size(), 1u) << "a value once read is held";
    EXPECT_EQ(w.cache->value(), 4);
}

// Each move from a cache that shows 1, its read slow or at once, ending with 2 or failing.
TEST(CachedValue, eachMoveShowsWhatItPromisesWhileItReadsAndAfter)
{
    struct Case
    {
        const char *name;
        Move move;
        bool fromValue; // the cache shows 1 before the move
        bool slow;
        bool fails;
        // While the read is under way (slow reads only).
        Status during;
        std::optional<int> shownDuring;
        // Once it ended.
        Status after;
        std::optional<int> shownAfter;
    };
    const Case cases[] = {
        {"first read, slow", Move::read, false, true, false, Status::loading, {}, Status::ready, 2},
        {"first read, failing", Move::read, false, true, true, Status::loading, {}, Status::error, {}},
        {"first read, at once", Move::read, false, false, false, {}, {}, Status::ready, 2},
        {"invalidate, slow", Move::invalidate, true, true, false, Status::ready, 1, Status::ready, 2},
        {"invalidate, failing", Move::invalidate, true, true, true, Status::ready, 1, Status::error, {}},
        {"invalidate, failing at once", Move::invalidate, true, false, true, {}, {}, Status::error, {}},
        {"invalidate with nothing shown", Move::invalidate, false, true, false, Status::loading, {}, Status::ready, 2},
        {"reset, slow", Move::reset, true, true, false, Status::loading, {}, Status::ready, 2},
        {"reset, failing", Move::reset, true, true, true, Status::loading, {}, Status::error, {}},
        {"reset, at once", Move::reset, true, false, false, {}, {}, Status::ready, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Watcher w;
        if (c.fromValue) {
            w.cache->read();
            w.reads.finish(0, 1);
            ASSERT_EQ(w.cache->value(), 1);
        }
        // The index of the read the move will start: 1 when the cache already shows a value,
        // otherwise 0.
        const std::size_t read = w.reads.started.size();
        const int changesBefore = *w.changes;
        // Set only now, so that the read that put 1 into the cache was still one ended by hand.
        if (!c.slow) {
            w.reads.fastValue = c.fails ? std::nullopt : std::optional(2);
            w.reads.fastFailure = c.fails;
        }
        apply(*w.cache, c.move);
        ASSERT_EQ(w.reads.started.size(), read + 1);
        if (c.slow) {
            // Loading and status are separate: an invalidated cache is loading yet stays ready
            // with the old 1 on show, while a reset one drops the value and goes back to loading.
            EXPECT_TRUE(w.cache->loading());
            EXPECT_EQ(w.cache->status(), c.during);
            EXPECT_EQ(w.cache->value(), c.shownDuring);
            EXPECT_TRUE(w.cache->error().isEmpty());
            EXPECT_EQ(*w.changes, changesBefore + 1) << "the start is told";
            if (c.fails)
                w.reads.fail(read);
            else
                w.reads.finish(read, 2);
        }
        EXPECT_FALSE(w.cache->loading());
        EXPECT_EQ(w.cache->status(), c.after);
        EXPECT_EQ(w.cache->value(), c.shownAfter);
        EXPECT_EQ(w.cache->error(), c.fails ? u"disk gone"_qs : QString());
        // Holds for fast reads too, where both calls come within apply().
        EXPECT_EQ(*w.changes, changesBefore + 2) << "the start and the end, once each";
    }
}

TEST(CachedValue, theNewestReadWinsWhicheverEndsFirst)
{
    for (const bool olderEndsLast : {true, false}) {
        SCOPED_TRACE(olderEndsLast ? "older ends last" : "older ends first");
        Watcher w;
        w.cache->read();
        // A reset starts a new read without waiting for the first, so reads 0 and 1 are now both
        // under way.
        w.cache->reset();
        ASSERT_EQ(w.reads.started.size(), 2u);
        if (olderEndsLast) {
            // The newer read sets 2; the older one then brings 1, which must not replace it.
            w.reads.finish(1, 2);
            w.reads.finish(0, 1);
        } else {
            w.reads.fail(0);
            EXPECT_TRUE(w.cache->loading()) << "an overtaken read ends nothing";
            EXPECT_EQ(w.cache->status(), Status::loading);
            w.reads.finish(1, 2);
        }
        EXPECT_EQ(w.cache->value(), 2);
        EXPECT_EQ(w.cache->status(), Status::ready);
        EXPECT_FALSE(w.cache->loading());
    }
}

TEST(CachedValue, aReadEndingAfterItsCacheWentReachesNothing)
{
    Watcher w;
    bool stillCurrent = true;
    // The run is taken by value and so lives in the coroutine's frame, where it can still be asked
    // once the cache is gone.
    auto checking = std::make_unique<Cache>(
        [&](Cache::Run run) -> QCoro::Task<int> {
            auto reading = w.reads.load();
            const int value = co_await reading;
            stillCurrent = run.current();
            co_return value;
        },
        [changes = w.changes] { ++*changes; });
    checking->read();
    // Taken after the start was told, so any later difference would come from a call made after
    // the cache went.
    const int changes = *w.changes;
    checking.reset();
    // The suspended loader still runs on without its cache; stillCurrent began as true, so false
    // proves that the line after the wait was reached.
    w.reads.finish(0, 2);
    EXPECT_FALSE(stillCurrent) << "the loader can tell its owner is gone";
    EXPECT_EQ(*w.changes, changes) << "no one is told";
}

TEST(CachedValue, aReceiverMayLetGoOfTheCacheWhenTold)
{
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "told of the start" : "told of the end");
        Reads reads;
        // Declared before it is filled, because the callback has to reach this very pointer to
        // reset it.
        std::unique_ptr<Cache> cache;
        cache = std::make_unique<Cache>([&](Cache::Run) { return reads.load(); },
                                        [&] {
                                            // Loading is true when the start is told and false
                                            // when the end is, so comparing it with atStart picks
                                            // the call in which to let go. The null check covers a
                                            // call after that.
                                            if (cache && cache->loading() == atStart)
                                                cache.reset();
                                        });
        cache->read();
        if (atStart) {
            EXPECT_FALSE(cache);
            // The start is told before the loader is called, so letting go then leaves nothing to
            // read.
            EXPECT_TRUE(reads.started.empty()) << "the read of a cache let go never starts";
            continue;
        }
        ASSERT_EQ(reads.started.size(), 1u);
        reads.finish(0, 3);
        EXPECT_FALSE(cache);
    }
}
