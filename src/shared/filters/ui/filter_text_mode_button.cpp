/*
 * Shows the current match mode as the button's text and offers the others in a checkable menu.
 * Picking an entry only reports it; m_mode changes in setMode alone. Both paths end in refresh,
 * which derives the text and the check marks from m_mode.
 */
#include "shared/filters/ui/filter_text_mode_button.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"

#include <QMenu>

FilterTextModeButton::FilterTextModeButton(TextMatchMode mode, std::function<void(TextMatchMode)> onChanged,
                                           QWidget *parent)
    : QToolButton(parent), m_menu(new QMenu(this)), m_mode(mode)
{
    setObjectName(QStringLiteral("filterTextModeButton"));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setMenu(m_menu);
    m_menu->setObjectName(QStringLiteral("filterTextModeMenu"));
    QColor tint = AppTheme::of(this).colorScheme.primary;
    tint.setAlphaF(0.1);
    // The label carries its own "▾"; the style's menu arrow would draw a second one.
    setStyleSheet(QStringLiteral("QToolButton{background:%1;border-radius:8px;padding:4px 8px;}"
                                 "QToolButton::menu-indicator{image:none;width:0px;}")
                      .arg(tint.name(QColor::HexArgb)));
    setToolTip(ResponsiveContext::localized(this, QStringLiteral("Match mode"), QStringLiteral("نمط المطابقة")));
    const bool rtl = ResponsiveContext::isRtl(this);
    // These are the modes a user can pick. A mode outside this list can still be current: refresh
    // shows its label and leaves each entry unchecked.
    for (const TextMatchMode offered :
         {TextMatchMode::contains, TextMatchMode::startsWith, TextMatchMode::endsWith, TextMatchMode::equals}) {
        QAction *action = m_menu->addAction(textMatchModeLabel(offered, rtl));
        action->setObjectName(QStringLiteral("textMode_") +
                              QLatin1String(FilterEnumNames<TextMatchMode>::names[int(offered)]));
        action->setCheckable(true);
        // refresh compares this number with m_mode to decide which entry is checked.
        action->setData(int(offered));
        // Qt toggles a checkable action before it emits triggered. With contains current, picking
        // equals leaves both checked until refresh clears equals again; a later setMode(equals)
        // moves the mark.
        connect(action, &QAction::triggered, this, [this, onChanged, offered] {
            // The screen sets the mode back; until then the marks show the old one.
            refresh();
            if (onChanged)
                onChanged(offered);
        });
    }
    // The first marks can be set only now that the menu has its actions.
    refresh();
}

void FilterTextModeButton::setMode(TextMatchMode mode)
{
    m_mode = mode;
    refresh();
}

void FilterTextModeButton::refresh()
{
    setText(textMatchModeLabel(m_mode, ResponsiveContext::isRtl(this)) + QStringLiteral(" ▾"));
    for (QAction *action : m_menu->actions())
        action->setChecked(action->data().toInt() == int(m_mode));
}
