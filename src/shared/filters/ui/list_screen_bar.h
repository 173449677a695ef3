#pragma once

#include "shared/widgets/list_view_mode.h"

#include <QList>
#include <QString>

#include <functional>

class FilterButton;
class ListViewModeAction;
class ListViewModeStore;
class QWidget;

// The bar over a filtered list: back, the one-line title, the view modes the list offers and the
// filter button. Its parts are named after `prefix`: "<prefix>AppBar", "<prefix>Back",
// "<prefix>Title", "<prefix>ViewMode" and "<prefix>FilterAction". A list offering no view modes
// has no view-mode action (and viewMode stays null).
struct ListScreenBar
{
    QWidget *bar = nullptr;
    ListViewModeAction *viewMode = nullptr;
    FilterButton *filter = nullptr;

    static ListScreenBar build(QWidget *screen, const QString &title, const QString &prefix, ListViewModeStore &modes,
                               const QString &screenKey, const QList<ListViewMode> &offered,
                               std::function<void()> onFilter);
};
