/*
 * Assembles a screen's top bar and hands back pointers to the parts a screen needs later. The back
 * button and title come ready in a row from buildScreenBar; the optional view-mode action and then
 * the filter button are added behind them. The widgets belong to their Qt parents, so the returned
 * struct can be copied or dropped freely.
 */
#include "shared/filters/ui/list_screen_bar.h"

#include "shared/filters/ui/filter_button.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QWidget>

ListScreenBar ListScreenBar::build(QWidget *screen, const QString &title, const QString &prefix,
                                   ListViewModeStore &modes, const QString &screenKey,
                                   const QList<ListViewMode> &offered, std::function<void()> onFilter)
{
    ListScreenBar out;
    out.bar = new QWidget(screen);
    out.bar->setObjectName(prefix + QStringLiteral("AppBar"));
    VScreenBar screenBar =
        buildScreenBar(screen, title, prefix + QStringLiteral("Back"), prefix + QStringLiteral("Title"));
    screenBar.title->setMaxLines(1);
    // Installing the row on the bar makes the bar the parent of the widgets already in it.
    out.bar->setLayout(screenBar.row);
    if (!offered.isEmpty()) {
        out.viewMode = new ListViewModeAction(modes, screenKey, offered, out.bar);
        out.viewMode->setObjectName(prefix + QStringLiteral("ViewMode"));
        screenBar.row->addWidget(out.viewMode);
    }
    out.filter = new FilterButton(FilterButton::Style::bar, std::move(onFilter), out.bar);
    out.filter->setObjectName(prefix + QStringLiteral("FilterAction"));
    screenBar.row->addWidget(out.filter);
    return out;
}
