#pragma once

#include <QList>
#include <QString>

// The orders of the product list; each goes to the page read by its name.
enum class ProductSort { nameAsc, priceAsc, priceDesc, newest };

struct ProductSortInfo
{
    ProductSort sort;
    const char *name;
    QString labelEn;
    QString labelAr;

    // In menu order.
    static const QList<ProductSortInfo> &all();
    static const ProductSortInfo &of(ProductSort sort);
};
