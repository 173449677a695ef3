/*
 * Draws a row's frame first, then its payment if the model has one, and gives the view the same
 * size for every row. The mode and gap go into both the cell size and the card rectangle, so a
 * card fits its cell only while the two calculations use the same values.
 */
#include "features/supplier_payments/ui/widgets/supplier_payment_card_delegate.h"

#include "features/supplier_payments/providers/supplier_payment_list_model.h"
#include "features/supplier_payments/ui/widgets/supplier_payment_card.h"
#include "shared/widgets/v_card_cell.h"

#include <QPainter>

#include <cmath>

SupplierPaymentCardDelegate::SupplierPaymentCardDelegate(const SupplierPaymentListModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

// Only stores the values: it neither repaints nor emits sizeHintChanged, so the caller has to make
// the view lay out again.
void SupplierPaymentCardDelegate::setCell(int width, ListViewMode mode)
{
    m_width = width;
    m_mode = mode;
}

QSize SupplierPaymentCardDelegate::cellSize() const
{
    return {m_width, VCardCell::height(int(std::ceil(SupplierPaymentCard::height())), m_mode, gap)};
}

QSize SupplierPaymentCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return cellSize();
}

void SupplierPaymentCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const QRectF card = VCardCell::cardRect(option.rect, m_mode, gap);
    VCardCell::paintFrame(*painter, option, card, m_mode);
    const int row = index.row();
    if (const SupplierPayment *payment = index.isValid() ? m_model.paymentAt(row) : nullptr)
        SupplierPaymentCard::paint(*painter, card, *payment, m_model.namesAt(row),
                                   SupplierPaymentCard::Look::of(option.widget));
}
