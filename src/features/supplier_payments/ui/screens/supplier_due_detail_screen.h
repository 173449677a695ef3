#pragma once

#include "features/supplier_payments/data/supplier_detail_filter_state.h"
#include "features/supplier_payments/data/supplier_dues_repository.h"
#include "shared/widgets/v_list_states.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class AppScope;
class FilterButton;
class QLabel;
class QVBoxLayout;
class VButton;
class VEmptyState;

// One supplier's account with the shop: what is owed now over every counted line of the supplier
// on the payable account, newest first, each with the running balance after it (the whole
// history in date order, so filtering hides lines but never changes a balance shown). The lines
// can be filtered and sorted in memory; a line opens its voucher; "سند صرف" records a payment
// through the open-invoice picker and reads both again.
class SupplierDueDetailScreen : public QWidget
{
    Q_OBJECT

public:
    using View = VListStates::View;

    // A line with the supplier's balance after it.
    struct LedgerRow
    {
        SupplierTransaction line;
        double balance = 0;
    };

    SupplierDueDetailScreen(AppScope &scope, QString supplierId, std::optional<QString> supplierName = {},
                            QWidget *parent = nullptr);
    ~SupplierDueDetailScreen() override;

    // The lines (newest first) as the page shows them under `filter`: each with the running
    // balance of the whole history, kept by the filter, then sorted by amount when it sorts.
    static std::vector<LedgerRow> ledgerRows(const std::vector<SupplierTransaction> &newestFirst,
                                             const SupplierDetailFilterState &filter);

    View view() const { return m_states->view(); }
    const SupplierDetailFilterState &filter() const { return m_filter; }
    FilterButton *filterAction() const { return m_filterAction; }
    const std::vector<LedgerRow> &shownRows() const { return m_shown; }
    QWidget *balanceHeader() const { return m_header; }
    QLabel *balanceLabel() const { return m_balance; }
    QLabel *balanceStatusLabel() const { return m_status; }
    VEmptyState *emptyState() const { return m_states->emptyState(); }
    VListStates *states() const { return m_states; }
    VButton *payButton() const { return m_pay; }

    void applyFilter(SupplierDetailFilterState filter);
    QCoro::Task<void> reload();
    QCoro::Task<void> openFilterSheet();
    QCoro::Task<void> recordPayment();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> readBalance();
    QCoro::Task<void> readLines();
    void rebuildRows();
    void placePayButton();
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    QString m_supplierId;
    std::optional<QString> m_supplierName;
    SupplierDetailFilterState m_filter;
    std::optional<std::vector<SupplierTransaction>> m_lines;
    std::vector<LedgerRow> m_shown;
    int m_lineReads = 0;
    int m_balanceReads = 0;
    FilterButton *m_filterAction = nullptr;
    QWidget *m_header = nullptr;
    QLabel *m_balance = nullptr;
    QLabel *m_status = nullptr;
    VListStates *m_states = nullptr;
    QWidget *m_rowsPage = nullptr;
    QVBoxLayout *m_rows = nullptr;
    VButton *m_pay = nullptr;
};
