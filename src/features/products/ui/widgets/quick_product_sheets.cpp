#include "features/products/ui/widgets/quick_product_sheets.h"

QCoro::Task<void> QuickProductSheets::showQuickAddProduct(QWidget *, AppScope &)
{
    co_return;
}

QCoro::Task<std::optional<Product>> QuickProductSheets::showQuickEditProduct(QWidget *, AppScope &, Product)
{
    co_return std::nullopt;
}
