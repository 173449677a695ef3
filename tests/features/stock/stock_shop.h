/*
 * Gives the stock tests a shop to work on: a signed-in scope, its database, and the two stock
 * repositories taken from the same scope. Tests make products straight in the table with
 * product(), call a repository, and then read the effect back with row() and queue(). Both
 * repositories take their time from the scope's clock, so a test decides what time they see.
 */
#pragma once

#include "features/stock/data/opening_inventory_repository.h"
#include "features/stock/data/stock_repository.h"

#include "catalogue_writes.h"
#include "db_probe.h"
#include "minimal_rows.h"
#include "test_scope.h"

#include "core/db/app_database.h"
#include "products_table.h"
#include "sync_queue_table.h"

#include <QUuid>

#include <nlohmann/json.hpp>

#include <optional>

// A signed-in shop whose engine never pushes on its own, with products made to measure and the
// stock repositories on a clock of the test's choosing.
struct StockShop
{
    // Must stay the first member: the references below are initialised from it, in the order of
    // declaration.
    TestScope scope;
    AppDatabase &db = scope.database();
    StockRepository &stock = scope.appScope().service<StockRepository>();
    OpeningInventoryRepository &opening = scope.appScope().service<OpeningInventoryRepository>();

    StockShop()
    {
        signInOffline(scope);
        // The clock is asked anew on every call, so a test may move it at any time. The function
        // holds on to this shop, which therefore has to stay where it was built.
        stock.setClock([this] { return scope.clock().now(); });
        opening.setClock([this] { return scope.clock().now(); });
        // The queue stamps rows with the real time; the window is measured on the same clock.
        scope.clock().set(DateTime::now());
    }

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    // Tests fill in only what matters to them, with designated initialisers, which C++ requires in
    // the order the fields are declared here.
    struct ProductRow
    {
        QString name = u"Tea"_qs;
        double quantity = 0;
        double purchasePrice = 1;
        std::optional<QString> serverId = std::nullopt;
        std::optional<QString> code = std::nullopt;
        std::optional<QString> nameAr = std::nullopt;
        bool active = true;
        bool hasVariants = false;
        QString productType = u"physical"_qs;
    };
    QString product(const ProductRow &s)
    {
        const QString id = newId();
        // A text that was not given is stored as an empty SqlValue rather than an empty string, so
        // having no server id stays distinct from having a blank one.
        const auto orNull = [](const std::optional<QString> &t) { return t ? SqlValue(*t) : SqlValue(); };
        // Every product starts out synced, at version 4 and with an old updated_at, so a later
        // write to any of them stands out.
        MinimalRows::insert(db, u"products"_qs, id,
                            {{u"name"_qs, s.name},
                             {u"quantity"_qs, s.quantity},
                             {u"purchase_price"_qs, s.purchasePrice},
                             {u"server_id"_qs, orNull(s.serverId)},
                             {u"code"_qs, orNull(s.code)},
                             {u"name_ar"_qs, orNull(s.nameAr)},
                             {u"active"_qs, qint64(s.active)},
                             {u"has_variants"_qs, qint64(s.hasVariants)},
                             {u"product_type"_qs, s.productType},
                             {u"synced"_qs, qint64(1)},
                             {u"version"_qs, qint64(4)},
                             {u"updated_at"_qs, qint64(1700000000)}});
        return id;
    }
    // The short form for tests that care only about the stock and perhaps the server id; the other
    // fields keep their defaults.
    QString product(double quantity, std::optional<QString> serverId = std::nullopt)
    {
        ProductRow s;
        s.quantity = quantity;
        s.serverId = std::move(serverId);
        return product(s);
    }
    Product row(const QString &id)
    {
        // at(0) throws when no row has the id, so a missing product ends the test instead of
        // yielding an empty one.
        return await(db.select(ProductsTable{}, u"id = ?"_qs, {id})).at(0);
    }
    std::vector<SyncQueueData> queue() { return queuedChanges(scope); }
};
