/*
 * Lays out the payment buttons that fit a contact's roles and opens the matching payment route
 * when one is pressed. The constructor decides which buttons exist; both go through the same
 * open(), which differs only in the route name and passes the contact along.
 */
#include "features/contacts/ui/widgets/contact_payment_buttons.h"

#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "features/contacts/ui/widgets/contact_detail_colors.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icons.h"

#include <QHBoxLayout>
#include <QVariantMap>

ContactPaymentButtons::ContactPaymentButtons(QString contactId, QString contactName, bool customer, bool supplier,
                                             QWidget *parent)
    : QWidget(parent), m_contactId(std::move(contactId)), m_contactName(std::move(contactName))
{
    setObjectName(QStringLiteral("contactPaymentButtons"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto make = [&](const QString &english, const QString &arabic, VIconData icon, const QColor &color,
                    const QString &objectName, const QString &route) {
        auto *button = new VButton(ResponsiveContext::isRtl(this) ? arabic : english, VButtonVariant::primary,
                                   VButtonSize::md, this);
        button->setObjectName(objectName);
        button->setDsIcon(icon);
        button->setColor(color);
        button->setFullWidth(true);
        // The route is captured by value, because the string it refers to is gone once the
        // constructor ends.
        button->setOnPressed([this, route] { open(route); });
        // Equal stretch gives two buttons half the row each and lets a single one fill it.
        row->addWidget(button, 1);
        return button;
    };
    if (customer)
        m_receive = make(u"Receive Payment"_qs, u"استلام دفعة"_qs, VIcons::arrowDown, ContactDetailColors::receivePayment,
                         QStringLiteral("contactReceivePayment"), QStringLiteral("quick-receipt"));
    if (supplier)
        m_pay = make(u"Make Payment"_qs, u"تسليم دفعة"_qs, VIcons::arrowUp, AppTheme::of(this).colorScheme.primary,
                     QStringLiteral("contactMakePayment"), QStringLiteral("quick-payment"));
    // A contact with neither role gets no button, and a zero height keeps the bare row from taking
    // up space.
    if (isEmpty())
        setFixedHeight(0);
}

void ContactPaymentButtons::open(const QString &routeName)
{
    Router *router = Router::of(this);
    // Without a router around the widget a press does nothing.
    if (!router)
        return;
    // The contact travels in the extra map under these two keys, while the two other arguments
    // stay empty.
    const QVariantMap extra{{u"contactId"_qs, m_contactId}, {u"contactName"_qs, m_contactName}};
    router->pushNamed(routeName, {}, {}, extra);
}
