/*
 * Turns one order into a column of named rows inside a titled card. All of it happens in the
 * constructor, from the order as it stands then; no reference to the order is kept, so a changed
 * order needs a new card. Date, source and sync are always shown, while the rest appear when the
 * order has something to say. The object names let a single row be found from outside.
 */
#include "features/orders/ui/widgets/order_info_card.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "features/orders/ui/widgets/order_detail_row.h"
#include "shared/widgets/v_card.h"

#include <QVBoxLayout>

OrderInfoCard::OrderInfoCard(const Order &order, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orderInfoCard"));
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    // Made without a parent; it is handed to the card once its rows are in.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("orderInfoRows"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The rows are made without a parent too; adding them to the column, which is installed on the
    // body, gives them one.
    auto add = [&](const char *name, OrderDetailRow *row) {
        row->setObjectName(QString::fromLatin1(name));
        column->addWidget(row);
    };

    add("orderInfoDate",
        new OrderDetailRow(VIcons::calendar, tr(u"Date"_qs, u"التاريخ"_qs), Formatters::dateTime(order.createdAt)));
    // The row texts are used here, not the chip texts; the two differ for the counter in English.
    const OrderDetailLooks::Origin origin = OrderDetailLooks::origin(order.source);
    add("orderInfoSource", new OrderDetailRow(origin.icon, tr(u"Source"_qs, u"المصدر"_qs),
                                              tr(origin.rowEnglish, origin.rowArabic)));
    // Both branches use the same object name, so there is exactly one sync row.
    if (order.synced)
        add("orderInfoSync", new OrderDetailRow(OrderIcon::cloudCheck, tr(u"Sync"_qs, u"المزامنة"_qs),
                                                tr(u"Synced with server"_qs, u"متزامن مع السيرفر"_qs), nullptr,
                                                OrderDetailLooks::teal));
    else
        add("orderInfoSync", new OrderDetailRow(OrderIcon::cloudSync, tr(u"Sync"_qs, u"المزامنة"_qs),
                                                tr(u"Pending"_qs, u"قيد الانتظار"_qs), nullptr, OrderDetailLooks::red));
    // A missing id and an empty one are treated alike: no row. An id of "42" shows as "#42".
    if (order.serverId && !order.serverId->isEmpty())
        add("orderInfoServerId", new OrderDetailRow(VIcons::shield, tr(u"Server ID"_qs, u"رقم السيرفر"_qs),
                                                    u"#"_qs + *order.serverId, nullptr,
                                                    AppTheme::of(this).colorScheme.primary));
    if (order.couponCode && !order.couponCode->isEmpty())
        add("orderInfoCoupon", new OrderDetailRow(VIcons::invoice, tr(u"Coupon Code"_qs, u"رمز الكوبون"_qs),
                                                  *order.couponCode, nullptr, OrderDetailLooks::teal));
    // Tested apart from the code, so a discount without a code still gets its row. The minus is
    // put on by hand because the amount is positive here; zero gives no row.
    if (order.couponDiscount > 0)
        add("orderInfoCouponDiscount",
            new OrderDetailRow(VIcons::cash, tr(u"Coupon discount"_qs, u"قيمة الخصم"_qs),
                               u"-"_qs + Formatters::amount(order.couponDiscount), nullptr, OrderDetailLooks::red));
    // "none" gives no row and "full" the full text; any other value reads as partial. The return
    // date is looked at just inside this block, so it is not shown for an order marked "none".
    if (order.returnStatus != u"none") {
        add("orderInfoReturn",
            new OrderDetailRow(OrderIcon::returned, tr(u"Return"_qs, u"حالة الإرجاع"_qs),
                               order.returnStatus == u"full" ? tr(u"Fully returned"_qs, u"مرتجع كامل"_qs)
                                                             : tr(u"Partially returned"_qs, u"مرتجع جزئي"_qs),
                               nullptr, OrderDetailLooks::red));
        if (order.returnedAt)
            add("orderInfoReturnedAt", new OrderDetailRow(VIcons::calendar, tr(u"Returned at"_qs, u"تاريخ الإرجاع"_qs),
                                                          Formatters::dateTime(*order.returnedAt)));
    }

    auto *card = new VCard(body, this);
    card->setTitle(tr(u"Order Details"_qs, u"تفاصيل الطلب"_qs));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}

QList<OrderDetailRow *> OrderInfoCard::rows() const
{
    // Searched for in the widget tree at each call, nested children included, so it depends on the
    // rows staying below this card.
    return findChildren<OrderDetailRow *>();
}
