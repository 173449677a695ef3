/*
 * Builds SQLite files as they stood at a given schema version, builds the file a new install
 * should get, and reads either back in a form that can be compared. The history is held as data:
 * lists of tables, columns, raw tables and indexes, each entry tagged with the step that
 * introduced it. A build for one version replays the entries whose step is not above it, tables
 * with their added columns first, then raw tables, then indexes, because an index needs its table
 * and columns in place. The new-file build starts instead from the current declarations and adds
 * what those leave out. Seeding reads the shape of the open database first, so it works on a file
 * of any version.
 */
#include "schema_fixtures.h"

#include "core/db/app_database.h"
#include "declared_tables.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace schema_fixtures {

namespace {

QString q(const QString &name)
{
    return quoteIdentifier(name);
}

// The forms that step 7 gives the four tables it rebuilds, column by column.
struct Step7Form
{
    // Matched exactly, case included, against the plain unquoted name the caller passes.
    QString table;
    QStringList columns; // definitions, "name TYPE ..."
};

// The columns are in the order step 7 writes them, and that order is used as it stands from
// version 7 on. Columns of steps after 7, such as expiry_date, do not belong here: they are
// appended by their own entries in columnSteps(). The reorder_level of step 6 is listed, since a
// rebuild at step 7 has to carry it over.
const std::vector<Step7Form> &step7Forms()
{
    static const std::vector<Step7Form> forms = {
        {u"products"_qs,
         {u"id TEXT NOT NULL PRIMARY KEY"_qs,
          u"server_id TEXT"_qs,
          u"name TEXT NOT NULL"_qs,
          u"name_ar TEXT"_qs,
          u"code TEXT"_qs,
          u"selling_price REAL NOT NULL"_qs,
          u"purchase_price REAL NOT NULL DEFAULT 0"_qs,
          u"quantity REAL NOT NULL DEFAULT 0"_qs,
          u"tax REAL NOT NULL DEFAULT 0"_qs,
          u"discount REAL NOT NULL DEFAULT 0"_qs,
          u"discount_type TEXT NOT NULL DEFAULT 'flat'"_qs,
          u"category_id TEXT"_qs,
          u"brand_id TEXT"_qs,
          u"unit_id TEXT"_qs,
          u"supplier_id TEXT"_qs,
          u"image TEXT"_qs,
          u"product_type TEXT NOT NULL DEFAULT 'physical'"_qs,
          u"active INTEGER NOT NULL DEFAULT 1"_qs,
          u"reorder_level INTEGER NOT NULL DEFAULT 0"_qs,
          u"synced INTEGER NOT NULL DEFAULT 0"_qs,
          u"last_synced INTEGER"_qs,
          u"created_at INTEGER NOT NULL DEFAULT (strftime('%s','now'))"_qs,
          u"updated_at INTEGER NOT NULL DEFAULT (strftime('%s','now'))"_qs}},
        {u"order_items"_qs,
         {u"id TEXT NOT NULL PRIMARY KEY"_qs, u"order_id TEXT NOT NULL"_qs, u"product_id TEXT NOT NULL"_qs,
          u"product_name TEXT NOT NULL"_qs, u"quantity REAL NOT NULL"_qs, u"price REAL NOT NULL"_qs,
          u"tax REAL NOT NULL DEFAULT 0"_qs, u"discount REAL NOT NULL DEFAULT 0"_qs}},
        {u"purchase_order_items"_qs,
         {u"id TEXT NOT NULL PRIMARY KEY"_qs, u"purchase_order_id TEXT NOT NULL"_qs, u"product_id TEXT NOT NULL"_qs,
          u"quantity REAL NOT NULL"_qs, u"unit_price REAL NOT NULL"_qs, u"tax REAL NOT NULL DEFAULT 0"_qs,
          u"discount REAL NOT NULL DEFAULT 0"_qs, u"total REAL NOT NULL"_qs,
          u"received_quantity REAL NOT NULL DEFAULT 0"_qs, u"synced INTEGER NOT NULL DEFAULT 0"_qs}},
        {u"stock_take_items"_qs,
         {u"id TEXT NOT NULL PRIMARY KEY"_qs, u"stock_take_id TEXT NOT NULL"_qs, u"product_id TEXT NOT NULL"_qs,
          u"product_name TEXT NOT NULL"_qs, u"system_quantity REAL NOT NULL"_qs,
          u"counted_quantity REAL NOT NULL DEFAULT 0"_qs, u"variance REAL NOT NULL DEFAULT 0"_qs, u"notes TEXT"_qs,
          u"synced INTEGER NOT NULL DEFAULT 0"_qs}},
    };
    return forms;
}

// Gives null for a table outside the four, which the caller takes as the sign to use another
// source for the layout. The pointer stays good for the whole run, since it points into a constant
// static list.
const Step7Form *step7Form(const QString &table)
{
    for (const Step7Form &f : step7Forms())
        if (f.table == table)
            return &f;
    return nullptr;
}

// Takes the text before the first space, so "quantity REAL NOT NULL" gives "quantity". A
// definition must therefore start with a bare name, without quotes or leading blanks.
QString columnName(const QString &definition)
{
    return definition.section(u' ', 0, 0);
}

// The form supplier_payments has when step 34 creates it. It already holds idempotency_key, which
// is why the table is missing from kKeyedTables: step 40 has no column to add to it. The rejection
// columns are not here and come from step 42.
const QString kSupplierPaymentsRaw = QStringLiteral(
    "CREATE TABLE supplier_payments (id TEXT NOT NULL PRIMARY KEY, server_id TEXT, payment_number TEXT, "
    "supplier_id TEXT NOT NULL, purchase_invoice_id TEXT, payment_account_id TEXT NOT NULL, amount REAL NOT NULL, "
    "payment_method TEXT NOT NULL DEFAULT 'cash', check_number TEXT, "
    "payment_date INTEGER NOT NULL DEFAULT (strftime('%s','now')), notes TEXT, idempotency_key TEXT, voucher_id TEXT, "
    "synced INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL DEFAULT (strftime('%s','now')), deleted_at "
    "INTEGER)");

// Step 29 gives these tables pending_deletion and deletion_enqueued_at. Any table named here must
// exist by step 29, because a build at that version expects to find both columns.
const QStringList kSafeDeleteTables = {u"unit_conversions"_qs, u"contacts"_qs, u"categories"_qs,       u"brands"_qs,
                                       u"accounts"_qs,         u"products"_qs, u"product_variants"_qs, u"vouchers"_qs,
                                       u"orders"_qs,           u"units"_qs,    u"currencies"_qs};
// Step 40 gives these tables an idempotency_key column and a partial index on it. The list feeds
// both columnSteps() and indexSteps(), so a name added here changes both, and a name given twice
// would make the second CREATE INDEX fail.
const QStringList kKeyedTables = {u"orders"_qs,
                                  u"vouchers"_qs,
                                  u"contacts"_qs,
                                  u"accounts"_qs,
                                  u"categories"_qs,
                                  u"brands"_qs,
                                  u"units"_qs,
                                  u"currencies"_qs,
                                  u"products"_qs,
                                  u"product_variants"_qs,
                                  u"purchase_orders"_qs,
                                  u"purchase_invoices"_qs,
                                  u"sales_returns"_qs,
                                  u"purchase_returns"_qs,
                                  u"stock_takes"_qs,
                                  u"goods_received_notes"_qs,
                                  u"employee_salaries"_qs,
                                  u"attendances"_qs,
                                  u"payrolls"_qs,
                                  u"payroll_items"_qs,
                                  u"fixed_assets"_qs};
// Step 42 gives these tables rejected_at and rejection_reason, with a partial index on the first.
// Here too one list drives the columns and the indexes.
const QStringList kRejectionTables = {u"orders"_qs,           u"vouchers"_qs,          u"purchase_invoices"_qs,
                                      u"purchase_orders"_qs,  u"supplier_payments"_qs, u"sales_returns"_qs,
                                      u"purchase_returns"_qs, u"stock_takes"_qs,       u"goods_received_notes"_qs};
// The step-39 merge: its tables, each of which gets a unique index on server_id.
const QStringList kMergedTables = {u"orders"_qs,
                                   u"vouchers"_qs,
                                   u"contacts"_qs,
                                   u"accounts"_qs,
                                   u"categories"_qs,
                                   u"brands"_qs,
                                   u"units"_qs,
                                   u"currencies"_qs,
                                   u"purchase_orders"_qs,
                                   u"purchase_invoices"_qs,
                                   u"supplier_payments"_qs,
                                   u"sales_returns"_qs,
                                   u"purchase_returns"_qs,
                                   u"stock_takes"_qs,
                                   u"goods_received_notes"_qs,
                                   u"product_variants"_qs,
                                   u"employee_salaries"_qs,
                                   u"attendances"_qs,
                                   u"payrolls"_qs,
                                   u"payroll_items"_qs,
                                   u"fixed_assets"_qs};

// Tells whether a column is part of the table's current declaration but arrived by a step of its
// own. The answer does not depend on the version being built: such a column is left out of the
// first CREATE TABLE even when its step is already reached, and the ALTER that follows puts it
// back. Columns marked as not declared give false.
bool isDeclaredColumnAddedLater(const QString &table, const QString &column)
{
    for (const ColumnStep &c : columnSteps())
        if (c.declared && c.table == table && c.column == column)
            return true;
    return false;
}

QSet<QString> columnsOf(SqlConnection &conn, const QString &table)
{
    QSet<QString> names;
    for (const SqlRow &r : conn.select(QStringLiteral("PRAGMA table_info(%1)").arg(q(table))))
        names.insert(r.text(u"name"));
    return names;
}

// Reduces the condition of a partial index to a form in which spacing, letter case and quoting
// make no difference: "WHERE server_id IS NOT NULL" becomes "server_idisnotnull". An index without
// a condition gives an empty string, so a full index and a partial one on the same columns still
// differ.
QString normalizedWhere(const QString &sql)
{
    const qsizetype at = sql.indexOf(QLatin1String(" WHERE "), 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    // The 7 is the length of " WHERE " with both its blanks.
    QString where = sql.mid(at + 7).toLower();
    where.remove(QRegularExpression(QStringLiteral("[\\s\"`]")));
    return where;
}

} // namespace

// The version at which each table first exists. Entries are created in this order, and a build at
// version 4, for example, takes the entries up to stock_take_items and stops short of the payroll
// tables of step 5. The layout is not given here but chosen in createTableAtVersion().
const std::vector<TableStep> &tableSteps()
{
    static const std::vector<TableStep> steps = {
        {u"products"_qs, 1},
        {u"categories"_qs, 1},
        {u"contacts"_qs, 1},
        {u"accounts"_qs, 1},
        {u"orders"_qs, 1},
        {u"order_items"_qs, 1},
        {u"vouchers"_qs, 1},
        {u"voucher_items"_qs, 1},
        {u"sync_queue"_qs, 1},
        {u"brands"_qs, 2},
        {u"units"_qs, 2},
        {u"purchase_orders"_qs, 3},
        {u"purchase_order_items"_qs, 3},
        {u"stock_takes"_qs, 4},
        {u"stock_take_items"_qs, 4},
        {u"employee_salaries"_qs, 5},
        {u"attendances"_qs, 5},
        {u"payrolls"_qs, 5},
        {u"payroll_items"_qs, 5},
        {u"unit_conversions"_qs, 8},
        {u"fixed_assets"_qs, 9},
        {u"sales_returns"_qs, 10},
        {u"sales_return_items"_qs, 10},
        {u"purchase_returns"_qs, 10},
        {u"purchase_return_items"_qs, 10},
        {u"admin_roles"_qs, 14},
        {u"subscription_types"_qs, 15},
        {u"customer_subscriptions"_qs, 15},
        {u"subscription_invoices"_qs, 15},
        {u"currencies"_qs, 16},
        {u"sync_archive"_qs, 19},
        {u"goods_received_notes"_qs, 20},
        {u"goods_received_note_items"_qs, 20},
        {u"tax_configurations"_qs, 22},
        {u"cost_centers"_qs, 25},
        {u"product_variants"_qs, 26},
        {u"purchase_invoices"_qs, 30},
        {u"purchase_invoice_items"_qs, 30},
        {u"supplier_payments"_qs, 34}, // in its raw form
        {u"partners"_qs, 45},
    };
    return steps;
}

// The columns that arrived after their table was created. Within one table the order of the
// entries is the order in which ALTER TABLE appends them, so moving entries changes the column
// order of the files built.
const std::vector<ColumnStep> &columnSteps()
{
    // Filled once, by a lambda called on the spot, and constant from then on; callers can walk it
    // as often as they like and keep references to its entries.
    static const std::vector<ColumnStep> steps = [] {
        std::vector<ColumnStep> s;
        // Adds a column that the table's current declaration also has. SQLite refuses to add a NOT
        // NULL column without a default that is not null, so each NOT NULL type text below carries
        // one.
        const auto add = [&](const char *table, const char *column, int step, const char *type) {
            s.push_back({QString::fromLatin1(table), QString::fromLatin1(column), step,
                         QString::fromLatin1(column) + u' ' + QString::fromLatin1(type), true});
        };
        // Adds a column that exists only through ALTER TABLE and is absent from the declaration.
        // The flag matters in two places: a new file needs these columns added after its declared
        // tables, and isDeclaredColumnAddedLater() passes over them.
        const auto raw = [&](const QString &table, const char *column, int step, const char *type) {
            s.push_back({table, QString::fromLatin1(column), step,
                         QString::fromLatin1(column) + u' ' + QString::fromLatin1(type), false});
        };
        // Also listed in the step-7 form of products. At version 6 this entry appends it; from
        // version 7 on the rebuilt table already has it and the entry is skipped.
        add("products", "reorder_level", 6, "INTEGER NOT NULL DEFAULT 0");
        add("products", "expiry_date", 8, "INTEGER");
        add("products", "expiry_alert_days", 8, "INTEGER");
        add("products", "multi_unit_enabled", 8, "INTEGER NOT NULL DEFAULT 0");
        for (const char *t : {"order_items", "purchase_order_items"}) {
            add(t, "unit_id", 8, "TEXT");
            add(t, "unit_quantity", 8, "REAL");
            add(t, "conversion_factor", 8, "REAL");
        }
        add("stock_takes", "scope_type", 11, "TEXT NOT NULL DEFAULT 'full'");
        add("stock_takes", "scope_value", 11, "TEXT");
        add("payroll_items", "server_id", 12, "TEXT");
        add("order_items", "purchase_price", 13, "REAL NOT NULL DEFAULT 0");
        for (const char *t : {"products", "contacts", "categories", "brands", "units", "vouchers"})
            add(t, "version", 17, "INTEGER NOT NULL DEFAULT 1");
        add("sync_queue", "idempotency_key", 18, "TEXT NOT NULL DEFAULT ''");
        add("purchase_orders", "invoice_status", 21, "TEXT NOT NULL DEFAULT 'no'");
        add("purchase_order_items", "qty_invoiced", 21, "REAL NOT NULL DEFAULT 0");
        add("vouchers", "tax_config_id", 22, "TEXT");
        add("vouchers", "tax_amount", 22, "REAL NOT NULL DEFAULT 0");
        add("voucher_items", "tax_line_type", 22, "TEXT");
        add("voucher_items", "tax_config_id", 22, "TEXT");
        add("accounts", "sub_type", 23, "TEXT");
        add("accounts", "reconcile", 23, "INTEGER NOT NULL DEFAULT 0");
        add("accounts", "deprecated", 23, "INTEGER NOT NULL DEFAULT 0");
        add("vouchers", "hash", 24, "TEXT");
        add("voucher_items", "cost_center_id", 25, "TEXT");
        add("products", "has_variants", 26, "INTEGER NOT NULL DEFAULT 0");
        for (const char *t : {"order_items", "purchase_order_items", "stock_take_items", "sales_return_items",
                              "purchase_return_items", "goods_received_note_items"})
            add(t, "variant_id", 26, "TEXT");
        add("orders", "paid_amount", 27, "REAL NOT NULL DEFAULT 0");
        add("vouchers", "reverse_of_id", 28, "TEXT");
        add("vouchers", "reversed_by_voucher_id", 28, "TEXT");
        add("vouchers", "reversed_at", 28, "INTEGER");
        for (const QString &t : kSafeDeleteTables) {
            raw(t, "pending_deletion", 29, "INTEGER NOT NULL DEFAULT 0");
            raw(t, "deletion_enqueued_at", 29, "INTEGER");
        }
        for (const char *t :
             {"purchase_orders", "purchase_order_items", "goods_received_notes", "goods_received_note_items"})
            add(t, "version", 30, "INTEGER NOT NULL DEFAULT 1");
        // purchase_invoices itself dates from step 30, so at versions 30 and 31 it stands without
        // these two columns.
        add("orders", "return_status", 32, "TEXT NOT NULL DEFAULT 'none'");
        add("orders", "returned_at", 32, "INTEGER");
        add("purchase_invoices", "return_status", 32, "TEXT NOT NULL DEFAULT 'none'");
        add("purchase_invoices", "returned_at", 32, "INTEGER");
        add("contacts", "is_system", 35, "INTEGER NOT NULL DEFAULT 0");
        for (const QString &t : kKeyedTables)
            raw(t, "idempotency_key", 40, "TEXT");
        for (const QString &t : kRejectionTables) {
            raw(t, "rejected_at", 42, "INTEGER");
            raw(t, "rejection_reason", 42, "TEXT");
        }
        add("stock_take_items", "counted_at", 43, "INTEGER");
        add("sync_queue", "tenant_domain", 46, "TEXT");
        return s;
    }();
    return steps;
}

// The indexes with the step that creates them and their full SQL. The last field tells whether a
// new file gets the index as well; the three that say false are found only in files that passed
// through the step. The statements have no IF NOT EXISTS, so a name may occur only once in the
// list.
const std::vector<IndexStep> &indexSteps()
{
    static const std::vector<IndexStep> steps = [] {
        std::vector<IndexStep> s;
        s.push_back({u"idx_supplier_payments_supplier"_qs, 34,
                     u"CREATE INDEX idx_supplier_payments_supplier ON supplier_payments(supplier_id)"_qs, false});
        s.push_back({u"idx_supplier_payments_invoice"_qs, 34,
                     u"CREATE INDEX idx_supplier_payments_invoice ON supplier_payments(purchase_invoice_id)"_qs,
                     false});
        s.push_back({u"idx_contacts_is_system"_qs, 35, u"CREATE INDEX idx_contacts_is_system ON contacts(is_system)"_qs,
                     false});
        // Both uses of %1 take the table name, in the index name and in its target. The condition
        // keeps rows that have no server_id yet out of the index, so it constrains only those that
        // have one.
        const auto unique = [](const QString &t) {
            return QStringLiteral("CREATE UNIQUE INDEX uq_%1_server_id ON %1(server_id) WHERE server_id IS NOT NULL")
                .arg(t);
        };
        // products gets its index at step 36, ahead of the merge at step 39, and is therefore
        // absent from kMergedTables; naming it there as well would create the same index twice.
        s.push_back({u"uq_products_server_id"_qs, 36, unique(u"products"_qs), true});
        // The table is a raw one of the same step. This works because the builders create the raw
        // tables before any index.
        s.push_back({u"idx_saved_filters_scope"_qs, 38,
                     u"CREATE INDEX idx_saved_filters_scope ON saved_filters(screen_key, user_server_id)"_qs, true});
        for (const QString &t : kMergedTables)
            s.push_back({QStringLiteral("uq_%1_server_id").arg(t), 39, unique(t), true});
        for (const QString &t : kKeyedTables)
            s.push_back(
                {QStringLiteral("ix_%1_idempotency_key").arg(t), 40,
                 QStringLiteral(
                     "CREATE INDEX ix_%1_idempotency_key ON %1(idempotency_key) WHERE idempotency_key IS NOT NULL")
                     .arg(t),
                 true});
        s.push_back({u"ix_number_pools_entity_active"_qs, 41,
                     u"CREATE INDEX ix_number_pools_entity_active ON number_pools(entity, exhausted, expires_at)"_qs,
                     true});
        s.push_back(
            {u"ix_number_pool_audit_used_by"_qs, 41,
             u"CREATE INDEX ix_number_pool_audit_used_by ON number_pool_audit(used_by) WHERE used_by IS NOT NULL"_qs,
             true});
        for (const QString &t : kRejectionTables)
            s.push_back(
                {QStringLiteral("ix_%1_rejected").arg(t), 42,
                 QStringLiteral("CREATE INDEX ix_%1_rejected ON %1(rejected_at) WHERE rejected_at IS NOT NULL").arg(t),
                 true});
        s.push_back({u"ix_products_code"_qs, 47, u"CREATE INDEX ix_products_code ON products(code)"_qs, true});
        s.push_back({u"ix_product_variants_code"_qs, 47,
                     u"CREATE INDEX ix_product_variants_code ON product_variants(code)"_qs, true});
        s.push_back({u"ix_product_variants_barcode"_qs, 47,
                     u"CREATE INDEX ix_product_variants_barcode ON product_variants(barcode)"_qs, true});
        s.push_back({u"ix_order_items_order_id"_qs, 47,
                     u"CREATE INDEX ix_order_items_order_id ON order_items(order_id)"_qs, true});
        // Shorthand for the plain indexes, which differ only in name, target and step. The target
        // is a table with its column list, such as "orders(created_at)".
        struct LookupIndex
        {
            QString name;
            QString on;
            int step;
        };
        // Column order inside an index is part of its use. With active first, then name and id,
        // the active products come out already sorted by name; with debit and credit behind
        // account_id and voucher_id, sums can be read from the index without visiting the rows.
        // The entries need not be in step order, since the builders filter by step and one index
        // does not depend on another.
        const LookupIndex lookups[] = {
            {u"ix_sales_return_items_sales_return_id"_qs, u"sales_return_items(sales_return_id)"_qs, 47},
            {u"ix_purchase_return_items_purchase_return_id"_qs, u"purchase_return_items(purchase_return_id)"_qs, 47},
            {u"ix_sales_returns_order_id"_qs, u"sales_returns(order_id)"_qs, 47},
            {u"ix_purchase_returns_purchase_invoice_id"_qs, u"purchase_returns(purchase_invoice_id)"_qs, 47},
            {u"ix_purchase_invoice_items_purchase_invoice_id"_qs, u"purchase_invoice_items(purchase_invoice_id)"_qs,
             47},
            {u"ix_vouchers_contact_id"_qs, u"vouchers(contact_id)"_qs, 47},
            {u"ix_voucher_items_voucher_id"_qs, u"voucher_items(voucher_id)"_qs, 47},
            {u"ix_products_active_name"_qs, u"products(active, name, id)"_qs, 48},
            {u"ix_product_variants_product_id"_qs, u"product_variants(product_id)"_qs, 48},
            {u"ix_purchase_order_items_purchase_order_id"_qs, u"purchase_order_items(purchase_order_id)"_qs, 48},
            {u"ix_stock_take_items_stock_take_id"_qs, u"stock_take_items(stock_take_id)"_qs, 48},
            {u"ix_payroll_items_payroll_id"_qs, u"payroll_items(payroll_id)"_qs, 48},
            {u"ix_goods_received_note_items_goods_received_note_id"_qs,
             u"goods_received_note_items(goods_received_note_id)"_qs, 48},
            {u"ix_sales_returns_return_date"_qs, u"sales_returns(return_date DESC)"_qs, 48},
            {u"ix_purchase_returns_return_date"_qs, u"purchase_returns(return_date DESC)"_qs, 48},
            {u"ix_purchase_order_items_product_id"_qs, u"purchase_order_items(product_id, purchase_order_id)"_qs, 49},
            {u"ix_purchase_orders_date"_qs, u"purchase_orders(date DESC, created_at DESC)"_qs, 49},
            {u"ix_purchase_invoice_items_product_id"_qs, u"purchase_invoice_items(product_id, purchase_invoice_id)"_qs,
             50},
            {u"ix_voucher_items_account_sums"_qs, u"voucher_items(account_id, voucher_id, debit, credit)"_qs, 50},
            {u"ix_vouchers_counted"_qs,
             u"vouchers(id, status, reverse_of_id, reversed_by_voucher_id, reversed_at, voucher_date, contact_id)"_qs, 50},
            {u"ix_sync_queue_status"_qs, u"sync_queue(status)"_qs, 48},
            {u"ix_orders_created_at"_qs, u"orders(created_at)"_qs, 50},
            {u"ix_attendances_contact_date"_qs, u"attendances(contact_id, date)"_qs, 51},
        };
        // An entry expands to a statement such as "CREATE INDEX ix_orders_created_at ON
        // orders(created_at)", and all of them belong to new files too.
        for (const LookupIndex &i : lookups)
            s.push_back({i.name, i.step, u"CREATE INDEX "_qs + i.name + u" ON "_qs + i.on, true});
        return s;
    }();
    return steps;
}

// Tables written as plain SQL instead of coming from the declared tables. Each is created in its
// full form at its step, since columnSteps() has no entry for any of them. The UNIQUE constraints
// inside the texts make automatic indexes, which readShape() leaves out.
const std::vector<RawTable> &rawTables()
{
    static const std::vector<RawTable> tables = {
        {u"saved_filters"_qs, 38,
         u"CREATE TABLE saved_filters (id TEXT NOT NULL PRIMARY KEY, screen_key TEXT NOT NULL, user_server_id INTEGER, "
         "name TEXT NOT NULL, icon_code_point INTEGER, color_value INTEGER, filter_json TEXT NOT NULL DEFAULT '{}', "
         "is_pinned INTEGER NOT NULL DEFAULT 0, last_used_at INTEGER, "
         "created_at INTEGER NOT NULL DEFAULT (strftime('%s','now')), "
         "updated_at INTEGER NOT NULL DEFAULT (strftime('%s','now')))"_qs},
        {u"number_pools"_qs, 41,
         u"CREATE TABLE number_pools (id TEXT NOT NULL PRIMARY KEY, entity TEXT NOT NULL, range_start INTEGER NOT "
         u"NULL, "
         "range_end INTEGER NOT NULL, next_unused INTEGER NOT NULL, format TEXT NOT NULL DEFAULT '{n}', "
         "reservation_id TEXT, reserved_at INTEGER NOT NULL, expires_at INTEGER NOT NULL, "
         "exhausted INTEGER NOT NULL DEFAULT 0, UNIQUE(entity, range_start))"_qs},
        {u"number_pool_audit"_qs, 41,
         u"CREATE TABLE number_pool_audit (id TEXT NOT NULL PRIMARY KEY, entity TEXT NOT NULL, number INTEGER NOT "
         u"NULL, "
         "formatted TEXT NOT NULL, issued_at INTEGER NOT NULL, used_by TEXT, UNIQUE(entity, number))"_qs},
        {u"deleted_server_records"_qs, 49,
         u"CREATE TABLE deleted_server_records (table_name TEXT NOT NULL, server_id TEXT NOT NULL, "
         "deleted_at INTEGER NOT NULL, PRIMARY KEY (table_name, server_id)) WITHOUT ROWID"_qs},
    };
    return tables;
}

// The names a comparison between an upgraded file and a new one has to allow for: an upgraded file
// has these indexes and a new file does not. As the lists stand, that is the two on
// supplier_payments from step 34 and the one on contacts from step 35.
QStringList upgradeOnlyIndexes()
{
    QStringList names;
    for (const IndexStep &i : indexSteps())
        if (!i.onNewFile)
            names << i.name;
    return names;
}

// Creates a table in its earliest suitable layout and then appends the columns of later steps up
// to the version, so the column order matches what a file gains through ALTER TABLE. It does not
// check that the table existed at that version; the caller picks the tables.
void createTableAtVersion(SqlConnection &conn, const QString &table, int version)
{
    // These four tables need a layout of their own because step 7 rewrote them: a file older than
    // that must differ from the rebuilt form, or a test of the rebuild would have nothing to
    // change.
    if (const Step7Form *form = step7Form(table)) {
        QStringList defs;
        if (version >= 7) {
            defs = form->columns;
        } else {
            // The older layout: the columns of that time, in another order than step 7 writes.
            for (const QString &d : form->columns)
                if (!isDeclaredColumnAddedLater(table, columnName(d)))
                    defs.prepend(d);
        }
        conn.executeScript(QStringLiteral("CREATE TABLE %1 (%2)").arg(q(table), defs.join(u", ")));
    } else if (table == u"supplier_payments") {
        conn.executeScript(kSupplierPaymentsRaw);
    } else {
        const TableInfo *info = declaredTable(table);
        // A name in tableSteps() with no declaration behind it stops the build here, instead of
        // giving a file that silently lacks the table.
        if (!info)
            throw DatabaseException(QStringLiteral("No such declared table: %1").arg(table));
        // The declared form less the columns that later steps add.
        std::vector<ColumnInfo> columns;
        // Columns of later steps are dropped whatever the version. Those already due return
        // through the ALTER loop below, at the end of the table, where an upgraded file has them.
        for (const ColumnInfo &c : info->columns())
            if (!isDeclaredColumnAddedLater(table, QString::fromLatin1(c.sqlName)))
                columns.push_back(c);
        const TableInfo first(info->sqlName().toLatin1().constData(), "", "", columns, true, info->hasTextKey());
        QString sql = first.createTableSql();
        // Without IF NOT EXISTS, SQLite reports a table that is already there as an error, so a
        // build on a file that is not empty fails instead of keeping the old layout.
        sql.replace(u"CREATE TABLE IF NOT EXISTS"_qs, u"CREATE TABLE"_qs);
        conn.executeScript(sql);
    }
    // Read after the CREATE, because some layouts already hold columns that also have an entry in
    // columnSteps(). For products at version 8, reorder_level is found here and skipped, while
    // expiry_date, expiry_alert_days and multi_unit_enabled are added.
    QSet<QString> existing = columnsOf(conn, table);
    for (const ColumnStep &c : columnSteps()) {
        if (c.table != table || c.step > version || existing.contains(c.column))
            continue;
        conn.executeScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(q(table), c.definition));
        // Keeps the set in step with the table, so a second entry for the same column is skipped
        // and does not fail as a duplicate.
        existing.insert(c.column);
    }
}

// Expects a path with no tables in it yet. The result has the layout of the given version but no
// rows; seedOneRowEach() can add those.
void buildAtVersion(const QString &path, int version)
{
    SqlConnection conn(path);
    // One transaction for the whole build, so a failing statement does not leave a half-built file
    // that carries a version number.
    conn.transaction([&] {
        for (const TableStep &t : tableSteps())
            if (t.step <= version)
                createTableAtVersion(conn, t.table, version);
        for (const RawTable &t : rawTables())
            if (t.step <= version)
                conn.executeScript(t.sql);
        // Last of the three loops: the index of step 40 on idempotency_key, for instance, needs
        // the column that the same step adds to its table.
        for (const IndexStep &i : indexSteps())
            if (i.step <= version)
                conn.executeScript(i.sql);
        // SQLite stores this number in the file header as part of the transaction, so it takes
        // effect together with the tables it describes.
        conn.setUserVersion(version);
    });
}

// Describes a new file independently of the upgrade path, which gives a comparison its other side.
// Here supplier_payments takes its declared form, not the raw one of step 34, and the declared
// columns stand where the declaration puts them, so column order can differ from an upgraded file.
void buildExpectedNewFile(const QString &path)
{
    SqlConnection conn(path);
    conn.transaction([&] {
        for (const TableInfo *t : declaredTables())
            conn.executeScript(t->createTableSql());
        // The declared columns came with the tables above, so adding them again would fail as
        // duplicates. Only the undeclared ones, such as pending_deletion and rejected_at, are
        // still to be added.
        for (const ColumnStep &c : columnSteps())
            if (!c.declared)
                conn.executeScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(q(c.table), c.definition));
        for (const RawTable &t : rawTables())
            conn.executeScript(t.sql);
        // Leaves out the indexes that upgradeOnlyIndexes() names.
        for (const IndexStep &i : indexSteps())
            if (i.onNewFile)
                conn.executeScript(i.sql);
        conn.setUserVersion(AppDatabase::schemaVersion);
    });
}

// Puts one row in each table, with a value in every column that can be recognised later, and
// returns those values by table and column. A test can then upgrade the file and check that each
// value is still under its own column. References are not matched up: order_items.order_id holds
// the text "order_items.order_id", not the id of the seeded order.
SeededRows seedOneRowEach(SqlConnection &conn)
{
    SeededRows seeded;
    const SchemaShape shape = readShape(conn);
    for (const auto &[table, columns] : shape.tables) {
        std::vector<std::pair<QString, SqlValue>> values;
        int i = 0;
        for (const ColumnShape &c : columns) {
            // Counts from 1, so the numbers below depend on the column's position and two columns
            // of one table do not share a value by accident.
            ++i;
            SqlValue v;
            if (c.type == u"TEXT") {
                // The value names its own place, such as "products.name", so a value copied into
                // the wrong column shows at once. This also covers text primary keys.
                v = table + u'.' + c.name;
            } else if (c.type == u"REAL") {
                // The half keeps the value from being a whole number: the third column gets 3.5.
                // Halves are exact in binary, so they can be compared for equality.
                v = 0.5 + i;
            } else if (c.pk > 0) {
                v = qint64(42);
            } else if (c.notNull && (c.defaultSql == u"0" || c.defaultSql == u"1")) {
                // Takes the opposite of the default, 1 for a default of 0 and 0 for a default of
                // 1. A value lost on the way and filled in again from the default would otherwise
                // look as if it had been kept.
                v = qint64(c.defaultSql == u"0" ? 1 : 0);
            } else {
                // The fourth column gets 1040, for example. Nullable integers come here too, so
                // that they hold something an upgrade could lose.
                v = qint64(1000 + 10 * i);
            }
            values.emplace_back(c.name, v);
            seeded[table][c.name] = v;
        }
        insertRow(conn, table, values);
    }
    return seeded;
}

// Collects what two files are compared by: columns in table order with type, null rule, default
// and key position, and indexes with table, uniqueness, columns and condition. It reads only the
// schema, not the rows.
SchemaShape readShape(SqlConnection &conn)
{
    SchemaShape shape;
    // SQLite's own tables, such as sqlite_sequence, are left out, because their presence depends
    // on how a file was used and not on its schema.
    for (const SqlRow &t :
         conn.select(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"_qs)) {
        const QString table = t.text(u"name");
        auto &columns = shape.tables[table];
        // Types are put in capitals so that the spelling in a CREATE statement does not count. A
        // column without a default gets an empty string, while a default of empty text arrives as
        // two quote marks and so stays distinct from it.
        for (const SqlRow &c : conn.select(QStringLiteral("PRAGMA table_info(%1)").arg(q(table))))
            columns.push_back({c.text(u"name"), c.text(u"type").toUpper(), c.integer(u"notnull") != 0,
                               isNull(c.value(u"dflt_value")) ? QString() : c.text(u"dflt_value"),
                               int(c.integer(u"pk"))});
    }
    // Indexes that SQLite makes by itself for PRIMARY KEY and UNIQUE constraints have no SQL text
    // and are skipped by the last condition.
    for (const SqlRow &i :
         conn.select(u"SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"_qs)) {
        IndexShape index;
        index.table = i.text(u"tbl_name");
        index.unique = i.text(u"sql").startsWith(u"CREATE UNIQUE", Qt::CaseInsensitive);
        for (const SqlRow &c : conn.select(QStringLiteral("PRAGMA index_info(%1)").arg(q(i.text(u"name")))))
            index.columns << c.text(u"name");
        index.where = normalizedWhere(i.text(u"sql"));
        shape.indexes[i.text(u"name")] = index;
    }
    return shape;
}

// Compares two default expressions by value, not by their text: for a REAL column, 0 and 0.0 count
// as the same. An empty string means no default, and matches only another empty string.
bool sameDefault(SqlConnection &conn, const QString &type, const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    // SQLite evaluates both sides in one statement, so two defaults built on the current time see
    // the same moment. IS gives 1 for two nulls, where = would give null. The three texts are
    // filled in by a single arg() call, so a percent sign inside a default, as in
    // strftime('%s','now'), is not taken for a placeholder.
    const auto row =
        conn.selectFirst(QStringLiteral("SELECT CAST((%1) AS %3) IS CAST((%2) AS %3) AS same").arg(a, b, type));
    return row && row->integer(u"same") == 1;
}

// Returns the raw content, for checking whether a file changed at all. A file that cannot be
// opened gives an empty array, the same as an empty file, so a caller that cares about the
// difference must check for it first.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace schema_fixtures
