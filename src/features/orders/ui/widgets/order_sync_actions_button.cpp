/*
 * A button that opens the repair sheet for an order's sync trouble and hides itself when the order
 * offers no repair. The constructor and setOrder() both end in refreshShown(), so visibility
 * follows the order held.
 */
#include "features/orders/ui/widgets/order_sync_actions_button.h"

#include "features/orders/data/order_sync_actions.h"
#include "features/orders/ui/widgets/order_card_layout.h"
#include "features/orders/ui/widgets/order_icons.h"
#include "features/orders/ui/widgets/order_sync_actions_sheet.h"
#include "features/orders/ui/widgets/order_tones.h"

OrderSyncActionsButton::OrderSyncActionsButton(AppScope &scope, Order order, QWidget *parent)
    : VButton(OrderCardLayout::repairLabel(), VButtonVariant::outlined, VButtonSize::sm, parent), m_scope(scope),
      m_order(std::move(order))
{
    setObjectName(QStringLiteral("orderSyncActionsButton"));
    setColor(OrderTones::notSent);
    setIcon(OrderIcons::toIcon(OrderIcon::syncProblem));
    // The order is read from the member at press time, so the sheet gets the one last set.
    setOnPressed([this] { OrderSyncActionsSheet::show(this, m_scope, m_order); });
    refreshShown();
}

void OrderSyncActionsButton::setOrder(Order order)
{
    m_order = std::move(order);
    refreshShown();
}

VButtonSpec OrderSyncActionsButton::look() const
{
    VButtonSpec styled = VButton::look();
    styled.border = AppColors::withOpacity(OrderTones::notSent, 0.4);
    return styled;
}

void OrderSyncActionsButton::refreshShown()
{
    // Shown again only inside a parent: a parentless button made visible would open a window.
    if (!OrderSyncActions::offersRepair(m_order))
        hide();
    else if (isHidden() && parentWidget())
        show();
}
