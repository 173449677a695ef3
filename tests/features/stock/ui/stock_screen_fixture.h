#pragma once

#include "features/orders/ui/order_screen_fixture.h"

#include "catalogue_writes.h"
#include "db_probe.h"

#include "features/stock/providers/low_stock_threshold_notifier.h"
#include "features/stock/providers/stock_list_state.h"
#include "products_table.h"
#include "product_variants_table.h"

#include <optional>

// The shop of the stock screens: products as the catalogue or a pull would have left them.
struct StockScreenShop : OrderScreenShop
{
    using OrderScreenShop::OrderScreenShop;

    struct Item
    {
        QString name = u"Tea"_qs;
        double quantity = 0;
        double purchasePrice = 1;
        std::optional<QString> nameAr{};
        bool hasVariants = false;
        std::optional<QString> serverId{};
    };
    QString add(const Item &item)
    {
        const QString id = newId();
        ProductsCompanion row = ProductsCompanion::insert(id, item.name, 10);
        row.quantity = item.quantity;
        row.purchasePrice = item.purchasePrice;
        row.nameAr = item.nameAr;
        row.hasVariants = item.hasVariants;
        row.serverId = item.serverId;
        row.synced = true;
        await(scope.database().run([row](SqlConnection &c) { c.insert(row); }));
        return id;
    }
    void addVariant(const QString &product, const QString &name, double quantity, qint64 reorderLevel, int sort)
    {
        ProductVariantsCompanion row;
        row.id = newId();
        row.productId = product;
        row.name = name;
        row.quantity = quantity;
        row.reorderLevel = reorderLevel;
        row.sortOrder = sort;
        await(scope.database().run([row](SqlConnection &c) { c.insert(row); }));
    }
    double stock(const QString &id)
    {
        return await(scope.database().rawSelect(u"SELECT quantity FROM products WHERE id = ?"_qs, {id}))[0].real(
            u"quantity");
    }
    qint64 queued() { return qint64(queuedChanges(scope).size()); }
    StockListState &state() { return scope.appScope().service<StockListState>(); }
    LowStockThresholdNotifier &threshold() { return scope.appScope().service<LowStockThresholdNotifier>(); }
};
