#pragma once

#include "hr_tables.h"
#include "shared/widgets/v_card.h"

#include <functional>

// One payroll of the list: its period, reference and status, and the stored total. A tap
// opens it.
class PayrollCard : public VCard
{
    Q_OBJECT

public:
    PayrollCard(const Payroll &payroll, std::function<void()> onTap, QWidget *parent = nullptr);
};
