/*
 * Builds the whole card once, in its constructor, from a payroll line and the status of the
 * payroll around it: a header row, a rule, three figures and possibly a pay button. Nothing
 * refreshes the card later, so a changed status needs a new card. PayrollLabels turns the stored
 * status into a badge, and the two callbacks end up in the pay button and the card's own tap.
 */
#include "features/hr/ui/widgets/payroll_item_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/hr/ui/widgets/payroll_colors.h"
#include "features/hr/ui/widgets/payroll_figure.h"
#include "features/hr/ui/widgets/payroll_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

PayrollItemCard::PayrollItemCard(const PayrollItemWithEmployee &entry, const QString &payrollStatus,
                                 std::function<void()> onPay, std::function<void()> onTap, QWidget *parent)
    : VCard(nullptr, parent)
{
    const PayrollItem &item = entry.item;
    setObjectName(QStringLiteral("payrollItemCard:") + item.id);
    const AppTheme &theme = AppTheme::of(parent);
    const auto words = [this](const char *en, const char *ar) {
        return ResponsiveContext::localized(this, QString::fromUtf8(en), QString::fromUtf8(ar));
    };
    // Decides the avatar's colours alone; the badge is chosen separately by
    // PayrollLabels::itemStatus.
    const bool paid = item.status == u"paid";
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new PayrollAvatar(PayrollLabels::initial(entry.employeeName),
                                        paid ? PayrollColors::paid : theme.colorScheme.primaryContainer,
                                        paid ? theme.colorScheme.onPrimary : theme.colorScheme.onPrimaryContainer, body));
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    auto *name = new VText(entry.employeeName, theme.textTheme.titleSmall.withWeight(600), body);
    name->setObjectName(QStringLiteral("payrollItemName"));
    name->setMaxLines(1);
    who->addWidget(name);
    // A narrow card breaks the line at the bar only, never between a count and its name.
    const auto unbroken = [](QString text) { return text.replace(u' ', QChar(0x00A0)); };
    // With 22 and 1 the English text reads "Days Worked: 22 | Days Absent: 1". The spaces inside
    // each half become no-break ones; the two around the bar stay ordinary.
    auto *days = new VText(unbroken(words("Days Worked", "أيام العمل") + QStringLiteral(": ") +
                                    QString::number(item.daysWorked)) +
                               QStringLiteral(" | ") +
                               unbroken(words("Days Absent", "أيام الغياب") + QStringLiteral(": ") +
                                        QString::number(item.daysAbsent)),
                           theme.textTheme.bodySmall.withColor(theme.mode.text2), body);
    days->setObjectName(QStringLiteral("payrollItemDays"));
    who->addWidget(days);
    header->addLayout(who, 1);
    auto *end = new QVBoxLayout;
    end->setSpacing(4);
    // The stored net, not one worked out again from the three figures below.
    auto *net = new VText(Formatters::amount(item.netSalary), theme.textTheme.titleSmall.withWeight(700), body);
    net->setObjectName(QStringLiteral("payrollItemNet"));
    // Keeps a sign and its digits in order in an Arabic card. The label's place is still up to the
    // layout, whose AlignTrailing mirrors with the direction.
    net->setLayoutDirection(Qt::LeftToRight);
    end->addWidget(net, 0, Qt::AlignTrailing);
    const PayrollLabels::Badge status = PayrollLabels::itemStatus(this, item.status);
    auto *badge = new VStatusBadge(status.label, status.tone, std::nullopt, body);
    badge->setObjectName(QStringLiteral("payrollItemStatus"));
    end->addWidget(badge, 0, Qt::AlignTrailing);
    header->addLayout(end);
    column->addLayout(header);

    column->addWidget(new PayrollRule(body));
    auto *figures = new PayrollFigures(body);
    figures->add(new PayrollFigure(words("Base Salary", "الراتب الأساسي"), Formatters::amount(item.baseSalary), false,
                                   figures));
    // The sign is plain text put before the amount, here and for the deductions: 150 of deductions
    // reads as a minus and the formatted 150, and a zero gets its sign too.
    figures->add(new PayrollFigure(words("Allowances", "البدلات"),
                                   QStringLiteral("+") + Formatters::amount(item.allowances), false, figures));
    figures->add(new PayrollFigure(words("Deductions", "الاستقطاعات"),
                                   QStringLiteral("-") + Formatters::amount(item.deductions), false, figures));
    column->addWidget(figures);

    // The badge shows Pending for any status but "paid", whereas the button needs the very word
    // "pending", so an unknown status gets the badge without the button. m_pay then stays null,
    // which callers of payButton() must expect.
    if (payrollStatus == u"approved" && item.status == u"pending") {
        m_pay = new VButton(words("Mark as Paid", "تأكيد الدفع"), VButtonVariant::outlined, VButtonSize::md, body);
        m_pay->setObjectName(QStringLiteral("payrollItemPay"));
        m_pay->setDsIcon(VIcons::cash);
        m_pay->setColor(PayrollColors::paid);
        m_pay->setFullWidth(true);
        m_pay->setOnPressed(std::move(onPay));
        column->addWidget(m_pay);
    }
    setChild(body);
    setOnTap(std::move(onTap));
}
