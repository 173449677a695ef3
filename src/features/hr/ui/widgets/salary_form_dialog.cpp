/*
 * Builds the salary form and saves it through SalaryRepository. When adding, a watch on the
 * employees fills the drop-down through showEmployees, again for each list it delivers; when
 * editing, those widgets do not exist and the employee is fixed. Save checks the fields, reads
 * them with the same readAmount the validators use, then waits for the repository in a coroutine.
 * The dialog may be closed or destroyed during that wait, so save goes on through guarded
 * pointers, and m_saving and m_closed keep it from running twice or after closing.
 */
#include "features/hr/ui/widgets/salary_form_dialog.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "features/contacts/data/contact_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_dialog_card.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

// Gives null without a context. Otherwise the dialog is built over the context's window and
// presented only after the constructor has made the base field, whose input present() takes.
SalaryFormDialog *SalaryFormDialog::open(QWidget *context, AppScope &scope, std::optional<SalaryWithEmployee> existing)
{
    if (!context)
        return nullptr;
    auto *dialog = new SalaryFormDialog(context->window(), context, scope, std::move(existing));
    dialog->present(dialog->m_base->input());
    return dialog;
}

std::optional<double> SalaryFormDialog::readAmount(const QString &text, bool required)
{
    const NumberText::Cell cell = NumberText::readCell(text);
    // Blank text is settled before the value is looked at: an optional field reads as 0, a
    // required one as refused. Zero typed in is accepted, a negative number is not.
    if (cell.empty)
        return required ? std::nullopt : std::optional<double>(0.0);
    if (!cell.value || *cell.value < 0)
        return std::nullopt;
    return cell.value;
}

// Falls back on the dialog itself once the context widget is gone. The constructor calls this too,
// which works because m_context is set in the initialiser list.
QString SalaryFormDialog::words(const char *english, const char *arabic) const
{
    return ResponsiveContext::localized(m_context ? m_context.data() : this, QString::fromUtf8(english),
                                        QString::fromUtf8(arabic));
}

SalaryFormDialog::SalaryFormDialog(QWidget *window, QWidget *context, AppScope &scope,
                                   std::optional<SalaryWithEmployee> existing)
    : VModalOverlay(window, maxWidth), m_context(context), m_scope(scope), m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("salaryFormDialog"));
    auto *card = new VDialogCard(this);
    setPanel(card);
    const AppTheme &theme = AppTheme::of(context);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    // m_existing is asked, not the parameter, which has already been moved from.
    auto *heading = new VText(m_existing ? words("Edit Salary", "تعديل الراتب") : words("Add Salary", "إضافة راتب"),
                              AppTextStyle::fromMetrics(AppTypeScale::titleLarge, theme.mode.text).withWeight(700),
                              card);
    heading->setObjectName(QStringLiteral("salaryFormTitle"));
    column->addWidget(heading);

    auto *body = new QWidget(card);
    auto *fields = new QVBoxLayout(body);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    // A drop-down under its caption, captioned as the text fields caption themselves.
    const auto captioned = [](const QString &caption, QWidget *parent) {
        auto *holder = new QWidget(parent);
        auto *stack = new QVBoxLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(6);
        stack->addWidget(new VText(caption, AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), holder));
        auto *box = new QComboBox(holder);
        box->setMinimumHeight(40);
        stack->addWidget(box);
        // The caller needs both: the holder to place, show or hide the caption and box together,
        // the box for its items.
        return std::pair{holder, box};
    };
    // In edit mode m_employee, its note, its error and its picker stay null, so code that touches
    // them must check m_existing first, as save does.
    if (!m_existing) {
        m_employeeNote = new VText(QString(), theme.textTheme.bodySmall, body);
        m_employeeNote->setObjectName(QStringLiteral("salaryEmployeeNote"));
        fields->addWidget(m_employeeNote);
        // The drop-down with its caption, shown together once there are employees to list.
        std::tie(m_employeePicker, m_employee) = captioned(words("Select Employee", "اختر موظف"), body);
        m_employee->setObjectName(QStringLiteral("salaryEmployeeBox"));
        m_employee->setPlaceholderText(words("Select Employee", "اختر موظف"));
        m_employeePicker->setVisible(false);
        fields->addWidget(m_employeePicker);
        m_employeeError = new VText(QString(), theme.textTheme.bodySmall.withColor(theme.mode.error), body);
        m_employeeError->setObjectName(QStringLiteral("salaryEmployeeError"));
        m_employeeError->setVisible(false);
        fields->addWidget(m_employeeError);
        m_employeeNote->setText(QStringLiteral("…"));
        // Started after the four employee widgets exist, since both callbacks use them. On an
        // error the picker gives way to the note; a later list goes through showEmployees, which
        // sets both again.
        m_employees = scope.service<ContactRepository>().watchEmployees(
            [this](const std::vector<Contact> &rows) { showEmployees(rows); },
            [this](const QString &) {
                m_employeePicker->setVisible(false);
                m_employeeNote->setVisible(true);
                m_employeeNote->setText(words("Error", "خطأ"));
            });
    }
    // Written with a point and no grouping, so 1500.5 fills the field as "1500.50".
    const auto twoDecimals = [](double value) { return QString::number(value, 'f', 2); };
    // A new configuration starts with a blank base, which must be typed, while allowances and
    // deductions start at "0".
    m_base = amountField(QStringLiteral("salaryBaseField"), words("Base Salary", "الراتب الأساسي"),
                         m_existing ? twoDecimals(m_existing->salary.baseSalary) : QString(), true, body);
    fields->addWidget(m_base);
    m_allowances = amountField(QStringLiteral("salaryAllowancesField"), words("Allowances", "البدلات"),
                               m_existing ? twoDecimals(m_existing->salary.allowances) : QStringLiteral("0"), false,
                               body);
    fields->addWidget(m_allowances);
    m_deductions = amountField(QStringLiteral("salaryDeductionsField"), words("Deductions", "الاستقطاعات"),
                               m_existing ? twoDecimals(m_existing->salary.deductions) : QStringLiteral("0"), false,
                               body);
    fields->addWidget(m_deductions);

    QWidget *frequency = nullptr;
    std::tie(frequency, m_frequency) = captioned(words("Payment Frequency", "دورة الدفع"), body);
    m_frequency->setObjectName(QStringLiteral("salaryFrequencyBox"));
    // The second argument is the stored word that save sends; the first is only its label. These
    // words must stay the ones PayrollLabels::frequency compares with, or the card would name the
    // choice as monthly.
    m_frequency->addItem(words("Monthly", "شهري"), QStringLiteral("monthly"));
    m_frequency->addItem(words("Weekly", "أسبوعي"), QStringLiteral("weekly"));
    m_frequency->addItem(words("Bi-weekly", "نصف شهري"), QStringLiteral("biweekly"));
    // A stored frequency none of the three shows as monthly, as the card names it.
    const int stored = m_existing ? m_frequency->findData(m_existing->salary.paymentFrequency) : 0;
    // For an unlisted word findData gives -1, which would leave the box with no choice; 0 selects
    // monthly.
    m_frequency->setCurrentIndex(stored < 0 ? 0 : stored);
    fields->addWidget(frequency);
    column->addWidget(card->scrolling(body), 1);

    const AppLocalizations &l10n = ResponsiveContext::l10n();
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new VButton(l10n.cancel(), VButtonVariant::ghost, VButtonSize::md, card);
    m_cancel->setObjectName(QStringLiteral("salaryFormCancel"));
    m_cancel->setOnPressed([this] { dismiss(); });
    m_save = new VButton(l10n.save(), VButtonVariant::primary, VButtonSize::md, card);
    m_save->setObjectName(QStringLiteral("salaryFormSave"));
    // A QCoro task starts at once and runs on when its handle is dropped, so the result can be
    // ignored here.
    m_save->setOnPressed([this] { (void)this->save(); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);
}

// Defined here because the header only forward-declares QueryWatch, and unique_ptr needs the
// complete type to delete it.
SalaryFormDialog::~SalaryFormDialog() = default;

VTextField *SalaryFormDialog::amountField(const QString &name, const QString &label, const QString &text,
                                          bool required, QWidget *card)
{
    // Owned by the dialog, so the controller lives as long as the field that uses it.
    auto *controller = new VTextController(text, this);
    auto *field = new VTextField(label, controller, card);
    field->setObjectName(name);
    field->setKeyboardType(VKeyboardType::decimal);
    field->setRequired(required);
    const QString requiredText = words("This field is required", "هذا الحقل مطلوب");
    const QString invalidText = words("Must be a valid number (>= 0)", "يجب أن يكون رقماً صالحاً (>= 0)");
    // No value means accepted. A blank base gets the required message, and text that is no number
    // or is negative gets the other one. The lambda captures copies of the texts and calls only
    // static functions, so it does not depend on the dialog.
    field->setValidator([required, requiredText, invalidText](const QString &value) -> std::optional<QString> {
        if (readAmount(value, required))
            return std::nullopt;
        return NumberText::readCell(value).empty ? requiredText : invalidText;
    });
    connect(field, &VTextField::submitted, this, [this] { (void)this->save(); });
    return field;
}

void SalaryFormDialog::showEmployees(const std::vector<Contact> &employees)
{
    // The choice is remembered by id, because clear() drops it and positions may shift: with "b"
    // chosen from a, b, c, a new list b, c moves it from index 1 to 0.
    const QString chosen = m_employee->currentData().toString();
    m_employee->clear();
    for (const Contact &employee : employees)
        m_employee->addItem(employee.name, employee.id);
    // The box selects the first item added to it when empty, so -1 is set explicitly to keep an
    // employee from being picked unasked. A chosen employee who has left the list also gives -1.
    m_employee->setCurrentIndex(chosen.isEmpty() ? -1 : m_employee->findData(chosen));
    m_employeePicker->setVisible(!employees.empty());
    m_employeeNote->setVisible(employees.empty());
    m_employeeNote->setText(words("No employees found", "لا يوجد موظفون"));
}

void SalaryFormDialog::dismiss()
{
    // Runs once. m_closed is set before anything else, so a repeated call returns here and a save
    // still waiting sees that the dialog was closed.
    if (m_closed)
        return;
    m_closed = true;
    m_employees.reset();
    leave();
}

QCoro::Task<void> SalaryFormDialog::save()
{
    if (m_saving || m_closed)
        co_return;
    // Every field is checked, so each refused one shows its message.
    bool valid = true;
    // validate() stands left of the &&; the other way round, the first refusal would skip the
    // remaining checks.
    for (VTextField *field : {m_base, m_allowances, m_deductions})
        valid = field->validate() && valid;
    QString contactId;
    if (!m_existing) {
        contactId = m_employee->currentData().toString();
        m_employeeError->setText(words("This field is required", "هذا الحقل مطلوب"));
        m_employeeError->setVisible(contactId.isEmpty());
        valid = valid && !contactId.isEmpty();
    }
    if (!valid)
        co_return;
    // Dereferencing relies on the validators having just accepted the same text. The true and
    // false here must match the required flags given to amountField in the constructor; otherwise
    // a blank field could pass the check and yield no value here.
    const double base = *readAmount(m_base->controller()->text(), true);
    const double allowances = *readAmount(m_allowances->controller()->text(), false);
    const double deductions = *readAmount(m_deductions->controller()->text(), false);
    const QString frequency = m_frequency->currentData().toString();
    // Set before the first wait, so Enter in a field or a second press returns at the top. Cancel
    // loses its handler for the same time.
    m_saving = true;
    m_save->setLoading(true);
    m_cancel->setOnPressed({});
    // These locals live in the coroutine's frame and outlast the dialog. After a co_await, members
    // may be reached only once self is known to be non-null.
    QPointer<SalaryFormDialog> self(this);
    QPointer<QWidget> context = m_context;
    SalaryRepository &salaries = m_scope.service<SalaryRepository>();
    QString failure;
    try {
        if (m_existing) {
            // The three amounts are neighbouring doubles, allowances ahead of the base, so the
            // compiler would not notice a swapped pair.
            auto updating = salaries.update(m_existing->salary.id, frequency, allowances, base, deductions);
            co_await updating;
        } else {
            auto creating = salaries.create(contactId, frequency, allowances, base, deductions);
            co_await creating;
        }
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self ? self.data() : context.data());
    }
    // A dialog destroyed or dismissed during the wait ends the matter here, with no message for
    // success or failure.
    if (!self || self->m_closed)
        co_return;
    self->m_saving = false;
    self->m_save->setLoading(false);
    // Gives Cancel its action back for a failed save, which leaves the dialog open.
    self->m_cancel->setOnPressed([self] {
        if (self)
            self->dismiss();
    });
    // Null, not empty, marks success: the string is assigned only in the catch block, so a failure
    // with a blank message still counts as one.
    if (!failure.isNull()) {
        if (context)
            VSnackBar::show(context, failure, VSnackBarKind::error);
        co_return;
    }
    // Closes first, then reports over the context widget, which may itself have gone during the
    // wait.
    self->dismiss();
    if (context)
        VSnackBar::show(context, ResponsiveContext::localized(context, QStringLiteral("Salary configuration saved successfully"),
                                                              QStringLiteral("تم حفظ إعداد الراتب بنجاح")));
}
