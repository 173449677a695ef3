/*
 * Lets the user choose a period by tapping its first and last day, on one calendar or two side by
 * side. Taps on either calendar go to tapDay(), which changes the shared start and end and calls
 * refresh() to bring the summary, the OK button and the painted days into line. The period being
 * built is kept apart from the accepted one: OK alone copies it to the value that pick() reads, so
 * closing the sheet otherwise gives no period.
 */
#include "shared/widgets/v_date_range_picker.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"
#include "shared/widgets/v_text.h"

#include <QCalendarWidget>
#include <QCoroFuture>
#include <QFuture>
#include <QHBoxLayout>
#include <QPointer>
#include <QPromise>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <memory>

QCoro::Task<std::optional<VDateRangePicker::Range>>
VDateRangePicker::pick(QWidget *context, std::optional<Range> initial, QDate first, QDate last)
{
    if (!context)
        co_return std::nullopt;
    QWidget *window = context->window();
    // The window's width is looked at once, on opening; resizing it later does not add or remove
    // the second calendar.
    auto *picker = new VDateRangePicker(initial, first, last, window->width() >= twoMonthWidth, window);
    VSheet::open(context, picker);
    picker->m_calendar->setFocus();
    auto picked = untilSheetClosed<VDateRangePicker, std::optional<VDateRangePicker::Range>>(picker, [](const VDateRangePicker &open) { return open.picked(); });
    co_return co_await picked;
}

VDateRangePicker::VDateRangePicker(std::optional<Range> initial, QDate first, QDate last, bool twoMonths,
                                   QWidget *parent)
    : QWidget(parent), m_first(first), m_last(last), m_calendar(new QCalendarWidget(this)),
      m_summary(new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), this)),
      m_cancel(new VButton(ResponsiveContext::localized(parent, u"Cancel"_qs, u"إلغاء"_qs), VButtonVariant::outlined,
                           VButtonSize::md, this)),
      m_ok(new VButton(ResponsiveContext::localized(parent, u"OK"_qs, u"موافق"_qs), VButtonVariant::primary,
                       VButtonSize::md, this))
{
    setObjectName(QStringLiteral("dateRangePicker"));
    if (initial && initial->start.isValid()) {
        // The period is fitted into the limits, which requires `first` not to be after `last`.
        // With limits of the 10th to the 20th, the 5th to the 25th becomes the 10th to the 20th.
        // The end is clamped from the start onwards, so it cannot come before it: the 15th to the
        // 12th becomes the 15th alone.
        m_start = std::clamp(initial->start, first, last);
        m_end = initial->end.isValid() ? std::clamp(initial->end, m_start, last) : m_start;
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(16);
    m_summary->setObjectName(QStringLiteral("dateRangeSummary"));
    column->addWidget(m_summary);

    auto setUp = [first, last](QCalendarWidget *calendar, const QString &name) {
        calendar->setObjectName(name);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setGridVisible(false);
        calendar->setDateRange(first, last);
        calendar->setMinimumHeight(280);
    };
    auto *months = new QHBoxLayout;
    months->setSpacing(16);
    setUp(m_calendar, QStringLiteral("dateRangeCalendar"));
    months->addWidget(m_calendar, 1);
    // With no period yet the calendars open at the latest day on offer.
    const QDate shown = m_start.isValid() ? m_start : last;
    if (twoMonths) {
        m_second = new QCalendarWidget(this);
        setUp(m_second, QStringLiteral("dateRangeSecondCalendar"));
        months->addWidget(m_second, 1);
        // The later month on the second calendar, the one before it on the first.
        const QDate later = m_end.isValid() ? m_end : shown;
        // When a month back would fall before the first day on offer, both calendars open on the
        // same month. The pages are set here once; after that each calendar is paged on its own.
        const QDate earlier = later.addMonths(-1) < first ? later : later.addMonths(-1);
        m_calendar->setCurrentPage(earlier.year(), earlier.month());
        m_second->setCurrentPage(later.year(), later.month());
        connect(m_second, &QCalendarWidget::clicked, this, &VDateRangePicker::tapDay);
    } else {
        m_calendar->setCurrentPage(shown.year(), shown.month());
    }
    // The calendar's own selection would mark a single day; the period is painted instead.
    m_calendar->setSelectionMode(QCalendarWidget::SingleSelection);
    connect(m_calendar, &QCalendarWidget::clicked, this, &VDateRangePicker::tapDay);
    column->addLayout(months, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("dateRangeCancelButton"));
    m_cancel->setOnPressed([this] { VSheet::closeHolding(this); });
    m_ok->setObjectName(QStringLiteral("dateRangeOkButton"));
    m_ok->setOnPressed([this] {
        // Stored before closing, since the waiting pick() reads it from the picker. Without a
        // period the sheet stays open.
        m_picked = selection();
        if (m_picked)
            VSheet::closeHolding(this);
    });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    column->addLayout(buttons);
    // Comes last because it paints both calendars and so needs m_second to be set already.
    refresh();
}

void VDateRangePicker::tapDay(QDate day)
{
    if (!day.isValid() || day < m_first || day > m_last)
        return;
    // Starts over when there is no period, when the present one already spans several days, or
    // when the tap falls before its start. Tapping the 5th gives the 5th alone, then the 9th gives
    // the 5th to the 9th, and then the 12th gives the 12th alone. From the 5th alone, tapping the
    // 3rd moves the period to the 3rd, and tapping the 5th again changes nothing.
    if (!m_start.isValid() || m_end != m_start || day < m_start) {
        // A fresh period: this day starts it (and, until another tap, ends it).
        m_start = day;
        m_end = day;
    } else {
        m_end = day;
    }
    refresh();
}

std::optional<VDateRangePicker::Range> VDateRangePicker::selection() const
{
    // The start decides whether there is a period at all; a missing end counts as a period of one
    // day.
    if (!m_start.isValid())
        return std::nullopt;
    return Range{m_start, m_end.isValid() ? m_end : m_start};
}

void VDateRangePicker::refresh()
{
    const std::optional<Range> range = selection();
    // Noon is well away from both midnights, and unlike midnight it is not skipped where clocks
    // change at that hour, so the day printed is the day chosen.
    m_summary->setText(range ? Formatters::date(QDateTime(range->start, QTime(12, 0))) + u" - "_qs +
                                   Formatters::date(QDateTime(range->end, QTime(12, 0)))
                             : ResponsiveContext::localized(this, u"Select a period"_qs, u"اختر فترة"_qs));
    m_ok->setEnabled(range.has_value());
    paintSelection(m_calendar);
    if (m_second)
        paintSelection(m_second);
}

void VDateRangePicker::paintSelection(QCalendarWidget *calendar)
{
    // A null date clears the formats of all days. This must come before the early return, or days
    // of an earlier period would stay painted.
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    const std::optional<Range> range = selection();
    if (!range)
        return;
    const AppTheme &theme = AppTheme::of(this);
    QTextCharFormat inside;
    inside.setBackground(AppColors::withOpacity(theme.colorScheme.primary, 0.18));
    QTextCharFormat edge;
    edge.setBackground(theme.colorScheme.primary);
    edge.setForeground(theme.colorScheme.onPrimary);
    edge.setFontWeight(QFont::Bold);
    // Long periods are painted only where the calendars can show them.
    const QDate from = std::max(range->start, m_first);
    const QDate to = std::min(range->end, m_last);
    // Each day painted is a separate call on the calendar, so the work is capped. Ends 400 days
    // apart still get every day filled in; from 401 on just the two ends are marked.
    if (from.daysTo(to) > 400) {
        calendar->setDateTextFormat(range->start, edge);
        calendar->setDateTextFormat(range->end, edge);
        return;
    }
    // A period of one day matches the start at once and gets the strong edge format, not the pale
    // one.
    for (QDate day = from; day <= to; day = day.addDays(1))
        calendar->setDateTextFormat(day, day == range->start || day == range->end ? edge : inside);
}
