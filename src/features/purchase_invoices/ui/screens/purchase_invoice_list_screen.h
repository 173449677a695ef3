#pragma once

#include "features/purchase_invoices/data/purchase_invoices_filter_state.h"
#include "purchase_invoices_table.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/v_list_states.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class AppScope;
class FilterButton;
class ListScreenPresets;
class ListViewModeAction;
class OrdersSwipe;
class PurchaseInvoiceCardDelegate;
class PurchaseInvoiceListModel;
class PurchaseInvoicesActiveChips;
class QListView;
class SavedFilter;
class SavedFiltersController;
class SavedFiltersRepository;
class SavedFiltersStrip;
class VButton;
class VEmptyState;

// "Purchase Invoices": the stored purchase invoices the filter lets through, newest first unless
// it sorts by amount, live from the database, as cards laid out by the view mode (list, two or
// three columns, compact). The user filters (sheet, active chips, saved presets), opens an
// invoice, starts a new one (directly or from a purchase order) and, in the list layout, swipes
// an invoice to start a purchase return for it. The filter starts empty at every visit. A list
// that cannot be read shows the error with Retry, never an empty list.
class PurchaseInvoiceListScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "purchase_invoices";
    using View = VListStates::View;

    explicit PurchaseInvoiceListScreen(AppScope &scope, QWidget *parent = nullptr);
    ~PurchaseInvoiceListScreen() override;

    PurchaseInvoiceListModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    PurchaseInvoiceCardDelegate *cardDelegate() const { return m_cards; }
    OrdersSwipe *swipe() const { return m_swipe; }
    FilterButton *filterAction() const { return m_filterAction; }
    ListViewModeAction *viewModeAction() const { return m_viewMode; }
    SavedFiltersStrip *savedFiltersStrip() const { return m_strip; }
    SavedFiltersController &savedFilters() const;
    PurchaseInvoicesActiveChips *activeChips() const { return m_chips; }
    VListStates *states() const { return m_states; }
    VEmptyState *emptyState() const { return m_states->emptyState(); }
    VButton *createButton() const { return m_create; }
    View view() const { return m_states->view(); }
    ListViewMode viewMode() const;
    const PurchaseInvoicesFilterState &filter() const { return m_filter; }

    // The name a preset of the current filter is offered under.
    QString suggestedPresetName() const;
    // Whether the row may be swiped: the list layout and a row that has been read.
    bool canSwipe(int row) const;

    void applyFilter(PurchaseInvoicesFilterState filter);
    QCoro::Task<void> openFilterSheet();
    QCoro::Task<void> applyPreset(SavedFilter preset);
    QCoro::Task<void> openSaveSheet();
    void openManageSheet();
    void showCreateOptions();
    QCoro::Task<void> showSelectPurchaseOrder();
    // After a swipe: a fully returned invoice is refused with a snack bar; any other is asked
    // about and, on Confirm, opens the purchase return for it. The card always stays.
    QCoro::Task<void> confirmPurchaseReturn(PurchaseInvoice invoice);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildAppBar();
    void refreshState();
    void relayout();
    void placeCreateButton();
    void openInvoice(const QString &invoiceId);
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    ListViewModeStore &m_modes;
    ListScreenPresets *m_presets = nullptr;
    PurchaseInvoicesFilterState m_filter;
    PurchaseInvoiceListModel *m_model;
    PurchaseInvoiceCardDelegate *m_cards;
    OrdersSwipe *m_swipe = nullptr;
    FilterButton *m_filterAction = nullptr;
    ListViewModeAction *m_viewMode = nullptr;
    SavedFiltersStrip *m_strip = nullptr;
    PurchaseInvoicesActiveChips *m_chips = nullptr;
    VListStates *m_states = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_listPage = nullptr;
    VButton *m_create = nullptr;
};
