#pragma once

#include "features/purchase_orders/data/purchase_order_filter_state.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/v_list_states.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class AppScope;
class FilterButton;
class ListScreenPresets;
class ListViewModeAction;
class PurchaseOrderCardDelegate;
class PurchaseOrderListModel;
class PurchaseOrdersActiveChips;
class QListView;
class SavedFilter;
class SavedFiltersController;
class SavedFiltersRepository;
class SavedFiltersStrip;
class VEmptyState;
class VIconButton;
class VText;

// "Purchase Orders": the stored purchase orders the filter lets through, newest order date first
// unless it sorts by amount, live from the database, as cards laid out by the view mode (list,
// two or three columns, compact). The user filters (sheet, active chips, saved presets), opens
// an order's detail and starts a new order. The filter starts empty at every visit.
class PurchaseOrderListScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "purchase_orders";
    using View = VListStates::View;

    explicit PurchaseOrderListScreen(AppScope &scope, QWidget *parent = nullptr);
    ~PurchaseOrderListScreen() override;

    PurchaseOrderListModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    PurchaseOrderCardDelegate *cardDelegate() const { return m_cards; }
    FilterButton *filterAction() const { return m_filterAction; }
    ListViewModeAction *viewModeAction() const { return m_viewMode; }
    SavedFiltersStrip *savedFiltersStrip() const { return m_strip; }
    SavedFiltersController &savedFilters() const;
    PurchaseOrdersActiveChips *activeChips() const { return m_chips; }
    VEmptyState *emptyState() const { return m_states->emptyState(); }
    VIconButton *addButton() const { return m_add; }
    View view() const { return m_states->view(); }
    ListViewMode viewMode() const;
    const PurchaseOrdersFilterState &filter() const { return m_filter; }

    void applyFilter(PurchaseOrdersFilterState filter);
    QCoro::Task<void> openFilterSheet();
    QCoro::Task<void> applyPreset(SavedFilter preset);
    QCoro::Task<void> openSaveSheet();
    void openManageSheet();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildAppBar();
    void refreshState();
    void relayout();
    void openOrder(const QString &orderId);
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    ListViewModeStore &m_modes;
    ListScreenPresets *m_presets = nullptr;
    PurchaseOrdersFilterState m_filter;
    PurchaseOrderListModel *m_model;
    PurchaseOrderCardDelegate *m_cards;
    FilterButton *m_filterAction = nullptr;
    ListViewModeAction *m_viewMode = nullptr;
    SavedFiltersStrip *m_strip = nullptr;
    PurchaseOrdersActiveChips *m_chips = nullptr;
    VListStates *m_states = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_listPage = nullptr;
    VIconButton *m_add = nullptr;
};
