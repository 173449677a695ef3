#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class AppDatabase;
class SyncStateNotifier;

// The pull of the server's data. The rejection mark that the push engine sets on a document
// the server refused for good is here; the pulls themselves are not written yet, so each of
// them logs that and returns. They are virtual so that the sync engine's tests can watch what
// the engine asks of them.
class DataSyncService
{
public:
    explicit DataSyncService(AppDatabase &db);
    virtual ~DataSyncService();

    // The whole pull of every entity, publishing its progress to state. May throw.
    virtual QCoro::Task<bool> syncAll(std::optional<QString> cycleId, SyncStateNotifier &state, QString tenantDomain);
    // Pulls one entity ("products", "contacts", ...) since its cursor. May throw.
    virtual QCoro::Task<void> syncEntityByName(QString entity);
    // Removes the local rows the server deleted since the deletions cursor. May throw.
    virtual QCoro::Task<void> syncDeletions();
    // Deletes the local row of the entity ("products", "orders", ...) holding the server id.
    virtual QCoro::Task<void> deleteLocalByServerId(QString entityType, QString serverId);

    // Stamps the local document as rejected (time and reason) for the document types that keep
    // a rejection; logs for the others. Never throws and rolls nothing back.
    QCoro::Task<void> markEntityRejected(QString entityType, QString localId, QString reason, int httpStatus);

private:
    AppDatabase &m_db;
};
