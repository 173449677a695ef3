#pragma once

#include "core/db/date_time.h"
#include "features/stock_take/data/stock_take_validation_exception.h"
#include "features/stock_take/data/stock_take_with_items.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class AppScope;
struct Category;
struct Product;

// Every read and write of stock takes and their lines (a scope service). Each write commits
// with its queued change in one transaction, and the guards of complete, cancel and delete are
// read inside it, so two quick taps can never complete or cancel a stock take twice. Nothing is
// posted from here: the push sends the queued changes, and a completed stock take changes no
// quantity on the device (the server applies the counts, the pull brings them back).
class StockTakeRepository
{
public:
    explicit StockTakeRepository(AppScope &scope);

    // ---- reading
    // "ST-" and one more than the highest number any stored reference holds, at least four digits.
    QCoro::Task<QString> getNextReference();
    // The same over the given references: the first "ST-" followed by digits in each counts, a
    // number too large to read counts as 0.
    static QString referenceAfter(const QStringList &references);
    QCoro::Task<std::optional<StockTake>> getById(QString id);
    // Its lines by product name.
    QCoro::Task<std::vector<StockTakeItem>> getItems(QString stockTakeId);
    // None when the stock take does not exist.
    QCoro::Task<std::optional<StockTakeWithItems>> getWithItems(QString id);
    // Every stock take, or those of `status` when it is given and not empty; newest date first.
    QCoro::Task<std::vector<StockTake>> getAll(std::optional<QString> status = {});
    // The tables the lists read, for their watches.
    static QStringList tables();

    // ---- what the create screen offers
    // Every active product by name, whatever any product screen is filtering by.
    QCoro::Task<std::vector<Product>> activeProducts();
    // The active categories by sort order, then name.
    QCoro::Task<std::vector<Category>> categories();

    // ---- writing
    // The stock take with a snapshot line for each chosen product (one per active variant of a
    // product with variants) and its store entry; returns its local id. scopeType "category"
    // takes the active products of the category scopeValue names, "product" the active products
    // among the ids scopeValue lists (comma-separated), anything else every active product.
    QCoro::Task<QString> create(DateTime date, std::optional<QString> notes, QString reference, QString scopeType,
                                std::optional<QString> scopeValue);
    // Stores the count and its variance, and queues the count for a stock take the server
    // knows. Nothing for an unknown line. Refused for a stock take that is completed or
    // cancelled: its counts are final.
    QCoro::Task<void> updateItemCount(QString itemId, double countedQuantity);
    // Refused unless in progress with every line counted.
    QCoro::Task<void> complete(QString id);
    // Refused once completed or cancelled.
    QCoro::Task<void> cancel(QString id);
    // Removes it with its lines; refused once completed. One the server knows is asked to cancel
    // it; one it never knew takes its unsent queued changes with it, and is refused while its
    // store entry is on its way.
    QCoro::Task<void> deleteStockTake(QString id);

    // The clock the creation and count times read; tests set it.
    void setClock(std::function<DateTime()> now) { m_now = std::move(now); }

    // The refusal while a stock take's store entry is on its way to the server.
    static QString beingSentMessage();
    // The refusal of a count on a completed or cancelled stock take.
    static QString countClosedMessage();

private:
    AppScope &m_scope;
    std::function<DateTime()> m_now;
};
