#pragma once

#include "core/api/http_client.h"
#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/sync_state.h"
#include "core/sync/unified_pull_service.h"
#include "loopback_server.h"
#include "test_scope.h"

#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

// A pull service signed in to the loopback server whose pauses are recorded, not spent, and
// whose activity-log reports, rate-limit notices and published states the test reads. The
// product, account and contact pulls are doubles the test picks (asking one path each).
struct PullServiceFixture
{
    using json = nlohmann::ordered_json;
    using EntityPull = std::function<QCoro::Task<void>(PullContext &)>;

    TestScope scope;
    LoopbackServer server{scope};
    std::shared_ptr<std::vector<std::chrono::milliseconds>> waits =
        std::make_shared<std::vector<std::chrono::milliseconds>>();
    std::vector<SyncState> states;
    std::vector<std::tuple<QString, qint64, std::optional<QString>>> activity;
    int rateLimitNotices = 0;
    DataSyncService::EntityPulls pulls;
    std::shared_ptr<DataSyncService> service;

    PullServiceFixture()
    {
        UnifiedPullService::resetSupported();
        server.signInDemo(scope);
        SyncStateNotifier &notifier = scope.appScope().syncState();
        QObject::connect(&notifier, &SyncStateNotifier::changed,
                         [this, &notifier] { states.push_back(notifier.state()); });
        pulls.products = asking(u"/product/list"_qs);
        pulls.accounts = asking(u"/accounts/tree"_qs);
        pulls.contacts = asking(u"/contacts"_qs);
    }

    ~PullServiceFixture() { UnifiedPullService::resetSupported(); }

    // A pull double that sends one GET to the path and lets its failure through.
    static EntityPull asking(QString path)
    {
        return [path](PullContext &ctx) -> QCoro::Task<void> {
            auto asked = ctx.client->get(path);
            co_await asked;
        };
    }
    // A pull double that fails with the message.
    static EntityPull failing(std::string message)
    {
        return [message](PullContext &) -> QCoro::Task<void> {
            throw std::runtime_error(message);
            co_return;
        };
    }

    DataSyncService &make()
    {
        DataSyncService::Wiring wiring;
        wiring.client = scope.appScope().tenantHttpClient();
        wiring.preferences = &scope.preferences();
        wiring.trace = &scope.appScope().syncTrace();
        auto recorded = waits;
        wiring.waits.wait = [recorded](std::chrono::milliseconds ms) -> QCoro::Task<void> {
            recorded->push_back(ms);
            co_return;
        };
        wiring.callbacks.onEntitySynced = [this](const QString &entity, qint64 count, std::optional<QString> error) {
            activity.emplace_back(entity, count, std::move(error));
        };
        wiring.callbacks.onRateLimited = [this] { ++rateLimitNotices; };
        wiring.pulls = pulls;
        service = std::make_shared<DataSyncService>(scope.database(), std::move(wiring));
        return *service;
    }

    static QString api(const QString &path) { return u"/api/v1"_qs + path; }
    void script(const QString &path, int status, const json &body, int times = 1)
    {
        ScriptedReply reply = ScriptedReply::json(api(path), status, body);
        reply.times = times;
        server.server().script(std::move(reply));
    }
    // The unified request answered with these entity names (no records) and deletions.
    void answerUnified(const QStringList &entities, json deletions = json::array())
    {
        json data = json::object();
        for (const QString &name : entities)
            data[name.toStdString()] = json{{"items", json::array()}};
        script(QString::fromLatin1(UnifiedPullService::path), 200, json{{"data", data}, {"deletions", deletions}});
    }
    qsizetype requestsTo(const QString &path) { return server.server().requestsTo(api(path)).size(); }
    // The paths asked for, in order, without "/api/v1".
    QStringList paths()
    {
        QStringList asked;
        for (const RecordedRequest &r : server.server().requests())
            if (r.path.startsWith(u"/api/v1"_qs))
                asked << r.path.mid(7);
        return asked;
    }
    bool syncAll() { return await(service->syncAll(u"cycle-1"_qs, scope.appScope().syncState(), server.demoDomain())); }
    std::vector<std::chrono::milliseconds> waitsOf(std::chrono::milliseconds length) const
    {
        std::vector<std::chrono::milliseconds> found;
        for (auto w : *waits)
            if (w == length)
                found.push_back(w);
        return found;
    }
};
