/*
 * Sizes and paints the cells of the order list from one stored width and mode, so that the size
 * hint and the painted card agree.
 */
#include "features/purchase_orders/ui/widgets/purchase_order_card_delegate.h"

#include "features/purchase_orders/providers/purchase_order_list_model.h"
#include "features/purchase_orders/ui/widgets/purchase_order_card.h"
#include "shared/widgets/v_card_cell.h"

#include <QPainter>

#include <cmath>

PurchaseOrderCardDelegate::PurchaseOrderCardDelegate(const PurchaseOrderListModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

// Only stores the values; no size change is signalled, so the view has to lay its items out again
// afterwards.
void PurchaseOrderCardDelegate::setCell(int width, ListViewMode mode)
{
    m_width = width;
    m_mode = mode;
}

QSize PurchaseOrderCardDelegate::cellSize(const QWidget *widget) const
{
    // Compact cards fill the cell; the other modes give up the gap, so a 360 wide cell holds a 350
    // wide card.
    const int cardWidth = m_mode == ListViewMode::compact ? m_width : m_width - gap;
    // Rounded up, since rounding down could clip the card.
    const int card = int(std::ceil(PoCard::height(PoCard::Look::of(widget), cardWidth)));
    return {m_width, VCardCell::height(card, m_mode, gap)};
}

QSize PurchaseOrderCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return cellSize(option.widget);
}

QRectF PurchaseOrderCardDelegate::cardRect(const QRect &cell) const
{
    return VCardCell::cardRect(cell, m_mode, gap);
}

void PurchaseOrderCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const QRectF card = cardRect(option.rect);
    VCardCell::paintFrame(*painter, option, card, m_mode);
    const int row = index.row();
    // A row without an order yet keeps just its frame.
    if (const PurchaseOrder *order = index.isValid() ? m_model.orderAt(row) : nullptr)
        PoCard(card, *order, m_model.supplierNameAt(row), PoCard::Look::of(option.widget)).paint(*painter);
}
