#pragma once

#include "core/db/date_time.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class AppDatabase;
class AppScope;
class SqlConnection;
class SyncQueueDao;
struct Product;

// The starting quantities of many products at once (a scope service). The quantity is set
// outright, and every product's new quantity and its queued update commit in one transaction.
class OpeningInventoryRepository
{
public:
    static constexpr const char *endpoint = "/product/update";
    static constexpr int priority = 2;

    // A product's local id and its new quantity, in the order the user first changed them.
    using Entries = std::vector<std::pair<QString, double>>;

    explicit OpeningInventoryRepository(AppScope &scope);
    OpeningInventoryRepository(AppDatabase &db, SyncQueueDao &queue, std::function<DateTime()> clock = &DateTime::now);

    void setClock(std::function<DateTime()> now) { m_now = std::move(now); }

    // Active products by name, `limit` from `offset`; with a search text only those whose name,
    // Arabic name or code contains it, letters compared in lower case.
    QCoro::Task<std::vector<Product>> getProductsPage(QString search, int offset, int limit);
    static std::vector<Product> productsPage(SqlConnection &c, const QString &search, int offset, int limit);

    // Sets each quantity (synced false, updated now) and queues one "/product/update" per
    // product, priority 2, in the entries' order; a product that no longer exists is neither
    // changed nor queued. Returns how many were written. A failure writes and queues nothing.
    QCoro::Task<int> updateQuantities(Entries entries);

private:
    AppDatabase &m_db;
    SyncQueueDao &m_queue;
    std::function<DateTime()> m_now;
};
