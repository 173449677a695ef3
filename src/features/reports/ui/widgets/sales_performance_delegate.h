#pragma once

#include <QStyledItemDelegate>

// Paints a ranked row: the rank in its circle (gold, silver and bronze for the first three), the
// name over its bar and the units and orders, and the revenue in green at the end.
class SalesPerformanceDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int rowHeight = 72;

    // The rank's colour: gold, silver, bronze, or none (the neutral colours) from the fourth on.
    static std::optional<QColor> rankColor(int rank);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
