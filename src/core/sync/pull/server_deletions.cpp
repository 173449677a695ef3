#include "core/sync/pull/server_deletions.h"

#include "core/db/declared_lines.h"
#include "core/db/sql_connection.h"
#include "core/db/table_info.h"
#include "declared_tables.h"

#include <QDebug>
#include <QStringList>

#include <iterator>

namespace {

enum class Lines {
    None,
    // Found through the header read first: nothing is deleted when no header holds the id.
    ThroughHeader,
    // Deleted by the ids of the headers holding the server id.
    BySubSelect,
    // A category's subcategories, one level.
    Children,
};

struct Deletion
{
    const char *entityType;
    const char *table;
    Lines lines;
};

// Names compared exactly, in this order. The table names are ours, never the server's text.
// clang-format off
constexpr Deletion kDeletions[] = {
    {"products",             "products",             Lines::None},
    {"contacts",             "contacts",             Lines::None},
    {"categories",           "categories",           Lines::Children},
    {"brands",               "brands",               Lines::None},
    {"units",                "units",                Lines::None},
    {"accounts",             "accounts",             Lines::None},
    {"vouchers",             "vouchers",             Lines::ThroughHeader},
    {"orders",               "orders",               Lines::ThroughHeader},
    {"purchase_orders",      "purchase_orders",      Lines::ThroughHeader},
    {"stock_takes",          "stock_takes",          Lines::ThroughHeader},
    {"unit_conversions",     "unit_conversions",     Lines::None},
    {"currencies",           "currencies",           Lines::None},
    {"product_variants",     "product_variants",     Lines::None},
    {"goods_received_notes", "goods_received_notes", Lines::BySubSelect},
    {"purchase_invoices",    "purchase_invoices",    Lines::BySubSelect},
    {"supplier_payments",    "supplier_payments",    Lines::None},
    {"sales_returns",        "sales_returns",        Lines::BySubSelect},
    {"purchase_returns",     "purchase_returns",     Lines::BySubSelect},
    {"employee_salaries",    "employee_salaries",    Lines::None},
    {"salaries",             "employee_salaries",    Lines::None},
    {"attendance",           "attendances",          Lines::None},
    {"attendances",          "attendances",          Lines::None},
    {"payrolls",             "payrolls",             Lines::BySubSelect},
    {"fixed_assets",         "fixed_assets",         Lines::None},
};
// clang-format on

// Kinds the server deletes that this device keeps no copy of.
constexpr const char *kUnmirrored[] = {"expenses",           "income",       "transfers", "cost_centers",
                                       "tax_configurations", "payroll_items"};

const Deletion *deletionFor(const QString &entityType)
{
    for (const Deletion &d : kDeletions)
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

} // namespace

namespace ServerDeletions {

bool isMirrored(const QString &entityType)
{
    return deletionFor(entityType) != nullptr;
}

void deleteLocal(SqlConnection &conn, const QString &entityType, const QString &serverId)
{
    const Deletion *deletion = deletionFor(entityType);
    if (!deletion) {
        if (isUnmirrored(entityType))
            qInfo().noquote() << u"DataSyncService: deletion event for "_qs + entityType + u'/' + serverId +
                                     u" — no local mirror, reconcile on next full pull"_qs;
        else
            qInfo().noquote() << u"DataSyncService: unknown entity for deletion: "_qs + entityType;
        return;
    }
    const QString table = quoteIdentifier(deletion->table);
    QStringList changed{QString::fromLatin1(deletion->table)};
    switch (deletion->lines) {
    case Lines::None:
        break;
    case Lines::Children: {
        const std::optional<SqlRow> header =
            conn.selectFirst(u"SELECT id FROM "_qs + table + u" WHERE server_id = ? LIMIT 1"_qs, {serverId});
        if (header)
            conn.execute(u"DELETE FROM "_qs + table + u" WHERE parent_id = ?"_qs, {header->text(u"id")});
        break;
    }
    case Lines::ThroughHeader: {
        const std::optional<SqlRow> header =
            conn.selectFirst(u"SELECT id FROM "_qs + table + u" WHERE server_id = ? LIMIT 1"_qs, {serverId});
        if (!header)
            break;
        for (const TableReference *line : declaredLinesOf(QString::fromLatin1(deletion->table))) {
            conn.execute(u"DELETE FROM "_qs + quoteIdentifier(line->table) + u" WHERE "_qs +
                             quoteIdentifier(line->column) + u" = ?"_qs,
                         {header->text(u"id")});
            changed << QString::fromLatin1(line->table);
        }
        break;
    }
    case Lines::BySubSelect:
        for (const TableReference *line : declaredLinesOf(QString::fromLatin1(deletion->table))) {
            conn.execute(u"DELETE FROM "_qs + quoteIdentifier(line->table) + u" WHERE "_qs +
                             quoteIdentifier(line->column) + u" IN (SELECT id FROM "_qs + table +
                             u" WHERE server_id = ?)"_qs,
                         {serverId});
            changed << QString::fromLatin1(line->table);
        }
        break;
    }
    conn.execute(u"DELETE FROM "_qs + table + u" WHERE server_id = ?"_qs, {serverId});
    conn.markTablesChanged(changed);
}

} // namespace ServerDeletions
