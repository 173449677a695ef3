#include "features/stock/data/stock_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/current_error.h"
#include "products_table.h"

#include <QDebug>

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

using json = nlohmann::ordered_json;

namespace {

const QString kStockLog = QStringLiteral("StockRepository: ");

// The rows every stock read is over: the active products that keep stock. A service item is a
// products row of type "service"; it has no stock to list, count, value or run low.
const QString kStockedRows = QStringLiteral("active = 1 AND product_type <> 'service'");

QString orderOf(StockSort sort)
{
    switch (sort) {
    case StockSort::name:
        return u"name, id"_qs;
    case StockSort::quantityAsc:
        return u"quantity, name, id"_qs;
    case StockSort::quantityDesc:
        return u"quantity DESC, name, id"_qs;
    case StockSort::valueDesc:
        // Sorted by the database, not page by page: a page sorted on its own would interleave
        // with the next one.
        return u"purchase_price * quantity DESC, name, id"_qs;
    }
    return u"name, id"_qs;
}

std::vector<Product> products(SqlConnection &c, const QString &sql, const SqlArgs &args)
{
    std::vector<Product> out;
    c.forEachRow(sql, args, [&out](const SqlRow &row) { out.push_back(ProductsTable::map(row)); });
    return out;
}

// Whether a queued increase of the product was made within the window: its payload's
// quantity_delta does not start with a minus sign. The key's "_" is escaped, so only that key
// matches.
bool followsRecentIncrease(SqlConnection &c, const QString &productId, qint64 since)
{
    const std::optional<SqlRow> row = c.selectFirst(
        u"SELECT id FROM sync_queue WHERE entity_type = ? AND entity_id = ? AND payload LIKE ? ESCAPE '\\' "
        u"AND payload NOT LIKE ? ESCAPE '\\' AND created_at > ? ORDER BY id DESC LIMIT 1"_qs,
        {QString::fromLatin1(StockRepository::entityType), productId, u"%\"quantity\\_delta\":%"_qs,
         u"%\"quantity\\_delta\":-%"_qs, since});
    return row.has_value();
}

} // namespace

StockRepository::StockRepository(AppScope &scope) : StockRepository(scope.appDatabase(), scope.syncQueueDao()) {}

StockRepository::StockRepository(AppDatabase &db, SyncQueueDao &queue, std::function<DateTime()> clock)
    : m_db(db), m_queue(queue), m_now(std::move(clock))
{
}

QStringList StockRepository::watchedTables()
{
    return {ProductsTable::sqlName()};
}

std::vector<Product> StockRepository::stockPage(SqlConnection &c, const QString &search, StockSort sort, int offset,
                                                int limit)
{
    QString sql = u"SELECT * FROM products WHERE "_qs + kStockedRows;
    SqlArgs args;
    if (!search.isEmpty()) {
        sql += u" AND (name LIKE ?1 OR code LIKE ?1 OR name_ar LIKE ?1)"_qs;
        args.push_back(u'%' + search + u'%');
    }
    // A bare "?" after "?1" is numbered on from it.
    sql += u" ORDER BY "_qs + orderOf(sort) + u" LIMIT ? OFFSET ?"_qs;
    args.push_back(qint64(std::max(limit, 0)));
    args.push_back(qint64(std::max(offset, 0)));
    return products(c, sql, args);
}

std::vector<Product> StockRepository::lowStockPage(SqlConnection &c, int threshold, int offset, int limit)
{
    return products(c,
                    u"SELECT * FROM products WHERE "_qs + kStockedRows +
                        u" AND quantity <= ? ORDER BY quantity, name, id LIMIT ? OFFSET ?"_qs,
                    {double(threshold), qint64(std::max(limit, 0)), qint64(std::max(offset, 0))});
}

QCoro::Task<std::vector<Product>> StockRepository::getStockPage(QString search, StockSort sort, int offset, int limit)
{
    auto reading = m_db.run([search, sort, offset, limit](SqlConnection &c) {
        return stockPage(c, search, sort, offset, limit);
    });
    co_return co_await reading;
}

QCoro::Task<std::vector<Product>> StockRepository::getLowStockPage(int threshold, int offset, int limit)
{
    auto reading = m_db.run(
        [threshold, offset, limit](SqlConnection &c) { return lowStockPage(c, threshold, offset, limit); });
    co_return co_await reading;
}

QCoro::Task<StockSummary> StockRepository::getStockSummary(int threshold)
{
    auto reading = m_db.run([threshold](SqlConnection &c) {
        const SqlRow row = *c.selectFirst(u"SELECT COUNT(*) AS n, TOTAL(purchase_price * quantity) AS value, "
                                          u"TOTAL(quantity <= ?) AS low FROM products WHERE "_qs +
                                              kStockedRows,
                                          {double(threshold)});
        return StockSummary{row.integer(u"n"), row.real(u"value"), qint64(row.real(u"low"))};
    });
    co_return co_await reading;
}

QCoro::Task<double> StockRepository::adjustStock(StockAdjustment adjustment)
{
    if (!std::isfinite(adjustment.quantity) || adjustment.quantity <= 0)
        throw std::invalid_argument("The adjustment quantity must be a positive number");
    const DateTime now = m_now();
    auto writing = m_queue.transaction([adjustment, now](SqlConnection &c, SyncQueueDao::Writer &queue) -> double {
        const std::optional<Product> product = c.selectSingle<ProductsTable>(u"id = ?"_qs, {adjustment.productId});
        if (!product)
            throw StockStateException(StockStateException::Kind::productNotFound, u"Product not found"_qs);
        const double change = adjustment.increase ? adjustment.quantity : -adjustment.quantity;
        const double current = product->quantity;
        if (current + change < 0)
            throw StockStateException(StockStateException::Kind::belowZero, u"Cannot decrease stock below 0"_qs);
        const double ratio = current > 0 ? adjustment.quantity / current : 0.0;
        if (adjustment.quantity > maxAdjustment || ratio > maxAdjustmentRatio)
            throw StockAdjustmentTooLargeException(adjustment.productId, change, current);

        QString notes = adjustment.notes.value_or(QString());
        if (!adjustment.increase) {
            try {
                if (followsRecentIncrease(c, adjustment.productId, now.toUnixSeconds() - recentIncreaseSeconds))
                    notes = QString::fromLatin1(reversalMarker) + notes;
            } catch (const std::exception &) {
                // Only a hint for whoever reads the server's history: the adjustment goes on.
                qWarning().noquote() << kStockLog + u"recent increase not looked up: "_qs + currentError();
            }
        }

        const double updated = current + change;
        c.execute(u"UPDATE products SET quantity = ?, synced = 0, updated_at = ? WHERE id = ?"_qs,
                  {updated, now.toUnixSeconds(), adjustment.productId});
        c.markTablesChanged({ProductsTable::sqlName()});

        // A product the server does not know yet is named by its local id: the push waits for its
        // create and sends the server id then, so the change is never lost.
        json payload = json::object();
        payload["product_id"] = product->serverId && !product->serverId->isEmpty()
                                    ? PayloadResolver::serverIdJson(*product->serverId)
                                    : json(adjustment.productId.toStdString());
        payload["quantity_delta"] = change;
        payload["reason"] = StockAdjustment::reasonName(adjustment.reason).toStdString();
        if (!notes.isEmpty())
            payload["notes"] = notes.toStdString();
        queue.enqueue(QueuedChange(QString::fromLatin1(endpoint), adjustment.productId, QString::fromLatin1(entityType),
                                   u"POST"_qs, u"update"_qs, QString::fromStdString(payload.dump())));
        return updated;
    });
    co_return co_await writing;
}
