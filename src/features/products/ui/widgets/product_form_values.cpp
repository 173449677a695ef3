/*
 * Carries a product through the form as text and back. fromProduct writes the stored values into
 * texts, the accept functions judge them, and toNewProduct parses them; toChanges builds on
 * toNewProduct and compares with the loaded product to find what was emptied. Parsing replaces
 * unreadable numbers instead of reporting them, so accepted must hold before either conversion.
 */
#include "features/products/ui/widgets/product_form_values.h"

#include "core/utils/number_text.h"

#include <QDateTime>
#include <QTime>

namespace {
// A checked text: empty reads as 0.
double realOf(const QString &text)
{
    return NumberText::read(text).value_or(0.0);
}

// Takes plain ASCII digits only, so "-5", "+5" and "1.5" give none. Empty text and a number too
// large for 64 bits give none as well; callers that must tell these apart test for empty first.
std::optional<qint64> wholeOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (QChar ch : trimmed)
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
} // namespace

std::optional<QString> ProductFormValues::trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

ProductFormValues ProductFormValues::fromProduct(const Product &product)
{
    ProductFormValues values;
    values.name = product.name;
    values.nameAr = product.nameAr.value_or(QString());
    values.code = product.code.value_or(QString());
    values.sellingPrice = NumberText::write(product.sellingPrice);
    values.purchasePrice = NumberText::write(product.purchasePrice);
    values.quantity = NumberText::write(product.quantity);
    values.tax = NumberText::write(product.tax);
    values.discount = NumberText::write(product.discount);
    // Written without a fraction part, because wholeOf refuses the dot of a text like "12.0".
    values.reorderLevel = QString::number(product.reorderLevel);
    values.expiryAlertDays = product.expiryAlertDays ? QString::number(*product.expiryAlertDays) : QString();
    values.discountType = product.discountType;
    values.categoryId = product.categoryId;
    values.brandId = product.brandId;
    values.unitId = product.unitId;
    values.expiryDate = product.expiryDate;
    values.multiUnitEnabled = product.multiUnitEnabled;
    return values;
}

bool ProductFormValues::nameAccepted(const QString &text)
{
    return !text.trimmed().isEmpty();
}

bool ProductFormValues::priceAccepted(const QString &text)
{
    const std::optional<double> value = NumberText::read(text);
    return value && *value >= 0;
}

bool ProductFormValues::sellingPriceAccepted(const QString &text)
{
    return text.trimmed().isEmpty() || priceAccepted(text);
}

bool ProductFormValues::numberAccepted(const QString &text)
{
    return NumberText::readCell(text).readable();
}

bool ProductFormValues::wholeNumberAccepted(const QString &text)
{
    // The empty test comes first, since wholeOf answers none both for an empty text and for a bad
    // one.
    return text.trimmed().isEmpty() || wholeOf(text).has_value();
}

// Maps Arabic-Indic and Persian digits to ASCII, the only digits wholeOf reads, and drops
// everything else. U+0663 U+0660 becomes "30": 0x0663 - 0x0660 is 3, added to '0'.
QString ProductFormValues::digitsOnly(const QString &text)
{
    QString digits;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= u'0' && u <= u'9')
            digits.append(ch);
        else if (u >= 0x0660 && u <= 0x0669)
            digits.append(QChar(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            digits.append(QChar(u'0' + (u - 0x06F0)));
    }
    return digits;
}

// The Arabic name, the code and the choices are not checked here, as they may be left out.
bool ProductFormValues::accepted() const
{
    return nameAccepted(name) && sellingPriceAccepted(sellingPrice) && numberAccepted(purchasePrice) &&
           numberAccepted(quantity) && numberAccepted(tax) && numberAccepted(discount) &&
           wholeNumberAccepted(reorderLevel) && wholeNumberAccepted(expiryAlertDays);
}

NewProduct ProductFormValues::toNewProduct() const
{
    NewProduct product;
    product.name = name.trimmed();
    product.nameAr = trimmedOrNone(nameAr);
    product.code = trimmedOrNone(code);
    product.sellingPrice = realOf(sellingPrice);
    product.purchasePrice = realOf(purchasePrice);
    product.quantity = realOf(quantity);
    product.tax = realOf(tax);
    product.discount = realOf(discount);
    product.discountType = discountType;
    product.categoryId = categoryId;
    product.brandId = brandId;
    product.unitId = unitId;
    // An empty reorder level becomes 0, while empty alert days below stay absent, so "not set"
    // remains different from 0.
    product.reorderLevel = wholeOf(reorderLevel).value_or(0);
    product.expiryDate = expiryDate;
    product.expiryAlertDays = wholeOf(expiryAlertDays);
    product.multiUnitEnabled = multiUnitEnabled;
    return product;
}

ProductChanges ProductFormValues::toChanges(const Product &loaded) const
{
    const NewProduct values = toNewProduct();
    ProductChanges changes;
    changes.purchasePrice = values.purchasePrice;
    changes.quantity = values.quantity;
    changes.sellingPrice = values.sellingPrice;
    changes.tax = values.tax;
    changes.name = values.name;
    // A text the user emptied is sent as cleared; one the product never had stays not given.
    const auto emptiedOrGiven = [](const std::optional<QString> &typed, const std::optional<QString> &stored) {
        // With "A1" stored and nothing typed, the result is an empty string; with nothing stored
        // either, it stays absent. A typed text is passed on as it is.
        return typed || !stored || stored->isEmpty() ? typed : std::optional<QString>(QString());
    };
    changes.nameAr = emptiedOrGiven(values.nameAr, loaded.nameAr);
    changes.code = emptiedOrGiven(values.code, loaded.code);
    changes.discount = values.discount;
    changes.discountType = values.discountType;
    changes.categoryId = values.categoryId;
    changes.brandId = values.brandId;
    changes.unitId = values.unitId;
    changes.reorderLevel = values.reorderLevel;
    changes.expiryDate = values.expiryDate;
    // An absent date alone does not say whether one was removed. The flag is set only when the
    // product had a date and the form has none; the alert days below work the same way.
    changes.clearExpiryDate = !values.expiryDate && loaded.expiryDate.has_value();
    changes.expiryAlertDays = values.expiryAlertDays;
    changes.clearExpiryAlertDays = !values.expiryAlertDays && loaded.expiryAlertDays.has_value();
    changes.multiUnitEnabled = values.multiUnitEnabled;
    return changes;
}
