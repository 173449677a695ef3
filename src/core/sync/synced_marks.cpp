#include "core/sync/synced_marks.h"

#include "core/db/app_database.h"
#include "core/db/entity_tables.h"
#include "core/utils/current_error.h"

#include <QDebug>

namespace {

// The row marked synced for the kind: its own, or the row it is queued under.
const TableInfo *markedTable(const EntityTables::Entry *entry)
{
    if (!entry || entry->mark != EntityTables::Mark::Row)
        return nullptr;
    return entry->tableInfo();
}

// One typed update of one column, so the table's watchers hear of it.
QCoro::Task<void> setColumn(AppDatabase &db, const TableInfo &table, const char *column, SqlValue value,
                            const char *keyColumn, QString key)
{
    auto job = [&table, column, value, keyColumn, key](SqlConnection &c) {
        const ColumnInfo *info = table.column(QString::fromLatin1(column));
        if (!info)
            throw DatabaseException(table.sqlName() + u" has no column "_qs + QString::fromLatin1(column));
        c.updateColumns(table, {ColumnValue{info, value, {}}}, QString::fromLatin1(keyColumn) + u" = ?"_qs, {key});
    };
    // Named: GCC 12 destroys a temporary of a co_await expression twice.
    QCoro::Task<void> update = db.run(std::move(job));
    co_await std::move(update);
}

} // namespace

QCoro::Task<void> SyncedMarks::markEntitySynced(AppDatabase &db, QString entityType, QString localId)
{
    const EntityTables::Entry *entry = EntityTables::entry(entityType);
    const TableInfo *table = markedTable(entry);
    if (!table) {
        if (entry && entry->mark == EntityTables::Mark::NotNeeded)
            qInfo().noquote() << u"SyncEngine._markEntitySynced: "_qs + entityType + u"/"_qs + localId +
                                     u" marked (no local table update needed)"_qs;
        else
            qWarning().noquote() << u"SyncEngine._markEntitySynced: unknown type "_qs + entityType;
        co_return;
    }
    try {
        QCoro::Task<void> row = setColumn(db, *table, "synced", qint64(1), "id", localId);
        co_await std::move(row);
        // The lines follow their order; a failure here leaves the order marked and its lines not.
        if (entityType == u"purchase_order") {
            QCoro::Task<void> lines = setColumn(db, AppDatabase::purchaseOrderItems().info(), "synced", qint64(1),
                                                "purchase_order_id", localId);
            co_await std::move(lines);
        }
    } catch (...) {
        qWarning().noquote() << u"SyncEngine._markEntitySynced ["_qs + entityType + u"/"_qs + localId + u"]: "_qs +
                                    currentError();
    }
}

QCoro::Task<void> SyncedMarks::updateLocalVersion(AppDatabase &db, QString entityType, QString localId, qint64 version)
{
    const EntityTables::Entry *entry = EntityTables::entry(entityType);
    const TableInfo *table = entry && entry->versioned ? EntityTables::tableFor(entityType) : nullptr;
    if (!table)
        co_return;
    try {
        QCoro::Task<void> row = setColumn(db, *table, "version", version, "id", localId);
        co_await std::move(row);
    } catch (...) {
        qWarning().noquote() << u"SyncEngine._updateLocalVersion ["_qs + entityType + u"/"_qs + localId + u"]: "_qs +
                                    currentError();
    }
}
