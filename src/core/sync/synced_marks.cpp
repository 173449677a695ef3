#include "core/sync/synced_marks.h"

#include "core/db/app_database.h"
#include "core/db/entity_tables.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/current_error.h"

#include <QDebug>

namespace {

const QString refundType = QStringLiteral("refund");
const QString refundPrefix = QStringLiteral("refund:");

// The row marked synced for the kind: its own, or the row it is queued under.
const TableInfo *markedTable(const EntityTables::Entry *entry)
{
    if (!entry || entry->mark != EntityTables::Mark::Row)
        return nullptr;
    return entry->tableInfo();
}

// One typed update of one column, so the table's watchers hear of it.
void setColumn(SqlConnection &c, const TableInfo &table, const char *column, const SqlValue &value,
               const char *keyColumn, const QString &key)
{
    const ColumnInfo *info = table.column(QString::fromLatin1(column));
    if (!info)
        throw DatabaseException(table.sqlName() + u" has no column "_qs + QString::fromLatin1(column));
    c.updateColumns(table, {ColumnValue{info, value, {}}}, QString::fromLatin1(keyColumn) + u" = ?"_qs, {key});
}

// Each mark in a savepoint of its own: a failed one is logged and leaves the caller's
// transaction whole. False when it failed.
bool markedOrLogged(SqlConnection &c, const QString &entityType, const QString &localId, const TableInfo &table,
                    const char *keyColumn)
{
    try {
        c.transaction([&] { setColumn(c, table, "synced", qint64(1), keyColumn, localId); });
        return true;
    } catch (...) {
        qWarning().noquote() << u"SyncEngine._markEntitySynced ["_qs + entityType + u"/"_qs + localId + u"]: "_qs +
                                    currentError();
        return false;
    }
}

// A refund is queued under the id of its refund order, a row of orders that no pull ever
// marks: left unsynced, the order would hold its products' stock against the pull for ever and
// be offered as a sale to send again. Once the server has the refund, the refund order is
// synced, and so is a sold order the refund turned "refunded" when nothing else of it waits.
void markRefundSynced(SqlConnection &c, const QString &localId)
{
    const TableInfo &orders = AppDatabase::orders().info();
    markedOrLogged(c, refundType, localId, orders, "id");
    std::optional<QString> sold;
    try {
        const std::optional<SqlRow> refund =
            c.selectFirst(u"SELECT customer_id FROM orders WHERE id = ?"_qs, {localId});
        const QString customer = refund ? refund->text(u"customer_id") : QString();
        if (customer.startsWith(refundPrefix)) {
            const QString id = customer.mid(refundPrefix.size());
            const bool turnedRefunded = c.selectFirst(u"SELECT 1 FROM orders WHERE id = ? AND synced = 0 "
                                                      "AND order_status = ? AND server_id IS NOT NULL"_qs,
                                                      {id, u"refunded"_qs})
                                            .has_value();
            if (turnedRefunded && !SyncQueueDao::waitingIn(c, u"order"_qs, id))
                sold = id;
        }
    } catch (...) {
        qWarning().noquote() << u"SyncEngine._markEntitySynced ["_qs + refundType + u"/"_qs + localId + u"]: "_qs +
                                    currentError();
    }
    if (sold)
        markedOrLogged(c, refundType, *sold, orders, "id");
}

} // namespace

bool SyncedMarks::needsServerId(const QString &entityType)
{
    const EntityTables::Entry *entry = EntityTables::entry(entityType);
    return !entry || entry->row != EntityTables::Row::None;
}

void SyncedMarks::markSynced(SqlConnection &c, const QString &entityType, const QString &localId)
{
    const EntityTables::Entry *entry = EntityTables::entry(entityType);
    const TableInfo *table = markedTable(entry);
    if (!table) {
        if (entry && entry->mark == EntityTables::Mark::NotNeeded)
            qInfo().noquote() << u"SyncEngine._markEntitySynced: "_qs + entityType + u"/"_qs + localId +
                                     u" marked (no local table update needed)"_qs;
        else
            qWarning().noquote() << u"SyncEngine._markEntitySynced: unknown type "_qs + entityType;
        if (entityType == refundType)
            markRefundSynced(c, localId);
        return;
    }
    // The lines follow their order; a failure there leaves the order marked and its lines not.
    if (markedOrLogged(c, entityType, localId, *table, "id") && entityType == u"purchase_order")
        markedOrLogged(c, entityType, localId, AppDatabase::purchaseOrderItems().info(), "purchase_order_id");
}

QCoro::Task<void> SyncedMarks::markEntitySynced(AppDatabase &db, QString entityType, QString localId)
{
    try {
        // Named: GCC 12 destroys a temporary of a co_await expression twice.
        QCoro::Task<void> marking =
            db.run([entityType, localId](SqlConnection &c) { markSynced(c, entityType, localId); });
        co_await std::move(marking);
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
        // Named: GCC 12 destroys a temporary of a co_await expression twice.
        QCoro::Task<void> row = db.run(
            [table, version, localId](SqlConnection &c) { setColumn(c, *table, "version", version, "id", localId); });
        co_await std::move(row);
    } catch (...) {
        qWarning().noquote() << u"SyncEngine._updateLocalVersion ["_qs + entityType + u"/"_qs + localId + u"]: "_qs +
                                    currentError();
    }
}
