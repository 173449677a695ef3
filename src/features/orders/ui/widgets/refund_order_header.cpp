/*
 * Builds a read-only card with two rows: the order's reference beside its time, and the grand
 * total beneath. Everything is read from the order in the constructor and no label is kept as a
 * member, so showing another order, or the words in another language, takes a new header.
 */
#include "features/orders/ui/widgets/refund_order_header.h"

#include "core/utils/formatters.h"
#include "features/orders/data/order_text.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

RefundOrderHeader::RefundOrderHeader(const Order &order, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("refundOrderHeader"));
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *first = new QHBoxLayout;
    VText *reference = OrderDetailLooks::text(tr(u"Order #"_qs, u"طلب #"_qs) + OrderText::referenceNumber(order.id),
                                              AppTypeScale::bodyMedium, body, 600);
    reference->setObjectName(QStringLiteral("refundOrderReference"));
    // The stretch of 1 gives the reference the spare width, which pushes the time to the far edge;
    // the total's row works the same way.
    first->addWidget(reference, 1);
    VText *time = OrderDetailLooks::muted(Formatters::dateTime(order.createdAt), AppTypeScale::bodySmall, body);
    time->setObjectName(QStringLiteral("refundOrderTime"));
    first->addWidget(time);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->addWidget(OrderDetailLooks::text(tr(u"Grand Total"_qs, u"الإجمالي النهائي"_qs), AppTypeScale::bodyMedium,
                                             body),
                      1);
    VText *total = OrderDetailLooks::text(Formatters::amount(order.orderAmount), AppTypeScale::titleMedium, body, 700);
    total->setObjectName(QStringLiteral("refundOrderTotal"));
    // A fixed direction keeps the parts of the amount in one order when the screen around it runs
    // right to left.
    total->setLayoutDirection(Qt::LeftToRight);
    second->addWidget(total);
    column->addLayout(second);

    auto *card = new VCard(body, this);
    card->setTitle(tr(u"Order Details"_qs, u"تفاصيل الطلب"_qs));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}
