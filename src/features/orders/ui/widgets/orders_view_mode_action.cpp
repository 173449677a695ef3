/*
 * Builds a tool button with a popup menu of view modes and keeps both in step with a controller.
 * Choosing an entry calls setMode, and the controller's changed signal leads back to refresh,
 * which rewrites the icons, texts, fonts and the "current" property. The menu reads that property
 * when it styles an entry. Palette and layout direction changes run the same refresh, because the
 * drawn icons have their colour and mirroring fixed in them.
 */
#include "features/orders/ui/widgets/orders_view_mode_action.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QTransform>

namespace {
// Our line icons have no layout glyphs; these read closest to each mode.
VIconData iconOf(OrdersViewMode mode)
{
    switch (mode) {
    case OrdersViewMode::list:
        return VIcons::menu;
    case OrdersViewMode::grid2:
        return VIcons::grip;
    case OrdersViewMode::grid3:
        return VIcons::inventory;
    case OrdersViewMode::kanban:
        return VIcons::report;
    case OrdersViewMode::compact:
        return VIcons::invoice;
    }
    // Reached only by a value outside the named modes. With no default case in the switch, a
    // compiler can warn about a mode that is not handled.
    return VIcons::menu;
}

constexpr int iconPixels = 24;

// Draws the current mode's label in the primary colour; the font of each entry makes it bold.
class ModeMenu : public QMenu
{
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override
    {
        QMenu::initStyleOption(option, action);
        if (!action || !action->property("current").toBool())
            return;
        const QColor primary = AppTheme::of(this).colorScheme.primary;
        // Styles differ in the palette role they use for menu text, so the colour is set in all
        // three.
        option->palette.setColor(QPalette::Text, primary);
        option->palette.setColor(QPalette::WindowText, primary);
        option->palette.setColor(QPalette::ButtonText, primary);
    }
};
} // namespace

// The controller is kept by reference and must outlive the button. The menu is a child of the
// button and is deleted with it.
OrdersViewModeAction::OrdersViewModeAction(OrdersViewModeController &controller, QWidget *parent)
    : QToolButton(parent), m_controller(controller), m_menu(new ModeMenu(this))
{
    setObjectName(QStringLiteral("ordersViewModeAction"));
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setMenu(m_menu);
    m_menu->setObjectName(QStringLiteral("ordersViewModeMenu"));
    for (const OrdersViewModeInfo &info : OrdersViewModeInfo::all()) {
        const OrdersViewMode mode = info.mode;
        // The entries start without text; the refresh at the end of the constructor fills them in,
        // so it has to come after this loop.
        QAction *action = m_menu->addAction(QString());
        action->setObjectName(QStringLiteral("ordersViewMode_") + QLatin1String(info.storageKey));
        action->setData(int(mode));
        // Choosing the current mode writes it again, which changes nothing on screen.
        connect(action, &QAction::triggered, this, [this, mode] { m_controller.setMode(mode); });
    }
    connect(&m_controller, &OrdersViewModeController::changed, this, &OrdersViewModeAction::refresh);
    refresh();
}

// Gives null when no entry carries the mode.
QAction *OrdersViewModeAction::actionFor(OrdersViewMode mode) const
{
    for (QAction *action : m_menu->actions())
        if (action->data().toInt() == int(mode))
            return action;
    return nullptr;
}

QIcon OrdersViewModeAction::iconFor(OrdersViewMode mode, const QColor &color, bool rightToLeft)
{
    if (mode != OrdersViewMode::compact || !rightToLeft)
        return VIcon::toIcon(iconOf(mode), color);
    QPixmap drawn = VIcon::toPixmap(iconOf(mode), iconPixels, color, 2.0);
    // A horizontal scale of -1 flips the pixmap left to right and leaves its height alone.
    return QIcon(drawn.transformed(QTransform::fromScale(-1, 1)));
}

void OrdersViewModeAction::refresh()
{
    const AppTheme &theme = AppTheme::of(this);
    const bool rtl = ResponsiveContext::isRtl(this);
    const OrdersViewMode current = m_controller.mode();
    setToolTip(rtl ? QStringLiteral("طريقة العرض") : QStringLiteral("View mode"));
    setIcon(iconFor(current, theme.colorScheme.onSurface, rtl));
    // Qt does not pass a layout direction on to child windows, and a menu is one, so it is handed
    // over explicitly.
    m_menu->setLayoutDirection(layoutDirection());
    for (QAction *action : m_menu->actions()) {
        const auto mode = OrdersViewMode(action->data().toInt());
        const bool isCurrent = mode == current;
        action->setText(OrdersViewModeInfo::of(mode).label(rtl));
        action->setIcon(iconFor(mode, isCurrent ? theme.colorScheme.primary : theme.colorScheme.onSurface, rtl));
        QFont font = action->font();
        // The weight is set both ways so that the entry that was current before loses its bold.
        font.setWeight(isCurrent ? QFont::Bold : QFont::Normal);
        action->setFont(font);
        action->setProperty("current", isCurrent);
    }
}

void OrdersViewModeAction::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // refresh changes neither the palette nor the direction of the button itself, so it does not
    // set off this branch again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        refresh();
}
