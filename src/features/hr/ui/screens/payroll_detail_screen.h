#pragma once

#include "features/hr/data/payroll_repository.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AdaptiveItemGrid;
class AppScope;
class QStackedLayout;
class QueryWatch;
class VButton;
class VStatusBadge;
class VText;

// One payroll: its period, reference, status and the items' total, paid and pending counts,
// the button its status offers (approve a draft, pay an approved one with lines pending), and
// its lines by employee name, each opening the employee's payslip.
class PayrollDetailScreen : public QWidget
{
    Q_OBJECT

public:
    PayrollDetailScreen(AppScope &scope, QString payrollId, QWidget *parent = nullptr);
    ~PayrollDetailScreen() override;

    const std::optional<Payroll> &payroll() const { return m_payroll; }
    const std::vector<PayrollItemWithEmployee> &items() const { return m_items; }
    // Null while the status offers none.
    VButton *actionButton() const { return m_action; }
    VText *message() const { return m_message; }
    VText *totalText() const { return m_total; }
    VText *paidText() const { return m_paid; }
    VText *pendingText() const { return m_pending; }
    VStatusBadge *statusBadge() const { return m_badge; }
    AdaptiveItemGrid *grid() const { return m_grid; }
    bool isLoaded() const { return m_loaded && m_itemsLoaded; }

    // Each asks, then acts and shows how it went; tests call them directly.
    QCoro::Task<void> approvePayroll();
    QCoro::Task<void> markAllPaid();
    QCoro::Task<void> markItemPaid(QString itemId);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> act(QString title, QString question, QString success, std::function<QCoro::Task<void>()> action);
    void refresh();
    QString words(const char *english, const char *arabic) const;

    AppScope &m_scope;
    QString m_id;
    std::optional<Payroll> m_payroll;
    std::vector<PayrollItemWithEmployee> m_items;
    std::unique_ptr<QueryWatch> m_itemsWatch;
    bool m_loaded = false;
    bool m_itemsLoaded = false;
    QString m_failure;
    QStackedLayout *m_pages = nullptr;
    VText *m_message = nullptr;
    QWidget *m_content = nullptr;
    VText *m_period = nullptr;
    VText *m_reference = nullptr;
    VStatusBadge *m_badge = nullptr;
    VText *m_total = nullptr;
    VText *m_paid = nullptr;
    VText *m_pending = nullptr;
    QWidget *m_actionSlot = nullptr;
    VButton *m_action = nullptr;
    AdaptiveItemGrid *m_grid = nullptr;
};
