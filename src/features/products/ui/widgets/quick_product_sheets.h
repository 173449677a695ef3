#pragma once

#include "products_table.h"

#include <QCoroTask>

#include <optional>

class AppScope;
class QWidget;

// The two short product sheets: a product from a name and a price, and the four figures of one.
class QuickProductSheets
{
public:
    // Opens the quick add sheet over the window of `context`; completes when it closes.
    static QCoro::Task<void> showQuickAddProduct(QWidget *context, AppScope &scope);
    // Opens the quick edit sheet of `product`; completes when it closes, with the product as
    // saved, or none when nothing was saved.
    static QCoro::Task<std::optional<Product>> showQuickEditProduct(QWidget *context, AppScope &scope, Product product);
};
