#pragma once

#include "core/sync/data_sync_service.h"

#include <QString>
#include <QStringList>
#include <qcorotimer.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

// A pull that does nothing but note what it was asked, in order, into a list the test shares
// with it: "all", "entity:<name>", "deletions", "delete:<type>/<id>". The test may hold the
// whole pull until it lets it go, or make it fail.
class RecordingPull final : public DataSyncService
{
public:
    struct Calls
    {
        QStringList log;
        // The cycle id each whole pull was given.
        QList<std::optional<QString>> cycleIds;
        bool holdAll = false;
        bool failAll = false;
        bool failEntities = false;
    };

    RecordingPull(AppDatabase &db, std::shared_ptr<Calls> calls) : DataSyncService(db), m_calls(std::move(calls)) {}

    // A factory for AppScope::setDataSyncServiceFactory.
    static auto factory(std::shared_ptr<Calls> calls)
    {
        return [calls](AppDatabase &db) -> std::shared_ptr<DataSyncService> {
            return std::make_shared<RecordingPull>(db, calls);
        };
    }

    QCoro::Task<bool> syncAll(std::optional<QString> cycleId, SyncStateNotifier &, QString) override
    {
        m_calls->log.append(QStringLiteral("all"));
        m_calls->cycleIds.append(cycleId);
        while (m_calls->holdAll) {
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(2));
            co_await pause;
        }
        if (m_calls->failAll)
            throw std::runtime_error("pull refused");
        co_return true;
    }

    QCoro::Task<void> syncEntityByName(QString entity) override
    {
        m_calls->log.append(QStringLiteral("entity:") + entity);
        if (m_calls->failEntities)
            throw std::runtime_error("entity pull refused");
        co_return;
    }

    QCoro::Task<void> syncDeletions() override
    {
        m_calls->log.append(QStringLiteral("deletions"));
        co_return;
    }

    QCoro::Task<void> deleteLocalByServerId(QString entityType, QString serverId) override
    {
        m_calls->log.append(QStringLiteral("delete:") + entityType + u'/' + serverId);
        co_return;
    }

private:
    std::shared_ptr<Calls> m_calls;
};
