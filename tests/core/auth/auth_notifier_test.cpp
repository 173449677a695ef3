#include "core/auth/auth_notifier.h"

#include "core/auth/current_user_profile_notifier.h"
#include "held_secure_store.h"
#include "log_capture.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString tokenKey = QString::fromLatin1(AuthNotifier::tokenKey);
const QString domainKey = QString::fromLatin1(AuthNotifier::tenantDomainKey);
const QString profileKey = QString::fromLatin1(CurrentUserProfileNotifier::cacheKey);
const QString token = QStringLiteral("tok-7f3a91c2-secret");
const QString domain = QStringLiteral("shop.example.test");
const AuthState signedOut{std::nullopt, std::nullopt, false};
const AuthState signedIn{token, domain, false};

void store(TestScope &scope, const QString &key, const QString &value)
{
    await(scope.secureStore().write(key, value));
}

void storeSignIn(TestScope &scope)
{
    store(scope, tokenKey, token);
    store(scope, domainKey, domain);
    store(scope, profileKey, QStringLiteral("{}"));
}

// What the next start of the application reads, with the store as it is now.
AuthState stateAfterRestart(TestScope &scope)
{
    AuthNotifier restarted(scope.secureStore(), scope.preferences());
    await(restarted.load());
    return restarted.state();
}

} // namespace

TEST(AuthNotifier, startsLoadingAndReadsTheSavedSignInOnTheEventLoop)
{
    TestScope scope;
    storeSignIn(scope);
    AuthNotifier notifier(scope.secureStore(), scope.preferences());
    EXPECT_TRUE(notifier.state().loading);
    EXPECT_FALSE(notifier.state().isSignedIn());
    QSignalSpy changed(&notifier, &AuthNotifier::changed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, kTestWaitMs));
    EXPECT_EQ(notifier.state(), signedIn);
    EXPECT_TRUE(notifier.state().isSignedIn());
}

TEST(AuthNotifier, loadEndsWithWhatTheStoreHoldsOrNothing)
{
    struct Case
    {
        const char *name;
        std::optional<QString> token, domain;
        bool failReads;
        AuthState expected;
    };
    const Case cases[] = {
        {"both stored", token, domain, false, signedIn},
        {"token without domain", token, std::nullopt, false, {token, std::nullopt, false}},
        {"nothing stored", std::nullopt, std::nullopt, false, signedOut},
        {"store unreadable", token, domain, true, signedOut},
    };
    for (const Case &c : cases) {
        TestScope scope;
        if (c.token)
            store(scope, tokenKey, *c.token);
        if (c.domain)
            store(scope, domainKey, *c.domain);
        scope.secureStore().setFailing(c.failReads);
        AuthNotifier notifier(scope.secureStore(), scope.preferences());
        QSignalSpy changed(&notifier, &AuthNotifier::changed);
        await(notifier.load());
        EXPECT_EQ(notifier.state(), c.expected) << c.name;
        EXPECT_EQ(changed.count(), 1) << c.name << ": the end of loading is announced once";
        EXPECT_EQ(notifier.state().isSignedIn(), c.expected == signedIn) << c.name;
    }
}

TEST(AuthNotifier, aSecondLoadWaitsForTheFirstInsteadOfReadingAgain)
{
    TestScope scope;
    storeSignIn(scope);
    HeldSecureStore held(scope.secureStore());
    AuthNotifier notifier(held, scope.preferences());
    QCoro::Task<void> first = notifier.load();
    QCoro::Task<void> second = notifier.load();
    EXPECT_EQ(held.waitingReads(), 1);
    EXPECT_TRUE(notifier.state().loading);
    held.release();
    await(std::move(second));
    EXPECT_EQ(notifier.state(), signedIn);
    await(std::move(first));
}

TEST(AuthNotifier, logoutSignsOutAtOnceAndRemovesTheStoredSignInAndProfile)
{
    TestScope scope;
    storeSignIn(scope);
    AuthNotifier notifier(scope.secureStore(), scope.preferences());
    await(notifier.load());
    ASSERT_TRUE(notifier.state().isSignedIn());

    bool storeStillHeldTokenWhenAnnounced = false;
    QObject::connect(&notifier, &AuthNotifier::changed,
                     [&] { storeStillHeldTokenWhenAnnounced = scope.secureStore().values().contains(tokenKey); });
    await(notifier.logout());
    EXPECT_EQ(notifier.state(), signedOut);
    EXPECT_TRUE(storeStillHeldTokenWhenAnnounced) << "the signed-out state comes before the removals";
    EXPECT_TRUE(scope.secureStore().values().isEmpty());
    EXPECT_FALSE(scope.preferences().contains(QString::fromLatin1(PendingSecureRemovals::preferenceKey)));
    EXPECT_EQ(stateAfterRestart(scope), signedOut);
}

TEST(AuthNotifier, aRemovalThatFailedAtLogoutNeverBringsTheOldSignInBack)
{
    TestScope scope;
    storeSignIn(scope);
    scope.secureStore().setFailing(false, true);
    {
        AuthNotifier notifier(scope.secureStore(), scope.preferences());
        await(notifier.load());
        EXPECT_NO_THROW(await(notifier.logout()));
        EXPECT_EQ(notifier.state(), signedOut);
    }
    ASSERT_TRUE(scope.secureStore().values().contains(tokenKey)) << "the store refused the removals";

    EXPECT_EQ(stateAfterRestart(scope), signedOut) << "removals still refused";
    ASSERT_TRUE(scope.secureStore().values().contains(tokenKey));

    scope.secureStore().setFailing(false, false);
    EXPECT_EQ(stateAfterRestart(scope), signedOut);
    EXPECT_TRUE(scope.secureStore().values().isEmpty()) << "the start after that finished the sign-out";
    EXPECT_FALSE(scope.preferences().contains(QString::fromLatin1(PendingSecureRemovals::preferenceKey)));
}

TEST(AuthNotifier, aNewSignInAfterAnUnfinishedSignOutSurvivesTheRestart)
{
    TestScope scope;
    storeSignIn(scope);
    scope.secureStore().setFailing(false, true);
    AuthNotifier notifier(scope.secureStore(), scope.preferences());
    await(notifier.load());
    await(notifier.logout());
    const QString otherDomain = QStringLiteral("other.example.test");
    await(notifier.setAuth(otherDomain, token + u'2'));
    EXPECT_EQ(notifier.state(), (AuthState{token + u'2', otherDomain, false}));

    EXPECT_EQ(stateAfterRestart(scope), (AuthState{token + u'2', otherDomain, false}));
    // The old profile is still owed its removal; it is not the new user's.
    CurrentUserProfileNotifier profile(scope.secureStore(), scope.preferences());
    await(profile.load());
    EXPECT_EQ(profile.state(), CurrentUserProfile());
}

TEST(AuthNotifier, aLogoutWhileTheSavedSignInIsReadWins)
{
    TestScope scope;
    storeSignIn(scope);
    HeldSecureStore held(scope.secureStore());
    AuthNotifier notifier(held, scope.preferences());
    QCoro::Task<void> load = notifier.load();
    ASSERT_EQ(held.waitingReads(), 1);
    await(notifier.logout());
    held.release();
    await(std::move(load));
    EXPECT_EQ(notifier.state(), signedOut);
}

TEST(AuthNotifier, theTokenReachesNoLogLineAndNoFile)
{
    TestScope scope;
    LogCapture log;
    {
        AuthNotifier notifier(scope.secureStore(), scope.preferences());
        await(notifier.load());
        await(notifier.setAuth(domain, token));
        scope.secureStore().setFailing(false, true);
        await(notifier.logout());
        scope.secureStore().setFailing(true, true);
    }
    stateAfterRestart(scope);
    scope.secureStore().setFailing(false, false);
    stateAfterRestart(scope);
    scope.reopenDatabase();

    ASSERT_FALSE(log.lines().isEmpty()) << "the failures above are logged";
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
    QDirIterator files(scope.dataDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int seen = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(token.toUtf8())) << file.fileName().toStdString();
        ++seen;
    }
    EXPECT_GE(seen, 1) << "the preferences file was written";
}
