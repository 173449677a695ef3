#include "features/products/ui/grid/product_grid_column_dialog.h"

QCoro::Task<std::optional<QStringList>>
ProductGridColumnDialog::choose(QWidget *, const std::vector<ProductGridColumn> &, QStringList)
{
    co_return std::nullopt;
}
