#pragma once

#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/utils/connectivity_source.h"
#include "core/utils/device_info.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <memory>

// A scope in a temporary folder, signed in where nothing answers with the engine paused: local
// writes queue their changes and nothing is sent anywhere.
struct OfflineBenchScope
{
    QTemporaryDir dir;
    std::unique_ptr<AppScope> scope;

    // links, when given, stands in for the network check before anything is signed in.
    explicit OfflineBenchScope(std::unique_ptr<ConnectivitySource> links = nullptr)
    {
        auto preferences = std::make_unique<SettingsPreferences>(dir.filePath(QStringLiteral("bench.ini")));
        DeviceInfo::init(*preferences);
        scope = std::make_unique<AppScope>(dir.path(), std::move(preferences), std::make_unique<MemorySecureStore>());
        if (links)
            scope->setConnectivitySource(std::move(links));
        scope->syncEngine().pause();
        QCoro::waitFor(scope->authNotifier().setAuth(QStringLiteral("bench.localhost:9"), QStringLiteral("token")));
    }
    ~OfflineBenchScope() { scope.reset(); }

    AppDatabase &db() { return scope->appDatabase(); }
};
