#pragma once

#include "shared/widgets/adaptive_item_grid.h"

#include <QWidget>

class ListViewModeStore;
class QLabel;
class QStackedLayout;
class VEmptyState;
class VLoadingShimmer;
class VSearchBar;

// The body of a searchable catalogue list: a search bar over one of four views, a loading
// skeleton of six rows, an error, an empty state (the screen sets its title, icon and action)
// or the rows themselves, built by the screen as the user scrolls. The screen feeds it its
// list's state; the page keeps no records of its own.
class SearchableListPage : public QWidget
{
    Q_OBJECT

public:
    enum class View { loading, error, empty, rows };

    // Rows are built by index, laid out as the screen key's view mode says (see
    // AdaptiveItemGrid), or always as thin-divided rows when the screen offers no mode menu.
    SearchableListPage(ListViewModeStore &store, QString screenKey, AdaptiveItemGrid::ItemBuilder rowBuilder,
                       QWidget *parent = nullptr);

    VSearchBar *searchBar() const { return m_search; }
    // The text kept from an earlier visit, shown without being reported again.
    void setSearchText(const QString &text);
    VEmptyState *emptyState() const { return m_empty; }
    AdaptiveItemGrid *grid() const { return m_grid; }
    // A screen that paints its rows itself (a list view over its model) hands that view here:
    // it stands where the grid would, and showRows shows it without building any row.
    void setRowsView(QWidget *rows);
    QWidget *rowsView() const { return m_rowsView; }
    // The error view: by default a centred "Error: text"; a screen that shows its errors as an
    // empty state with their text as the title asks for that here.
    void setErrorAsEmptyState(bool asEmptyState) { m_errorAsEmptyState = asEmptyState; }

    void showLoading();
    void showError(const QString &message);
    // Zero rows shows the empty state.
    void showRows(int count);
    View view() const { return m_view; }

signals:
    // What the bar reports, after its pause.
    void searchChanged(const QString &text);
    // The user asked to read the list again (F5, or the screen's own refresh gesture).
    void refreshRequested();

private:
    VSearchBar *m_search;
    QStackedLayout *m_stack;
    VLoadingShimmer *m_loading;
    QLabel *m_errorText;
    VEmptyState *m_errorState;
    VEmptyState *m_empty;
    AdaptiveItemGrid *m_grid;
    QWidget *m_rowsView = nullptr;
    View m_view = View::loading;
    bool m_errorAsEmptyState = false;
    bool m_settingText = false;
};
