/*
 * Holds one product being edited in the grid as two copies: the product as stored and the field
 * values as typed. Comparing them tells whether the row is dirty and yields the changes to save.
 * Once saved, takeSaved() folds those changes into the stored copy.
 */
#include "features/products/ui/grid/edit_row.h"

#include "core/utils/local_days.h"
#include "core/utils/number_text.h"
#include "features/products/ui/widgets/product_form_values.h"

#include <optional>

namespace {

double readOr(const QString &text, double stored)
{
    // Text that does not read as a number counts as the stored value, so it neither marks the row
    // dirty nor gets saved.
    return NumberText::read(text).value_or(stored);
}

std::optional<QDate> storedDay(const Product &product)
{
    if (!product.expiryDate)
        return std::nullopt;
    return LocalDays::calendarDay(*product.expiryDate);
}

} // namespace

// The values are built from m_product because the parameter has been moved from by then, which
// requires m_product to be declared before m_values.
EditRow::EditRow(Product product) : m_product(std::move(product)), m_values(startingValues(m_product)) {}

QString EditRow::moneyText(double value)
{
    return NumberText::writeFixed(value, 2);
}

ProductGridValues EditRow::startingValues(const Product &product)
{
    ProductGridValues values;
    values.name = product.name;
    values.nameAr = product.nameAr.value_or(QString());
    values.code = product.code.value_or(QString());
    values.sellingPrice = moneyText(product.sellingPrice);
    values.purchasePrice = moneyText(product.purchasePrice);
    values.quantity = NumberText::write(product.quantity);
    values.tax = moneyText(product.tax);
    values.discount = moneyText(product.discount);
    values.categoryId = product.categoryId;
    values.brandId = product.brandId;
    values.unitId = product.unitId;
    values.expiryDate = storedDay(product);
    return values;
}

bool EditRow::isDirty() const
{
    const Product &p = m_product;
    const ProductGridValues &v = m_values;
    // Figures are compared as numbers, so another spelling of the same amount is no edit. A
    // missing code equals an empty field.
    return readOr(v.sellingPrice, p.sellingPrice) != p.sellingPrice ||
           readOr(v.purchasePrice, p.purchasePrice) != p.purchasePrice || readOr(v.tax, p.tax) != p.tax ||
           readOr(v.discount, p.discount) != p.discount || readOr(v.quantity, p.quantity) != p.quantity ||
           v.code.trimmed() != p.code.value_or(QString()) || v.categoryId != p.categoryId || v.brandId != p.brandId ||
           v.unitId != p.unitId || v.expiryDate != storedDay(p);
}

double EditRow::quantityDelta() const
{
    // With 10 stored, "12.5" gives 2.5 and an unreadable text gives 0.
    return readOr(m_values.quantity, m_product.quantity) - m_product.quantity;
}

ProductChanges EditRow::changes() const
{
    const Product &p = m_product;
    const ProductGridValues &v = m_values;
    // The names, reorder level and other values not set here stay ungiven, so applyTo() leaves the
    // stored ones alone.
    ProductChanges c;
    c.sellingPrice = readOr(v.sellingPrice, p.sellingPrice);
    c.purchasePrice = readOr(v.purchasePrice, p.purchasePrice);
    c.quantity = readOr(v.quantity, p.quantity);
    c.tax = readOr(v.tax, p.tax);
    c.discount = readOr(v.discount, p.discount);
    c.code = ProductFormValues::trimmedOrNone(v.code);
    c.categoryId = v.categoryId;
    c.brandId = v.brandId;
    c.unitId = v.unitId;
    if (v.expiryDate) {
        // The same day keeps the stored time of day; only a new day is stored at its midnight.
        c.expiryDate = v.expiryDate == storedDay(p) ? *p.expiryDate : LocalDays::midnight(*v.expiryDate);
    } else {
        // Asks for a clear only when there is a stored date to remove.
        c.clearExpiryDate = p.expiryDate.has_value();
    }
    return c;
}

void EditRow::takeSaved(const ProductChanges &changes, const ProductGridValues &sent)
{
    Product &p = m_product;
    changes.applyTo(p);
    p.synced = false;
    // The fields are refilled only if nobody typed during the save. If 10 was sent and the field
    // now says 12, the 12 stays and still differs from the stored 10, so the row remains dirty.
    if (m_values == sent)
        m_values = startingValues(p);
}
