#pragma once

#include "core/theme/app_colors.h"

#include <QStyledItemDelegate>

class OrderListModel;
struct Order;

// The dense line of the order list's compact layout, one per row of OrderListModel: a sync
// mark while the server lacks the order, the number ("#" and the server id, or the first eight
// characters of the local id in capitals), the time and the amount at the end, the three
// sharing the width 2 : 3 : 2. Lines are parted by thin dividers. A row whose page is still
// being read is drawn empty.
class OrderCompactDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int lineHeight = 48;
    static constexpr QColor unsyncedColor = app_colors_detail::argb(0xFFF57C00);

    OrderCompactDelegate(const OrderListModel &model, QObject *parent = nullptr);

    // Whether the line carries the sync mark.
    static bool showsSyncMark(const Order &order);
    // The three texts of a line: number, time, amount.
    static QStringList texts(const Order &order);

    void setWidth(int width) { m_width = width; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const OrderListModel &m_model;
    int m_width = 320;
};
