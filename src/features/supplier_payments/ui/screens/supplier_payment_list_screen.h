#pragma once

#include "features/supplier_payments/data/supplier_payments_filter_state.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/v_list_states.h"
#include "supplier_payments_table.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class AppScope;
class FilterButton;
class ListScreenPresets;
class ListViewModeAction;
class OrdersSwipe;
class QListView;
class SavedFilter;
class SavedFiltersController;
class SavedFiltersRepository;
class SavedFiltersStrip;
class SupplierPaymentCardDelegate;
class SupplierPaymentListModel;
class SupplierPaymentsActiveChips;
class VEmptyState;
class VIconButton;

// "Supplier Payments": the payments made to suppliers that the filter lets through, newest first
// unless it sorts by amount, live from the database, as cards laid out by the view mode (list,
// two or three columns, compact). The user filters (sheet, active chips, saved presets), opens a
// payment (its voucher once the server holds it, else the pending payment sheet), removes one
// (a reversal on the server, or dropping one not sent yet) and starts a new one. The filter
// starts empty at every visit.
class SupplierPaymentListScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "supplier_payments";
    using View = VListStates::View;

    explicit SupplierPaymentListScreen(AppScope &scope, QWidget *parent = nullptr);
    ~SupplierPaymentListScreen() override;

    SupplierPaymentListModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    SupplierPaymentCardDelegate *cardDelegate() const { return m_cards; }
    OrdersSwipe *swipe() const { return m_swipe; }
    FilterButton *filterAction() const { return m_filterAction; }
    ListViewModeAction *viewModeAction() const { return m_viewMode; }
    SavedFiltersStrip *savedFiltersStrip() const { return m_strip; }
    SavedFiltersController &savedFilters() const;
    SupplierPaymentsActiveChips *activeChips() const { return m_chips; }
    VEmptyState *emptyState() const { return m_states->emptyState(); }
    VIconButton *addButton() const { return m_add; }
    View view() const { return m_states->view(); }
    ListViewMode viewMode() const;
    const SupplierPaymentsFilterState &filter() const { return m_filter; }

    void applyFilter(SupplierPaymentsFilterState filter);
    QCoro::Task<void> openFilterSheet();
    QCoro::Task<void> applyPreset(SavedFilter preset);
    QCoro::Task<void> openSaveSheet();
    void openManageSheet();
    // Opens a payment: the voucher of one the server holds, else the pending payment sheet.
    QCoro::Task<void> openPayment(SupplierPayment payment);
    // Asks, then reverses a payment the server holds or drops one it does not; true once it is
    // gone. A refusal or failure is told in a snack bar and leaves the payment as it was.
    QCoro::Task<bool> confirmDelete(SupplierPayment payment);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildAppBar();
    void refreshState();
    void relayout();
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    ListViewModeStore &m_modes;
    ListScreenPresets *m_presets = nullptr;
    SupplierPaymentsFilterState m_filter;
    SupplierPaymentListModel *m_model;
    SupplierPaymentCardDelegate *m_cards;
    OrdersSwipe *m_swipe = nullptr;
    FilterButton *m_filterAction = nullptr;
    ListViewModeAction *m_viewMode = nullptr;
    SavedFiltersStrip *m_strip = nullptr;
    SupplierPaymentsActiveChips *m_chips = nullptr;
    VListStates *m_states = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_listPage = nullptr;
    VIconButton *m_add = nullptr;
};
