#pragma once

#include "features/hr/data/payroll_repository.h"
#include "shared/widgets/v_card.h"

#include <functional>

class VButton;

// One employee's line of a payroll: who, the days, the net with its status, the base,
// allowances and deductions, and, on an approved payroll, a pay button while the line is
// pending. A tap opens the employee's payslip.
class PayrollItemCard : public VCard
{
    Q_OBJECT

public:
    PayrollItemCard(const PayrollItemWithEmployee &entry, const QString &payrollStatus, std::function<void()> onPay,
                    std::function<void()> onTap, QWidget *parent = nullptr);

    // Null unless the payroll is approved and the line pending.
    VButton *payButton() const { return m_pay; }

private:
    VButton *m_pay = nullptr;
};
