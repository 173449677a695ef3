#include "features/orders/providers/orders_view_mode.h"

#include "core/app_scope.h"
#include "core/storage/preferences.h"

#include <QDebug>

#include <exception>

const QList<OrdersViewModeInfo> &OrdersViewModeInfo::all()
{
    // The glyphs are those of the shared list view modes, so a layout looks the same in every
    // list's menu.
    static const QList<OrdersViewModeInfo> modes = {
        {OrdersViewMode::list, "list", "view_agenda", QStringLiteral("قائمة"), QStringLiteral("List")},
        {OrdersViewMode::grid2, "grid2", "grid_view", QStringLiteral("شبكة (٢)"), QStringLiteral("Grid (2)")},
        {OrdersViewMode::grid3, "grid3", "apps", QStringLiteral("شبكة (٣)"), QStringLiteral("Grid (3)")},
        {OrdersViewMode::kanban, "kanban", "view_column", QStringLiteral("كانبان"), QStringLiteral("Kanban")},
        {OrdersViewMode::compact, "compact", "view_list", QStringLiteral("مضغوط"), QStringLiteral("Compact")},
    };
    return modes;
}

const OrdersViewModeInfo &OrdersViewModeInfo::of(OrdersViewMode mode)
{
    return all().at(int(mode));
}

OrdersViewMode OrdersViewModeInfo::fromStorageKey(const std::optional<QString> &text)
{
    if (!text)
        return OrdersViewMode::list;
    for (const OrdersViewModeInfo &info : all())
        if (*text == QLatin1String(info.storageKey))
            return info.mode;
    return OrdersViewMode::list;
}

OrdersViewModeController::OrdersViewModeController(Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences)
{
    // Read once, for the life of the process; an unreadable store leaves the list layout.
    try {
        m_mode = OrdersViewModeInfo::fromStorageKey(m_preferences.string(QLatin1String(prefsKey)));
    } catch (const std::exception &error) {
        qWarning().noquote() << "OrdersViewMode: could not read the stored layout:" << error.what();
    }
}

OrdersViewModeController::OrdersViewModeController(AppScope &scope) : OrdersViewModeController(scope.preferences())
{
}

void OrdersViewModeController::setMode(OrdersViewMode mode)
{
    const bool differs = mode != m_mode;
    m_mode = mode;
    if (differs)
        emit changed(mode);
    try {
        m_preferences.setString(QLatin1String(prefsKey), QLatin1String(OrdersViewModeInfo::of(mode).storageKey));
    } catch (const std::exception &error) {
        // The layout stays for this run; the next start opens the one stored before.
        qWarning().noquote() << "OrdersViewMode: could not store the layout:" << error.what();
    }
}
