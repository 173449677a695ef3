#pragma once

#include "child_program.h"
#include "fake_connectivity_source.h"

#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/utils/device_info.h"
#include "loopback_server.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>

// The application's scope inside a child program that a test starts and may kill: opened on the
// data folder the test handed over, pointed at the test's loopback server, online, and signed in
// to the tenant with the token the server issued. A second start on the same folder is the same
// device after a restart.
struct ChildSignIn
{
    QString dataDir;
    QString baseDomain;
    QString tenantDomain;
    QString token;
};

inline std::unique_ptr<AppScope> childScope(const ChildSignIn &signIn)
{
    auto preferences = std::make_unique<SettingsPreferences>(QDir(signIn.dataDir).filePath(u"prefs.ini"_qs));
    preferences->setString(QString::fromLatin1(ServiceSettings::baseDomainKey), signIn.baseDomain);
    DeviceInfo::init(*preferences);
    auto scope =
        std::make_unique<AppScope>(signIn.dataDir, std::move(preferences), std::make_unique<MemorySecureStore>());
    scope->setConnectivitySource(
        std::make_unique<FakeConnectivitySource>(std::make_shared<FakeConnectivitySource::Links>()));
    await(scope->authNotifier().setAuth(signIn.tenantDomain, signIn.token));
    return scope;
}

// The same scope signed in with the sync engine paused, so that nothing leaves the child: for a
// child that only writes the data folder.
inline std::unique_ptr<AppScope> offlineChildScope(const QString &dataDir)
{
    auto preferences = std::make_unique<SettingsPreferences>(QDir(dataDir).filePath(u"prefs.ini"_qs));
    DeviceInfo::init(*preferences);
    auto scope = std::make_unique<AppScope>(dataDir, std::move(preferences), std::make_unique<MemorySecureStore>());
    scope->setConnectivitySource(
        std::make_unique<FakeConnectivitySource>(std::make_shared<FakeConnectivitySource::Links>()));
    scope->syncEngine().pause();
    await(scope->authNotifier().setAuth(LoopbackServer::unansweredDomain(), QStringLiteral("token")));
    return scope;
}

// This test program started again as a child that runs only the disabled cases the filter names,
// given its orders (one a line) in the environment variable as it starts.
class TestAsChild : public ChildProgram
{
public:
    TestAsChild(const char *variable, const QStringList &orders, const QString &filter)
        : ChildProgram(QCoreApplication::applicationFilePath(), arguments(variable, orders, filter))
    {
        qunsetenv(variable);
    }

    // The orders as the child reads them; empty when this process is not such a child.
    static QStringList orders(const char *variable)
    {
        if (qEnvironmentVariableIsEmpty(variable))
            return {};
        return QString::fromUtf8(qgetenv(variable)).split(u'\n');
    }

private:
    static QStringList arguments(const char *variable, const QStringList &orders, const QString &filter)
    {
        // Read from the environment as the child starts: set just before, cleared just after.
        qputenv(variable, orders.join(u'\n').toUtf8());
        return {u"--gtest_also_run_disabled_tests"_qs, u"--gtest_filter="_qs + filter};
    }
};

// A line the test waits for, out at once.
inline void sayToParent(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// An import that a test kills part-way, the child's side: the progress callback, which tells the
// parent once a fifth of the file is in.
inline std::function<void(double)> sayWhenAFifthIsIn()
{
    return [said = false](double done) mutable {
        if (done > 0.2 && !said) {
            said = true;
            sayToParent("importing");
        }
    };
}

// The parent's side: starts the child on the data folder and kills it once it has said so.
inline void killWhenAFifthIsIn(const char *variable, const QString &dataDir, const QString &filter)
{
    TestAsChild child(variable, {dataDir}, filter);
    ASSERT_TRUE(child.waitForLine("importing")) << child.diagnostics().toStdString();
    ASSERT_TRUE(child.kill());
}
