#pragma once

#include "features/supplier_payments/providers/supplier_payment_list_model.h"
#include "shared/widgets/v_document_card.h"
#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

// One supplier payment of the list, painted: at the start a red tile with the payment's icon, the
// supplier's name and, monospaced, the payment's number; at the end the amount in red over the
// date; then a row of badges (the invoice it pays or "Prepayment", the method, the sync state,
// the cheque number) and the notes on one line. Every card has one height, so the list reads only
// the pages it shows. Laid out from the start edge and mirrored right to left.
class SupplierPaymentCard
{
public:
    using Look = VDocumentCard::Look;

    struct Badge
    {
        VIconData icon;
        QString text;
        QColor color;
    };

    static constexpr qreal padding = 12;
    static constexpr qreal tileSide = 40;
    static constexpr QColor amountColor = app_colors_detail::argb(0xFFEF4444);

    // The name shown: the supplier's, or "Unknown supplier".
    static QString supplierText(const SupplierPaymentNames &names, bool rtl);
    // The payment number, or the first eight characters of the local id without one.
    static QString numberText(const SupplierPayment &payment);
    // The badges in their order; `muted` colours a method the list does not know.
    static std::vector<Badge> badges(const SupplierPayment &payment, const SupplierPaymentNames &names, bool rtl,
                                     const QColor &muted);
    // The notes the card shows: none when empty or when they mark a reversal.
    static QString notesText(const SupplierPayment &payment);

    static qreal height();
    static void paint(QPainter &painter, const QRectF &card, const SupplierPayment &payment,
                      const SupplierPaymentNames &names, const Look &look);
};
