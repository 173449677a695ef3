/*
 * Fills a popup menu with the allowed modes and keeps it and the button in step with the store. A
 * click only writes to the store; the new look comes back through the store's changed signal, so a
 * change made elsewhere for the same screen is shown in the same way. The constructor creates the
 * entries without text, and refresh() supplies all that depends on mode, language or theme.
 */
#include "shared/widgets/list_view_mode_action.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"

#include <QEvent>
#include <QMenu>

namespace {
// Our icon set has no layout glyphs of its own; these read closest to each mode.
VIconData iconOf(ListViewMode mode)
{
    // list and compact share the menu glyph, which the final return also gives to a value outside
    // the enum.
    switch (mode) {
    case ListViewMode::grid2:
        return VIcons::grip;
    case ListViewMode::grid3:
        return VIcons::inventory;
    case ListViewMode::kanban:
        return VIcons::report;
    case ListViewMode::list:
    case ListViewMode::compact:
        break;
    }
    return VIcons::menu;
}
} // namespace

ListViewModeAction::ListViewModeAction(ListViewModeStore &store, QString screenKey, QList<ListViewMode> modes,
                                       QWidget *parent)
    : QToolButton(parent), m_store(store), m_screenKey(std::move(screenKey)), m_modes(std::move(modes)),
      m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("listViewModeAction"));
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setMenu(m_menu);
    m_menu->setObjectName(QStringLiteral("listViewModeMenu"));
    // Walking the full table fixes the order and rules out duplicates: modes given as compact,
    // list, list make two entries, list and then compact.
    for (const ListViewModeInfo &info : ListViewModeInfo::all()) {
        const ListViewMode mode = info.mode;
        if (!m_modes.contains(mode))
            continue;
        QAction *action = m_menu->addAction(QString());
        action->setObjectName(QStringLiteral("listViewMode_") + QLatin1String(info.storageKey));
        // The number ties an entry to its mode; actionFor and refresh read it back, so neither
        // depends on the translated text.
        action->setData(int(mode));
        connect(action, &QAction::triggered, this, [this, mode] { m_store.setMode(m_screenKey, mode); });
    }
    // The store serves many screens, so changes under other keys are ignored.
    connect(&m_store, &ListViewModeStore::changed, this, [this](const QString &key, ListViewMode) {
        if (key == m_screenKey)
            refresh();
    });
    // Needed here because the entries are still blank and the store may announce nothing before
    // the menu is opened.
    refresh();
}

QAction *ListViewModeAction::actionFor(ListViewMode mode) const
{
    for (QAction *action : m_menu->actions()) {
        if (action->data().toInt() == int(mode))
            return action;
    }
    return nullptr;
}

// Redoes every entry, not just the two that changed, since a theme or direction switch affects
// them all. The first call may make the store read the preferences.
void ListViewModeAction::refresh()
{
    const AppTheme &theme = AppTheme::of(this);
    const bool rtl = ResponsiveContext::isRtl(this);
    const ListViewMode current = m_store.mode(m_screenKey);
    setToolTip(ResponsiveContext::localized(this, QStringLiteral("View mode"), QStringLiteral("طريقة العرض")));
    setIcon(VIcon::toIcon(iconOf(current), theme.colorScheme.onSurface));
    for (QAction *action : m_menu->actions()) {
        const auto mode = ListViewMode(action->data().toInt());
        const bool isCurrent = mode == current;
        action->setText(ListViewModeInfo::of(mode).label(rtl));
        action->setIcon(
            VIcon::toIcon(iconOf(mode), isCurrent ? theme.colorScheme.primary : theme.colorScheme.onSurface));
        QFont font = action->font();
        font.setWeight(isCurrent ? QFont::Bold : QFont::Normal);
        action->setFont(font);
        // Bold text and the primary colour are the mark, so entries have no check box; the
        // property exposes the same state to other code.
        action->setCheckable(false);
        action->setProperty("current", isCurrent);
    }
}

void ListViewModeAction::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // Icons are rendered in a fixed theme colour and do not follow the palette by themselves, and
    // the labels' language follows the layout direction.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        refresh();
}
