#pragma once

#include "features/hr/data/salary_repository.h"
#include "shared/widgets/v_card.h"

#include <functional>

class QMenu;
class VIconButton;
class VText;

// One configuration of the salary list: the employee with the frequency and the active badge,
// a menu to edit or delete it, and its base, allowances, deductions and net. A tap edits it.
class SalaryCard : public VCard
{
    Q_OBJECT

public:
    SalaryCard(const SalaryWithEmployee &entry, std::function<void()> onEdit, std::function<void()> onDelete,
               QWidget *parent = nullptr);

    // The net the card shows: no lower bound, so deductions above the rest show it negative.
    static double netSalary(const EmployeeSalary &salary);

    QMenu *menu() const { return m_menu; }
    VIconButton *menuButton() const { return m_menuButton; }

private:
    QMenu *m_menu = nullptr;
    VIconButton *m_menuButton = nullptr;
};
