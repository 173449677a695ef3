#include "core/sync/synced_marks.h"

#include "core/db/app_database.h"
#include "core/db/entity_tables.h"
#include "core/utils/current_error.h"

#include <QDebug>

namespace {

// The record kinds whose own row (the entity type's table) is marked.
constexpr const char *kMarkedTypes[] = {
    "order",
    "purchase_order",
    "voucher",
    "product",
    "contact",
    "category",
    "brand",
    "unit",
    "stock_take",
    "attendance",
    "payroll",
    "employee_salary",
    "payroll_item",
    "account",
    "fixed_asset",
    "sales_return",
    "purchase_return",
    "currency",
    "product_variant",
    "purchase_invoice",
    "supplier_payment",
    "goods_received_note",
    "grn",
};

// Kinds queued under the id of a row of another table.
struct Borrowed
{
    const char *entityType;
    const char *table;
};
constexpr Borrowed kBorrowedRows[] = {
    // A counted line of a stock take.
    {"stock_take_count", "stock_take_items"},
    // A stock adjustment is queued under its product's id.
    {"stock_adjustment", "products"},
};

// Types the server accepts without a local row to mark: the conversion's flag was set by the
// server-id write-back, the others keep no synced flag on this device.
constexpr const char *kNothingToMark[] = {"unit_conversion", "cost_center", "tax_configuration", "coupon",
                                          "expense",         "income",      "transfer",          "refund"};

// The records that carry a version the server checks on update.
constexpr const char *kVersionedTypes[] = {"product", "contact", "category", "brand", "unit", "voucher"};

template <size_t N> bool isOneOf(const char *const (&types)[N], const QString &entityType)
{
    for (const char *type : types)
        if (entityType == QLatin1String(type))
            return true;
    return false;
}

const TableInfo *markedTable(const QString &entityType)
{
    if (isOneOf(kMarkedTypes, entityType))
        return EntityTables::tableFor(entityType);
    for (const Borrowed &b : kBorrowedRows)
        if (entityType == QLatin1String(b.entityType))
            return declaredTable(QString::fromLatin1(b.table));
    return nullptr;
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
    const TableInfo *table = markedTable(entityType);
    if (!table) {
        if (isOneOf(kNothingToMark, entityType))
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
    const TableInfo *table = isOneOf(kVersionedTypes, entityType) ? EntityTables::tableFor(entityType) : nullptr;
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
