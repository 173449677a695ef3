#pragma once

#include "features/reports/data/sales_performance_repository.h"

#include <QAbstractListModel>

// The ranked rows of the sales performance report, in the server's order, with the revenue the
// bars are measured against: the first row's.
class SalesPerformanceModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setItems(std::vector<SalesPerformanceItem> items);
    const SalesPerformanceItem &item(int row) const { return m_items[std::size_t(row)]; }
    // The share of the first row's revenue the row's bar fills, 0 to 1; 0 for every row when the
    // first row's revenue is not above 0.
    double barFraction(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<SalesPerformanceItem> m_items;
};
