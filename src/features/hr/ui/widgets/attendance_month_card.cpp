/*
 * Shows the month's attendance counts of one employee, read asynchronously. The constructor builds
 * a stack with a spinner page and an empty counts page, then starts load(), which awaits the
 * repository and hands the result to show(). That fills the counts page and switches the stack to
 * it. The read runs once per card, so another month or fresh counts need a new card.
 */
#include "features/hr/ui/widgets/attendance_month_card.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/contacts/ui/widgets/contact_avatar.h"
#include "features/hr/ui/widgets/attendance_colors.h"
#include "features/hr/ui/widgets/payroll_figure.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_spinner.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// One count: the number large and bold in a box tinted with the status colour, its label under.
QWidget *summaryChip(const QString &status, const QString &label, int count, QWidget *parent)
{
    // The colour comes from the same lookup as the chips of the day's card, so a status looks
    // alike in both.
    const QColor color = AttendanceColors::forStatus(status);
    auto *chip = new QWidget(parent);
    chip->setObjectName(u"attendanceCount:"_qs + status);
    auto *column = new QVBoxLayout(chip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *number = new QLabel(QString::number(count), chip);
    number->setObjectName(QStringLiteral("attendanceCountValue"));
    number->setAlignment(Qt::AlignCenter);
    number->setMinimumHeight(40);
    number->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; font-size: 18px; "
                                         "font-weight: 700;")
                              .arg(AppColors::withOpacity(color, 0.10).name(QColor::HexArgb), color.name()));
    column->addWidget(number);
    // The same colour is given for both themes, so the caption matches its number in light and
    // dark.
    auto *caption = new VText(label, AppTextStyle::sans(9, 500), chip);
    caption->setThemedColor(color, color);
    caption->setMaxLines(1);
    caption->setAlignment(Qt::AlignHCenter);
    column->addWidget(caption);
    return chip;
}

} // namespace

AttendanceMonthCard::AttendanceMonthCard(AppScope &scope, const QString &contactId, const QString &name, int month,
                                         int year, QWidget *parent)
    : VCard(nullptr, parent)
{
    setObjectName(u"attendanceMonthCard:"_qs + contactId);
    setPadding(QMargins(14, 12, 14, 12));
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new ContactAvatar(name, 36, this));
    auto *title = new VText(name, AppTextStyle::sans(14, 600), this);
    title->setThemedColor(AppColors::ink, AppColors::paper2);
    title->setMaxLines(1);
    header->addWidget(title, 1);
    column->addLayout(header);
    column->addWidget(new PayrollRule(this));

    auto *holder = new QWidget(this);
    m_stack = new QStackedLayout(holder);
    auto *waiting = new QWidget(holder);
    auto *waitingRow = new QHBoxLayout(waiting);
    waitingRow->addStretch(1);
    auto *spinner = new VSpinner(24, waiting);
    spinner->setObjectName(QStringLiteral("attendanceMonthLoading"));
    waitingRow->addWidget(spinner);
    waitingRow->addStretch(1);
    // QStackedLayout makes the first page added the current one, so the spinner shows without
    // being selected.
    m_stack->addWidget(waiting);
    m_counts = new QWidget(holder);
    m_stack->addWidget(m_counts);
    column->addWidget(holder);
    setChild(content);
    // Comes last because show() needs m_stack and m_counts. The returned task is dropped; the
    // coroutine carries on by itself after the constructor returns.
    load(scope, contactId, month, year);
}

// contactId is taken by value so that the coroutine keeps its own copy across the wait. scope is a
// reference, but it is used only before the first suspension; code added after co_await should not
// rely on it.
QCoro::Task<void> AttendanceMonthCard::load(AppScope &scope, QString contactId, int month, int year)
{
    // The card may be destroyed while the read is pending. The pointer then turns null and the
    // result is dropped, so after co_await members must be reached through self.
    QPointer<AttendanceMonthCard> self(this);
    try {
        auto counting = scope.service<AttendanceRepository>().getMonthSummary(contactId, month, year);
        const AttendanceMonthSummary summary = co_await counting;
        if (self)
            self->show(summary);
    } catch (const std::exception &) {
        // The indicator stays: the month is read again when the view is rebuilt.
    }
}

// Must run at most once per card: it gives m_counts its layout, and Qt does not replace a layout a
// widget already has. Inside this class the name also hides QWidget::show().
void AttendanceMonthCard::show(const AttendanceMonthSummary &summary)
{
    m_summary = summary;
    auto *row = new QHBoxLayout(m_counts);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const auto tr = [this](const char16_t *en, const char16_t *ar) {
        return ResponsiveContext::localized(this, QString::fromUtf16(en), QString::fromUtf16(ar));
    };
    // Equal stretch gives the five counts the same width whatever their labels.
    row->addWidget(summaryChip(AttendanceRepository::present, tr(u"Present", u"حاضر"), summary.present, m_counts), 1);
    row->addWidget(summaryChip(AttendanceRepository::absent, tr(u"Absent", u"غائب"), summary.absent, m_counts), 1);
    row->addWidget(summaryChip(AttendanceRepository::late, tr(u"Late", u"متأخر"), summary.late, m_counts), 1);
    row->addWidget(summaryChip(AttendanceRepository::halfDay, tr(u"Half Day", u"نصف يوم"), summary.halfDay, m_counts),
                   1);
    row->addWidget(summaryChip(AttendanceRepository::leave, tr(u"Leave", u"إجازة"), summary.leave, m_counts), 1);
    // Switched only after the chips are in place, so the spinner gives way to a filled page.
    m_stack->setCurrentWidget(m_counts);
}
