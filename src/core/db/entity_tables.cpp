/*
 * Resolves entity type names and lookup names to local tables through one constant array, scanned
 * from the top on each call. The row kind decides what a type's id means: an Own entry names a
 * record of its table, a Borrowed one is filed under the id of a row that another kind may own,
 * and a None entry has no table. Looking up a table by type therefore accepts Own entries alone,
 * while the reverse search from table to types takes in Borrowed ones too. The array is constant,
 * so nothing has to be set up before a call.
 */
#include "core/db/entity_tables.h"

#include "core/db/database_error.h"
#include "declared_tables.h"

namespace {

using Entry = EntityTables::Entry;
using Row = EntityTables::Row;
using Mark = EntityTables::Mark;
// These four letters are all plain true and differ only to make the columns below readable. The
// entries are filled by position, so a letter put in the wrong column still compiles and sets that
// column's flag instead; keep each under its own heading.
constexpr bool P = true; // path placeholder
constexpr bool O = true; // own id looked up by name
constexpr bool V = true; // versioned
constexpr bool T = true; // own id sent as text
constexpr bool no = false;

// Every record kind that the queue, the push write-back and the pull name.
// clang-format off
constexpr Entry kEntries[] = {
    // type                 table                     row           lookup name           P  O  mark            V   T
    {"product",             "products",               Row::Own,      "products",           no, no, Mark::Row,       V,  no},
    {"product_variant",     "product_variants",       Row::Own,      "productVariants",    no, O, Mark::Row,       no, no},
    {"category",            "categories",             Row::Own,      "categories",         no, no, Mark::Row,       V,  no},
    {"brand",               "brands",                 Row::Own,      "brands",             no, no, Mark::Row,       V,  no},
    {"unit",                "units",                  Row::Own,      "units",              no, no, Mark::Row,       V,  no},
    // The server-id write-back already sets a conversion's synced flag.
    {"unit_conversion",     "unit_conversions",       Row::Own,      nullptr,              no, no, Mark::NotNeeded, no, no},
    {"contact",             "contacts",               Row::Own,      "contacts",           P, no, Mark::Row,       V,  no},
    {"account",             "accounts",               Row::Own,      "accounts",           P, no, Mark::Row,       no, no},
    {"order",               "orders",                 Row::Own,      "orders",             P, no, Mark::Row,       no, no},
    {"voucher",             "vouchers",               Row::Own,      "vouchers",           P, no, Mark::Row,       V,  no},
    {"purchase_order",      "purchase_orders",        Row::Own,      "purchaseOrders",     no, O, Mark::Row,       no, no},
    {"purchase_invoice",    "purchase_invoices",      Row::Own,      "purchaseInvoices",   P, no, Mark::Row,       no, no},
    {"goods_received_note", "goods_received_notes",   Row::Own,      "goodsReceivedNotes", no, no, Mark::Row,       no, no},
    {"grn",                 "goods_received_notes",   Row::Own,      nullptr,              no, no, Mark::Row,       no, no},
    {"supplier_payment",    "supplier_payments",      Row::Own,      nullptr,              P, no, Mark::Row,       no, no},
    {"sales_return",        "sales_returns",          Row::Own,      "salesReturns",       P, no, Mark::Row,       no, no},
    {"purchase_return",     "purchase_returns",       Row::Own,      "purchaseReturns",    P, no, Mark::Row,       no, no},
    {"stock_take",          "stock_takes",            Row::Own,      "stockTakes",         no, O, Mark::Row,       no, no},
    {"currency",            "currencies",             Row::Own,      nullptr,              no, no, Mark::Row,       no, no},
    {"fixed_asset",         "fixed_assets",           Row::Own,      nullptr,              no, no, Mark::Row,       no, T},
    {"employee_salary",     "employee_salaries",      Row::Own,      nullptr,              P, no, Mark::Row,       no, T},
    {"attendance",          "attendances",            Row::Own,      nullptr,              P, no, Mark::Row,       no, T},
    {"payroll",             "payrolls",               Row::Own,      "payrolls",           P, no, Mark::Row,       no, T},
    {"payroll_item",        "payroll_items",          Row::Own,      nullptr,              P, no, Mark::Row,       no, T},
    {"admin_role",          "admin_roles",            Row::Own,      nullptr,              no, no, Mark::Unknown,   no, no},
    {"cost_center",         "cost_centers",           Row::Own,      nullptr,              no, no, Mark::NotNeeded, no, no},
    {"tax_configuration",   "tax_configurations",     Row::Own,      nullptr,              no, no, Mark::NotNeeded, no, no},
    {"partner",             "partners",               Row::Own,      nullptr,              no, no, Mark::Unknown,   no, no},
    {"subscription_type",   "subscription_types",     Row::Own,      nullptr,              no, no, Mark::Unknown,   no, no},
    {"customer_subscription", "customer_subscriptions", Row::Own,    nullptr,              no, no, Mark::Unknown,   no, no},
    {"subscription_invoice", "subscription_invoices", Row::Own,      nullptr,              no, no, Mark::Unknown,   no, no},
    // A counted line of a stock take.
    {"stock_take_count",    "stock_take_items",       Row::Borrowed, nullptr,              no, no, Mark::Row,       no, no},
    // A stock adjustment is queued under its product's id.
    {"stock_adjustment",    "products",               Row::Borrowed, nullptr,              no, no, Mark::Row,       no, no},
    // Kinds the server takes that keep no synced flag on this device.
    {"coupon",              nullptr,                  Row::None,     nullptr,              no, no, Mark::NotNeeded, no, no},
    {"expense",             nullptr,                  Row::None,     nullptr,              no, no, Mark::NotNeeded, no, no},
    {"income",              nullptr,                  Row::None,     nullptr,              no, no, Mark::NotNeeded, no, no},
    {"transfer",            nullptr,                  Row::None,     nullptr,              no, no, Mark::NotNeeded, no, no},
    {"refund",              nullptr,                  Row::None,     nullptr,              no, no, Mark::NotNeeded, no, no},
};
// clang-format on

} // namespace

const TableInfo *EntityTables::Entry::tableInfo() const
{
    // Kinds such as "coupon" carry a null table name, so they stop here and are never looked up
    // among the declared tables.
    return table ? declaredTable(QString::fromLatin1(table)) : nullptr;
}

// The comparison is exact, case included, and the first match wins. The pointer leads into the
// constant array, so it stays valid for the whole run and must not be deleted; an unknown type
// gives null.
const EntityTables::Entry *EntityTables::entry(QStringView entityType)
{
    for (const Entry &e : kEntries)
        if (entityType == QLatin1String(e.entityType))
            return &e;
    return nullptr;
}

const TableInfo *EntityTables::tableFor(QStringView entityType)
{
    const Entry *e = entry(entityType);
    // "product" and "stock_adjustment" both carry the products table, but only the first is Own.
    // The second gives null here, so a caller cannot take an adjustment for a product record;
    // entry() still finds it.
    return e && e->row == Row::Own ? e->tableInfo() : nullptr;
}

// For callers that cannot go on without a table. It throws for Borrowed and None kinds as well as
// for unknown names, since tableFor returns null for all of them.
const TableInfo &EntityTables::requireTable(QStringView entityType)
{
    if (const TableInfo *t = tableFor(entityType))
        return *t;
    throw DatabaseException(QStringLiteral("No local table for the entity type \"%1\".").arg(entityType.toString()));
}

const TableInfo *EntityTables::tableForLookupName(QStringView name)
{
    for (const Entry &e : kEntries)
        if (e.lookupName && name == QLatin1String(e.lookupName))
            return e.tableInfo();
    return nullptr;
}

// One table can answer to several types: "goods_received_notes" gives "goods_received_note" and
// "grn", and "products" gives "product" and "stock_adjustment". Borrowed kinds are kept on
// purpose, because DuplicateMerge uses this list to repoint queued changes, and an adjustment
// filed under a removed product must follow the survivor. An empty list makes referencesTo leave
// out the by-type and mention references.
QStringList EntityTables::typesNaming(QStringView table)
{
    QStringList types;
    for (const Entry &e : kEntries)
        if (e.table && table == QLatin1String(e.table))
            types << QString::fromLatin1(e.entityType);
    return types;
}
