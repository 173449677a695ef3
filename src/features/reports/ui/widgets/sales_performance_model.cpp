/*
 * Serves the ranked items to a view in the order given, without sorting them, and scales their
 * bars against the first.
 */
#include "features/reports/ui/widgets/sales_performance_model.h"

#include <algorithm>

void SalesPerformanceModel::setItems(std::vector<SalesPerformanceItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

double SalesPerformanceModel::barFraction(int row) const
{
    const double reference = m_items.empty() ? 0.0 : m_items.front().totalRevenue;
    // Negated so that a NaN reference gives 0 as well as a zero or negative one.
    if (!(reference > 0))
        return 0.0;
    // 50 against 200 gives 0.25; a row above the first is held at 1, a negative one at 0.
    return std::clamp(item(row).totalRevenue / reference, 0.0, 1.0);
}

int SalesPerformanceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant SalesPerformanceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return item(index.row()).name;
    return {};
}
