#include "core/sync/data_integrity_sweep.h"

#include "core/db/app_database.h"
#include "core/utils/current_error.h"

#include <QDebug>

#include <optional>

namespace {

const QString kLog = QStringLiteral("SyncEngine._dataIntegritySweep: ");
const QString kLegacyVoucherType = QStringLiteral("PURCHASE_PV");

// A legacy purchase voucher the server never got and no live queued change will send.
const QString kLegacyOrphanVouchers =
    QStringLiteral("server_id IS NULL AND type = ? AND id NOT IN (SELECT entity_id FROM sync_queue "
                   "WHERE entity_type = ? AND status IN (?, ?))");
const SqlArgs kLegacyOrphanArgs = {kLegacyVoucherType, QStringLiteral("voucher"), QStringLiteral("pending"),
                                   QStringLiteral("failed")};

// Every order after the first one holding the same server id. An order waiting for its
// deletion is neither a keeper nor a duplicate: its own removal is under way.
const QString kLaterOrderCopies = QStringLiteral(
    "server_id IS NOT NULL AND COALESCE(pending_deletion, 0) = 0 AND rowid NOT IN (SELECT MIN(rowid) FROM orders "
    "WHERE server_id IS NOT NULL AND COALESCE(pending_deletion, 0) = 0 GROUP BY server_id)");

// The lines that name a product, in the order a merge moves them to the keeper.
const char *const kProductLineTables[] = {"order_items",           "product_variants",         "stock_take_items",
                                          "purchase_order_items",  "purchase_invoice_items",   "sales_return_items",
                                          "purchase_return_items", "goods_received_note_items"};

void logInfo(const QString &text)
{
    qInfo().noquote() << kLog + text;
}

void logWarning(const QString &text)
{
    qWarning().noquote() << kLog + text;
}

// Steps 1 and 2. False when they failed, which ends the sweep.
QCoro::Task<bool> purgeLegacyVouchers(AppDatabase &db)
{
    std::optional<QString> error;
    try {
        auto counting = db.run([](SqlConnection &c) {
            return c
                .selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM vouchers WHERE ") + kLegacyOrphanVouchers,
                             kLegacyOrphanArgs)
                ->integer(u"n");
        });
        const qint64 count = co_await counting;
        if (count > 0) {
            logInfo(QStringLiteral("purging %1 legacy PURCHASE_PV orphans").arg(count));
            // Typed deletes, so the voucher lists watching these tables refresh.
            auto purging = db.transaction([](SqlConnection &c) {
                c.deleteWhere<VoucherItemsTable>(QStringLiteral("voucher_id IN (SELECT id FROM vouchers WHERE ") +
                                                     kLegacyOrphanVouchers + u')',
                                                 kLegacyOrphanArgs);
                c.deleteWhere<VouchersTable>(kLegacyOrphanVouchers, kLegacyOrphanArgs);
            });
            co_await purging;
        }
    } catch (...) {
        error = currentError();
    }
    if (error) {
        logWarning(QStringLiteral("failed — ") + *error);
        co_return false;
    }
    co_return true;
}

// One guarded step: the started work yields how many rows it removed. done carries %1 for that count.
QCoro::Task<void> guardedStep(QCoro::Task<int> work, QString done, QString failed)
{
    std::optional<QString> error;
    int removed = 0;
    try {
        removed = co_await work;
    } catch (...) {
        error = currentError();
    }
    if (error)
        logWarning(failed + *error);
    else if (removed > 0)
        logInfo(done.arg(removed));
}

int purgeLaterOrderCopies(SqlConnection &c)
{
    return c.transaction([&] {
        // Typed deletes, so the order lists watching these tables refresh.
        c.deleteWhere<OrderItemsTable>(QStringLiteral("order_id IN (SELECT id FROM orders WHERE ") + kLaterOrderCopies +
                                       u')');
        return c.deleteWhere<OrdersTable>(kLaterOrderCopies);
    });
}

// Moves every line of the duplicate to the keeper and removes the duplicate, all or nothing.
// The error text when it failed.
QCoro::Task<std::optional<QString>> mergeProduct(AppDatabase &db, SqlValue duplicate, SqlValue keeper)
{
    std::optional<QString> error;
    try {
        auto merging = db.transaction([duplicate, keeper](SqlConnection &c) {
            for (const char *table : kProductLineTables)
                c.execute(QStringLiteral("UPDATE %1 SET product_id = ? WHERE product_id = ?").arg(QLatin1String(table)),
                          {keeper, duplicate});
            c.execute(QStringLiteral("DELETE FROM products WHERE id = ?"), {duplicate});
        });
        co_await merging;
    } catch (...) {
        error = currentError();
    }
    co_return error;
}

QCoro::Task<void> createProductServerIdIndex(AppDatabase &db)
{
    // Counts nothing: a success logs nothing.
    auto job = [](SqlConnection &c) {
        c.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_products_server_id "
                                 "ON products(server_id) WHERE server_id IS NOT NULL"));
        return 0;
    };
    return guardedStep(db.run(job), {}, QStringLiteral("uq_products_server_id create failed: "));
}

// Step 8. The keeper is the row updated last; among rows updated at the same second, the first.
QCoro::Task<void> mergeDuplicateProducts(AppDatabase &db)
{
    auto finding = db.rawSelect(QStringLiteral(
        "SELECT server_id FROM products WHERE server_id IS NOT NULL GROUP BY server_id HAVING COUNT(*) > 1"));
    const SqlRows shared = co_await finding;
    int merged = 0;
    for (const SqlRow &group : shared) {
        auto reading = db.rawSelect(
            QStringLiteral("SELECT id FROM products WHERE server_id = ? ORDER BY updated_at DESC, rowid ASC"),
            {group.value(u"server_id")});
        const SqlRows rows = co_await reading;
        if (rows.size() < 2)
            continue;
        const SqlValue keeper = rows.front().value(u"id");
        for (size_t i = 1; i < rows.size(); ++i) {
            const SqlValue duplicate = rows[i].value(u"id");
            auto merging = mergeProduct(db, duplicate, keeper);
            const std::optional<QString> error = co_await merging;
            if (!error) {
                ++merged;
                continue;
            }
            logWarning(QStringLiteral("product merge ") + sqlValueText(duplicate) + QStringLiteral(" → ") +
                       sqlValueText(keeper) + QStringLiteral(" failed: ") + *error);
        }
    }
    if (merged > 0)
        logInfo(QStringLiteral("merged %1 duplicate product row(s)").arg(merged));
    auto indexing = createProductServerIdIndex(db);
    co_await indexing;
}

QCoro::Task<void> guardedProductMerge(AppDatabase &db)
{
    std::optional<QString> error;
    try {
        auto merging = mergeDuplicateProducts(db);
        co_await merging;
    } catch (...) {
        error = currentError();
    }
    if (error)
        logWarning(QStringLiteral("product dedup failed: ") + *error);
}

} // namespace

QCoro::Task<void> DataIntegritySweep::run(AppDatabase &db)
{
    auto legacy = purgeLegacyVouchers(db);
    if (!co_await legacy)
        co_return;

    // Raw statements: they announce no tables.
    auto orphanInvoiceLines = guardedStep(
        db.rawExecute(QStringLiteral("DELETE FROM purchase_invoice_items WHERE NOT EXISTS (SELECT 1 FROM "
                                     "purchase_invoices p WHERE p.id = "
                                     "purchase_invoice_items.purchase_invoice_id)")),
        QStringLiteral("purged %1 orphan purchase_invoice_items"), QStringLiteral("orphan PI items sweep failed: "));
    co_await orphanInvoiceLines;

    auto orphanVoucherLines = guardedStep(
        db.rawExecute(QStringLiteral("DELETE FROM voucher_items WHERE NOT EXISTS (SELECT 1 FROM vouchers v "
                                     "WHERE v.id = voucher_items.voucher_id)")),
        QStringLiteral("purged %1 orphan voucher_items"), QStringLiteral("orphan voucher_items sweep failed: "));
    co_await orphanVoucherLines;

    // Grouped over the legacy vouchers' lines only; an absent description equals the empty text.
    auto legacyLineCopies = guardedStep(
        db.rawExecute(QStringLiteral("DELETE FROM voucher_items WHERE voucher_id IN (SELECT id FROM vouchers WHERE "
                                     "type = ?) AND rowid NOT IN (SELECT MIN(rowid) FROM voucher_items WHERE "
                                     "voucher_id IN (SELECT id FROM vouchers WHERE type = ?) "
                                     "GROUP BY voucher_id, account_id, debit, credit, COALESCE(description, ''))"),
                      {kLegacyVoucherType, kLegacyVoucherType}),
        QStringLiteral("deduped %1 duplicate PURCHASE_PV items"), QStringLiteral("voucher_items dedup failed: "));
    co_await legacyLineCopies;

    // An absent variant equals the empty text.
    auto invoiceLineCopies = guardedStep(
        db.rawExecute(QStringLiteral("DELETE FROM purchase_invoice_items WHERE rowid NOT IN (SELECT MIN(rowid) FROM "
                                     "purchase_invoice_items GROUP BY purchase_invoice_id, product_id, "
                                     "COALESCE(variant_id, ''), quantity, unit_price)")),
        QStringLiteral("deduped %1 duplicate purchase_invoice_items"),
        QStringLiteral("purchase_invoice_items dedup failed: "));
    co_await invoiceLineCopies;

    auto orderCopies = guardedStep(db.run(purgeLaterOrderCopies), QStringLiteral("purged %1 duplicate POS orders"),
                                   QStringLiteral("orders dedup failed: "));
    co_await orderCopies;

    auto products = guardedProductMerge(db);
    co_await products;
}
