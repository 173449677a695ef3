/*
 * Holds the one header row that starts each export and the template and names the failing column
 * in import problems; other code relies on its cell order.
 */
#include "features/products/data/product_csv.h"

const QStringList &ProductCsv::header()
{
    static const QStringList cells{
        QStringLiteral("Code"),          QStringLiteral("Name (EN)"),      QStringLiteral("Name (AR)"),
        QStringLiteral("Selling Price"), QStringLiteral("Purchase Price"), QStringLiteral("Quantity"),
        QStringLiteral("Tax%"),          QStringLiteral("Discount"),       QStringLiteral("Discount Type"),
        QStringLiteral("Category"),      QStringLiteral("Brand"),          QStringLiteral("Unit")};
    return cells;
}
