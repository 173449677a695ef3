#include "core/sync/data_sync_service.h"

#include "core/db/app_database.h"
#include "core/db/entity_tables.h"
#include "core/db/schema_migrator.h"
#include "core/utils/current_error.h"

#include <QDateTime>
#include <QDebug>

#include <optional>

namespace {

// The documents whose tables keep a rejection mark (rejected_at, rejection_reason): the entity
// type's own table when it is one of those.
std::optional<QString> rejectionTableFor(const QString &entityType)
{
    const TableInfo *table = EntityTables::tableFor(entityType);
    if (!table || !SchemaMigrator::rejectionTables().contains(table->sqlName()))
        return std::nullopt;
    return table->sqlName();
}

} // namespace

DataSyncService::DataSyncService(AppDatabase &db) : m_db(db) {}

DataSyncService::~DataSyncService() = default;

QCoro::Task<bool> DataSyncService::syncAll(std::optional<QString>, SyncStateNotifier &, QString)
{
    qInfo().noquote() << "DataSyncService: the pull is not built yet";
    co_return false;
}

QCoro::Task<void> DataSyncService::syncEntityByName(QString entity)
{
    qInfo().noquote() << u"DataSyncService: the pull of "_qs + entity + u" is not built yet"_qs;
    co_return;
}

QCoro::Task<void> DataSyncService::syncDeletions()
{
    qInfo().noquote() << "DataSyncService: the pull of deletions is not built yet";
    co_return;
}

QCoro::Task<void> DataSyncService::deleteLocalByServerId(QString entityType, QString serverId)
{
    qInfo().noquote() << u"DataSyncService: deleting "_qs + entityType + u"/"_qs + serverId + u" is not built yet"_qs;
    co_return;
}

QCoro::Task<void> DataSyncService::markEntityRejected(QString entityType, QString localId, QString reason,
                                                      int httpStatus)
{
    const std::optional<QString> table = rejectionTableFor(entityType);
    if (!table) {
        qInfo().noquote() << u"DataSyncService: markEntityRejected: no table for "_qs + entityType;
        co_return;
    }
    const qint64 rejectedAt = QDateTime::currentMSecsSinceEpoch();
    const QString storedReason =
        httpStatus > 0 ? u"HTTP "_qs + QString::number(httpStatus) + u": "_qs + reason : reason;

    std::optional<QString> failure;
    try {
        // The rejection columns are added by the migration and have no typed form; the table is
        // announced so that lists reading it show the mark at once.
        // A named task: GCC 12 mishandles temporaries in a co_await expression.
        QCoro::Task<int> update =
            m_db.rawExecute(u"UPDATE "_qs + *table + u" SET rejected_at = ?, rejection_reason = ? WHERE id = ?"_qs,
                            SqlArgs{rejectedAt, storedReason, localId}, QStringList{*table});
        co_await std::move(update);
    } catch (...) {
        failure = currentError();
    }
    if (failure) {
        qWarning().noquote() << u"DataSyncService: markEntityRejected "_qs + entityType + u"/"_qs + localId +
                                    u" failed: "_qs + *failure;
        co_return;
    }
    qInfo().noquote() << u"DataSyncService: marked "_qs + entityType + u"/"_qs + localId + u" REJECTED ("_qs +
                             storedReason + u")"_qs;
}
