/*
 * Asks for a month and a year and passes them to a callback; no payroll is calculated here. open()
 * builds the dialog over the context's window and presents it. Both buttons close it through
 * dismiss(), which acts only once, and the confirm button then calls the callback with the chosen
 * period.
 */
#include "features/hr/ui/widgets/payroll_generate_dialog.h"

#include "core/theme/app_theme.h"
#include "features/hr/ui/widgets/payroll_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_dialog_card.h"
#include "shared/widgets/v_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Returns null when there is no context to take a window from; otherwise the dialog is already
// presented on return.
PayrollGenerateDialog *PayrollGenerateDialog::open(QWidget *context, QDate today, Generate generate)
{
    if (!context)
        return nullptr;
    auto *dialog = new PayrollGenerateDialog(context->window(), context, today, std::move(generate));
    dialog->present(dialog->m_month);
    return dialog;
}

// The overlay covers window, while language and theme are read from context, the widget that
// asked. today must be a valid date, since it sets the starting month and the range of years.
PayrollGenerateDialog::PayrollGenerateDialog(QWidget *window, QWidget *context, QDate today, Generate generate)
    : VModalOverlay(window, maxWidth), m_onGenerate(std::move(generate))
{
    setObjectName(QStringLiteral("payrollGenerateDialog"));
    const auto words = [context](const char *en, const char *ar) {
        return ResponsiveContext::localized(context, QString::fromUtf8(en), QString::fromUtf8(ar));
    };
    auto *card = new VDialogCard(this);
    setPanel(card);
    const AppTheme &theme = AppTheme::of(context);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    auto *heading = new VText(words("Generate Payroll", "إنشاء كشف الرواتب"),
                              AppTextStyle::fromMetrics(AppTypeScale::titleLarge, theme.mode.text).withWeight(700),
                              card);
    heading->setObjectName(QStringLiteral("payrollGenerateTitle"));
    column->addWidget(heading);
    auto *message = new VText(words("Are you sure you want to generate payroll for this period? This will calculate "
                                 "salaries for all active employees.",
                                 "هل أنت متأكد من إنشاء كشف الرواتب لهذه الفترة؟ سيتم حساب رواتب جميع الموظفين النشطين."),
                              theme.textTheme.bodyMedium, card);
    message->setObjectName(QStringLiteral("payrollGenerateMessage"));
    column->addWidget(message);

    auto *choices = new QHBoxLayout;
    choices->setSpacing(12);
    auto *monthColumn = new QVBoxLayout;
    monthColumn->addWidget(new VText(words("Payroll Period", "فترة الرواتب"), theme.textTheme.labelMedium, card));
    m_month = new QComboBox(card);
    m_month->setObjectName(QStringLiteral("payrollGenerateMonth"));
    m_month->setMinimumHeight(40);
    // Each entry carries its month number as data, so the confirm button reads a number and does
    // not depend on the translated name.
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(PayrollLabels::monthName(month), month);
    // Entries count from 0 and months from 1: March, month 3, is index 2.
    m_month->setCurrentIndex(today.month() - 1);
    monthColumn->addWidget(m_month);
    choices->addLayout(monthColumn, 2);
    auto *yearColumn = new QVBoxLayout;
    yearColumn->addWidget(new VText(QString(), theme.textTheme.labelMedium, card));
    m_year = new QComboBox(card);
    m_year->setObjectName(QStringLiteral("payrollGenerateYear"));
    m_year->setMinimumHeight(40);
    // Offers five years around today's. For 2025 they are 2023 to 2027, and index 2 below selects
    // 2025.
    for (int year = today.year() - 2; year <= today.year() + 2; ++year)
        m_year->addItem(QString::number(year), year);
    m_year->setCurrentIndex(2);
    yearColumn->addWidget(m_year);
    choices->addLayout(yearColumn, 1);
    column->addLayout(choices);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new VButton(words("Cancel", "إلغاء"), VButtonVariant::ghost, VButtonSize::md, card);
    m_cancel->setObjectName(QStringLiteral("payrollGenerateCancel"));
    m_cancel->setOnPressed([this] { dismiss(); });
    m_generate = new VButton(words("Generate Payroll", "إنشاء كشف الرواتب"), VButtonVariant::primary, VButtonSize::md, card);
    m_generate->setObjectName(QStringLiteral("payrollGenerateConfirm"));
    m_generate->setOnPressed([this] {
        // A press that arrives after the dialog has closed must not generate a second time.
        if (m_closed)
            return;
        // The choices and the callback are copied to locals before dismiss(), so the call
        // afterwards touches no member, even if closing lets the dialog go. The callback thus runs
        // with the dialog already dismissed and may open another; an empty one just closes it.
        const int month = m_month->currentData().toInt();
        const int year = m_year->currentData().toInt();
        const Generate generate = m_onGenerate;
        dismiss();
        if (generate)
            generate(month, year);
    });
    actions->addWidget(m_cancel);
    actions->addWidget(m_generate);
    column->addLayout(actions);
}

void PayrollGenerateDialog::dismiss()
{
    if (m_closed)
        return;
    // Set before leave(), so that a call arriving while the dialog is closing returns at the check
    // above.
    m_closed = true;
    leave();
}
