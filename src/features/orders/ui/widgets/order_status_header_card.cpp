/*
 * Builds the head of the order detail in two parts: a row with an icon tile, the titles and a
 * large status badge, and below it a wrapping set of chips. The chips are chosen by the order's
 * data in a fixed sequence, and chips() later reads them back from the widget tree, so no separate
 * list is kept. Everything is taken from the order at construction.
 */
#include "features/orders/ui/widgets/order_status_header_card.h"

#include "core/utils/formatters.h"
#include "features/orders/data/order_text.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "features/orders/ui/widgets/order_info_chip.h"
#include "shared/widgets/order_status_badge.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

OrderStatusHeaderCard::OrderStatusHeaderCard(const Order &order, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orderStatusHeader"));
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *tile = new VIconTile(44, 22, VIconTileTone::accentSoft, body);
    tile->setDsIcon(VIcons::invoice);
    top->addWidget(tile, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    VText *title = OrderDetailLooks::text(tr(u"Order #"_qs, u"طلب #"_qs) + OrderText::referenceNumber(order.id),
                                          AppTypeScale::titleLarge, body, 700);
    title->setObjectName(QStringLiteral("orderHeaderTitle"));
    title->setMaxLines(1);
    titles->addWidget(title);
    VText *time = OrderDetailLooks::muted(Formatters::dateTime(order.createdAt), AppTypeScale::bodySmall, body);
    time->setObjectName(QStringLiteral("orderHeaderTime"));
    titles->addWidget(time);
    // The titles take the spare width, which pushes the badge to the far end; the one-line limit
    // on the title keeps a long reference from making the row taller.
    top->addLayout(titles, 1);
    auto *badge = new OrderStatusBadge(order.orderStatus, OrderStatusBadge::Size::large, body);
    badge->setObjectName(QStringLiteral("orderHeaderStatus"));
    top->addWidget(badge, 0, Qt::AlignVCenter);
    column->addLayout(top);

    // Holds nothing but the chips, as a member, so that chips() can find them as its direct
    // children. A chip placed in a nested widget would be missed.
    m_chips = new QWidget(body);
    m_chips->setObjectName(QStringLiteral("orderHeaderChips"));
    auto *wrap = new VWrapLayout(m_chips, 6, 6);
    const bool english = OrderDetailLooks::english(this);
    const OrderDetailLooks::Origin origin = OrderDetailLooks::origin(order.source);
    // The origin chip has no condition, so the row has at least this one and a sync chip.
    wrap->addWidget(new OrderInfoChip(origin.icon, english ? origin.chipEnglish : origin.chipArabic, origin.accent));
    // One of the two sync chips appears in either case. The server id is looked at in the synced
    // branch alone, so an unsynced order shows "Pending sync" even if it has an id.
    if (!order.synced) {
        wrap->addWidget(new OrderInfoChip(OrderIcon::cloudSync, tr(u"Pending sync"_qs, u"قيد المزامنة"_qs),
                                          OrderDetailLooks::red));
    } else {
        // The id is optional and may also be empty; both cases fall back to plain "Synced". An id
        // of 42 gives "Synced · #42".
        const bool hasServerId = order.serverId && !order.serverId->isEmpty();
        const QString label = hasServerId ? tr(u"Synced · #"_qs, u"متزامن · #"_qs) + *order.serverId
                                          : tr(u"Synced"_qs, u"متزامن"_qs);
        wrap->addWidget(new OrderInfoChip(OrderIcon::cloudCheck, label, OrderDetailLooks::teal));
    }
    // Any other return status, an empty one included, adds no chip. This test also lets the label
    // below treat whatever isn't "full" as partial.
    if (order.returnStatus == u"full" || order.returnStatus == u"partial") {
        QString label = order.returnStatus == u"full" ? tr(u"Fully returned"_qs, u"مرتجع كامل"_qs)
                                                      : tr(u"Partially returned"_qs, u"مرتجع جزئي"_qs);
        // The return date is optional and is added after the label when known; the chip appears
        // without it too.
        if (order.returnedAt)
            label += u" · "_qs + Formatters::date(*order.returnedAt);
        wrap->addWidget(new OrderInfoChip(OrderIcon::returned, label, OrderDetailLooks::red));
    }
    // An empty code counts as no coupon, which avoids a chip with nothing after the colon.
    if (order.couponCode && !order.couponCode->isEmpty())
        wrap->addWidget(new OrderInfoChip(VIcons::invoice, tr(u"Coupon: "_qs, u"قسيمة: "_qs) + *order.couponCode,
                                          OrderDetailLooks::teal));
    column->addWidget(m_chips);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new VCard(body, this));
}

// Qt keeps children in the order they were added, so the list follows the sequence of the
// constructor. The search stops at direct children and leaves out widgets inside the chips.
QList<OrderInfoChip *> OrderStatusHeaderCard::chips() const
{
    return m_chips->findChildren<OrderInfoChip *>(QString(), Qt::FindDirectChildrenOnly);
}
