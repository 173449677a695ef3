/*
 * Seeds a test database with catalogue rows and stock takes, and gives tests short ways to read
 * them back. Products, variants, categories and prepared stock takes are inserted straight into
 * their tables, while create() goes through the repository as the application would. The seeding
 * methods return the id of the new row, which later calls take to link lines to products or to
 * read a stock take again. Repository, inserts and readers share the one database reached through
 * the scope, and the helpers wait for the coroutines, so a test reads as plain steps in order.
 */
#pragma once

#include "features/stock_take/data/stock_take_repository.h"

#include "catalogue_writes.h"
#include "db_probe.h"
#include "minimal_rows.h"
#include "test_scope.h"

#include "core/app_scope.h"
#include "sync_queue_table.h"

#include <QUuid>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// A shop signed in where nothing answers (the engine paused), holding the products and variants
// a stock take counts and stock takes in any state a test needs.
struct StockTakeShop
{
    // Must stay the first member: db and takes are references obtained from it, and members are
    // initialised in the order they are declared and destroyed in reverse.
    TestScope scope;
    AppDatabase &db = scope.database();
    StockTakeRepository &takes = scope.appScope().service<StockTakeRepository>();

    static inline const DateTime march5 = DateTime::parseLocal(u"2026-03-05 14:20:00"_qs);

    StockTakeShop()
    {
        signInOffline(scope);
        scope.clock().set(march5);
        // The clock is read at each call, so moving scope.clock() in a test also moves the
        // repository's time. The lambda holds this, so the shop has to stay at its address while
        // the repository can still call it.
        takes.setClock([this] { return scope.clock().now(); });
    }

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    static SqlValue orNull(const std::optional<QString> &text) { return text ? SqlValue(*text) : SqlValue(); }

    // Field order matters: the short product() overload fills name, quantity and serverId by
    // position.
    struct ProductSpec
    {
        QString name;
        double quantity = 0;
        std::optional<QString> serverId{};
        bool active = true;
        std::optional<QString> categoryId{};
        bool hasVariants = false;
        QString code{};
    };
    QString product(const ProductSpec &p)
    {
        const QString id = newId();
        // An empty code is stored as NULL, not as empty text. The row is marked synced even when
        // it has no server id.
        MinimalRows::insert(db, u"products"_qs, id,
                            {{u"server_id"_qs, orNull(p.serverId)},
                             {u"name"_qs, p.name},
                             {u"quantity"_qs, p.quantity},
                             {u"active"_qs, qint64(p.active)},
                             {u"category_id"_qs, orNull(p.categoryId)},
                             {u"has_variants"_qs, qint64(p.hasVariants)},
                             {u"code"_qs, p.code.isEmpty() ? SqlValue() : SqlValue(p.code)},
                             {u"synced"_qs, qint64(1)}});
        return id;
    }
    QString product(const QString &name, double quantity, std::optional<QString> serverId = {})
    {
        return product(ProductSpec{name, quantity, std::move(serverId)});
    }
    // The variant is tied to its product by the local id that product() returned, not by a server
    // id. The product's has_variants column is not touched here, so a test that needs it sets
    // hasVariants in the ProductSpec.
    QString variant(const QString &productId, const QString &name, double quantity, qint64 sortOrder,
                    bool active = true, std::optional<QString> serverId = {})
    {
        const QString id = newId();
        MinimalRows::insert(db, u"product_variants"_qs, id,
                            {{u"product_id"_qs, productId},
                             {u"server_id"_qs, orNull(serverId)},
                             {u"name"_qs, name},
                             {u"quantity"_qs, quantity},
                             {u"sort_order"_qs, sortOrder},
                             {u"active"_qs, qint64(active)}});
        return id;
    }
    QString category(const QString &name, qint64 sortOrder = 0)
    {
        const QString id = newId();
        MinimalRows::insert(db, u"categories"_qs, id, {{u"name"_qs, name}, {u"sort_order"_qs, sortOrder}});
        return id;
    }

    // The date passed is march5 even when a test has moved the clock, and the reference is the
    // same on each call unless one is given.
    QString create(const QString &scopeType = u"full"_qs, std::optional<QString> scopeValue = {},
                   std::optional<QString> notes = {}, const QString &reference = u"ST-0001"_qs)
    {
        return await(takes.create(march5, std::move(notes), reference, scopeType, std::move(scopeValue)));
    }
    // A stored stock take with a status, server id and lines of the test's choosing; each line is
    // {product, system quantity, counted quantity or none when never counted}.
    struct LineSpec
    {
        QString productId;
        double system;
        // No value and 0.0 are different cases: {id, 5} is a line never counted, {id, 5, 0.0} a
        // line counted and found empty.
        std::optional<double> counted{};
        std::optional<QString> variantId{};
        QString name = u"Line"_qs;
    };
    QString stored(const QString &status, const std::optional<QString> &serverId, const std::vector<LineSpec> &lines,
                   const QString &reference = u"ST-0001"_qs, const QString &scopeType = u"full"_qs,
                   qint64 date = 1772700000)
    {
        const QString id = newId();
        // synced is 1 exactly when a server id is given, so a stock take without one is stored as
        // not synced.
        MinimalRows::insert(db, u"stock_takes"_qs, id,
                            {{u"server_id"_qs, orNull(serverId)},
                             {u"reference"_qs, reference},
                             {u"status"_qs, status},
                             {u"scope_type"_qs, scopeType},
                             {u"date"_qs, date},
                             {u"synced"_qs, qint64(serverId.has_value())}});
        for (const LineSpec &l : lines) {
            // A line never counted still stores 0 as its count: a system quantity of 5 gives a
            // variance of -5, just as a real count of 0 would. Only counted_at, NULL in the first
            // case, tells the two apart.
            const double counted = l.counted.value_or(0.0);
            MinimalRows::insert(db, u"stock_take_items"_qs, newId(),
                                {{u"stock_take_id"_qs, id},
                                 {u"product_id"_qs, l.productId},
                                 {u"variant_id"_qs, orNull(l.variantId)},
                                 {u"product_name"_qs, l.name},
                                 {u"system_quantity"_qs, l.system},
                                 {u"counted_quantity"_qs, counted},
                                 {u"variance"_qs, counted - l.system},
                                 {u"counted_at"_qs, l.counted ? SqlValue(qint64(1772700100)) : SqlValue()}});
        }
        return id;
    }

    std::vector<StockTakeItem> items(const QString &id) { return await(takes.getItems(id)); }
    // The id must belong to a stored stock take, since value() is called without a check.
    StockTake take(const QString &id) { return await(takes.getById(id)).value(); }
    std::vector<SyncQueueData> queue() { return queuedChanges(scope); }
    double stock(const QString &table, const QString &id)
    {
        // A table name cannot be bound as a parameter, so it is joined into the text while the id
        // is bound. The row must exist, because the first result is read unchecked.
        return await(db.rawSelect(u"SELECT quantity FROM "_qs + table + u" WHERE id = ?"_qs, {id}))[0].real(u"quantity");
    }
};

// What an operation answered: nothing, or the text form of what it threw.
template <class T> QString stockTakeRefusalOf(QCoro::Task<T> &&task)
{
    try {
        await(std::move(task));
    } catch (const StockTakeValidationException &e) {
        return e.textForm();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    // An empty string means the operation went through, so a test can compare the result with an
    // empty text to expect success.
    return {};
}
