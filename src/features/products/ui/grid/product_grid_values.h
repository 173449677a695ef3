#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

// What one row of a bulk grid holds while it is edited: the texts as typed, the chosen
// category, brand and unit (local ids) and the expiry day. Both grids read and write it by
// column key, so the cells and the model need not know which grid they serve.
struct ProductGridValues
{
    QString name;
    QString nameAr;
    QString code;
    QString sellingPrice;
    QString purchasePrice;
    QString quantity;
    QString tax;
    QString discount;
    std::optional<QString> categoryId;
    std::optional<QString> brandId;
    std::optional<QString> unitId;
    std::optional<QDate> expiryDate;

    // The text of a text or number column; null for other keys.
    const QString *text(QStringView key) const;
    QString *text(QStringView key);
    // The id of "category", "brand" or "unit"; null for other keys.
    const std::optional<QString> *choice(QStringView key) const;
    std::optional<QString> *choice(QStringView key);

    bool operator==(const ProductGridValues &) const = default;
};
