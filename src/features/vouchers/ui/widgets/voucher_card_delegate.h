#pragma once

#include "shared/widgets/list_view_mode.h"

#include <QStyledItemDelegate>

class VoucherListModel;
struct Voucher;

// Paints one voucher card per row of VoucherListModel, laid out for the view mode: a row card
// in the list and compact modes, a taller card in the grids. Nothing here is a widget per
// voucher. A row whose page is still being read is drawn as a blank card.
class VoucherCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The height of a card in the list modes.
    static constexpr int rowCardHeight = 96;

    VoucherCardDelegate(const VoucherListModel &model, QObject *parent = nullptr);

    // The size of every cell, the room between cards included (the view sets it on resize).
    void setCell(QSize cell, int spacing, ListViewMode mode);
    QSize cell() const { return m_cell; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintCard(QPainter &painter, const QRectF &card, const Voucher &v, const QWidget *widget, bool grid) const;

    const VoucherListModel &m_model;
    QSize m_cell{300, rowCardHeight + 10};
    int m_spacing = 10;
    ListViewMode m_mode = ListViewMode::list;
};
