/*
 * Takes back what a document changed outside its own rows: account balances, product quantities
 * and the return mark of the document a return was made from. undoAfterRefusedCreation picks the
 * path by entity type, and the back-to-draft helpers do the work through the same public functions
 * that others can call. The status decides what there is to undo, so effects are reversed before
 * the status is rewritten; the return mark comes last because it is computed from the new status.
 * Tables that were written are then reported through markTablesChanged.
 */
#include "core/sync/document_effects.h"

#include "core/db/sql_connection.h"

#include <QStringList>

namespace {

// Quantities are reals: a returned total a hair below what was sold is all of it.
constexpr double kReturnedTolerance = 1e-9;

// The entries follow the field order of ReturnTables, and their names are joined into SQL text, so
// they have to stay constants of the code. The last value is the direction of an approval:
// approving a sales return of 3 pieces adds 3 to the stock, approving a purchase return of 3 takes
// 3 off.
constexpr DocumentEffects::ReturnTables kReturnTables[] = {
    {"sales_return", "sales_returns", "sales_return_items", "sales_return_id", "orders", "order_id", "order_items",
     "order_id", 1.0},
    {"purchase_return", "purchase_returns", "purchase_return_items", "purchase_return_id", "purchase_invoices",
     "purchase_invoice_id", "purchase_invoice_items", "purchase_invoice_id", -1.0},
};

QString effectsName(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// A missing row gives an empty text, which the callers take as nothing to undo.
QString effectsStatusOf(SqlConnection &c, const QString &table, const QString &id)
{
    const std::optional<SqlRow> row = c.selectFirst(u"SELECT status FROM "_qs + table + u" WHERE id = ?"_qs, {id});
    return row ? row->text(u"status") : QString();
}

// Writes the status whatever it was before, so callers check the old one first.
void effectsSetStatus(SqlConnection &c, const QString &table, const QString &id, const QString &status)
{
    c.execute(u"UPDATE "_qs + table + u" SET status = ?, synced = 0 WHERE id = ?"_qs, {status, id});
    c.markTablesChanged({table});
}

// A voucher goes back to its draft: the reversals made of it here, which the server never
// received, leave with their postings, and its own postings leave the balances.
void voucherBackToDraft(SqlConnection &c, const QString &id)
{
    // Stopping at a draft also keeps a second call from taking the same postings out twice.
    const QString status = effectsStatusOf(c, u"vouchers"_qs, id);
    if (status.isEmpty() || status == u"draft")
        return;
    for (const SqlRow &row :
         c.select(u"SELECT id FROM vouchers WHERE reverse_of_id = ? AND server_id IS NULL"_qs, {id})) {
        const QString reversal = row.text(u"id");
        // unpostVoucher reads the reversal's status and lines, so it has to run before both are
        // deleted.
        DocumentEffects::unpostVoucher(c, reversal);
        c.execute(u"DELETE FROM voucher_items WHERE voucher_id = ?"_qs, {reversal});
        c.execute(u"DELETE FROM vouchers WHERE id = ?"_qs, {reversal});
        c.markTablesChanged({u"voucher_items"_qs});
    }
    // Before the update below for the same reason: once the status reads 'draft', unpostVoucher
    // would return at once and the postings would stay in the balances.
    DocumentEffects::unpostVoucher(c, id);
    c.execute(u"UPDATE vouchers SET status = 'draft', reversed_by_voucher_id = NULL, reversed_at = NULL, synced = 0 "
              "WHERE id = ?"_qs,
              {id});
    c.markTablesChanged({u"vouchers"_qs});
}

// An approved return gives its stock back; a reversed one already did.
void returnBackToDraft(SqlConnection &c, const DocumentEffects::ReturnTables &tables, const QString &id)
{
    const QString table = effectsName(tables.table);
    const QString status = effectsStatusOf(c, table, id);
    if (status.isEmpty() || status == u"draft")
        return;
    // The approval's sign turned round: -1 takes a sales return's goods out again, +1 brings a
    // purchase return's goods back in.
    if (status == u"approved")
        DocumentEffects::moveReturnStock(c, tables, id, -tables.approvalSign);
    // Has to precede markReturnSource, which sums approved returns only and would otherwise still
    // count this one.
    effectsSetStatus(c, table, id, u"draft"_qs);
    const std::optional<SqlRow> source = c.selectFirst(u"SELECT "_qs + effectsName(tables.sourceColumn) +
                                                           u" AS source_id FROM "_qs + table + u" WHERE id = ?"_qs,
                                                       {id});
    // A return without a source has no document to mark.
    if (source && !isNull(source->value(u"source_id")))
        DocumentEffects::markReturnSource(c, tables, sqlValueText(source->value(u"source_id")), DateTime::now());
}

} // namespace

// The pointer leads into a static table and stays valid; null lets undoAfterRefusedCreation go on
// to its next branch.
const DocumentEffects::ReturnTables *DocumentEffects::returnTables(const QString &entityType)
{
    for (const ReturnTables &tables : kReturnTables)
        if (entityType == QLatin1String(tables.entityType))
            return &tables;
    return nullptr;
}

// Leaves the voucher's status and lines alone, so a second call would subtract again: the caller
// changes the status or deletes the voucher afterwards.
void DocumentEffects::unpostVoucher(SqlConnection &c, const QString &voucherId)
{
    const QString status = effectsStatusOf(c, u"vouchers"_qs, voucherId);
    if (status != u"approved" && status != u"cancelled")
        return;
    const SqlRows lines = c.select(u"SELECT i.account_id, i.debit, i.credit, a.nature FROM voucher_items i "
                                   "JOIN accounts a ON a.id = i.account_id WHERE i.voucher_id = ? ORDER BY i.rowid"_qs,
                                   {voucherId});
    for (const SqlRow &line : lines) {
        const double debit = line.real(u"debit");
        const double credit = line.real(u"credit");
        if (debit == 0.0 && credit == 0.0)
            continue;
        // What the line once added, on the account's own side. A debit of 100 raised a debit
        // account by 100, so 500 goes back to 400; on an account of any other nature it counted as
        // -100, so 500 goes back to 600.
        const double change = line.text(u"nature") == u"debit" ? debit - credit : credit - debit;
        c.execute(u"UPDATE accounts SET current_balance = current_balance - ?, synced = 0 WHERE id = ?"_qs,
                  {change, line.value(u"account_id")});
    }
    if (!lines.empty())
        c.markTablesChanged({u"accounts"_qs});
}

void DocumentEffects::moveReturnStock(SqlConnection &c, const ReturnTables &tables, const QString &returnId,
                                      double sign)
{
    // One statement moves every product of the lines (a product on several lines by their sum);
    // a line without a product here moves nothing.
    const int moved = c.execute(u"UPDATE products SET quantity = products.quantity + ?1 * moving.total FROM (SELECT "_qs
                                u"product_id, SUM(quantity) AS total FROM "_qs +
                                    effectsName(tables.itemsTable) + u" WHERE "_qs + effectsName(tables.parentColumn) +
                                    u" = ?2 AND product_id <> '' GROUP BY product_id) AS moving "_qs
                                    u"WHERE products.id = moving.product_id"_qs,
                                {sign, returnId});
    if (moved > 0)
        c.markTablesChanged({u"products"_qs});
}

// Computes the mark afresh from the stored lines instead of adjusting the old one, so it serves
// after an approval as well as after its undoing.
void DocumentEffects::markReturnSource(SqlConnection &c, const ReturnTables &tables, const QString &sourceId,
                                       const DateTime &now)
{
    const QString sourceTable = effectsName(tables.sourceTable);
    // An aggregate without GROUP BY yields one row even when no line matches, and COALESCE makes
    // its sum 0, so there is a row to read.
    const double ordered =
        c.selectFirst(u"SELECT COALESCE(SUM(quantity), 0) AS q FROM "_qs + effectsName(tables.sourceItemsTable) +
                          u" WHERE "_qs + effectsName(tables.sourceItemsColumn) + u" = ?"_qs,
                      {sourceId})
            ->real(u"q");
    const double returned =
        c.selectFirst(u"SELECT COALESCE(SUM(i.quantity), 0) AS q FROM "_qs + effectsName(tables.itemsTable) +
                          u" i JOIN "_qs + effectsName(tables.table) + u" r ON r.id = i."_qs +
                          effectsName(tables.parentColumn) + u" WHERE r."_qs + effectsName(tables.sourceColumn) +
                          u" = ? AND r.status = 'approved'"_qs,
                      {sourceId})
            ->real(u"q");
    QString status = u"none"_qs;
    // With 10 ordered, 4 returned is partial and 9.9999999999 is full. With nothing ordered the
    // mark cannot be full, only partial or none.
    if (ordered > 0 && returned >= ordered - kReturnedTolerance)
        status = u"full"_qs;
    else if (returned > 0)
        status = u"partial"_qs;
    // A null clears the time of an earlier mark.
    const SqlValue returnedAt = status == u"none" ? SqlValue() : SqlValue(now.toUnixSeconds());
    const int changed =
        c.execute(u"UPDATE "_qs + sourceTable + u" SET return_status = ?, returned_at = ? WHERE id = ?"_qs,
                  {status, returnedAt, sourceId});
    if (changed > 0)
        c.markTablesChanged({sourceTable});
}

int DocumentEffects::undoAfterRefusedCreation(SqlConnection &c, const QString &entityType, const QString &localId,
                                              qint64 creationRow)
{
    if (entityType == u"voucher") {
        voucherBackToDraft(c, localId);
    } else if (const ReturnTables *tables = returnTables(entityType)) {
        returnBackToDraft(c, *tables, localId);
    } else if (entityType == u"stock_take") {
        // Only a finished stock take is reopened; in any other status it is left as it stands.
        const QString status = effectsStatusOf(c, u"stock_takes"_qs, localId);
        if (status == u"completed" || status == u"cancelled")
            effectsSetStatus(c, u"stock_takes"_qs, localId, u"in_progress"_qs);
    } else {
        // Returns before the deletion below, so the queued changes of other types stay.
        return 0;
    }
    // What followed the creation names the document by its local id, as its entity or in its
    // path; the creation's own row stays for the archive.
    const int dropped = c.execute(u"DELETE FROM sync_queue WHERE id <> ? AND status <> 'completed' AND "
                                  "(entity_id = ? OR instr(endpoint, ?) > 0)"_qs,
                                  {creationRow, localId, u"%LOCAL_"_qs + localId + u"%"_qs});
    if (dropped > 0)
        c.markTablesChanged({u"sync_queue"_qs});
    return dropped;
}
