#pragma once

#include "core/db/date_time.h"

#include <QCoroTask>
#include <QString>

#include <vector>

class AppScope;

// One sale line of a product: the total is price times quantity, before discount and tax.
struct SaleRecord
{
    DateTime date;
    double quantity = 0;
    double price = 0;
    double total = 0;
};

// One purchase-order line: the date is the order's creation, not its document date.
struct PurchaseRecord
{
    DateTime date;
    double quantity = 0;
    double cost = 0;
    double total = 0;
};

// One stock-take line; the variance is worked out here, not read from the stored column.
struct StockTakeRecord
{
    DateTime date;
    double systemQuantity = 0;
    double countedQuantity = 0;
    double variance = 0;
};

// The activity of one product as its detail screen shows it: at most historyLimit lines of each
// kind, in table order, each line dated by its document. A line whose document is gone is left
// out. It reads and never writes.
class ProductHistory
{
public:
    static constexpr int historyLimit = 50;

    explicit ProductHistory(AppScope &scope) : m_scope(scope) {}

    QCoro::Task<std::vector<SaleRecord>> sales(QString productId);
    QCoro::Task<std::vector<PurchaseRecord>> purchases(QString productId);
    QCoro::Task<std::vector<StockTakeRecord>> stockTakes(QString productId);

private:
    AppScope &m_scope;
};
