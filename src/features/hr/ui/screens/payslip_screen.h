#pragma once

#include "features/hr/data/payroll_repository.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AppScope;
class QStackedLayout;
class VText;

// One employee's pay for one payroll: who, the earnings, the deductions with the absent days'
// share, the month's attendance as it is now, and the stored net. It only reads.
class PayslipScreen : public QWidget
{
    Q_OBJECT

public:
    PayslipScreen(AppScope &scope, QString payrollId, QString contactId, QWidget *parent = nullptr);

    // The figures the payslip derives from the stored item.
    struct Figures
    {
        double dailyRate = 0;
        double absentDeduction = 0;
        double earnings = 0;
        double deductions = 0;
    };
    static Figures figures(const PayrollItem &item);

    const std::optional<PayslipData> &data() const { return m_data; }
    bool isLoaded() const { return m_loaded; }
    VText *message() const { return m_message; }
    // The text of the value of a row or chip by its object name, empty when there is none.
    QString shown(const QString &objectName) const;

private:
    QCoro::Task<void> load();
    void build();
    QString words(const char *english, const char *arabic) const;

    AppScope &m_scope;
    QString m_payrollId;
    QString m_contactId;
    std::optional<PayslipData> m_data;
    bool m_loaded = false;
    QStackedLayout *m_pages = nullptr;
    VText *m_message = nullptr;
    QWidget *m_slip = nullptr;
};
