#pragma once

#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/pull/pull_context.h"
#include "core/utils/device_info.h"
#include "threaded_loopback.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

// A scope signed in to the demo tenant of a loopback server on its own thread, with the pull's
// id maps: what the pull benchmarks time their pulls in.
struct SignedInBench
{
    ThreadedLoopback loopback;
    QTemporaryDir dir;
    std::unique_ptr<AppScope> scope;
    PullIdMaps maps;

    SignedInBench()
    {
        auto preferences = std::make_unique<SettingsPreferences>(dir.filePath(u"bench.ini"_qs));
        preferences->setString(QString::fromLatin1(ServiceSettings::baseDomainKey), loopback.server->baseDomain());
        DeviceInfo::init(*preferences);
        scope = std::make_unique<AppScope>(dir.path(), std::move(preferences), std::make_unique<MemorySecureStore>());
        QCoro::waitFor(
            scope->authNotifier().setAuth(loopback.server->tenantDomain(loopback.demo.subdomain), loopback.token));
    }
    ~SignedInBench() { scope.reset(); }

    // The next replies to the tenant path ("/product/list"), one per page, in order.
    void script(const QString &path, const std::vector<nlohmann::ordered_json> &pages)
    {
        QMetaObject::invokeMethod(
            &loopback.anchor,
            [this, &path, &pages] {
                for (const nlohmann::ordered_json &page : pages)
                    loopback.server->script(ScriptedReply::json(u"/api/v1"_qs + path, 200, page));
            },
            Qt::BlockingQueuedConnection);
    }
};
