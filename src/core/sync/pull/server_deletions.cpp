/*
 * Removes from the local database what the server reports as deleted, one record at a time or as a
 * list. A fixed table turns the server's entity word into a local table and says which dependent
 * rows go along; a word not in it deletes nothing. applyList first works out, reading only, how
 * many rows each table would lose, and gives up on the whole list if one table would lose too
 * many. Only then does it call deleteLocal for each entry. Both steps pick rows with
 * removableRows, so a matching row with a queued change is neither counted nor picked.
 */
#include "core/sync/pull/server_deletions.h"

#include "core/db/declared_lines.h"
#include "core/db/sql_connection.h"
#include "core/db/table_info.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/current_error.h"
#include "declared_tables.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <iterator>

namespace {

enum class Lines {
    None,
    // The declared lines of each header removed.
    Declared,
    // A category's subcategories, one level.
    Children,
};

// Maps one entity word to a local table. Several words may share a table: "salaries" and
// "employee_salaries" both lead to employee_salaries, so applyList groups by table and not by
// word.
struct MirroredDeletion
{
    const char *entityType;
    const char *table;
    Lines lines;
};

// Names compared exactly, in this order. The table names are ours, never the server's text.
// clang-format off
constexpr MirroredDeletion kDeletions[] = {
    {"products",             "products",             Lines::None},
    {"contacts",             "contacts",             Lines::None},
    {"categories",           "categories",           Lines::Children},
    {"brands",               "brands",               Lines::None},
    {"units",                "units",                Lines::None},
    {"accounts",             "accounts",             Lines::None},
    {"vouchers",             "vouchers",             Lines::Declared},
    {"orders",               "orders",               Lines::Declared},
    {"purchase_orders",      "purchase_orders",      Lines::Declared},
    {"stock_takes",          "stock_takes",          Lines::Declared},
    {"unit_conversions",     "unit_conversions",     Lines::None},
    {"currencies",           "currencies",           Lines::None},
    {"product_variants",     "product_variants",     Lines::None},
    {"goods_received_notes", "goods_received_notes", Lines::Declared},
    {"purchase_invoices",    "purchase_invoices",    Lines::Declared},
    {"supplier_payments",    "supplier_payments",    Lines::None},
    {"sales_returns",        "sales_returns",        Lines::Declared},
    {"purchase_returns",     "purchase_returns",     Lines::Declared},
    {"employee_salaries",    "employee_salaries",    Lines::None},
    {"salaries",             "employee_salaries",    Lines::None},
    {"attendance",           "attendances",          Lines::None},
    {"attendances",          "attendances",          Lines::None},
    {"payrolls",             "payrolls",             Lines::Declared},
    {"fixed_assets",         "fixed_assets",         Lines::None},
};
// clang-format on

// Kinds the server deletes that this device keeps no copy of.
constexpr const char *kUnmirrored[] = {"expenses",           "income",       "transfers", "cost_centers",
                                       "tax_configurations", "payroll_items"};

// Returns a pointer into the static kDeletions, which the caller must not free; null means the
// word is not listed. The comparison is case-sensitive: "Orders" finds nothing.
const MirroredDeletion *deletionFor(const QString &entityType)
{
    for (const MirroredDeletion &d : kDeletions)
        if (entityType == QLatin1String(d.entityType))
            return &d;
    return nullptr;
}

bool isUnmirrored(const QString &entityType)
{
    for (const char *name : kUnmirrored)
        if (entityType == QLatin1String(name))
            return true;
    return false;
}

// The local rows holding the server id that may go: none with a change still queued.
QStringList removableRows(SqlConnection &conn, const char *table, const QString &serverId)
{
    QStringList ids;
    conn.forEachRow(u"SELECT id FROM "_qs + quoteIdentifier(QString::fromLatin1(table)) + u" WHERE server_id = ?"_qs,
                    {serverId}, [&](const SqlRow &row) { ids << sqlValueText(row.at(0)); });
    // The queue is asked per row after the select has finished. With two rows under one server id
    // and a change queued for one of them, only the other is returned.
    QStringList removable;
    for (const QString &id : ids)
        if (!SyncQueueDao::waitingForRowIn(conn, QString::fromLatin1(table), id))
            removable << id;
    return removable;
}

qint64 rowCount(SqlConnection &conn, const QString &table)
{
    // Counts the whole table, rows with a queued change included, so that is what the share in
    // applyList is measured against.
    const std::optional<SqlRow> counted =
        conn.selectFirst(u"SELECT COUNT(*) AS n FROM "_qs + quoteIdentifier(table), {});
    return counted ? counted->integer(u"n") : 0;
}

} // namespace

namespace ServerDeletions {

bool isMirrored(const QString &entityType)
{
    return deletionFor(entityType) != nullptr;
}

int deleteLocal(SqlConnection &conn, const QString &entityType, const QString &serverId)
{
    const MirroredDeletion *deletion = deletionFor(entityType);
    if (!deletion) {
        if (isUnmirrored(entityType))
            qInfo().noquote() << u"DataSyncService: deletion event for "_qs + entityType + u'/' + serverId +
                                     u" — no local mirror, reconcile on next full pull"_qs;
        else
            qInfo().noquote() << u"DataSyncService: unknown entity for deletion: "_qs + entityType;
        return 0;
    }
    const QString tableName = QString::fromLatin1(deletion->table);
    const QString table = quoteIdentifier(tableName);
    // The rows are settled before the first delete. If none is found, the loop is skipped, no
    // table is marked changed and 0 is returned.
    const QStringList ids = removableRows(conn, deletion->table, serverId);
    QStringList changed{tableName};
    for (const QString &id : ids) {
        switch (deletion->lines) {
        case Lines::None:
            break;
        case Lines::Children:
            conn.execute(u"DELETE FROM "_qs + table + u" WHERE parent_id = ?"_qs, {id});
            break;
        case Lines::Declared:
            // A header can have several line tables; each declared reference gives the table and
            // the column holding the header's id. They go before the header, while the id they
            // point to still exists.
            for (const TableReference *line : declaredLinesOf(tableName)) {
                conn.execute(u"DELETE FROM "_qs + quoteIdentifier(line->table) + u" WHERE "_qs +
                                 quoteIdentifier(line->column) + u" = ?"_qs,
                             {id});
                changed << QString::fromLatin1(line->table);
            }
            break;
        }
        conn.execute(u"DELETE FROM "_qs + table + u" WHERE id = ?"_qs, {id});
    }
    if (!ids.isEmpty())
        conn.markTablesChanged(changed);
    return int(ids.size());
}

Applied applyList(SqlConnection &conn, const std::vector<Deletion> &deletions)
{
    // What the list would take of each table, each row once however often it is named.
    QHash<QString, QSet<QString>> taken;
    // Keyed by local table and local id, so an order listed twice, or a salary listed under both
    // of its words, counts once. Unlisted entities add nothing.
    for (const Deletion &d : deletions)
        if (const MirroredDeletion *known = deletionFor(d.entityType))
            for (const QString &id : removableRows(conn, known->table, d.serverId))
                taken[QString::fromLatin1(known->table)].insert(id);
    Applied applied;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        const qint64 asked = it->size();
        const qint64 held = rowCount(conn, it.key());
        // Up to the floor the share is not applied: 5 of 5 rows may go. 6 of 12 is exactly half
        // and passes, 6 of 11 exceeds 5.5 and is refused, and 1001 is refused whatever the table
        // holds.
        const bool tooMany = asked > maxRowsAtOnce || (asked > shareFloor && double(asked) > double(held) * maxShare);
        if (!tooMany)
            continue;
        qWarning().noquote() << u"DataSyncService: deletion list refused as malformed: it would remove %1 of %2 "
                                u"rows of %3"_qs.arg(asked)
                                    .arg(held)
                                    .arg(it.key());
        applied.refused = true;
    }
    // Checked after the loop, so every table over its bound is logged. Nothing has been deleted by
    // now, since the steps above only read.
    if (applied.refused)
        return applied;
    for (const Deletion &d : deletions) {
        // The catch sits outside the transaction call, so the exception leaves the transaction
        // before it is swallowed, and the next entry still runs. A throw in deleteLocal also skips
        // the addition to removed.
        try {
            // A savepoint: an entry that fails half-way leaves nothing of itself.
            conn.transaction([&] { applied.removed += deleteLocal(conn, d.entityType, d.serverId); });
        } catch (...) {
            qWarning().noquote() << u"DataSyncService: failed to delete "_qs + d.entityType + u'/' + d.serverId +
                                        u": "_qs + currentError();
        }
    }
    return applied;
}

} // namespace ServerDeletions
