/*
 * Sizes and paints the list cells for purchase invoices. The owner sets cell width and view mode
 * through setCell, and size and card rectangle follow from those. A card object is built for each
 * paint from what the row readers return.
 */
#include "features/purchase_invoices/ui/widgets/purchase_invoice_card_delegate.h"

#include "features/purchase_invoices/ui/widgets/purchase_invoice_card.h"
#include "shared/widgets/v_card_cell.h"

#include <QPainter>

#include <cmath>

PurchaseInvoiceCardDelegate::PurchaseInvoiceCardDelegate(Rows rows, QObject *parent)
    : QStyledItemDelegate(parent), m_rows(std::move(rows))
{
}

// Only stores the values; the view is not told here that sizes have changed.
void PurchaseInvoiceCardDelegate::setCell(int width, ListViewMode mode)
{
    m_width = width;
    m_mode = mode;
}

QSize PurchaseInvoiceCardDelegate::cellSize(const QWidget *widget) const
{
    // Outside compact mode the gap comes off the width: 360 gives a card of 350. This narrower
    // width decides whether the card stacks.
    const int cardWidth = m_mode == ListViewMode::compact ? m_width : m_width - gap;
    const int card = int(std::ceil(PurchaseInvoiceCard::height(PurchaseInvoiceCard::Look::of(widget), cardWidth)));
    return {m_width, VCardCell::height(card, m_mode, gap)};
}

QSize PurchaseInvoiceCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return cellSize(option.widget);
}

QRectF PurchaseInvoiceCardDelegate::cardRect(const QRect &cell) const
{
    return VCardCell::cardRect(cell, m_mode, gap);
}

void PurchaseInvoiceCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const QRectF card = cardRect(option.rect);
    VCardCell::paintFrame(*painter, option, card, m_mode);
    const int row = index.row();
    // Without a reader or an invoice, only the frame is drawn.
    const PurchaseInvoice *invoice = index.isValid() && m_rows.invoiceAt ? m_rows.invoiceAt(row) : nullptr;
    if (invoice)
        PurchaseInvoiceCard(card, *invoice, m_rows.supplierNameAt ? m_rows.supplierNameAt(row) : std::nullopt,
                            PurchaseInvoiceCard::Look::of(option.widget))
            .paint(*painter);
}
