/*
 * Pages through active products and saves a batch of opening quantities for them. The paged read
 * is a static query on a given connection, so code already holding one can run it directly. A save
 * checks the whole batch first, then updates the rows and queues their changes inside one queue
 * transaction, so that neither is kept without the other.
 */
#include "features/stock/data/opening_inventory_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"
#include "products_table.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

using json = nlohmann::ordered_json;

OpeningInventoryRepository::OpeningInventoryRepository(AppScope &scope)
    : OpeningInventoryRepository(scope.appDatabase(), scope.syncQueueDao())
{
}

OpeningInventoryRepository::OpeningInventoryRepository(AppDatabase &db, SyncQueueDao &queue,
                                                       std::function<DateTime()> clock)
    : m_db(db), m_queue(queue), m_now(std::move(clock))
{
}

std::vector<Product> OpeningInventoryRepository::productsPage(SqlConnection &c, const QString &search, int offset,
                                                              int limit)
{
    QString sql = u"SELECT * FROM products WHERE active = 1"_qs;
    SqlArgs args;
    if (!search.isEmpty()) {
        // A plain containment test: the text's "%" and "_" are characters like any other here.
        sql += u" AND (instr(lower(name), lower(?1)) > 0 OR instr(lower(COALESCE(name_ar, '')), lower(?1)) > 0 "
               u"OR instr(lower(COALESCE(code, '')), lower(?1)) > 0)"_qs;
        args.push_back(search);
    }
    // The bare marks number on from the highest parameter so far: with a search, ?1 serves all
    // three tests and LIMIT and OFFSET are ?2 and ?3; without one they are ?1 and ?2. The order of
    // args fits both cases.
    sql += u" ORDER BY name, id LIMIT ? OFFSET ?"_qs;
    // SQLite takes a negative LIMIT as no limit, so -1 is raised to 0 and gives an empty page.
    args.push_back(qint64(std::max(limit, 0)));
    args.push_back(qint64(std::max(offset, 0)));
    std::vector<Product> out;
    c.forEachRow(sql, args, [&out](const SqlRow &row) { out.push_back(ProductsTable::map(row)); });
    return out;
}

QCoro::Task<std::vector<Product>> OpeningInventoryRepository::getProductsPage(QString search, int offset, int limit)
{
    auto reading =
        m_db.run([search, offset, limit](SqlConnection &c) { return productsPage(c, search, offset, limit); });
    co_return co_await reading;
}

QCoro::Task<int> OpeningInventoryRepository::updateQuantities(Entries entries)
{
    // NaN < 0 is false, hence the separate finite test; one bad entry rejects the batch before the
    // transaction begins.
    for (const auto &[id, quantity] : entries)
        if (!std::isfinite(quantity) || quantity < 0)
            throw std::invalid_argument("An opening quantity must be a number of 0 or more");
    const qint64 now = m_now().toUnixSeconds();
    auto writing = m_queue.transaction([entries, now](SqlConnection &c, SyncQueueDao::Writer &queue) {
        int written = 0;
        for (const auto &[id, quantity] : entries) {
            const int changed = c.execute(u"UPDATE products SET quantity = ?, synced = 0, updated_at = ? WHERE id = ?"_qs,
                                          {quantity, now, id});
            // A product deleted meanwhile: an update of it would only fail on the server.
            if (changed == 0)
                continue;
            // An id listed twice is written, queued and counted twice, and its last quantity
            // stays.
            ++written;
            json payload = json::object();
            payload["id"] = id.toStdString();
            payload["quantity"] = quantity;
            queue.enqueue(QueuedChange(QString::fromLatin1(endpoint), id, u"product"_qs, u"POST"_qs, u"update"_qs,
                                       QString::fromStdString(payload.dump()), priority));
        }
        if (written > 0)
            c.markTablesChanged({ProductsTable::sqlName()});
        return written;
    });
    co_return co_await writing;
}
