#pragma once

#include "fake_connectivity_source.h"

#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/utils/device_info.h"
#include "test_scope.h"

#include <QDir>
#include <QString>
#include <QStringList>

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
