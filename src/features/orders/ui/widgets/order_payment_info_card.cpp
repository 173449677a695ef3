/*
 * Builds a titled card of two rows from an order: the payment method with its icon, and the order
 * status shown as a badge. Everything is made in the constructor from the order passed in, so a
 * changed order needs a new card.
 */
#include "features/orders/ui/widgets/order_payment_info_card.h"

#include "core/l10n/app_localizations.h"
#include "features/orders/providers/order_receipt.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "features/orders/ui/widgets/order_detail_row.h"
#include "features/pos/ui/widgets/interface_messages.h"
#include "shared/widgets/order_status_badge.h"
#include "shared/widgets/v_card.h"

#include <QVBoxLayout>

OrderPaymentInfoCard::OrderPaymentInfoCard(const Order &order, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orderPaymentInfoCard"));
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The method's name follows the interface's message catalogue, as the reprinted receipt does.
    const bool english = InterfaceMessages::of(this).isEnglish();
    // Kept as a member because methodRow() hands it out; the status row needs no such access and
    // stays local.
    m_method = new OrderDetailRow(OrderDetailLooks::paymentIcon(order.paymentMethod),
                                  tr(u"Payment Method"_qs, u"طريقة الدفع"_qs),
                                  OrderReceipt::paymentLabel(order.paymentMethod, english));
    m_method->setObjectName(QStringLiteral("orderPaymentMethod"));
    column->addWidget(m_method);
    auto *badge = new OrderStatusBadge(order.orderStatus, OrderStatusBadge::Size::small);
    badge->setObjectName(QStringLiteral("orderPaymentStatusBadge"));
    // The value text is left empty because the badge, passed as the last argument, stands in its
    // place.
    auto *status = new OrderDetailRow(VIcons::filter, tr(u"Order Status"_qs, u"حالة الطلبات"_qs), QString(), badge);
    status->setObjectName(QStringLiteral("orderPaymentStatus"));
    column->addWidget(status);

    auto *card = new VCard(body, this);
    // The card's title repeats the first row's label, so a change of wording belongs in both
    // places.
    card->setTitle(tr(u"Payment Method"_qs, u"طريقة الدفع"_qs));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}
