#include "features/products/ui/widgets/variant_edit_sheet.h"

// A first form for the detail screen to build on: no sheet yet.
QCoro::Task<bool> VariantEditSheet::showVariantEditSheet(QWidget *, AppScope &, QString, std::optional<ProductVariant>)
{
    co_return false;
}
