#pragma once

#include "features/products/ui/grid/product_grid_column.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

// The "Columns" dialog of the bulk grids: a tick box per column that is not required, over a
// working copy of the visible set.
class ProductGridColumnDialog
{
public:
    // Completes with the working copy when Save closed the dialog, none on Cancel or dismissal.
    static QCoro::Task<std::optional<QStringList>>
    choose(QWidget *context, const std::vector<ProductGridColumn> &columns, QStringList visible);
};
