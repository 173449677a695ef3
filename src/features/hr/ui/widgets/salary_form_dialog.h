#pragma once

#include "contacts_table.h"
#include "features/hr/data/salary_repository.h"
#include "shared/widgets/v_modal_overlay.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>

class AppScope;
class QComboBox;
class QueryWatch;
class VButton;
class VText;
class VTextController;
class VTextField;

// The add and edit dialog of a salary configuration: the employee (when adding), the base,
// allowances and deductions, and the payment frequency. The fields are checked when Save is
// pressed; a refused one shows its message and nothing is saved. A saved configuration closes
// the dialog with its snack bar; a refused or failed one keeps the dialog with what was typed.
class SalaryFormDialog : public VModalOverlay
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 400;

    static SalaryFormDialog *open(QWidget *context, AppScope &scope, std::optional<SalaryWithEmployee> existing);
    ~SalaryFormDialog() override;

    // What a field's text gives: nothing when refused. An empty base is refused, an empty
    // allowance or deduction is 0.
    static std::optional<double> readAmount(const QString &text, bool required);

    QComboBox *employeeBox() const { return m_employee; }
    VText *employeeNote() const { return m_employeeNote; }
    VTextField *baseField() const { return m_base; }
    VTextField *allowancesField() const { return m_allowances; }
    VTextField *deductionsField() const { return m_deductions; }
    QComboBox *frequencyBox() const { return m_frequency; }
    VText *employeeError() const { return m_employeeError; }
    VButton *saveButton() const { return m_save; }
    VButton *cancelButton() const { return m_cancel; }
    bool isSaving() const { return m_saving; }

    void dismiss() override;
    QCoro::Task<void> save();

private:
    SalaryFormDialog(QWidget *window, QWidget *context, AppScope &scope, std::optional<SalaryWithEmployee> existing);
    VTextField *amountField(const QString &name, const QString &label, const QString &text, bool required,
                            QWidget *card);
    void showEmployees(const std::vector<Contact> &employees);
    QString words(const char *english, const char *arabic) const;

    QPointer<QWidget> m_context;
    AppScope &m_scope;
    std::optional<SalaryWithEmployee> m_existing;
    std::unique_ptr<QueryWatch> m_employees;
    QWidget *m_employeePicker = nullptr;
    QComboBox *m_employee = nullptr;
    VText *m_employeeNote = nullptr;
    VText *m_employeeError = nullptr;
    VTextField *m_base = nullptr;
    VTextField *m_allowances = nullptr;
    VTextField *m_deductions = nullptr;
    QComboBox *m_frequency = nullptr;
    VButton *m_save = nullptr;
    VButton *m_cancel = nullptr;
    bool m_saving = false;
    bool m_closed = false;
};
