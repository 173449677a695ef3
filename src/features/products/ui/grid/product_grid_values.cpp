/*
 * Resolves a column key to the address of the row's own field, so a caller reads or writes that
 * field in place through one lookup.
 */
#include "features/products/ui/grid/product_grid_values.h"

const QString *ProductGridValues::text(QStringView key) const
{
    // Without the cast this would call itself forever; the other overload only takes an address,
    // and the return type restores const.
    return const_cast<ProductGridValues *>(this)->text(key);
}

QString *ProductGridValues::text(QStringView key)
{
    if (key == u"name")
        return &name;
    if (key == u"nameAr")
        return &nameAr;
    if (key == u"code")
        return &code;
    if (key == u"sellingPrice")
        return &sellingPrice;
    if (key == u"purchasePrice")
        return &purchasePrice;
    if (key == u"quantity")
        return &quantity;
    if (key == u"tax")
        return &tax;
    if (key == u"discount")
        return &discount;
    return nullptr;
}

const std::optional<QString> *ProductGridValues::choice(QStringView key) const
{
    return const_cast<ProductGridValues *>(this)->choice(key);
}

std::optional<QString> *ProductGridValues::choice(QStringView key)
{
    if (key == u"category")
        return &categoryId;
    if (key == u"brand")
        return &brandId;
    if (key == u"unit")
        return &unitId;
    // Null means the key is no choice column; a choice left unset gives a non-null pointer to an
    // empty optional.
    return nullptr;
}
