#include "core/sync/pull/rejected_rollback.h"

#include "core/db/app_database.h"
#include "core/db/entity_tables.h"
#include "core/db/table_info.h"
#include "core/sync/document_effects.h"
#include "core/utils/current_error.h"
#include "declared_tables.h"

#include <QDebug>

namespace {

// The refused documents that leave the device. The other kinds that can be refused (purchase
// orders, stock takes, goods received notes) keep their rows: only their queued changes go.
const QStringList &removableTypes()
{
    static const QStringList types{u"order"_qs,        u"voucher"_qs,         u"purchase_invoice"_qs,
                                   u"sales_return"_qs, u"purchase_return"_qs, u"supplier_payment"_qs};
    return types;
}

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

// What the rollback took away: every removed row's id (documents and lines), which its queued
// changes carry as their entity id, and the documents', which a queued action may name in its
// path before the server knows them.
struct Removed
{
    QStringList rowIds;
    QStringList documentIds;
};

// The line table of a document table, as the declarations name it.
const TableReference *linesOf(const QString &documentTable)
{
    for (const TableReference &r : declaredReferences())
        if (r.kind == TableReference::Kind::Id && r.lines && documentTable == QLatin1String(r.target))
            return &r;
    return nullptr;
}

QStringList firstColumn(SqlConnection &c, const QString &sql, const SqlArgs &args)
{
    QStringList out;
    for (const SqlRow &row : c.select(sql, args))
        out << sqlValueText(row.at(0));
    return out;
}

// The lines first, then the document. Typed deletes, so the lists reading them refresh.
void deleteDocument(SqlConnection &c, const TableInfo &table, const QString &id, Removed &removed)
{
    if (!c.selectFirst(u"SELECT 1 AS x FROM "_qs + quoteIdentifier(table.sqlName()) + u" WHERE id = ?"_qs, {id}))
        return;
    if (const TableReference *lines = linesOf(table.sqlName())) {
        const TableInfo *lineTable = declaredTable(latin(lines->table));
        const QString where = quoteIdentifier(lines->column) + u" = ?"_qs;
        removed.rowIds +=
            firstColumn(c, u"SELECT id FROM "_qs + quoteIdentifier(lines->table) + u" WHERE "_qs + where, {id});
        c.deleteRows(*lineTable, where, {id});
    }
    c.deleteRows(table, u"id = ?"_qs, {id});
    removed.rowIds << id;
    removed.documentIds << id;
}

// The vouchers and the reversals made of them on the device, which the server never received.
QStringList withReversals(SqlConnection &c, QStringList ids)
{
    for (const QString &id : QStringList(ids))
        ids += firstColumn(c, u"SELECT id FROM vouchers WHERE reverse_of_id = ? AND server_id IS NULL"_qs, {id});
    return ids;
}

// The vouchers that go with an order. The sale that the server did not take booked one through
// the ledger with an id of its own, and no column of it names the order: it is known by what
// the sale wrote into it (its description, the customer, the revenue line of the order's
// total). Only an unsent voucher goes: one the server holds is the server's to undo. Its own
// reversal, made on the device, goes with it.
QStringList vouchersOfOrder(SqlConnection &c, const QString &orderId)
{
    const std::optional<SqlRow> order =
        c.selectFirst(u"SELECT customer_id, order_amount FROM orders WHERE id = ?"_qs, {orderId});
    if (!order)
        return {};
    const QString saleText = u"POS Sale #"_qs + orderId.left(8);
    QStringList ids = firstColumn(c, u"SELECT id FROM vouchers WHERE id = ? AND server_id IS NULL"_qs, {orderId});
    const QStringList sale =
        firstColumn(c,
                    u"SELECT v.id FROM vouchers v WHERE v.server_id IS NULL AND v.type = 'RV' "
                    "AND v.description = ? AND v.contact_id IS ? AND v.id <> ? AND EXISTS ("
                    "SELECT 1 FROM voucher_items i WHERE i.voucher_id = v.id AND "
                    "i.description = ? AND i.debit = 0 AND abs(i.credit - ?) < 0.005)"_qs,
                    {saleText, order->value(u"customer_id"), orderId, saleText, order->value(u"order_amount")});
    if (sale.size() == 1)
        ids += sale;
    else if (sale.size() > 1)
        // Two sales of one customer and total whose ids begin alike: removing the wrong one
        // would take another sale's postings out of the books.
        qWarning().noquote()
            << u"rollbackRejectedEntity: %1 unsent vouchers match the sale of order %2; none removed"_qs
                   .arg(sale.size())
                   .arg(orderId);
    return withReversals(c, ids);
}

void removeVouchers(SqlConnection &c, const QStringList &voucherIds, Removed &removed)
{
    const TableInfo &vouchers = EntityTables::requireTable(u"voucher");
    for (const QString &id : voucherIds) {
        DocumentEffects::unpostVoucher(c, id);
        deleteDocument(c, vouchers, id, removed);
    }
}

// Each line's stock back where the sale took it from, in the units the sale took: the line's
// quantity in its own unit times that unit's factor. A variant's product holds the sum of its
// active variants, as the sale left it.
void restoreStock(SqlConnection &c, const QString &orderId)
{
    const SqlRows lines = c.select(u"SELECT product_id, variant_id, quantity * COALESCE(conversion_factor, 1.0) AS "
                                   "amount FROM order_items WHERE order_id = ? ORDER BY rowid"_qs,
                                   {orderId});
    QStringList variantProducts;
    bool products = false;
    for (const SqlRow &line : lines) {
        const double amount = line.real(u"amount");
        const SqlValue &variant = line.value(u"variant_id");
        if (isNull(variant)) {
            c.execute(u"UPDATE products SET quantity = quantity + ? WHERE id = ?"_qs,
                      {amount, line.value(u"product_id")});
            products = true;
            continue;
        }
        c.execute(u"UPDATE product_variants SET quantity = quantity + ? WHERE id = ?"_qs, {amount, variant});
        const std::optional<SqlRow> owner =
            c.selectFirst(u"SELECT product_id FROM product_variants WHERE id = ?"_qs, {variant});
        const QString product = owner ? owner->text(u"product_id") : sqlValueText(line.value(u"product_id"));
        if (!variantProducts.contains(product))
            variantProducts << product;
    }
    for (const QString &product : variantProducts)
        c.execute(u"UPDATE products SET quantity = (SELECT COALESCE(SUM(quantity), 0) FROM product_variants "
                  "WHERE product_id = ? AND active = 1) WHERE id = ?"_qs,
                  {product, product});
    if (!variantProducts.isEmpty())
        c.markTablesChanged({u"product_variants"_qs});
    if (products || !variantProducts.isEmpty())
        c.markTablesChanged({u"products"_qs});
}

// One step of a rollback: its failure is logged in the step's words and undoes the whole
// rollback, so nothing of a half-done rollback is ever committed.
template <class F> void stage(const char *failedLine, F &&step)
{
    try {
        step();
    } catch (...) {
        qWarning().noquote() << latin(failedLine) + currentError();
        throw;
    }
}

// A return leaves with what its approval moved: the stock, and the mark of the document it was
// made from when that stays. A reversed return already gave its stock back.
void rollBackReturn(SqlConnection &c, const DocumentEffects::ReturnTables &tables, const QString &id, Removed &removed)
{
    const std::optional<SqlRow> row =
        c.selectFirst(u"SELECT status, "_qs + latin(tables.sourceColumn) + u" AS source_id FROM "_qs +
                          latin(tables.table) + u" WHERE id = ?"_qs,
                      {id});
    if (!row)
        return;
    if (row->text(u"status") == u"approved")
        DocumentEffects::moveReturnStock(c, tables, id, -tables.approvalSign);
    deleteDocument(c, *declaredTable(latin(tables.table)), id, removed);
    const SqlValue &source = row->value(u"source_id");
    if (!isNull(source) && !sqlValueText(source).isEmpty())
        DocumentEffects::markReturnSource(c, tables, sqlValueText(source), DateTime::now());
}

// What names the order and cannot stand without it: its refunds, which took stock back in, and
// the sales returns made from it, with what they moved.
void rollBackDependents(SqlConnection &c, const QString &orderId, Removed &removed)
{
    const QStringList refunds =
        firstColumn(c, u"SELECT id FROM orders WHERE customer_id = ?"_qs, {u"refund:"_qs + orderId});
    for (const QString &refund : refunds) {
        restoreStock(c, refund);
        deleteDocument(c, EntityTables::requireTable(u"order"), refund, removed);
    }
    const DocumentEffects::ReturnTables &sales = *DocumentEffects::returnTables(u"sales_return"_qs);
    for (const QString &id : firstColumn(c, u"SELECT id FROM sales_returns WHERE order_id = ?"_qs, {orderId}))
        rollBackReturn(c, sales, id, removed);
}

void rollBackOrder(SqlConnection &c, const QString &orderId, Removed &removed)
{
    // Lines left without their order are not this order's sale: their stock stays.
    if (!c.selectFirst(u"SELECT 1 AS x FROM orders WHERE id = ?"_qs, {orderId}))
        return;
    stage("_rollbackOrder voucher cleanup failed: ", [&] { removeVouchers(c, vouchersOfOrder(c, orderId), removed); });
    stage("_rollbackOrder refunds and returns failed: ", [&] { rollBackDependents(c, orderId, removed); });
    stage("_rollbackOrder stock restore failed: ", [&] { restoreStock(c, orderId); });
    stage("_rollbackOrder delete failed: ",
          [&] { deleteDocument(c, EntityTables::requireTable(u"order"), orderId, removed); });
}

// Every queued change of what was removed: those carrying a removed row as their entity, of
// whatever kind and status, and the actions queued on a document before the server knew it,
// which name it in their path. Rows of other records stay.
void purgeQueue(SqlConnection &c, Removed removed)
{
    removed.rowIds.removeDuplicates();
    removed.documentIds.removeDuplicates();
    int purged = 0;
    for (const QString &id : removed.rowIds)
        purged += c.execute(u"DELETE FROM sync_queue WHERE entity_id = ?"_qs, {id});
    for (const QString &id : removed.documentIds)
        purged += c.execute(u"DELETE FROM sync_queue WHERE instr(endpoint, ?) > 0"_qs, {u"%LOCAL_"_qs + id + u"%"_qs});
    if (purged > 0)
        c.markTablesChanged({u"sync_queue"_qs});
}

void rollBack(SqlConnection &c, const QString &entityType, const QString &localId)
{
    Removed removed;
    removed.rowIds << localId;
    removed.documentIds << localId;
    if (!removableTypes().contains(entityType))
        qInfo().noquote() << u"rollbackRejectedEntity: no rollback defined for "_qs + entityType;
    else if (entityType == u"order")
        rollBackOrder(c, localId, removed);
    else if (entityType == u"voucher")
        // Its postings leave the balances with it, and a reversal made of it here goes too.
        removeVouchers(c, withReversals(c, {localId}), removed);
    else if (const DocumentEffects::ReturnTables *tables = DocumentEffects::returnTables(entityType))
        rollBackReturn(c, *tables, localId, removed);
    else
        deleteDocument(c, EntityTables::requireTable(entityType), localId, removed);
    stage("rollbackRejectedEntity: sync_queue purge failed: ", [&] { purgeQueue(c, removed); });
}

} // namespace

QCoro::Task<void> RejectedRollback::run(AppDatabase &db, QString entityType, QString localId)
{
    // A named task: GCC 12 mishandles temporaries in a co_await expression.
    QCoro::Task<void> rolledBack =
        db.transaction([entityType, localId](SqlConnection &c) { rollBack(c, entityType, localId); });
    co_await std::move(rolledBack);
}
