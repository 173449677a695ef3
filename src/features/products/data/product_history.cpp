#include "features/products/data/product_history.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "orders_table.h"
#include "purchase_orders_table.h"
#include "stock_takes_table.h"

namespace {
// The product's first historyLimit lines of one kind in table order (the order they were
// written in, rowid), each with its document read by id; a line whose document is gone is left
// out. All in one worker call, so the at most 51 reads never wait on the interface thread in
// between.
template <class LineTable, class DocumentTable, class Record, class DocumentId, class Make>
QCoro::Task<std::vector<Record>> linesOf(AppScope &scope, QString productId, DocumentId documentId, Make make)
{
    auto records = scope.appDatabase().run([productId, documentId, make](SqlConnection &c) {
        std::vector<Record> out;
        for (const auto &line : c.select<LineTable>(QStringLiteral("product_id = ?"), {productId},
                                                    QStringLiteral("rowid"), ProductHistory::historyLimit)) {
            const auto document = c.selectSingle<DocumentTable>(QStringLiteral("id = ?"), {documentId(line)});
            if (document)
                out.push_back(make(line, *document));
        }
        return out;
    });
    co_return co_await records;
}
} // namespace

QCoro::Task<std::vector<SaleRecord>> ProductHistory::sales(QString productId)
{
    return linesOf<OrderItemsTable, OrdersTable, SaleRecord>(
        m_scope, productId, [](const OrderItem &line) { return line.orderId; },
        [](const OrderItem &line, const Order &order) {
            return SaleRecord{order.createdAt, line.quantity, line.price, line.price * line.quantity};
        });
}

QCoro::Task<std::vector<PurchaseRecord>> ProductHistory::purchases(QString productId)
{
    return linesOf<PurchaseOrderItemsTable, PurchaseOrdersTable, PurchaseRecord>(
        m_scope, productId, [](const PurchaseOrderItem &line) { return line.purchaseOrderId; },
        [](const PurchaseOrderItem &line, const PurchaseOrder &order) {
            return PurchaseRecord{order.createdAt, line.quantity, line.unitPrice, line.quantity * line.unitPrice};
        });
}

QCoro::Task<std::vector<StockTakeRecord>> ProductHistory::stockTakes(QString productId)
{
    return linesOf<StockTakeItemsTable, StockTakesTable, StockTakeRecord>(
        m_scope, productId, [](const StockTakeItem &line) { return line.stockTakeId; },
        [](const StockTakeItem &line, const StockTake &take) {
            return StockTakeRecord{take.createdAt, line.systemQuantity, line.countedQuantity,
                                   line.countedQuantity - line.systemQuantity};
        });
}
