#pragma once

#include "core/db/date_time.h"
#include "features/orders/data/orders_filter_state.h"
#include "features/orders/providers/orders_view_mode.h"
#include "shared/widgets/v_list_states.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppScope;
class QModelIndex;
class OrderCardDelegate;
class OrderCompactDelegate;
class OrderListModel;
class OrderListState;
class OrdersActiveChips;
class OrdersFilterAction;
class OrdersKanbanView;
class OrdersSwipe;
class OrdersViewModeAction;
class QLabel;
class QListView;
class QStackedWidget;
class QuickDateFilterRow;
class SavedFilter;
class SavedFiltersController;
class SavedFiltersRepository;
class SavedFiltersStrip;
class TodayStatsBanner;
class VEmptyState;
class VIconButton;
class VSearchBar;
class VText;
struct Order;

// "Orders": every stored sale that the filter and the search let through, newest first unless
// the filter sorts otherwise, under today's figures, laid out in the chosen view mode (list,
// two or three column grids, kanban by status, compact lines). The user searches, filters
// (sheet, quick dates, active chips, saved presets), opens an order's detail, and in the list
// layout swipes an order to start a sales return for it.
class OrderListScreen : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<DateTime()>;
    static constexpr const char *screenKey = "orders";
    using View = VListStates::View;

    explicit OrderListScreen(AppScope &scope, QWidget *parent = nullptr, Clock clock = &DateTime::now);
    ~OrderListScreen() override;

    OrderListModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    OrdersKanbanView *kanbanView() const { return m_kanban; }
    OrderCardDelegate *cardDelegate() const { return m_cards; }
    OrderCompactDelegate *compactDelegate() const { return m_compact; }
    OrdersSwipe *swipe() const { return m_swipe; }
    TodayStatsBanner *banner() const { return m_banner; }
    VText *title() const { return m_title; }
    VSearchBar *searchBar() const { return m_search; }
    VIconButton *searchToggle() const { return m_searchToggle; }
    OrdersViewModeAction *viewModeAction() const { return m_viewMode; }
    OrdersFilterAction *filterAction() const { return m_filterAction; }
    SavedFiltersStrip *savedFiltersStrip() const { return m_strip; }
    SavedFiltersController &savedFilters() const { return *m_savedFilters; }
    QuickDateFilterRow *quickDateRow() const { return m_quickDates; }
    OrdersActiveChips *activeChips() const { return m_chips; }
    VEmptyState *emptyState() const { return m_states->emptyState(); }
    QLabel *errorText() const { return m_states->errorText(); }

    View view() const { return m_states->view(); }
    bool isSearchOpen() const { return m_searchOpen; }
    const OrdersFilterState &filter() const { return m_filter; }
    OrdersViewMode viewMode() const;
    // The cell of one card or line as laid out for the current mode.
    QSize cellSize() const;

    void applyFilter(OrdersFilterState state);
    void setSearchOpen(bool open);
    // Pull to refresh: today's figures are read again; the list follows the tables by itself.
    void refresh();
    // Whether the list row may be swiped to start a return: the list layout, the returns
    // permission, and an order not returned in full.
    bool canSwipe(int row) const;

    QCoro::Task<void> openFilterSheet();
    QCoro::Task<void> applyPreset(SavedFilter preset);
    QCoro::Task<void> openSaveSheet();
    void openManageSheet();
    // The question after a completed swipe; a yes fills the return lines and opens the form.
    QCoro::Task<void> confirmReturn(Order order);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildAppBar();
    QWidget *buildStates();
    void restartQuery();
    void refreshState();
    void refreshFilterViews();
    void relayout();
    // A page that brought a card taller than the shared cell height grows it.
    void fitArrivedRows(const QModelIndex &first, const QModelIndex &last);
    void openOrder(const QString &orderId);
    QCoro::Task<void> openRepair(QString orderId);
    QCoro::Task<void> navigateToReturnWithOrder(QString orderId);
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    Clock m_clock;
    OrderListState &m_state;
    OrdersViewModeController &m_modes;
    std::unique_ptr<SavedFiltersRepository> m_savedFiltersRepository;
    SavedFiltersController *m_savedFilters;
    OrdersFilterState m_filter;
    OrderListModel *m_model;
    OrderCardDelegate *m_cards;
    OrderCompactDelegate *m_compact;
    OrdersSwipe *m_swipe = nullptr;
    VText *m_title = nullptr;
    VSearchBar *m_search = nullptr;
    VIconButton *m_searchToggle = nullptr;
    OrdersViewModeAction *m_viewMode = nullptr;
    OrdersFilterAction *m_filterAction = nullptr;
    SavedFiltersStrip *m_strip = nullptr;
    QuickDateFilterRow *m_quickDates = nullptr;
    OrdersActiveChips *m_chips = nullptr;
    TodayStatsBanner *m_banner = nullptr;
    VListStates *m_states = nullptr;
    QStackedWidget *m_layouts = nullptr;
    QListView *m_list = nullptr;
    OrdersKanbanView *m_kanban = nullptr;
    bool m_searchOpen = false;
    // The shared height of the card cells and the cell width it was measured at (-1: measure anew).
    int m_cellHeight = 0;
    int m_measuredWidth = -1;
};
