#include "features/purchase_invoices/ui/widgets/purchase_invoice_card_delegate.h"

#include "core/theme/app_theme.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_card.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

PurchaseInvoiceCardDelegate::PurchaseInvoiceCardDelegate(Rows rows, QObject *parent)
    : QStyledItemDelegate(parent), m_rows(std::move(rows))
{
}

void PurchaseInvoiceCardDelegate::setCell(int width, ListViewMode mode)
{
    m_width = width;
    m_mode = mode;
}

QSize PurchaseInvoiceCardDelegate::cellSize(const QWidget *widget) const
{
    const int cardWidth = m_mode == ListViewMode::compact ? m_width : m_width - gap;
    const int card = int(std::ceil(PurchaseInvoiceCard::height(PurchaseInvoiceCard::Look::of(widget), cardWidth)));
    // Compact lines sit on each other, a hairline between them.
    return {m_width, m_mode == ListViewMode::compact ? card - 8 : card + gap};
}

QSize PurchaseInvoiceCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return cellSize(option.widget);
}

QRectF PurchaseInvoiceCardDelegate::cardRect(const QRect &cell) const
{
    if (m_mode == ListViewMode::compact)
        return QRectF(cell).adjusted(0, -4, 0, 4);
    const qreal half = gap / 2.0;
    return QRectF(cell).adjusted(half, half, -half, -half);
}

void PurchaseInvoiceCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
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
    const PurchaseInvoice *invoice = index.isValid() && m_rows.invoiceAt ? m_rows.invoiceAt(row) : nullptr;
    if (invoice)
        PurchaseInvoiceCard(card, *invoice, m_rows.supplierNameAt ? m_rows.supplierNameAt(row) : std::nullopt,
                            PurchaseInvoiceCard::Look::of(option.widget))
            .paint(*painter);
}
