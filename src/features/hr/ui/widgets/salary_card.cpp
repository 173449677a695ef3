/*
 * Lays out one salary configuration in the constructor: a header with avatar, name, frequency,
 * badge and menu button, then a rule and a row of four figures. The values are read once and not
 * refreshed, so an edited configuration needs a new card. Editing can start from the menu or from
 * a tap on the card, both through the same callback, while deleting is offered in the menu alone.
 */
#include "features/hr/ui/widgets/salary_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/hr/ui/widgets/payroll_colors.h"
#include "features/hr/ui/widgets/payroll_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_form_fields.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"
#include "features/hr/ui/widgets/payroll_figure.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

// Allowances add and deductions subtract, so deductions are expected as positive amounts: 1000 +
// 200 - 150 gives 1050.
double SalaryCard::netSalary(const EmployeeSalary &salary)
{
    return salary.baseSalary + salary.allowances - salary.deductions;
}

SalaryCard::SalaryCard(const SalaryWithEmployee &entry, std::function<void()> onEdit, std::function<void()> onDelete,
                       QWidget *parent)
    : VCard(nullptr, parent)
{
    setObjectName(QStringLiteral("salaryCard:") + entry.salary.id);
    const AppTheme &theme = AppTheme::of(parent);
    const auto words = [this](const char *en, const char *ar) {
        return ResponsiveContext::localized(this, QString::fromUtf8(en), QString::fromUtf8(ar));
    };
    // The body is a child of this card, so it can only be made after the base class, which is why
    // VCard is first given a null child and gets the body through setChild at the end.
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new PayrollAvatar(PayrollLabels::initial(entry.employeeName), theme.colorScheme.primaryContainer,
                                        theme.colorScheme.onPrimaryContainer, body));
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    auto *name = new VText(entry.employeeName, theme.textTheme.titleSmall.withWeight(600), body);
    name->setObjectName(QStringLiteral("salaryEmployee"));
    name->setMaxLines(1);
    who->addWidget(name);
    auto *frequency = new VText(PayrollLabels::frequency(this, entry.salary.paymentFrequency), theme.textTheme.bodySmall,
                                body);
    frequency->setObjectName(QStringLiteral("salaryFrequency"));
    who->addWidget(frequency);
    header->addLayout(who, 1);
    auto *badge = entry.salary.active
                      ? new VStatusBadge(words("Active", "نشط"), VBadgeStatus::completed, std::nullopt, body)
                      : new VStatusBadge(words("Inactive", "غير نشط"), VBadgeStatus::cancelled, std::nullopt, body);
    badge->setObjectName(QStringLiteral("salaryActive"));
    header->addWidget(badge, 0, Qt::AlignVCenter);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("salaryMenu"));
    QAction *edit = m_menu->addAction(words("Edit", "تعديل"));
    edit->setObjectName(QStringLiteral("salaryEdit"));
    // The lambda holds its own copy of the callback, because the parameter is gone once the
    // constructor returns. Calling an empty std::function throws, so both callbacks must be set.
    connect(edit, &QAction::triggered, this, [onEdit] { onEdit(); });
    QAction *remove = m_menu->addAction(words("Delete", "حذف"));
    remove->setObjectName(QStringLiteral("salaryDelete"));
    connect(remove, &QAction::triggered, this, [onDelete] { onDelete(); });
    m_menuButton = new VIconButton(VIcons::menu, words("More", "المزيد"), VButtonVariant::ghost, body);
    m_menuButton->setObjectName(QStringLiteral("salaryMenuButton"));
    m_menuButton->setEdge(32);
    // Both members are read when the button is pressed, not now, so the menu and the button must
    // live as long as the card; both are made under it.
    m_menuButton->setOnPressed([this] { VFormFields::popupUnder(m_menu, m_menuButton); });
    header->addWidget(m_menuButton, 0, Qt::AlignVCenter);
    column->addLayout(header);

    column->addWidget(new PayrollRule(body));

    auto *figures = new PayrollFigures(body);
    // One row per figure, shown in this order. The name becomes the figure's object name, which
    // lets a lookup find it whatever the language of its label. The net alone is bold and
    // calculated; the others are stored values.
    const struct
    {
        const char *name;
        QString label;
        double value;
        bool bold;
    } columns[] = {
        {"salaryBase", words("Base Salary", "الراتب الأساسي"), entry.salary.baseSalary, false},
        {"salaryAllowances", words("Allowances", "البدلات"), entry.salary.allowances, false},
        {"salaryDeductions", words("Deductions", "الاستقطاعات"), entry.salary.deductions, false},
        {"salaryNet", words("Net Salary", "صافي الراتب"), netSalary(entry.salary), true},
    };
    for (const auto &c : columns) {
        auto *figure = new PayrollFigure(c.label, Formatters::amount(c.value), c.bold, figures);
        figure->setObjectName(QString::fromLatin1(c.name));
        figures->add(figure);
    }
    column->addWidget(figures);
    setChild(body);
    // Moving is fine only because the menu's Edit action took its copy earlier; with this line
    // placed above that connect, the action would capture a moved-from callback.
    setOnTap(std::move(onEdit));
}
