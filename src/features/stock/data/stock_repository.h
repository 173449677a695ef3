#pragma once

#include "core/db/date_time.h"
#include "features/stock/data/stock_adjustment.h"
#include "features/stock/data/stock_exceptions.h"
#include "features/stock/data/stock_sort.h"
#include "features/stock/data/stock_summary.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class AppDatabase;
class AppScope;
class SqlConnection;
class SyncQueueDao;
struct Product;

// The stock figures of the catalogue (a scope service): the active products with their stock,
// searched and sorted a page at a time, the summary, the products low on stock, and the manual
// adjustment of one product, whose stock and queued change commit together. Stock lives per
// product in products.quantity; variants' quantities are not touched here.
class StockRepository
{
public:
    // The guards of one adjustment: an amount above either is refused as too large.
    static constexpr double maxAdjustment = 1000;
    static constexpr double maxAdjustmentRatio = 100;
    // A decrease this soon after a queued increase of the same product is marked as its reversal.
    static constexpr qint64 recentIncreaseSeconds = 300;
    static constexpr const char *reversalMarker = "[reversal-of-recent-increase] ";
    static constexpr const char *endpoint = "/product/stock-adjustment";
    static constexpr const char *entityType = "stock_adjustment";

    explicit StockRepository(AppScope &scope);
    StockRepository(AppDatabase &db, SyncQueueDao &queue, std::function<DateTime()> clock = &DateTime::now);

    // The clock the adjustment's times and its five-minute window read; tests set it.
    void setClock(std::function<DateTime()> now) { m_now = std::move(now); }

    // The tables whose changes the lists follow.
    static QStringList watchedTables();

    // Active products whose name, code or Arabic name contains `search` (an SQL LIKE between two
    // "%", bound as a value and not trimmed, so "%" and "_" act as wildcards), in the sort's
    // order (ties by name, then id, so pages never overlap), `limit` rows from `offset`.
    QCoro::Task<std::vector<Product>> getStockPage(QString search, StockSort sort, int offset, int limit);
    // Active products at or below the threshold, lowest stock first.
    QCoro::Task<std::vector<Product>> getLowStockPage(int threshold, int offset, int limit);
    // The same reads inside a job already on the database worker.
    static std::vector<Product> stockPage(SqlConnection &c, const QString &search, StockSort sort, int offset,
                                          int limit);
    static std::vector<Product> lowStockPage(SqlConnection &c, int threshold, int offset, int limit);

    // One read of the figures over the active products.
    QCoro::Task<StockSummary> getStockSummary(int threshold);

    // Raises or lowers the product's stock and queues the change, in one transaction; returns
    // the new quantity. Throws StockStateException (no such product; the result would fall
    // below zero, increases included), StockAdjustmentTooLargeException, or
    // std::invalid_argument for an amount that is not a positive number, writing nothing.
    QCoro::Task<double> adjustStock(StockAdjustment adjustment);

private:
    AppDatabase &m_db;
    SyncQueueDao &m_queue;
    std::function<DateTime()> m_now;
};
