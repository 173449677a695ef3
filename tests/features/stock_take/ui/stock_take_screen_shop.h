/*
 * Sets up a shop for the stock take screen tests and reads it back. Rows for products, categories,
 * stock takes and their lines go straight into the tables, without passing through the repository
 * under test. The writers return the new row's id, which the readers and the expected paths then
 * use. Routing and the window come from the order screens' fixture; the accessors here add the
 * current path and a typed view of the current page.
 */
#pragma once

#include "features/orders/ui/order_screen_fixture.h"

#include "db_probe.h"
#include "minimal_rows.h"

#include "features/stock_take/data/stock_take_repository.h"
#include "sync_queue_table.h"

#include <optional>
#include <vector>

// The application's routes in a window over a shop whose stock takes are written as rows, as an
// earlier session or the pull would have left them.
struct StockTakeScreenShop : OrderScreenShop
{
    using OrderScreenShop::OrderScreenShop;

    AppDatabase &db() { return scope.database(); }
    StockTakeRepository &takes() { return scope.appScope().service<StockTakeRepository>(); }

    // Leaving the code empty stores NULL rather than an empty text.
    QString product(const QString &name, double quantity, bool active = true, const QString &code = {})
    {
        const QString id = newId();
        MinimalRows::insert(db(), u"products"_qs, id,
                            {{u"name"_qs, name},
                             {u"quantity"_qs, quantity},
                             {u"active"_qs, qint64(active)},
                             {u"code"_qs, code.isEmpty() ? SqlValue() : SqlValue(code)}});
        return id;
    }
    QString category(const QString &name, const std::optional<QString> &nameAr = {})
    {
        const QString id = newId();
        MinimalRows::insert(db(), u"categories"_qs, id,
                            {{u"name"_qs, name}, {u"name_ar"_qs, nameAr ? SqlValue(*nameAr) : SqlValue()}});
        return id;
    }

    // The defaults describe one full count in progress that the server does not know. The date, in
    // Unix seconds, is the same for every take that names none, so a test about order must set it.
    struct Take
    {
        QString reference = u"ST-0001"_qs;
        QString status = u"in_progress"_qs;
        QString scopeType = u"full"_qs;
        std::optional<QString> notes{};
        std::optional<QString> serverId{};
        qint64 date = 1772700000;
    };
    // Leave counted unset for a line nobody has counted yet; a counted quantity of zero is a
    // different thing.
    struct Line
    {
        QString name;
        double system;
        std::optional<double> counted{};
    };
    QString take(const Take &t, const std::vector<Line> &lines = {})
    {
        const QString id = newId();
        MinimalRows::insert(db(), u"stock_takes"_qs, id,
                            {{u"reference"_qs, t.reference},
                             {u"status"_qs, t.status},
                             {u"scope_type"_qs, t.scopeType},
                             {u"notes"_qs, t.notes ? SqlValue(*t.notes) : SqlValue()},
                             {u"server_id"_qs, t.serverId ? SqlValue(*t.serverId) : SqlValue()},
                             {u"date"_qs, t.date}});
        for (const Line &l : lines) {
            // An uncounted line is stored as counted 0: with 8 in the system its variance is -8,
            // the same as for a line counted and found empty. Whether counted_at is NULL is what
            // tells the two apart.
            const double counted = l.counted.value_or(0.0);
            // The product id is made up on the spot and matches no product row; the line carries
            // the name itself.
            MinimalRows::insert(db(), u"stock_take_items"_qs, newId(),
                                {{u"stock_take_id"_qs, id},
                                 {u"product_id"_qs, newId()},
                                 {u"product_name"_qs, l.name},
                                 {u"system_quantity"_qs, l.system},
                                 {u"counted_quantity"_qs, counted},
                                 {u"variance"_qs, counted - l.system},
                                 {u"counted_at"_qs, l.counted ? SqlValue(qint64(1772700100)) : SqlValue()}});
        }
        return id;
    }

    std::vector<StockTakeItem> items(const QString &id) { return await(takes().getItems(id)); }
    // Gives an empty text when no row has this id.
    QString status(const QString &id) { return texts(db(), u"SELECT status FROM stock_takes WHERE id = ?"_qs, {id}).value(0); }
    QString path() const { return router ? router->currentPath() : QString(); }
    // Null before there is a router and also when the current page is of another type, so callers
    // must check it.
    template <class T> T *screen() const { return router ? qobject_cast<T *>(router->currentPage()) : nullptr; }
};
