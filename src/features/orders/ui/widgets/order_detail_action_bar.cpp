/*
 * Builds the order detail's buttons once, from the status passed in, and keeps no copy of that
 * status, so a changed status needs a new bar. OrderStatusFlow decides which of the optional
 * buttons exist, and one that is not made leaves its pointer null. The caller's actions go through
 * orNothing() on their way to the buttons, so an unset action still gives a button that can be
 * pressed.
 */
#include "features/orders/ui/widgets/order_detail_action_bar.h"

#include "features/orders/providers/order_status_flow.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icons.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// An outlined button whose caption, icon and outline all take the red accent.
class RedOutlinedButton : public VButton
{
public:
    RedOutlinedButton(const QString &label, QWidget *parent)
        : VButton(label, VButtonVariant::outlined, VButtonSize::lg, parent)
    {
        setColor(OrderDetailLooks::red);
    }
    VButtonSpec look() const override
    {
        // Starts from the base look and replaces just the border, whatever border the base chose.
        VButtonSpec styled = VButton::look();
        styled.border = OrderDetailLooks::red;
        return styled;
    }
};

// A button is enabled exactly when it has an action, and these are always enabled.
std::function<void()> orNothing(std::function<void()> action)
{
    return action ? action : std::function<void()>([] {});
}
} // namespace

OrderDetailActionBar::OrderDetailActionBar(const QString &status, Actions actions, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orderActionBar"));
    // Hides QObject::tr inside this constructor; each caption is picked once, here.
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_print = new VButton(tr(u"Print Receipt"_qs, u"طباعة الإيصال"_qs), VButtonVariant::primary, VButtonSize::lg, this);
    m_print->setObjectName(QStringLiteral("orderPrintButton"));
    m_print->setDsIcon(VIcons::print);
    m_print->setFullWidth(true);
    m_print->setOnPressed(orNothing(actions.print));
    row->addWidget(m_print, 1);
    // Without a successor the print button is alone in the row and its stretch of 1 fills it; with
    // one, the equal stretches share the width.
    if (!OrderStatusFlow::successors(status).isEmpty()) {
        m_changeStatus =
            new VButton(tr(u"Change Status"_qs, u"تغيير الحالة"_qs), VButtonVariant::outlined, VButtonSize::lg, this);
        m_changeStatus->setObjectName(QStringLiteral("orderChangeStatusButton"));
        m_changeStatus->setDsIcon(VIcons::edit);
        m_changeStatus->setFullWidth(true);
        m_changeStatus->setOnPressed(orNothing(actions.changeStatus));
        row->addWidget(m_changeStatus, 1);
    }
    column->addLayout(row);

    // Tested apart from the successors; the button joins the column after the row, so it sits
    // below it.
    if (OrderStatusFlow::isRefundable(status)) {
        m_refund = new RedOutlinedButton(tr(u"Refund Order"_qs, u"استرجاع طلب"_qs), this);
        m_refund->setObjectName(QStringLiteral("orderRefundButton"));
        m_refund->setDsIcon(VIcons::exchange);
        m_refund->setFullWidth(true);
        m_refund->setOnPressed(orNothing(actions.refund));
        column->addWidget(m_refund);
    }
}
