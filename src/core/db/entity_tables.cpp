#include "core/db/entity_tables.h"

#include "core/db/database_error.h"
#include "declared_tables.h"

#include <utility>

namespace {
struct Entry
{
    const char *entityType;
    const char *table;
};

// Every record kind that the queue, the push write-back and the pull name.
constexpr Entry kEntries[] = {
    {"product", "products"},
    {"product_variant", "product_variants"},
    {"category", "categories"},
    {"brand", "brands"},
    {"unit", "units"},
    {"unit_conversion", "unit_conversions"},
    {"contact", "contacts"},
    {"account", "accounts"},
    {"order", "orders"},
    {"voucher", "vouchers"},
    {"purchase_order", "purchase_orders"},
    {"purchase_invoice", "purchase_invoices"},
    {"goods_received_note", "goods_received_notes"},
    {"grn", "goods_received_notes"},
    {"supplier_payment", "supplier_payments"},
    {"sales_return", "sales_returns"},
    {"purchase_return", "purchase_returns"},
    {"stock_take", "stock_takes"},
    {"currency", "currencies"},
    {"fixed_asset", "fixed_assets"},
    {"employee_salary", "employee_salaries"},
    {"attendance", "attendances"},
    {"payroll", "payrolls"},
    {"payroll_item", "payroll_items"},
    {"admin_role", "admin_roles"},
    {"cost_center", "cost_centers"},
    {"tax_configuration", "tax_configurations"},
    {"partner", "partners"},
    {"subscription_type", "subscription_types"},
    {"customer_subscription", "customer_subscriptions"},
    {"subscription_invoice", "subscription_invoices"},
};
} // namespace

const TableInfo *EntityTables::tableFor(QStringView entityType)
{
    for (const Entry &e : kEntries)
        if (entityType == QLatin1String(e.entityType))
            return declaredTable(QString::fromLatin1(e.table));
    return nullptr;
}

const TableInfo &EntityTables::requireTable(QStringView entityType)
{
    if (const TableInfo *t = tableFor(entityType))
        return *t;
    throw DatabaseException(QStringLiteral("No local table for the entity type \"%1\".").arg(entityType.toString()));
}
