/*
 * Judges what a typed row amounts to: untouched, still incomplete, or ready to become a product.
 * Each answer is worked out afresh from `values`, so nothing has to be refreshed after an edit.
 * toNewProduct turns a number it can't read into 0 without a word, so isComplete has to be asked
 * first.
 */
#include "features/products/ui/grid/entry_row.h"

#include "core/utils/local_days.h"
#include "core/utils/number_text.h"
#include "features/products/ui/widgets/product_form_values.h"

#include <array>

namespace {
const std::array<QStringView, 8> textKeys{u"name",          u"nameAr",   u"code", u"sellingPrice",
                                          u"purchasePrice", u"quantity", u"tax",  u"discount"};
// The selling price is left out because isComplete holds it to a stricter rule: these cells may be
// empty, the price may not.
const std::array<QStringView, 4> otherNumberKeys{u"purchasePrice", u"quantity", u"tax", u"discount"};

double numberOrZero(const QString &text)
{
    return NumberText::read(text).value_or(0);
}
} // namespace

EntryRow::EntryRow() : values(startingValues()) {}

const ProductGridValues &EntryRow::startingValues()
{
    static const ProductGridValues start = [] {
        ProductGridValues v;
        v.quantity = QStringLiteral("1");
        v.tax = QStringLiteral("0");
        v.discount = QStringLiteral("0");
        return v;
    }();
    return start;
}

bool EntryRow::holdsEntry() const
{
    if (values.categoryId || values.brandId || values.unitId || values.expiryDate)
        return true;
    // The comparison is with the starting texts, not with emptiness: an untouched quantity "1" is
    // no entry, but clearing it is one, since "" differs from "1".
    const ProductGridValues &start = startingValues();
    for (QStringView key : textKeys)
        if (values.text(key)->trimmed() != start.text(key)->trimmed())
            return true;
    return false;
}

bool EntryRow::isComplete() const
{
    if (values.name.trimmed().isEmpty())
        return false;
    // A price of 0 passes; a text that gives no number, or a negative one, keeps the row
    // incomplete.
    const std::optional<double> price = NumberText::read(values.sellingPrice);
    if (!price || *price < 0)
        return false;
    for (QStringView key : otherNumberKeys)
        if (!NumberText::readCell(*values.text(key)).readable())
            return false;
    return true;
}

NewProduct EntryRow::toNewProduct() const
{
    NewProduct product;
    product.name = values.name.trimmed();
    product.nameAr = ProductFormValues::trimmedOrNone(values.nameAr);
    product.code = ProductFormValues::trimmedOrNone(values.code);
    product.sellingPrice = numberOrZero(values.sellingPrice);
    product.purchasePrice = numberOrZero(values.purchasePrice);
    product.quantity = numberOrZero(values.quantity);
    product.tax = numberOrZero(values.tax);
    product.discount = numberOrZero(values.discount);
    product.categoryId = values.categoryId;
    product.brandId = values.brandId;
    product.unitId = values.unitId;
    if (values.expiryDate)
        product.expiryDate = LocalDays::midnight(*values.expiryDate);
    return product;
}
