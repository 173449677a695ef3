/*
 * Exercises the log of sync steps: entries are kept newest first up to a limit of 500, each add
 * emits changed, and logPull builds an entry from an entity type, a count and an optional error.
 * The first two tests use a log of their own, the last one the log that the app scope hands out.
 */
#include "core/sync/debug/sync_activity_notifier.h"

#include "core/app_scope.h"
#include "test_scope.h"

#include <gtest/gtest.h>

namespace {

// The number becomes the entity id, so a test can tell which entries are left.
SyncLogEntry pushEntry(int n)
{
    SyncLogEntry e;
    e.entityType = u"order"_qs;
    e.operation = u"create"_qs;
    e.direction = u"push"_qs;
    e.status = u"completed"_qs;
    e.timestamp = DateTime::now();
    e.entityId = QString::number(n);
    return e;
}

TEST(SyncActivityNotifierTest, NewestFirstAndTheOldestDropOutAfter500)
{
    SyncActivityNotifier log;
    int changes = 0;
    QObject::connect(&log, &SyncActivityNotifier::changed, [&] { ++changes; });

    for (int n = 1; n <= 500; ++n)
        log.add(pushEntry(n));
    // Taken by value: QList shares its data until one side changes, so the next add must leave
    // this copy at 500 down to 1.
    const QList<SyncLogEntry> before = log.entries();
    ASSERT_EQ(before.size(), 500);
    log.add(pushEntry(501));

    const QList<SyncLogEntry> &after = log.entries();
    ASSERT_EQ(after.size(), 500);
    EXPECT_EQ(after.first().entityId, u"501"_qs);
    EXPECT_EQ(after[1].entityId, u"500"_qs);
    // Entry 1 gave way to 501, so 2 to 501 remain, which is 500 again.
    EXPECT_EQ(after.last().entityId, u"2"_qs);
    EXPECT_EQ(changes, 501);
    // A list read before the change is left as it was.
    EXPECT_EQ(before.first().entityId, u"500"_qs);
    EXPECT_EQ(before.last().entityId, u"1"_qs);
}

TEST(SyncActivityNotifierTest, LogPullRecordsOneEntityStep)
{
    struct Case
    {
        const char *name;
        qint64 count;
        std::optional<QString> error;
        QString status;
    } cases[] = {
        {"success with nothing new", 0, std::nullopt, u"completed"_qs},
        {"success with records", 12, std::nullopt, u"completed"_qs},
        {"failure", 0, u"HTTP 500: server error"_qs, u"failed"_qs},
    };
    // The status follows the error, not the count: 0 records without an error still ends as
    // completed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SyncActivityNotifier log;
        const DateTime start = DateTime::now();
        log.logPull(u"product"_qs, c.count, c.error);
        const DateTime end = DateTime::now();

        ASSERT_EQ(log.entries().size(), 1);
        const SyncLogEntry &e = log.entries().first();
        EXPECT_EQ(e.entityType, u"product"_qs);
        EXPECT_EQ(e.operation, u"pull"_qs);
        EXPECT_EQ(e.direction, u"pull"_qs);
        EXPECT_EQ(e.status, c.status);
        EXPECT_EQ(e.count, c.count);
        EXPECT_EQ(e.errorMessage, c.error);
        EXPECT_EQ(e.retryCount, 0);
        EXPECT_FALSE(e.entityId.has_value());
        EXPECT_FALSE(e.timestamp.isUtc());
        // Written so that equal times pass, as the clock may not have moved between the readings.
        EXPECT_FALSE(e.timestamp < start);
        EXPECT_FALSE(end < e.timestamp);
    }
}

TEST(SyncActivityNotifierTest, ScopeKeepsOneLog)
{
    TestScope scope;
    SyncActivityNotifier &log = scope.appScope().syncActivity();
    log.logPull(u"contact"_qs, 1);
    // Compares addresses: both calls must return the same object.
    EXPECT_EQ(&log, &scope.appScope().syncActivity());
    EXPECT_EQ(scope.appScope().syncActivity().entries().size(), 1);
}

} // namespace
