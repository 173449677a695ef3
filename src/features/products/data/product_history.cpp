#include "features/products/data/product_history.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "orders_table.h"
#include "purchase_orders_table.h"
#include "stock_takes_table.h"

// "Table order" is the order the lines were written in (rowid). Each kind reads its lines and
// then each line's document by its own id in one worker call, so the at most 51 reads never
// wait on the interface thread in between.

QCoro::Task<std::vector<SaleRecord>> ProductHistory::sales(QString productId)
{
    auto records = m_scope.appDatabase().run([productId](SqlConnection &c) {
        std::vector<SaleRecord> out;
        for (const OrderItem &line : c.select<OrderItemsTable>(QStringLiteral("product_id = ?"), {productId},
                                                               QStringLiteral("rowid"), historyLimit)) {
            const auto order = c.selectSingle<OrdersTable>(QStringLiteral("id = ?"), {line.orderId});
            if (!order)
                continue;
            out.push_back({order->createdAt, line.quantity, line.price, line.price * line.quantity});
        }
        return out;
    });
    co_return co_await records;
}

QCoro::Task<std::vector<PurchaseRecord>> ProductHistory::purchases(QString productId)
{
    auto records = m_scope.appDatabase().run([productId](SqlConnection &c) {
        std::vector<PurchaseRecord> out;
        for (const PurchaseOrderItem &line : c.select<PurchaseOrderItemsTable>(
                 QStringLiteral("product_id = ?"), {productId}, QStringLiteral("rowid"), historyLimit)) {
            const auto order = c.selectSingle<PurchaseOrdersTable>(QStringLiteral("id = ?"), {line.purchaseOrderId});
            if (!order)
                continue;
            out.push_back({order->createdAt, line.quantity, line.unitPrice, line.quantity * line.unitPrice});
        }
        return out;
    });
    co_return co_await records;
}

QCoro::Task<std::vector<StockTakeRecord>> ProductHistory::stockTakes(QString productId)
{
    auto records = m_scope.appDatabase().run([productId](SqlConnection &c) {
        std::vector<StockTakeRecord> out;
        for (const StockTakeItem &line : c.select<StockTakeItemsTable>(QStringLiteral("product_id = ?"), {productId},
                                                                       QStringLiteral("rowid"), historyLimit)) {
            const auto take = c.selectSingle<StockTakesTable>(QStringLiteral("id = ?"), {line.stockTakeId});
            if (!take)
                continue;
            out.push_back({take->createdAt, line.systemQuantity, line.countedQuantity,
                           line.countedQuantity - line.systemQuantity});
        }
        return out;
    });
    co_return co_await records;
}
