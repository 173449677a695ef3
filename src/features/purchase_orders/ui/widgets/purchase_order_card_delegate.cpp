#include "features/purchase_orders/ui/widgets/purchase_order_card_delegate.h"

#include "core/theme/app_theme.h"
#include "features/purchase_orders/providers/purchase_order_list_model.h"
#include "features/purchase_orders/ui/widgets/purchase_order_card.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

PurchaseOrderCardDelegate::PurchaseOrderCardDelegate(const PurchaseOrderListModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

void PurchaseOrderCardDelegate::setCell(int width, ListViewMode mode)
{
    m_width = width;
    m_mode = mode;
}

QSize PurchaseOrderCardDelegate::cellSize(const QWidget *widget) const
{
    const int cardWidth = m_mode == ListViewMode::compact ? m_width : m_width - gap;
    const int card = int(std::ceil(PoCard::height(PoCard::Look::of(widget), cardWidth)));
    // Compact lines sit on each other, a hairline between them.
    return {m_width, m_mode == ListViewMode::compact ? card - 8 : card + gap};
}

QSize PurchaseOrderCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return cellSize(option.widget);
}

QRectF PurchaseOrderCardDelegate::cardRect(const QRect &cell) const
{
    if (m_mode == ListViewMode::compact)
        return QRectF(cell).adjusted(0, -4, 0, 4);
    const qreal half = gap / 2.0;
    return QRectF(cell).adjusted(half, half, -half, -half);
}

void PurchaseOrderCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const AppTheme &theme = AppTheme::of(option.widget);
    const QRectF card = cardRect(option.rect);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_mode == ListViewMode::compact) {
        if (hovered)
            painter->fillRect(option.rect, AppColors::withOpacity(theme.colorScheme.primary, 0.06));
        painter->setPen(QPen(theme.mode.border, AppStroke::hairline));
        const qreal bottom = option.rect.bottom() + 0.5;
        painter->drawLine(QPointF(option.rect.left(), bottom), QPointF(option.rect.right(), bottom));
    } else {
        QPainterPath frame;
        frame.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::cardBorder, AppRadius::cardBorder);
        painter->fillPath(frame, theme.mode.card);
        painter->setPen(QPen(hovered ? AppColors::withOpacity(theme.colorScheme.primary, 0.5) : theme.mode.border,
                             AppStroke::hairline));
        painter->drawPath(frame);
    }
    painter->restore();
    const int row = index.row();
    if (const PurchaseOrder *order = index.isValid() ? m_model.orderAt(row) : nullptr)
        PoCard(card, *order, m_model.supplierNameAt(row), PoCard::Look::of(option.widget)).paint(*painter);
}
