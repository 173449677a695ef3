/*
 * Checks how the current user's profile is cached, loaded, replaced and cleared across restarts.
 * Each test writes a profile straight into the scope's secure store, builds a notifier on that
 * store and the preferences, and compares its state. A restart is played by building another
 * notifier on the same scope, since only the store and the preferences outlive the first. The
 * order of calls matters: the cache has to be written before the notifier reads it, and failures
 * are switched on only after that write.
 */
#include "core/auth/current_user_profile_notifier.h"

#include "held_secure_store.h"
#include "log_capture.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

const QString cacheKey = QString::fromLatin1(CurrentUserProfileNotifier::cacheKey);

// Role 3 with two permissions is what the log line "role_id=3, permissions=2" reports further
// down. The role is not the super admin's, so a mix-up with the all-access role would show.
CurrentUserProfile cashier()
{
    CurrentUserProfile profile;
    profile.serverId = 42;
    profile.name = QStringLiteral("Sara Haddad");
    profile.roleId = 3;
    profile.permissions = {ModulePermission::pos, ModulePermission::order};
    return profile;
}

// Writes the cached form without going through a notifier, as if an earlier run of the app had
// left it.
void cache(TestScope &scope, const CurrentUserProfile &profile)
{
    await(scope.secureStore().write(cacheKey, QString::fromStdString(profile.toJson().dump())));
}

} // namespace

TEST(CurrentUserProfileNotifier, readsTheCachedProfileOnTheEventLoop)
{
    TestScope scope;
    cache(scope, cashier());
    LogCapture log;
    CurrentUserProfileNotifier notifier(scope.secureStore(), scope.preferences());
    EXPECT_EQ(notifier.state(), CurrentUserProfile()) << "empty until the cache has been read";
    // Construction only schedules the read, so a spy attached now still sees the signal. qWaitFor
    // then runs the event loop in which the read finishes.
    QSignalSpy changed(&notifier, &CurrentUserProfileNotifier::changed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, kTestWaitMs));
    EXPECT_EQ(notifier.state(), cashier());
    EXPECT_TRUE(log.contains(QStringLiteral("CurrentUserProfile: loaded from cache (role_id=3, permissions=2)")));
    await(notifier.load());
    EXPECT_EQ(changed.count(), 1) << "the cache is read once";
}

TEST(CurrentUserProfileNotifier, aMissingOrBrokenCacheLeavesTheEmptyProfile)
{
    // No entry at all, text that is no JSON, JSON that is no object, and an object with a member
    // of the wrong type. In each case load() finishes without throwing, and no change is announced
    // because the state was empty before.
    const std::optional<QString> caches[] = {
        std::nullopt,
        QStringLiteral("not json"),
        QStringLiteral("[1, 2]"),
        QStringLiteral(R"({"role_id": "1"})"),
    };
    for (const auto &stored : caches) {
        TestScope scope;
        if (stored)
            await(scope.secureStore().write(cacheKey, *stored));
        CurrentUserProfileNotifier notifier(scope.secureStore(), scope.preferences());
        QSignalSpy changed(&notifier, &CurrentUserProfileNotifier::changed);
        await(notifier.load());
        EXPECT_EQ(notifier.state(), CurrentUserProfile()) << stored.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(changed.count(), 0);
        EXPECT_FALSE(notifier.state().hasPermission(ModulePermission::dashboard));
    }
}

TEST(CurrentUserProfileNotifier, anUnreadableStoreLeavesTheEmptyProfileAndSaysWhy)
{
    TestScope scope;
    cache(scope, cashier());
    // Set after the profile was cached, so the empty state below can come only from the failed
    // read and not from an empty store.
    scope.secureStore().setFailing(true);
    LogCapture log;
    CurrentUserProfileNotifier notifier(scope.secureStore(), scope.preferences());
    await(notifier.load());
    EXPECT_EQ(notifier.state(), CurrentUserProfile());
    EXPECT_TRUE(log.contains(QStringLiteral("CurrentUserProfile: failed to load cached profile:")));
}

// Guards against a slow read overwriting newer data. The store already has the old value in hand
// when the new profile is set, and delivers it afterwards; the notifier must then drop it.
TEST(CurrentUserProfileNotifier, aProfileSetWhileTheCacheIsReadStays)
{
    TestScope scope;
    cache(scope, cashier());
    HeldSecureStore held(scope.secureStore());
    CurrentUserProfileNotifier notifier(held, scope.preferences());
    QCoro::Task<void> load = notifier.load();
    // Proves that the read is under way and held back. Without this, setProfile could run before
    // the read began and the test would miss the overlap.
    ASSERT_EQ(held.waitingReads(), 1);

    CurrentUserProfile newer = cashier();
    // Role 1 instead of 3 makes the new profile differ from the cached one, so the last comparison
    // can tell which of them won.
    newer.roleId = CurrentUserProfile::superAdminRoleId;
    notifier.setProfile(newer);
    held.release();
    await(std::move(load));
    EXPECT_EQ(notifier.state(), newer);
}

TEST(CurrentUserProfileNotifier, clearEmptiesAtOnceAndTheNextStartBeginsEmpty)
{
    TestScope scope;
    cache(scope, cashier());
    {
        CurrentUserProfileNotifier notifier(scope.secureStore(), scope.preferences());
        await(notifier.load());
        ASSERT_EQ(notifier.state(), cashier());
        // The task is kept and not awaited yet, to show that the state is emptied before the store
        // has confirmed the removal. The previous user's rights are gone from the first moment.
        QCoro::Task<void> clearing = notifier.clear();
        EXPECT_EQ(notifier.state(), CurrentUserProfile());
        await(std::move(clearing));
    }
    EXPECT_FALSE(scope.secureStore().values().contains(cacheKey));
    CurrentUserProfileNotifier restarted(scope.secureStore(), scope.preferences());
    await(restarted.load());
    EXPECT_EQ(restarted.state(), CurrentUserProfile());
}

TEST(CurrentUserProfileNotifier, aCacheThatCouldNotBeRemovedIsNeverReadAgainAndIsRemovedLater)
{
    TestScope scope;
    cache(scope, cashier());
    // Only the second flag is set: reads still work and removals are refused, so nothing but the
    // notifier's own bookkeeping keeps the old profile away.
    scope.secureStore().setFailing(false, true);
    {
        CurrentUserProfileNotifier notifier(scope.secureStore(), scope.preferences());
        await(notifier.load());
        await(notifier.clear());
        EXPECT_EQ(notifier.state(), CurrentUserProfile());
    }
    ASSERT_TRUE(scope.secureStore().values().contains(cacheKey)) << "the store refused the removal";

    // Still refusing: the previous user's rights stay away all the same.
    {
        CurrentUserProfileNotifier restarted(scope.secureStore(), scope.preferences());
        await(restarted.load());
        EXPECT_EQ(restarted.state(), CurrentUserProfile());
    }
    scope.secureStore().setFailing(false, false);
    {
        CurrentUserProfileNotifier restarted(scope.secureStore(), scope.preferences());
        await(restarted.load());
        EXPECT_EQ(restarted.state(), CurrentUserProfile());
    }
    // Both the cache and the note in the preferences must be gone. A note left behind would cost a
    // later user a valid cache at the next start.
    EXPECT_FALSE(scope.secureStore().values().contains(cacheKey));
    EXPECT_FALSE(scope.preferences().contains(QString::fromLatin1(PendingSecureRemovals::preferenceKey)));
}
