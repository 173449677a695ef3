#include "core/sync/data_integrity_sweep.h"

#include "core/db/app_database.h"
#include "core/db/duplicate_merge.h"
#include "core/db/schema_migrator.h"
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

// An order waiting for its deletion is neither a keeper nor a duplicate: its own removal is
// under way.
const QString kOrdersTakingPart = QStringLiteral("COALESCE(pending_deletion, 0) = 0");

// Amounts that differ by less than this are the same amount.
constexpr double kMoneyTolerance = 0.005;

void logSweepInfo(const QString &text)
{
    qInfo().noquote() << kLog + text;
}

void logSweepWarning(const QString &text)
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
            logSweepInfo(QStringLiteral("purging %1 legacy PURCHASE_PV orphans").arg(count));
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
        logSweepWarning(QStringLiteral("failed — ") + *error);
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
        logSweepWarning(failed + *error);
    else if (removed > 0)
        logSweepInfo(done.arg(removed));
}

// Lines whose document is gone. Typed deletes, so the lists and details watching the lines
// refresh while their screens are open.
int removeOrphanInvoiceLines(SqlConnection &c)
{
    return c.deleteWhere<PurchaseInvoiceItemsTable>(QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM purchase_invoices p WHERE p.id = purchase_invoice_items.purchase_invoice_id)"));
}

int removeOrphanVoucherLines(SqlConnection &c)
{
    return c.deleteWhere<VoucherItemsTable>(
        QStringLiteral("NOT EXISTS (SELECT 1 FROM vouchers v WHERE v.id = voucher_items.voucher_id)"));
}

// Orders stored twice are folded into the first, with their lines kept once and everything
// that named a later copy (returns, refunds, queued changes) moved to it. Announced, so the
// order lists refresh.
int mergeOrderCopies(SqlConnection &c)
{
    DuplicateMerge::Options options;
    options.where = kOrdersTakingPart;
    options.announce = true;
    return c.transaction([&] { return DuplicateMerge::mergeAll(c, QStringLiteral("orders"), options); });
}

// The lines of the legacy purchase vouchers, by the rule the upgrade applies to every voucher.
int removeLegacyVoucherLineCopies(SqlConnection &c)
{
    DuplicateMerge::LineSet lines = SchemaMigrator::voucherLineCopies();
    lines.documents = QStringLiteral("IN (SELECT id FROM vouchers WHERE type = ?)");
    lines.documentArgs = {kLegacyVoucherType};
    lines.announce = true;
    return DuplicateMerge::removeRepeatedLineSets(c, lines);
}

// An invoice's lines written twice lose their copies only when one copy agrees with the amounts
// stored on the invoice and the whole doubled set does not: identical lines the user meant stay,
// and no invoice is left with lines that no longer add up to its total.
int removeInvoiceLineCopies(SqlConnection &c)
{
    DuplicateMerge::LineSet lines;
    lines.table = QStringLiteral("purchase_invoice_items");
    lines.documentColumn = QStringLiteral("purchase_invoice_id");
    // An absent variant equals the empty text.
    lines.key = {QStringLiteral("product_id"), QStringLiteral("COALESCE(variant_id, '')"),
                 QStringLiteral("quantity"),   QStringLiteral("unit_price"),
                 QStringLiteral("tax_rate"),   QStringLiteral("discount"),
                 QStringLiteral("total")};
    lines.keptSums = QStringLiteral("SUM(quantity * unit_price) AS kept_gross, SUM(total) AS kept_total");
    lines.keptSetAgrees =
        QStringLiteral(
            "EXISTS (SELECT 1 FROM purchase_invoices p WHERE p.id = doc "
            "AND (abs(p.subtotal - kept_gross) < %1 OR abs(p.total - kept_total) < %1) "
            "AND NOT (abs(p.subtotal - copies * kept_gross) < %1 OR abs(p.total - copies * kept_total) < %1))")
            .arg(QString::number(kMoneyTolerance));
    lines.announce = true;
    return DuplicateMerge::removeRepeatedLineSets(c, lines);
}

// Folds the duplicate into the keeper, all or nothing. The error text when it failed.
QCoro::Task<std::optional<QString>> mergeProduct(AppDatabase &db, SqlValue duplicate, SqlValue keeper)
{
    std::optional<QString> error;
    try {
        auto merging = db.transaction([duplicate, keeper](SqlConnection &c) {
            DuplicateMerge::fold(c, QStringLiteral("products"), keeper, duplicate, true);
        });
        co_await merging;
    } catch (...) {
        error = currentError();
    }
    co_return error;
}

// The table's unique index over its server ids, made again once its copies are folded, by the
// schema's own rule; copies still there make it fail, and the failure is logged. Counts nothing:
// a success logs nothing.
QCoro::Task<void> createServerIdIndex(AppDatabase &db, const QString &table)
{
    auto job = [table](SqlConnection &c) {
        SchemaMigrator(c).ensureServerIdIndex(table);
        return 0;
    };
    return guardedStep(db.run(job), {}, u"uq_"_qs + table + u"_server_id create failed: "_qs);
}

// Step 8. The keeper is the row updated last; among rows updated at the same second, the first.
QCoro::Task<void> mergeDuplicateProducts(AppDatabase &db)
{
    auto finding = db.run([](SqlConnection &c) {
        DuplicateMerge::Options options;
        options.order = QStringLiteral("updated_at DESC, rowid ASC");
        return DuplicateMerge::duplicateGroups(c, QStringLiteral("products"), options);
    });
    const std::vector<std::vector<SqlValue>> groups = co_await finding;
    int merged = 0;
    for (const std::vector<SqlValue> &rows : groups) {
        const SqlValue keeper = rows.front();
        for (size_t i = 1; i < rows.size(); ++i) {
            const SqlValue duplicate = rows[i];
            auto merging = mergeProduct(db, duplicate, keeper);
            const std::optional<QString> error = co_await merging;
            if (!error) {
                ++merged;
                continue;
            }
            logSweepWarning(QStringLiteral("product merge ") + sqlValueText(duplicate) + QStringLiteral(" → ") +
                            sqlValueText(keeper) + QStringLiteral(" failed: ") + *error);
        }
    }
    if (merged > 0)
        logSweepInfo(QStringLiteral("merged %1 duplicate product row(s)").arg(merged));
    auto indexing = createServerIdIndex(db, QStringLiteral("products"));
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
        logSweepWarning(QStringLiteral("product dedup failed: ") + *error);
}

} // namespace

QCoro::Task<void> DataIntegritySweep::run(AppDatabase &db)
{
    auto legacy = purgeLegacyVouchers(db);
    if (!co_await legacy)
        co_return;

    // Every step announces the tables it changed, as the typed writes do: the sweep runs while
    // screens are open, and each list or detail over these tables reads them again.
    auto orphanInvoiceLines =
        guardedStep(db.run(removeOrphanInvoiceLines), QStringLiteral("purged %1 orphan purchase_invoice_items"),
                    QStringLiteral("orphan PI items sweep failed: "));
    co_await orphanInvoiceLines;

    auto orphanVoucherLines =
        guardedStep(db.run(removeOrphanVoucherLines), QStringLiteral("purged %1 orphan voucher_items"),
                    QStringLiteral("orphan voucher_items sweep failed: "));
    co_await orphanVoucherLines;

    auto legacyLineCopies =
        guardedStep(db.run(removeLegacyVoucherLineCopies), QStringLiteral("deduped %1 duplicate PURCHASE_PV items"),
                    QStringLiteral("voucher_items dedup failed: "));
    co_await legacyLineCopies;

    auto invoiceLineCopies =
        guardedStep(db.run(removeInvoiceLineCopies), QStringLiteral("deduped %1 duplicate purchase_invoice_items"),
                    QStringLiteral("purchase_invoice_items dedup failed: "));
    co_await invoiceLineCopies;

    auto orderCopies = guardedStep(db.run(mergeOrderCopies), QStringLiteral("purged %1 duplicate POS orders"),
                                   QStringLiteral("orders dedup failed: "));
    co_await orderCopies;
    auto orderIndex = createServerIdIndex(db, QStringLiteral("orders"));
    co_await orderIndex;

    auto products = guardedProductMerge(db);
    co_await products;
}
