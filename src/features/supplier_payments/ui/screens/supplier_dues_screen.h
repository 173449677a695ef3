#pragma once

#include "features/supplier_payments/data/supplier_dues_filter_state.h"
#include "features/supplier_payments/data/supplier_dues_repository.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/v_list_states.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AppScope;
class FilterButton;
class ListScreenPresets;
class ListViewModeAction;
class QGridLayout;
class QLabel;
class QScrollArea;
class SavedFilter;
class SavedFiltersController;
class SavedFiltersRepository;
class SavedFiltersStrip;
class SupplierDueCard;
class SupplierDuesActiveChips;
class VEmptyState;

// "Supplier Dues Report": every supplier with lines on the payable account and what the shop
// owes it, under a card of the total outstanding, filtered and sorted in memory (sheet, chips,
// saved presets) and laid out by the view mode. A card opens the supplier's transactions. The
// dues are read when the screen opens and again on Refresh or Retry; the filter starts empty.
class SupplierDuesScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "supplier_dues";
    using View = VListStates::View;

    explicit SupplierDuesScreen(AppScope &scope, QWidget *parent = nullptr);
    ~SupplierDuesScreen() override;

    View view() const { return m_states->view(); }
    const SupplierDuesFilterState &filter() const { return m_filter; }
    FilterButton *filterAction() const { return m_filterAction; }
    ListViewModeAction *viewModeAction() const { return m_viewMode; }
    SavedFiltersStrip *savedFiltersStrip() const { return m_strip; }
    SupplierDuesActiveChips *activeChips() const { return m_chips; }
    VListStates *states() const { return m_states; }
    VEmptyState *emptyState() const { return m_empty; }
    // The cards shown, in order.
    std::vector<SupplierDueCard *> cards() const;
    // The summary card: the total outstanding (its absolute value) and the owed suppliers.
    QLabel *totalLabel() const { return m_total; }
    QLabel *countLabel() const { return m_count; }
    // What the shown rows add up to, and how many of them are owed.
    double shownTotal() const { return m_shownTotal; }

    // The rows the filter keeps, in its order: the dues by balance, highest first, unless it sorts.
    static std::vector<SupplierDueSummary> shownRows(const std::vector<SupplierDueSummary> &dues,
                                                     const SupplierDuesFilterState &filter);

    void applyFilter(SupplierDuesFilterState filter);
    QCoro::Task<void> reload();
    QCoro::Task<void> openFilterSheet();
    QCoro::Task<void> applyPreset(SavedFilter preset);
    QCoro::Task<void> openSaveSheet();
    void openManageSheet();

private:
    QWidget *buildAppBar();
    QWidget *buildSummary();
    void rebuildRows();
    void openSupplier(const SupplierDueSummary &due);
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    ListViewModeStore &m_modes;
    ListScreenPresets *m_presets = nullptr;
    SupplierDuesFilterState m_filter;
    std::optional<std::vector<SupplierDueSummary>> m_dues;
    double m_shownTotal = 0;
    int m_loads = 0;
    FilterButton *m_filterAction = nullptr;
    ListViewModeAction *m_viewMode = nullptr;
    SavedFiltersStrip *m_strip = nullptr;
    SupplierDuesActiveChips *m_chips = nullptr;
    VListStates *m_states = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_summary = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    VEmptyState *m_empty = nullptr;
};
