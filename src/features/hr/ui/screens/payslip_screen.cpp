/*
 * Loads one employee's payslip and lays it out as a single card. The constructor puts up a message
 * page and starts load, which awaits the repository and ends either with a text on that page or
 * with build. build runs once, reads m_data, derives the rates and totals through figures, and
 * adds a scroll page that replaces the message. Every value text gets an object name, and shown
 * finds values again by those names under m_slip.
 */
#include "features/hr/ui/screens/payslip_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/hr/ui/widgets/payroll_colors.h"
#include "features/hr/ui/widgets/payroll_figure.h"
#include "features/hr/ui/widgets/payroll_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// A band of colour behind a row, painted from the theme.
class PayslipBand : public QWidget
{
public:
    PayslipBand(const QColor &fill, QWidget *parent) : QWidget(parent), m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The band paints just its background; the texts are child widgets, which Qt draws on top
        // of it. Without NoPen the painter would also draw an outline around the fill.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(rect(), 8, 8);
    }

private:
    QColor m_fill;
};

// The colour is taken by value, so the shared palette constant passed in keeps its own alpha. An
// alpha of 0.12 leaves the fill 12 percent opaque.
QColor tint(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

// A day's pay is the base divided by a fixed 30, whatever the month's length. With a base of 3000,
// allowances of 500, deductions of 200 and 2 absent days, the daily rate is 100, the absent
// deduction 200, earnings 3500 and deductions 400. Allowances do not raise the daily rate. The net
// is not derived here: the payslip shows the stored netSalary.
PayslipScreen::Figures PayslipScreen::figures(const PayrollItem &item)
{
    Figures f;
    f.dailyRate = item.baseSalary / 30.0;
    f.absentDeduction = double(item.daysAbsent) * f.dailyRate;
    f.earnings = item.baseSalary + item.allowances;
    f.deductions = item.deductions + f.absentDeduction;
    return f;
}

PayslipScreen::PayslipScreen(AppScope &scope, QString payrollId, QString contactId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_payrollId(std::move(payrollId)), m_contactId(std::move(contactId))
{
    setObjectName(QStringLiteral("payslipScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, words("Payslip", "إيصال الراتب"), QStringLiteral("payslipBack"),
                                    QStringLiteral("payslipTitle"));
    column->addLayout(bar.row);
    m_pages = new QStackedLayout;
    // The first widget added to a stacked layout becomes its current page, so this placeholder
    // shows until load replaces its text or build switches pages.
    m_message = new VText(QStringLiteral("…"), AppTheme::of(this).textTheme.bodyMedium, this);
    m_message->setObjectName(QStringLiteral("payslipMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_message);
    column->addLayout(m_pages, 1);
    (void)load();
}

QString PayslipScreen::words(const char *english, const char *arabic) const
{
    return ResponsiveContext::localized(this, QString::fromUtf8(english), QString::fromUtf8(arabic));
}

// The search goes through all descendants of m_slip, so object names must be unique within the
// card. Before build has run, after a failed load, or for a row that was left out, the answer is
// an empty string.
QString PayslipScreen::shown(const QString &objectName) const
{
    if (!m_slip)
        return {};
    const auto *value = m_slip->findChild<VText *>(objectName);
    return value ? value->text() : QString();
}

// A QCoro task starts at once and runs to its first suspension inside the constructor, which is
// why the constructor calls it after m_pages and m_message exist. Dropping the returned task does
// not stop it.
QCoro::Task<void> PayslipScreen::load()
{
    QPointer<PayslipScreen> self(this);
    std::optional<PayslipData> data;
    QString failure;
    try {
        auto reading = m_scope.service<PayrollRepository>().payslip(m_payrollId, m_contactId);
        data = co_await reading;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    // The screen may have been closed during the read; from here on members are used, so a dead
    // screen ends the coroutine.
    if (!self)
        co_return;
    // Loaded means the read has finished, not that it succeeded: it is also set on failure and
    // when there is no payslip. Callers that need the figures must check data() as well.
    m_loaded = true;
    m_data = std::move(data);
    // The failure is checked before the missing data, because a failed read leaves m_data empty
    // too and would otherwise be reported as no data.
    if (!failure.isNull()) {
        m_message->setText(failure);
        co_return;
    }
    if (!m_data) {
        m_message->setText(words("No data available", "لا توجد بيانات"));
        co_return;
    }
    build();
}

// Needs m_data to hold a value, as it is dereferenced unchecked. Each call would add another
// scroll page to m_pages, so load calls it just once.
void PayslipScreen::build()
{
    const AppTheme &theme = AppTheme::of(this);
    const PayslipData &d = *m_data;
    const Figures f = figures(d.item);
    const QString period = PayrollLabels::period(int(d.payroll.month), int(d.payroll.year));
    const int side = int(ResponsiveContext::contentPadding(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("payslipScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(side, side, side, side);
    auto *cardBody = new QWidget(page);
    auto *slip = new QVBoxLayout(cardBody);
    slip->setSpacing(10);
    // Set before the rows are added, but it matters to shown only once they exist; both happen in
    // this one call, so no caller sees a half-built card.
    m_slip = cardBody;

    const auto divider = [&] { slip->addWidget(new PayrollRule(cardBody)); };
    const auto section = [&](const QString &title) {
        slip->addWidget(new VText(title, theme.textTheme.titleSmall.withWeight(700).withColor(theme.colorScheme.primary),
                                  cardBody));
    };
    // Builds a label and value line and returns the layout without placing it, so the caller must
    // add it to the slip or set it on a band. The texts are children of the given parent, or of
    // cardBody when there is none, and that must be the widget whose layout takes the line. The
    // object name goes on the value, not the label.
    const auto row = [&](const QString &name, const QString &label, const QString &value, const QColor &color = {},
                         bool bold = false, QWidget *parent = nullptr) {
        QWidget *holder = parent ? parent : cardBody;
        auto *line = new QHBoxLayout;
        line->addWidget(new VText(label, theme.textTheme.bodyMedium.withColor(theme.mode.text2).withWeight(bold ? 700 : 400),
                                  holder),
                        1);
        AppTextStyle style = theme.textTheme.bodyMedium.withWeight(bold ? 700 : 400);
        // A default QColor is invalid, which here means keep the text style's own colour.
        if (color.isValid())
            style = style.withColor(color);
        auto *text = new VText(value, style, holder);
        text->setObjectName(name);
        line->addWidget(text);
        return line;
    };
    // The sign picks the prefix and the colour and does not change the amount, so deductions are
    // passed as positive numbers: 200 with sign -1 shows a minus before the formatted 200 in the
    // error colour. With sign 0 there is neither prefix nor colour.
    const auto amountRow = [&](const QString &name, const QString &label, double amount, int sign) {
        const QString value = (sign > 0 ? QStringLiteral("+") : sign < 0 ? QStringLiteral("-") : QString()) +
                              Formatters::amount(amount);
        slip->addLayout(row(name, label, value,
                            sign > 0   ? PayrollColors::paid
                            : sign < 0 ? theme.mode.error
                                       : QColor()));
    };
    const auto subtotal = [&](const QString &name, const QString &label, double amount) {
        auto *band = new PayslipBand(theme.mode.sunken, cardBody);
        // The band is passed as the parent so that the texts belong to the widget that takes this
        // layout. The line must not have been added to another layout before setLayout.
        auto *inner = row(name, label, Formatters::amount(amount), QColor(), true, band);
        inner->setContentsMargins(10, 6, 10, 6);
        band->setLayout(inner);
        slip->addWidget(band);
    };

    // Heading.
    slip->addWidget(new VIcon(VIcons::bank, 36, theme.colorScheme.primary, cardBody), 0, Qt::AlignHCenter);
    auto *title = new VText(words("Company Payslip", "إيصال راتب"), theme.textTheme.titleLarge.withWeight(700), cardBody);
    title->setObjectName(QStringLiteral("payslipHeading"));
    slip->addWidget(title, 0, Qt::AlignHCenter);
    auto *heading = new VText(period, theme.textTheme.titleSmall, cardBody);
    heading->setObjectName(QStringLiteral("payslipPeriod"));
    slip->addWidget(heading, 0, Qt::AlignHCenter);
    auto *reference = new VText(d.payroll.reference, theme.textTheme.bodySmall.withColor(theme.mode.text2), cardBody);
    reference->setObjectName(QStringLiteral("payslipReference"));
    slip->addWidget(reference, 0, Qt::AlignHCenter);

    divider();
    section(words("Employee Details", "بيانات الموظف"));
    slip->addLayout(row(QStringLiteral("payslipName"), words("Contact Name", "اسم جهة الاتصال"), d.contact.name));
    // The phone is optional; a missing or empty one drops the whole row, and shown then gives an
    // empty string for it.
    if (d.contact.phone && !d.contact.phone->isEmpty())
        slip->addLayout(row(QStringLiteral("payslipPhone"), words("Phone", "الهاتف"), *d.contact.phone));
    slip->addLayout(row(QStringLiteral("payslipPeriodRow"), words("Period", "الفترة"), period));

    divider();
    section(words("Earnings", "الأرباح"));
    amountRow(QStringLiteral("payslipBase"), words("Base Salary", "الراتب الأساسي"), d.item.baseSalary, 0);
    amountRow(QStringLiteral("payslipAllowances"), words("Allowances", "البدلات"), d.item.allowances, 1);
    subtotal(QStringLiteral("payslipEarnings"), words("Total", "الإجمالي"), f.earnings);

    divider();
    section(words("Deductions", "الاستقطاعات"));
    amountRow(QStringLiteral("payslipDeductions"), words("Deductions", "الاستقطاعات"), d.item.deductions, -1);
    // The label spells out the product behind the value: 2 absent days at a base of 3000 read as 2
    // x the formatted 100, beside a deduction of 200.
    amountRow(QStringLiteral("payslipAbsent"),
              // The product is isolated left to right, so an Arabic line keeps its brackets around it.
              words("Absent Deduction", "خصم الغياب") + QStringLiteral(" (\u2066") +
                  QString::number(d.item.daysAbsent) + QStringLiteral(" x ") + Formatters::amount(f.dailyRate) +
                  QStringLiteral("\u2069)"),
              f.absentDeduction, -1);
    subtotal(QStringLiteral("payslipDeductionsTotal"), words("Total", "الإجمالي"), f.deductions);

    divider();
    section(words("Attendance Summary", "ملخص الحضور"));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // These counts come from the attendance summary, while the day rows below and the absent
    // deduction use the days stored in the payroll item. The two can differ, so payslipAbsentDays
    // and payslipDaysAbsent are not interchangeable.
    const struct
    {
        const char *name;
        QString label;
        int count;
        QColor color;
    } chipSpecs[] = {
        {"payslipPresent", words("Present", "حاضر"), d.summary.present, PayrollColors::paid},
        {"payslipAbsentDays", words("Absent", "غائب"), d.summary.absent, PayrollColors::absent},
        {"payslipLate", words("Late", "متأخر"), d.summary.late, PayrollColors::pending},
        {"payslipLeave", words("Leave", "إجازة"), d.summary.leave, PayrollColors::leave},
    };
    for (const auto &chip : chipSpecs) {
        auto *band = new PayslipBand(tint(chip.color, 0.12), cardBody);
        auto *inner = new QVBoxLayout(band);
        inner->setContentsMargins(6, 8, 6, 8);
        auto *count = new VText(QString::number(chip.count), theme.textTheme.titleMedium.withWeight(700).withColor(chip.color),
                                band);
        count->setObjectName(QString::fromLatin1(chip.name));
        inner->addWidget(count, 0, Qt::AlignHCenter);
        inner->addWidget(new VText(chip.label, theme.textTheme.labelSmall.withColor(chip.color), band), 0,
                         Qt::AlignHCenter);
        // The equal stretch shares the width evenly among the chips, whatever the length of their
        // labels.
        chips->addWidget(band, 1);
    }
    slip->addLayout(chips);
    slip->addLayout(row(QStringLiteral("payslipDaysWorked"), words("Days Worked", "أيام العمل"),
                        QString::number(d.item.daysWorked)));
    slip->addLayout(row(QStringLiteral("payslipDaysAbsent"), words("Days Absent", "أيام الغياب"),
                        QString::number(d.item.daysAbsent)));
    slip->addLayout(row(QStringLiteral("payslipDailyRate"), words("Daily Rate", "الأجر اليومي"), Formatters::amount(f.dailyRate)));

    // Shows the stored net as it is. Changing figures therefore alters the rows above but not this
    // amount.
    auto *netBand = new PayslipBand(theme.colorScheme.primaryContainer, cardBody);
    auto *net = new QHBoxLayout(netBand);
    net->setContentsMargins(14, 12, 14, 12);
    net->addWidget(new VText(words("Net Salary", "صافي الراتب"), theme.textTheme.titleMedium.withWeight(700), netBand), 1);
    auto *netValue = new VText(Formatters::amount(d.item.netSalary),
                               theme.textTheme.headlineSmall.withWeight(700).withColor(theme.colorScheme.primary), netBand);
    netValue->setObjectName(QStringLiteral("payslipNet"));
    // Keeps the amount left to right when the rest of the screen is laid out for Arabic.
    netValue->setLayoutDirection(Qt::LeftToRight);
    net->addWidget(netValue);
    slip->addWidget(netBand);

    auto *card = new VCard(cardBody, page);
    card->setObjectName(QStringLiteral("payslipCard"));
    pageColumn->addWidget(card);
    pageColumn->addStretch(1);
    scroll->setWidget(page);
    m_pages->addWidget(scroll);
    // Adding a page to a stacked layout does not show it, so the switch from the message is made
    // here, once the card is complete.
    m_pages->setCurrentWidget(scroll);
}
