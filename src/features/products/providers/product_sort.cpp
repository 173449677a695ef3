/*
 * Holds the fixed table of sort orders, with their query names and labels in two languages.
 */
#include "features/products/providers/product_sort.h"

const QList<ProductSortInfo> &ProductSortInfo::all()
{
    static const QList<ProductSortInfo> sorts{
        {ProductSort::nameAsc, "nameAsc", u"Name (A-Z)"_qs, u"الاسم (أ-ي)"_qs},
        {ProductSort::priceAsc, "priceAsc", u"Price (Lowest)"_qs, u"السعر (الأقل)"_qs},
        {ProductSort::priceDesc, "priceDesc", u"Price (Highest)"_qs, u"السعر (الأعلى)"_qs},
        {ProductSort::newest, "newest", u"Newest"_qs, u"الأحدث"_qs},
    };
    return sorts;
}

const ProductSortInfo &ProductSortInfo::of(ProductSort sort)
{
    // The enum value is the index, so the table must keep the enum's order: priceDesc is 2, the
    // third entry.
    return all()[int(sort)];
}
