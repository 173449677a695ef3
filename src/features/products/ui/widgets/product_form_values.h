#pragma once

#include "core/db/date_time.h"
#include "features/products/data/product_repository.h"

#include <QDate>
#include <QString>

#include <optional>

// What the product form holds: the texts as typed and the choices as made. It fills itself from
// a stored product, tells which texts would be refused, and turns into the values of a create or
// an edit.
struct ProductFormValues
{
    QString name;
    QString nameAr;
    QString code;
    QString sellingPrice;
    QString purchasePrice;
    QString quantity;
    QString tax;
    QString discount;
    QString reorderLevel;
    QString expiryAlertDays;
    QString discountType = QStringLiteral("flat");
    std::optional<QString> categoryId;
    std::optional<QString> brandId;
    std::optional<QString> unitId;
    std::optional<DateTime> expiryDate;
    bool multiUnitEnabled = false;

    // Reals with a fraction part ("12.0"), whole levels as digits, absent texts empty.
    static ProductFormValues fromProduct(const Product &product);

    // The trimmed name is not empty.
    static bool nameAccepted(const QString &text);
    // A number that is 0 or more: the rule of every price a user must fill in.
    static bool priceAccepted(const QString &text);
    // Empty, or a price that passes `priceAccepted`.
    static bool sellingPriceAccepted(const QString &text);
    // Empty, or a number: a typed "abc" must not pass for 0.
    static bool numberAccepted(const QString &text);
    // Empty, or a whole number that fits.
    static bool wholeNumberAccepted(const QString &text);
    // The trimmed text, or none when nothing is left.
    static std::optional<QString> trimmedOrNone(const QString &text);
    // Only the digits of a typed text, as the whole-number fields keep them.
    static QString digitsOnly(const QString &text);

    // Every text passes its check.
    bool accepted() const;

    NewProduct toNewProduct() const;
    // An emptied Arabic name, code or alert days, and a choice left at none, keep what `loaded`
    // stores; a removed expiry date clears the stored one.
    ProductChanges toChanges(const Product &loaded) const;
};
