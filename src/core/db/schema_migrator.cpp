#include "core/db/schema_migrator.h"

#include "core/db/app_database.h"
#include "core/db/duplicate_merge.h"
#include "core/db/saved_filters_schema.h"
#include "core/db/sql_connection.h"

#include <QLoggingCategory>
#include <QSet>

#include <sqlite3.h>

namespace {

const QStringList kSafeDeleteTables = {u"unit_conversions"_qs, u"contacts"_qs, u"categories"_qs,       u"brands"_qs,
                                       u"accounts"_qs,         u"products"_qs, u"product_variants"_qs, u"vouchers"_qs,
                                       u"orders"_qs,           u"units"_qs,    u"currencies"_qs};

const QStringList kIdempotencyKeyTables = {u"orders"_qs,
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

// The synced tables whose server ids are kept unique. Products come first: their upgrade step
// merges by another rule, before the others'.
const QStringList kServerIdIndexTables = {u"products"_qs,
                                          u"orders"_qs,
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

const QStringList kRejectionTables = {u"orders"_qs,           u"vouchers"_qs,          u"purchase_invoices"_qs,
                                      u"purchase_orders"_qs,  u"supplier_payments"_qs, u"sales_returns"_qs,
                                      u"purchase_returns"_qs, u"stock_takes"_qs,       u"goods_received_notes"_qs};

// The step-7 forms, and the raw form of supplier payments: fixed texts of their upgrade steps.
const char *const kProductsStep7 =
    "CREATE TABLE products (id TEXT NOT NULL PRIMARY KEY, server_id TEXT, name TEXT NOT NULL, name_ar TEXT, "
    "code TEXT, selling_price REAL NOT NULL, purchase_price REAL NOT NULL DEFAULT 0, quantity REAL NOT NULL DEFAULT 0, "
    "tax REAL NOT NULL DEFAULT 0, discount REAL NOT NULL DEFAULT 0, discount_type TEXT NOT NULL DEFAULT 'flat', "
    "category_id TEXT, brand_id TEXT, unit_id TEXT, supplier_id TEXT, image TEXT, "
    "product_type TEXT NOT NULL DEFAULT 'physical', active INTEGER NOT NULL DEFAULT 1, "
    "reorder_level INTEGER NOT NULL DEFAULT 0, synced INTEGER NOT NULL DEFAULT 0, last_synced INTEGER, "
    "created_at INTEGER NOT NULL DEFAULT (strftime('%s','now')), updated_at INTEGER NOT NULL DEFAULT "
    "(strftime('%s','now')))";
const char *const kOrderItemsStep7 =
    "CREATE TABLE order_items (id TEXT NOT NULL PRIMARY KEY, order_id TEXT NOT NULL, product_id TEXT NOT NULL, "
    "product_name TEXT NOT NULL, quantity REAL NOT NULL, price REAL NOT NULL, tax REAL NOT NULL DEFAULT 0, "
    "discount REAL NOT NULL DEFAULT 0)";
const char *const kPurchaseOrderItemsStep7 =
    "CREATE TABLE purchase_order_items (id TEXT NOT NULL PRIMARY KEY, purchase_order_id TEXT NOT NULL, "
    "product_id TEXT NOT NULL, quantity REAL NOT NULL, unit_price REAL NOT NULL, tax REAL NOT NULL DEFAULT 0, "
    "discount REAL NOT NULL DEFAULT 0, total REAL NOT NULL, received_quantity REAL NOT NULL DEFAULT 0, "
    "synced INTEGER NOT NULL DEFAULT 0)";
const char *const kStockTakeItemsStep7 =
    "CREATE TABLE stock_take_items (id TEXT NOT NULL PRIMARY KEY, stock_take_id TEXT NOT NULL, "
    "product_id TEXT NOT NULL, product_name TEXT NOT NULL, system_quantity REAL NOT NULL, "
    "counted_quantity REAL NOT NULL DEFAULT 0, variance REAL NOT NULL DEFAULT 0, notes TEXT, "
    "synced INTEGER NOT NULL DEFAULT 0)";
const char *const kSupplierPaymentsRaw =
    "CREATE TABLE IF NOT EXISTS supplier_payments (id TEXT NOT NULL PRIMARY KEY, server_id TEXT, payment_number TEXT, "
    "supplier_id TEXT NOT NULL, purchase_invoice_id TEXT, payment_account_id TEXT NOT NULL, amount REAL NOT NULL, "
    "payment_method TEXT NOT NULL DEFAULT 'cash', check_number TEXT, "
    "payment_date INTEGER NOT NULL DEFAULT (strftime('%s','now')), notes TEXT, idempotency_key TEXT, voucher_id TEXT, "
    "synced INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL DEFAULT (strftime('%s','now')), deleted_at "
    "INTEGER)";

bool isAlreadyThere(const QString &message)
{
    return message.contains(QLatin1String("duplicate column name")) ||
           message.contains(QLatin1String("already exists"));
}

} // namespace

QString SchemaMigrator::supplierPaymentsTableSql()
{
    return QString::fromLatin1(kSupplierPaymentsRaw);
}

const QStringList &SchemaMigrator::safeDeleteTables()
{
    return kSafeDeleteTables;
}
const QStringList &SchemaMigrator::idempotencyKeyTables()
{
    return kIdempotencyKeyTables;
}
const QStringList &SchemaMigrator::serverIdIndexTables()
{
    return kServerIdIndexTables;
}
const QStringList &SchemaMigrator::rejectionTables()
{
    return kRejectionTables;
}

bool SchemaMigrator::exec(const QString &sql, Guard guard)
{
    if (guard == Guard::None) {
        m_conn.executeScript(sql);
        return true;
    }
    // A savepoint keeps a refused statement from touching the rest of the step.
    m_conn.executeScript(QStringLiteral("SAVEPOINT guarded"));
    try {
        m_conn.executeScript(sql);
    } catch (const DatabaseException &e) {
        m_conn.executeScript(QStringLiteral("ROLLBACK TO guarded; RELEASE guarded"));
        if (!isAlreadyThere(e.message()))
            throw;
        return false;
    }
    m_conn.executeScript(QStringLiteral("RELEASE guarded"));
    return true;
}

bool SchemaMigrator::addColumn(const QString &table, const QString &definition, Guard guard)
{
    return exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdentifier(table), definition), guard);
}

void SchemaMigrator::createDeclared(const TableInfo &table)
{
    exec(table.createTableSql());
}

void SchemaMigrator::migrate()
{
    int stored = 0;
    try {
        stored = m_conn.userVersion();
    } catch (const DatabaseException &e) {
        throw DatabaseException(QStringLiteral("The database file %1 cannot be read (%2). It has been left untouched.")
                                    .arg(m_conn.filePath(), e.message()),
                                e.sqliteCode());
    }
    if (stored > AppDatabase::schemaVersion)
        throw DatabaseException(
            QStringLiteral("The database file %1 was written by a newer version of Veltano (schema version %2; this "
                           "version reads up to %3). It has been left untouched: install the newer version to open it.")
                .arg(m_conn.filePath())
                .arg(stored)
                .arg(AppDatabase::schemaVersion));
    if (stored < 0)
        throw DatabaseException(QStringLiteral("The database file %1 has the schema version %2, which no version of "
                                               "Veltano writes. It has been left untouched.")
                                    .arg(m_conn.filePath())
                                    .arg(stored));
    if (stored == AppDatabase::schemaVersion)
        return;
    if (stored == 0) {
        // A file with tables but no version is not ours to build over.
        const auto tables =
            m_conn.select(QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table'"));
        if (tables.at(0).integer(u"n") > 0)
            throw DatabaseException(QStringLiteral("The database file %1 holds tables but no schema version; it has "
                                                   "been left untouched.")
                                        .arg(m_conn.filePath()));
        try {
            m_conn.transaction([&] {
                createAll();
                m_conn.setUserVersion(AppDatabase::schemaVersion);
            });
        } catch (const DatabaseException &e) {
            throw DatabaseException(
                QStringLiteral("Creating the database file %1 failed: %2").arg(m_conn.filePath(), e.message()),
                e.sqliteCode());
        }
        return;
    }
    upgradeFrom(stored);
}

void SchemaMigrator::createAll()
{
    for (const TableInfo *t : declaredTables())
        createDeclared(*t);
    ensureSafeDeleteColumns();
    ensureRawOnlyTables();
    ensureIdempotencyKeyColumns();
    ensureNumberPoolTables();
    ensureRejectionColumns();
    ensureDeletionMemory();
    // A new file holds no rows yet: nothing to merge before the indexes.
    for (const QString &table : kServerIdIndexTables)
        ensureServerIdIndex(table);
    ensureLookupIndexes();
}

void SchemaMigrator::upgradeFrom(int fromVersion)
{
    qInfo().noquote() << "AppDatabase: upgrading the schema from version" << fromVersion << "to"
                      << AppDatabase::schemaVersion;
    const int total = AppDatabase::schemaVersion - fromVersion;
    reportProgress(0, total);
    int done = fromVersion;
    const auto failed = [&](int at, const DatabaseException &e) {
        return DatabaseException(
            QStringLiteral("Upgrading the database file %1 from schema version %2 failed at step %3: "
                           "%4. The file stays at schema version %5.")
                .arg(m_conn.filePath())
                .arg(fromVersion)
                .arg(at)
                .arg(e.message())
                .arg(done),
            e.sqliteCode());
    };
    // Each step commits with its version, so a failure leaves the file at the last one done.
    const auto stepsUpTo = [&](int first, int last) {
        for (int v = first; v <= last; ++v) {
            try {
                m_conn.transaction([&] {
                    step(v);
                    m_conn.setUserVersion(v);
                });
            } catch (const DatabaseException &e) {
                throw failed(v, e);
            }
            done = v;
            reportProgress(done - fromVersion, total);
        }
    };
    stepsUpTo(fromVersion + 1, 43);
    // Step 45 runs before step 44; both commit together with version 45. Later steps follow
    // one by one.
    int at = 45;
    try {
        if (fromVersion < 45)
            m_conn.transaction([&] {
                step(45);
                at = 44;
                if (fromVersion < 44)
                    step(44);
                m_conn.setUserVersion(45);
            });
    } catch (const DatabaseException &e) {
        throw failed(at, e);
    }
    if (fromVersion < 45) {
        done = 45;
        reportProgress(done - fromVersion, total);
    }
    stepsUpTo(done + 1, AppDatabase::schemaVersion);
}

void SchemaMigrator::reportProgress(int done, int total) const
{
    if (m_progress)
        m_progress(done, total);
}

void SchemaMigrator::step(int version)
{
    DeclaredTables t;
    const auto add = [&](const char *table, const char *def) {
        addColumn(QString::fromLatin1(table), QString::fromLatin1(def));
    };
    switch (version) {
    case 2:
        createDeclared(t.brands().info());
        createDeclared(t.units().info());
        break;
    case 3:
        createDeclared(t.purchaseOrders().info());
        createDeclared(t.purchaseOrderItems().info());
        break;
    case 4:
        createDeclared(t.stockTakes().info());
        createDeclared(t.stockTakeItems().info());
        break;
    case 5:
        createDeclared(t.employeeSalaries().info());
        createDeclared(t.attendances().info());
        createDeclared(t.payrolls().info());
        createDeclared(t.payrollItems().info());
        break;
    case 6:
        add("products", "reorder_level INTEGER NOT NULL DEFAULT 0");
        break;
    case 7: {
        // Each table is copied aside, made again in its fixed form and filled back by column
        // name: older files do not all have their columns in the same order.
        const std::pair<const char *, const char *> rebuilds[] = {{"products", kProductsStep7},
                                                                  {"order_items", kOrderItemsStep7},
                                                                  {"purchase_order_items", kPurchaseOrderItemsStep7},
                                                                  {"stock_take_items", kStockTakeItemsStep7}};
        for (const auto &[name, form] : rebuilds) {
            const QString table = QString::fromLatin1(name);
            const QString tmp = table + QStringLiteral("_tmp");
            exec(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2")
                     .arg(quoteIdentifier(tmp), quoteIdentifier(table)));
            exec(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(table)));
            exec(QString::fromLatin1(form));
            QSet<QString> old;
            for (const SqlRow &r : m_conn.select(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(tmp))))
                old.insert(r.text(u"name"));
            QStringList common;
            for (const SqlRow &r : m_conn.select(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table))))
                if (old.contains(r.text(u"name")))
                    common << quoteIdentifier(r.text(u"name"));
            const QString cols = common.join(u", ");
            exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                     .arg(quoteIdentifier(table), cols, quoteIdentifier(tmp)));
            exec(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(tmp)));
        }
        break;
    }
    case 8:
        add("products", "expiry_date INTEGER");
        add("products", "expiry_alert_days INTEGER");
        add("products", "multi_unit_enabled INTEGER NOT NULL DEFAULT 0");
        add("order_items", "unit_id TEXT");
        add("order_items", "unit_quantity REAL");
        add("order_items", "conversion_factor REAL");
        add("purchase_order_items", "unit_id TEXT");
        add("purchase_order_items", "unit_quantity REAL");
        add("purchase_order_items", "conversion_factor REAL");
        createDeclared(t.unitConversions().info());
        break;
    case 9:
        createDeclared(t.fixedAssets().info());
        break;
    case 10:
        createDeclared(t.salesReturns().info());
        createDeclared(t.salesReturnItems().info());
        createDeclared(t.purchaseReturns().info());
        createDeclared(t.purchaseReturnItems().info());
        break;
    case 11:
        add("stock_takes", "scope_type TEXT NOT NULL DEFAULT 'full'");
        add("stock_takes", "scope_value TEXT");
        break;
    case 12:
        add("payroll_items", "server_id TEXT");
        break;
    case 13:
        add("order_items", "purchase_price REAL NOT NULL DEFAULT 0");
        break;
    case 14:
        createDeclared(t.adminRoles().info());
        break;
    case 15:
        createDeclared(t.subscriptionTypes().info());
        createDeclared(t.customerSubscriptions().info());
        createDeclared(t.subscriptionInvoices().info());
        break;
    case 16:
        createDeclared(t.currencies().info());
        break;
    case 17:
        for (const char *table : {"products", "contacts", "categories", "brands", "units", "vouchers"})
            add(table, "version INTEGER NOT NULL DEFAULT 1");
        break;
    case 18:
        add("sync_queue", "idempotency_key TEXT NOT NULL DEFAULT ''");
        break;
    case 19:
        createDeclared(t.syncArchive().info());
        break;
    case 20:
        createDeclared(t.goodsReceivedNotes().info());
        createDeclared(t.goodsReceivedNoteItems().info());
        break;
    case 21:
        add("purchase_orders", "invoice_status TEXT NOT NULL DEFAULT 'no'");
        add("purchase_order_items", "qty_invoiced REAL NOT NULL DEFAULT 0");
        break;
    case 22:
        createDeclared(t.taxConfigurations().info());
        add("vouchers", "tax_config_id TEXT");
        add("vouchers", "tax_amount REAL NOT NULL DEFAULT 0");
        add("voucher_items", "tax_line_type TEXT");
        add("voucher_items", "tax_config_id TEXT");
        break;
    case 23:
        add("accounts", "sub_type TEXT");
        add("accounts", "reconcile INTEGER NOT NULL DEFAULT 0");
        add("accounts", "deprecated INTEGER NOT NULL DEFAULT 0");
        break;
    case 24:
        add("vouchers", "hash TEXT");
        break;
    case 25:
        createDeclared(t.costCenters().info());
        add("voucher_items", "cost_center_id TEXT");
        break;
    case 26:
        createDeclared(t.productVariants().info());
        add("products", "has_variants INTEGER NOT NULL DEFAULT 0");
        for (const char *table : {"order_items", "purchase_order_items", "stock_take_items", "sales_return_items",
                                  "purchase_return_items", "goods_received_note_items"})
            add(table, "variant_id TEXT");
        break;
    case 27:
        add("orders", "paid_amount REAL NOT NULL DEFAULT 0");
        break;
    case 28:
        add("vouchers", "reverse_of_id TEXT");
        add("vouchers", "reversed_by_voucher_id TEXT");
        add("vouchers", "reversed_at INTEGER");
        break;
    case 29:
        ensureSafeDeleteColumns();
        break;
    case 30:
        createDeclared(t.purchaseInvoices().info());
        createDeclared(t.purchaseInvoiceItems().info());
        for (const char *table :
             {"purchase_orders", "purchase_order_items", "goods_received_notes", "goods_received_note_items"})
            add(table, "version INTEGER NOT NULL DEFAULT 1");
        add("purchase_order_items", "qty_invoiced REAL NOT NULL DEFAULT 0");
        break;
    case 31:
        break;
    case 32:
        add("orders", "return_status TEXT NOT NULL DEFAULT 'none'");
        add("orders", "returned_at INTEGER");
        add("purchase_invoices", "return_status TEXT NOT NULL DEFAULT 'none'");
        add("purchase_invoices", "returned_at INTEGER");
        // The return status by quantities: everything sold came back through approved returns
        // ("full"), some of it ("partial"), or nothing.
        exec(QStringLiteral(
            "UPDATE orders SET return_status = CASE "
            "WHEN sold > 0 AND returned >= sold THEN 'full' WHEN returned > 0 THEN 'partial' ELSE return_status END "
            "FROM (SELECT o.id AS oid, "
            "(SELECT COALESCE(SUM(quantity), 0) FROM order_items WHERE order_id = o.id) AS sold, "
            "(SELECT COALESCE(SUM(i.quantity), 0) FROM sales_return_items i JOIN sales_returns r ON r.id = "
            "i.sales_return_id "
            " WHERE r.order_id = o.id AND r.status = 'approved') AS returned "
            "FROM orders o WHERE o.id IN (SELECT order_id FROM sales_returns WHERE status = 'approved' AND order_id IS "
            "NOT NULL)) "
            "WHERE orders.id = oid"));
        exec(QStringLiteral("UPDATE purchase_invoices SET return_status = CASE "
                            "WHEN bought > 0 AND returned >= bought THEN 'full' WHEN returned > 0 THEN 'partial' ELSE "
                            "return_status END "
                            "FROM (SELECT p.id AS pid, "
                            "(SELECT COALESCE(SUM(quantity), 0) FROM purchase_invoice_items WHERE purchase_invoice_id "
                            "= p.id) AS bought, "
                            "(SELECT COALESCE(SUM(i.quantity), 0) FROM purchase_return_items i JOIN purchase_returns r "
                            "ON r.id = i.purchase_return_id "
                            " WHERE r.purchase_invoice_id = p.id AND r.status = 'approved') AS returned "
                            "FROM purchase_invoices p WHERE p.id IN (SELECT purchase_invoice_id FROM purchase_returns "
                            " WHERE status = 'approved' AND purchase_invoice_id IS NOT NULL)) "
                            "WHERE purchase_invoices.id = pid"));
        break;
    case 33:
        m_conn.execute(QStringLiteral("DELETE FROM sync_queue WHERE entity_type = 'voucher' AND operation = 'create' "
                                      "AND endpoint LIKE '%vouchers%' AND payload LIKE '%PURCHASE_PV%'"));
        m_conn.execute(QStringLiteral("UPDATE vouchers SET synced = 1 WHERE type = 'PURCHASE_PV'"));
        break;
    case 34:
        exec(QString::fromLatin1(kSupplierPaymentsRaw));
        exec(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_supplier_payments_supplier ON supplier_payments(supplier_id)"));
        exec(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_supplier_payments_invoice ON supplier_payments(purchase_invoice_id)"));
        break;
    case 35:
        add("contacts", "is_system INTEGER NOT NULL DEFAULT 0");
        exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_contacts_is_system ON contacts(is_system)"));
        break;
    case 36:
        dedupeAndIndex(QStringLiteral("products"), QStringLiteral("updated_at DESC, rowid ASC"));
        break;
    case 37:
        break;
    case 38:
        ensureRawOnlyTables();
        break;
    case 39:
        // Products were merged by their own rule in step 36.
        for (const QString &table : kServerIdIndexTables)
            if (table != u"products")
                dedupeAndIndex(table);
        break;
    case 40:
        ensureIdempotencyKeyColumns();
        for (const QString &table : kIdempotencyKeyTables)
            m_conn.execute(QStringLiteral("UPDATE %1 SET idempotency_key = lower(hex(randomblob(16))) "
                                          "WHERE synced = 0 AND idempotency_key IS NULL")
                               .arg(quoteIdentifier(table)));
        break;
    case 41:
        ensureNumberPoolTables();
        break;
    case 42:
        ensureRejectionColumns();
        break;
    case 43:
        // Only a column added now needs filling: a counted line gets the time of the upgrade.
        if (addColumn(QStringLiteral("stock_take_items"), QStringLiteral("counted_at INTEGER")))
            m_conn.execute(
                QStringLiteral("UPDATE stock_take_items SET counted_at = CAST(strftime('%s','now') AS INTEGER) "
                               "WHERE counted_at IS NULL AND (counted_quantity <> 0 OR variance <> 0)"));
        break;
    case 45:
        createDeclared(t.partners().info());
        break;
    case 46:
        // The tenant of each queued change: the file is shared by every tenant of the device.
        addColumn(QStringLiteral("sync_queue"), QStringLiteral("tenant_domain TEXT"));
        break;
    case 47:
    case 48:
        ensureLookupIndexes();
        break;
    case 49:
        ensureLookupIndexes();
        ensureDeletionMemory();
        break;
    case 50:
        ensureLookupIndexes();
        break;
    case 51:
        ensureLookupIndexes();
        break;
    case 44:
        // Repeated voucher lines: a voucher whose whole set of lines was written twice (or more)
        // keeps one copy of each line.
        DuplicateMerge::removeRepeatedLineSets(m_conn, voucherLineCopies());
        break;
    default:
        break;
    }
}

void SchemaMigrator::ensureLookupIndexes()
{
    const auto index = [this](const QString &name, const QString &on) {
        exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2").arg(quoteIdentifier(name), on));
    };
    // A scanned code is looked up by the product's own code, then by a variant's code or barcode:
    // without these, each scan reads the whole catalogue.
    index(QStringLiteral("ix_products_code"), QStringLiteral("products(code)"));
    index(QStringLiteral("ix_product_variants_code"), QStringLiteral("product_variants(code)"));
    index(QStringLiteral("ix_product_variants_barcode"), QStringLiteral("product_variants(barcode)"));
    // The product list, the stock list, opening inventory and the till page the active products
    // by name: walked in this order, a page reads its own rows and stops, instead of sorting the
    // whole catalogue for every page.
    index(QStringLiteral("ix_products_active_name"), QStringLiteral("products(active, name, id)"));
    // A product's variants are read by the product: for its sheet, the till, every sale's stock.
    index(QStringLiteral("ix_product_variants_product_id"), QStringLiteral("product_variants(product_id)"));
    // Every document's lines are read, replaced by a pull and removed with it by the document's
    // id: for the cards' figures, the detail, refunds, approvals and every pulled document.
    for (const TableReference &r : declaredReferences())
        if (r.lines)
            index(QStringLiteral("ix_%1_%2").arg(QLatin1String(r.table), QLatin1String(r.column)),
                  QStringLiteral("%1(%2)").arg(quoteIdentifier(r.table), quoteIdentifier(r.column)));
    // A source's returns are read by the source: approving one marks its order or invoice from
    // every approved return of it.
    index(QStringLiteral("ix_sales_returns_order_id"), QStringLiteral("sales_returns(order_id)"));
    index(QStringLiteral("ix_purchase_returns_purchase_invoice_id"),
          QStringLiteral("purchase_returns(purchase_invoice_id)"));
    // The return lists, all of them or one status, newest return date first, ties in the order
    // stored: the descending date and the row id the index ends in give that order as it
    // stands, and a status tab walks it until its page is full. No index leads with the status:
    // the planner would take it over the source's index for an approval's returned quantities,
    // reading every approved return of the shop.
    for (const char *table : {"sales_returns", "purchase_returns"})
        index(QStringLiteral("ix_%1_return_date").arg(QLatin1String(table)),
              QStringLiteral("%1(return_date DESC)").arg(QLatin1String(table)));
    // The purchase order list narrowed by products finds the orders through the lines that buy
    // them, each line's order read from the index itself, and pages its orders newest first:
    // without these, every page reads every line and sorts every matching order.
    index(QStringLiteral("ix_purchase_order_items_product_id"),
          QStringLiteral("purchase_order_items(product_id, purchase_order_id)"));
    index(QStringLiteral("ix_purchase_orders_date"), QStringLiteral("purchase_orders(date DESC, created_at DESC)"));
    // The same for the purchase invoice list narrowed by products, and for the counts of how
    // often each product was bought that order its product picker.
    index(QStringLiteral("ix_purchase_invoice_items_product_id"),
          QStringLiteral("purchase_invoice_items(product_id, purchase_invoice_id)"));
    // A contact's statement reads its vouchers by the contact, an account's statement its lines
    // by the account: without these, each statement reads every voucher and every line of the
    // shop.
    index(QStringLiteral("ix_vouchers_contact_id"), QStringLiteral("vouchers(contact_id)"));
    // The reports and the supplier dues add up every counted line of an account: the line's
    // voucher and amounts in the account's index, and the voucher's counting columns in one of
    // its own, so each line costs one lookup of each and no read of either table's rows. The
    // account's plain index it replaces would be a second copy of the same order.
    exec(QStringLiteral("DROP INDEX IF EXISTS ix_voucher_items_account_id"));
    index(QStringLiteral("ix_voucher_items_account_sums"), QStringLiteral("voucher_items(account_id, voucher_id, debit, credit)"));
    index(QStringLiteral("ix_vouchers_counted"),
          QStringLiteral("vouchers(id, status, reverse_of_id, reversed_by_voucher_id, reversed_at, voucher_date, contact_id)"));
    // The reports and the dashboard read the sales of a span of days by when they were made:
    // without this, each figure reads every order of the shop.
    index(QStringLiteral("ix_orders_created_at"), QStringLiteral("orders(created_at)"));
    // The push, the pill's counts and the sync screens read the queue by status; the completed
    // rows it keeps for an hour would otherwise be read on every question.
    index(QStringLiteral("ix_sync_queue_status"), QStringLiteral("sync_queue(status)"));
    // The attendance day view finds each employee's record of the day, and every month summary
    // and payroll an employee's month, by the employee and then the date: without this, each
    // reads every record of the shop's years.
    index(QStringLiteral("ix_attendances_contact_date"), QStringLiteral("attendances(contact_id, date)"));
}

void SchemaMigrator::ensureSafeDeleteColumns()
{
    for (const QString &table : kSafeDeleteTables) {
        addColumn(table, QStringLiteral("pending_deletion INTEGER NOT NULL DEFAULT 0"));
        addColumn(table, QStringLiteral("deletion_enqueued_at INTEGER"));
    }
}

void SchemaMigrator::ensureIdempotencyKeyColumns()
{
    for (const QString &table : kIdempotencyKeyTables) {
        addColumn(table, QStringLiteral("idempotency_key TEXT"));
        guarded(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(idempotency_key) WHERE idempotency_key IS NOT NULL")
                    .arg(quoteIdentifier(QStringLiteral("ix_") + table + QStringLiteral("_idempotency_key")),
                         quoteIdentifier(table)));
    }
}

void SchemaMigrator::ensureRejectionColumns()
{
    for (const QString &table : kRejectionTables) {
        addColumn(table, QStringLiteral("rejected_at INTEGER"));
        addColumn(table, QStringLiteral("rejection_reason TEXT"));
        guarded(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(rejected_at) WHERE rejected_at IS NOT NULL")
                    .arg(quoteIdentifier(QStringLiteral("ix_") + table + QStringLiteral("_rejected")),
                         quoteIdentifier(table)));
    }
}

void SchemaMigrator::ensureNumberPoolTables()
{
    guarded(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS number_pools (id TEXT NOT NULL PRIMARY KEY, entity TEXT NOT NULL, "
        "range_start INTEGER NOT NULL, range_end INTEGER NOT NULL, next_unused INTEGER NOT NULL, "
        "format TEXT NOT NULL DEFAULT '{n}', reservation_id TEXT, reserved_at INTEGER NOT NULL, "
        "expires_at INTEGER NOT NULL, exhausted INTEGER NOT NULL DEFAULT 0, UNIQUE(entity, range_start))"));
    guarded(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS ix_number_pools_entity_active ON number_pools(entity, exhausted, expires_at)"));
    guarded(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS number_pool_audit (id TEXT NOT NULL PRIMARY KEY, entity TEXT NOT NULL, "
        "number INTEGER NOT NULL, formatted TEXT NOT NULL, issued_at INTEGER NOT NULL, used_by TEXT, "
        "UNIQUE(entity, number))"));
    guarded(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_number_pool_audit_used_by ON number_pool_audit(used_by) "
                           "WHERE used_by IS NOT NULL"));
}

void SchemaMigrator::ensureDeletionMemory()
{
    // The server ids of records deleted on this device whose deletion the server has taken: the
    // queue forgets a sent change after a while, and a server that keeps a deleted record (a
    // cancelled stock take) would otherwise bring it back with the next pull.
    guarded(QStringLiteral("CREATE TABLE IF NOT EXISTS deleted_server_records (table_name TEXT NOT NULL, "
                           "server_id TEXT NOT NULL, deleted_at INTEGER NOT NULL, "
                           "PRIMARY KEY (table_name, server_id)) WITHOUT ROWID"));
}

void SchemaMigrator::ensureRawOnlyTables()
{
    guarded(QString::fromLatin1(kSavedFilters));
    guarded(QString::fromLatin1(kSavedFiltersIndex));
}

void SchemaMigrator::dedupeAndIndex(const QString &table, const QString &order)
{
    DuplicateMerge::Options options;
    options.order = order;
    DuplicateMerge::mergeAll(m_conn, table, options);
    ensureServerIdIndex(table);
}

void SchemaMigrator::ensureServerIdIndex(const QString &table)
{
    guarded(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2(server_id) WHERE server_id IS NOT NULL")
                .arg(quoteIdentifier(QStringLiteral("uq_") + table + QStringLiteral("_server_id")),
                     quoteIdentifier(table)));
}

DuplicateMerge::LineSet SchemaMigrator::voucherLineCopies()
{
    DuplicateMerge::LineSet lines;
    lines.table = QStringLiteral("voucher_items");
    lines.documentColumn = QStringLiteral("voucher_id");
    lines.key = {QStringLiteral("account_id"), QStringLiteral("COALESCE(debit, 0)"),
                 QStringLiteral("COALESCE(credit, 0)"), QStringLiteral("COALESCE(description, '')")};
    return lines;
}
