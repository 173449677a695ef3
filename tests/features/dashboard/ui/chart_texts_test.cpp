/*
 * Checks the pure calculations behind the dashboard charts by calling static functions with
 * literal input and comparing numbers, colours and texts. Most tests walk a table of cases and
 * stream the input into the failure message, so a failing row can be found. The current day is
 * passed in as an argument, which keeps the period tests independent of the clock. The language
 * flag does not mean the same everywhere: true selects English in some functions and Arabic or
 * right-to-left in others, so look at the expected text before copying a call. The status test
 * alone sets the active localization and clears it again at its end.
 */
#include "features/dashboard/ui/widgets/chart_axes.h"
#include "features/dashboard/ui/widgets/chart_periods.h"
#include "features/dashboard/ui/widgets/chart_totals.h"
#include "features/dashboard/ui/widgets/monotone_curve.h"
#include "features/dashboard/ui/widgets/order_status_look.h"
#include "features/dashboard/ui/widgets/dashboard_chart_colors.h"
#include "features/dashboard/ui/widgets/product_bars.h"

#include "core/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The figures and texts the revenue charts compute themselves: the scale, every axis and
// navigator label, the totals with their change, the status looks and the shape of the curve.

namespace {

TEST(ChartAxesTest, ScaleIsAQuarterAboveTheLargestOfBothPeriodsAndAtLeastOne)
{
    struct Case
    {
        std::vector<double> values;
        double maximum;
    };
    // The scale is the largest value times 1.25, but never below 1. So 0.4 gives 0.5 and is raised
    // to 1, 0.8 lands exactly on 1, and 1600 gives 2000. An empty list and a list of negative
    // values also end at 1, so the scale is never zero.
    const std::vector<Case> cases{
        {{}, 1},
        {{0, 0, 0}, 1},
        {{0.4}, 1},
        {{0.8}, 1},
        {{-500, -20}, 1},
        {{1000, 1600}, 2000},
        {{8000, 10, -300}, 10000},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ChartAxes::maximum(c.values), c.maximum) << c.values.size();
}

TEST(ChartAxesTest, ValueLabelsStandAtEachQuarterInCompactAmounts)
{
    struct Case
    {
        double maximum;
        std::vector<QString> labels;
    };
    // Each label belongs to one quarter of the maximum: 10000 gives 2500, 5000, 7500 and 10000.
    // Thousands and millions are shortened with one decimal, which is kept even when it is 0.
    const std::vector<Case> cases{
        {2000, {u"SAR 500"_qs, u"SAR 1.0K"_qs, u"SAR 1.5K"_qs, u"SAR 2.0K"_qs}},
        {10000, {u"SAR 2.5K"_qs, u"SAR 5.0K"_qs, u"SAR 7.5K"_qs, u"SAR 10.0K"_qs}},
        {4'000'000, {u"SAR 1.0M"_qs, u"SAR 2.0M"_qs, u"SAR 3.0M"_qs, u"SAR 4.0M"_qs}},
    };
    for (const Case &c : cases) {
        const std::array<double, 4> quarters = ChartAxes::quarters(c.maximum);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(ChartAxes::valueLabel(u"SAR "_qs, quarters[i]), c.labels[i]) << c.maximum << " " << i;
    }
    EXPECT_EQ(ChartAxes::quarters(1), (std::array<double, 4>{0.25, 0.5, 0.75, 1}));
    // The base line carries no label, so zero gives an empty text instead of an amount.
    EXPECT_EQ(ChartAxes::valueLabel(u"SAR "_qs, 0), QString());
}

TEST(ChartAxesTest, HourLabelsOnEveryThirdHour)
{
    // Hours that are no multiple of three give an empty text. So do 24 and -3, which are multiples
    // of three but lie outside the day, so divisibility alone is not enough.
    const std::vector<std::pair<int, QString>> cases{
        {0, u"12am"_qs}, {1, QString()},    {3, u"3am"_qs},  {6, u"6am"_qs},    {9, u"9am"_qs},
        {12, u"12pm"_qs}, {14, QString()},  {15, u"3pm"_qs}, {18, u"6pm"_qs},   {21, u"9pm"_qs},
        {23, QString()},  {24, QString()},  {-3, QString()},
    };
    for (const auto &[hour, label] : cases)
        EXPECT_EQ(ChartAxes::hourLabel(hour), label) << hour;
}

// Index 0 is Monday and 6 is Sunday. Here true selects the Arabic names, and an index outside the
// week gives an empty text in either language.
TEST(ChartAxesTest, WeekdayLabelsFollowTheDirection)
{
    EXPECT_EQ(ChartAxes::weekdayLabel(0, false), u"Mon"_qs);
    EXPECT_EQ(ChartAxes::weekdayLabel(6, false), u"Sun"_qs);
    EXPECT_EQ(ChartAxes::weekdayLabel(0, true), u"الاثنين"_qs);
    EXPECT_EQ(ChartAxes::weekdayLabel(4, true), u"الجمعة"_qs);
    EXPECT_EQ(ChartAxes::weekdayLabel(6, true), u"الأحد"_qs);
    EXPECT_EQ(ChartAxes::weekdayLabel(7, false), QString());
    EXPECT_EQ(ChartAxes::weekdayLabel(-1, true), QString());
}

TEST(ChartAxesTest, MonthDaysLabelledAtTheEndsAndEveryFifthDay)
{
    // Joins only the days that have a label, so one string shows both which days are labelled and
    // that no others are.
    const auto labelsOf = [](int days) {
        QStringList shown;
        for (int day = 1; day <= days; ++day)
            if (const QString label = ChartAxes::monthDayLabel(day, days); !label.isEmpty())
                shown << label;
        return shown.join(u' ');
    };
    EXPECT_EQ(labelsOf(28), u"1 5 10 15 20 25 28"_qs);
    EXPECT_EQ(labelsOf(29), u"1 5 10 15 20 25 29"_qs);
    EXPECT_EQ(labelsOf(30), u"1 5 10 15 20 25 30"_qs);
    // Day 30 is a fifth day and 31 is the end of the month, so both appear side by side. In a
    // 30-day month the two rules meet on one day, which is labelled once.
    EXPECT_EQ(labelsOf(31), u"1 5 10 15 20 25 30 31"_qs);
}

TEST(ChartPeriodsTest, DayLabelNamesTodayAndYesterdayElseTheDate)
{
    // In dayLabel true selects English, the opposite of weekdayLabel and monthLabel.
    const QDate today(2026, 3, 10);
    EXPECT_EQ(ChartPeriods::dayLabel(today, today, true), u"Today"_qs);
    EXPECT_EQ(ChartPeriods::dayLabel(today, today, false), u"اليوم"_qs);
    EXPECT_EQ(ChartPeriods::dayLabel(today.addDays(-1), today, true), u"Yesterday"_qs);
    EXPECT_EQ(ChartPeriods::dayLabel(today.addDays(-1), today, false), u"أمس"_qs);
    // Dates are written with Arabic-Indic digits in both languages.
    EXPECT_EQ(ChartPeriods::dayLabel(QDate(2026, 3, 1), today, true), u"٢٠٢٦/٠٣/٠١"_qs);
}

TEST(ChartPeriodsTest, WeekLabelsRunFromMondayToSundayAcrossMonthsAndYears)
{
    // The label ends six days after the start: 29 December runs to 4 January, and 23 February 2026
    // runs to 1 March because that February has 28 days. Days and months are written without
    // leading zeros, and the year is left out.
    const std::vector<std::pair<QDate, QString>> cases{
        {QDate(2025, 12, 8), u"8/12 - 14/12"_qs},
        {QDate(2025, 12, 29), u"29/12 - 4/1"_qs},
        {QDate(2026, 2, 23), u"23/2 - 1/3"_qs},
    };
    for (const auto &[start, label] : cases)
        EXPECT_EQ(ChartPeriods::weekLabel(start), label);
}

TEST(ChartPeriodsTest, WeeksStartOnMonday)
{
    // A Wednesday, a Monday and a Sunday.
    EXPECT_EQ(ChartPeriods::weekStart(QDate(2026, 3, 11)), QDate(2026, 3, 9));
    EXPECT_EQ(ChartPeriods::weekStart(QDate(2026, 3, 9)), QDate(2026, 3, 9));
    // Sunday is the last day of its week, so it goes back six days to the 9th and not forward to
    // the 16th.
    EXPECT_EQ(ChartPeriods::weekStart(QDate(2026, 3, 15)), QDate(2026, 3, 9));
}

TEST(ChartPeriodsTest, GoingForwardStopsAtThePresent)
{
    const QDate today(2026, 3, 11); // a Wednesday
    EXPECT_FALSE(ChartPeriods::canGoToNextDay(today, today));
    EXPECT_TRUE(ChartPeriods::canGoToNextDay(today.addDays(-1), today));
    // The argument is the Monday of the week on show. The week after the 9th would begin on the
    // 16th, past today, whereas the week after the 2nd begins on the 9th and has already started.
    EXPECT_FALSE(ChartPeriods::canGoToNextWeek(QDate(2026, 3, 9), today));
    EXPECT_TRUE(ChartPeriods::canGoToNextWeek(QDate(2026, 3, 2), today));
    EXPECT_FALSE(ChartPeriods::canGoToNextMonth(QDate(2026, 3, 1), today));
    EXPECT_TRUE(ChartPeriods::canGoToNextMonth(QDate(2026, 2, 1), today));
    // December to January crosses a year, so comparing month numbers alone would wrongly refuse
    // this step.
    EXPECT_TRUE(ChartPeriods::canGoToNextMonth(QDate(2025, 12, 1), today));
}

TEST(ChartPeriodsTest, MonthLabelsInEitherLanguage)
{
    EXPECT_EQ(ChartPeriods::monthLabel(QDate(2026, 1, 1), false), u"January 2026"_qs);
    EXPECT_EQ(ChartPeriods::monthLabel(QDate(2025, 12, 1), false), u"December 2025"_qs);
    // True selects Arabic here. The month name changes with the language, but the year keeps its
    // Latin digits.
    EXPECT_EQ(ChartPeriods::monthLabel(QDate(2026, 3, 1), true), u"مارس 2026"_qs);
    EXPECT_EQ(ChartPeriods::monthLabel(QDate(2026, 12, 1), true), u"ديسمبر 2026"_qs);
}

TEST(ChartTotalsTest, TrendPillShowsTheTotalAndTheChangeAgainstAPreviousSale)
{
    using Change = ChartTotals::Change;
    // Without a text no pill is expected at all; with a text but no change, the pill is expected
    // to show the total without a badge.
    struct Case
    {
        double current;
        double previous;
        std::optional<QString> text;
        std::optional<Change> change;
    };
    // The change is the difference divided by the previous total, shown without its sign and with
    // one decimal. 1125 against 1000 is 125 / 1000, or 12.5 % up, and -80 against 400 is -480 /
    // 400, or 120 % down. The first field of Change is true for a rise and also when nothing
    // changed. 87.54 against 100 falls by 12.46 %, which rounds to 12.5.
    const std::vector<Case> cases{
        {0, 0, std::nullopt, std::nullopt},
        {-50, 0, std::nullopt, std::nullopt},
        {1125, 1000, u"Total: SAR 1,125.00"_qs, Change{true, u"12.5%"_qs}},
        {150, 200, u"Total: SAR 150.00"_qs, Change{false, u"25.0%"_qs}},
        {200, 200, u"Total: SAR 200.00"_qs, Change{true, u"0.0%"_qs}},
        // Nothing sold today after a day that did: a zero total and a full fall.
        {0, 400, u"Total: SAR 0.00"_qs, Change{false, u"100.0%"_qs}},
        // Returns above the day's sales: a negative total and a fall beyond 100 %.
        {-80, 400, u"Total: -SAR 80.00"_qs, Change{false, u"120.0%"_qs}},
        // No previous sale: no badge.
        {300, 0, u"Total: SAR 300.00"_qs, std::nullopt},
        {300, -40, u"Total: SAR 300.00"_qs, std::nullopt},
        {87.54, 100, u"Total: SAR 87.54"_qs, Change{false, u"12.5%"_qs}},
    };
    for (const Case &c : cases) {
        const std::optional<ChartTotals::Pill> pill = ChartTotals::trendPill(c.current, c.previous, u"SAR "_qs, true);
        // Stops the test on a mismatch, because both optionals are dereferenced below once the
        // pill is known to exist.
        ASSERT_EQ(pill.has_value(), c.text.has_value()) << c.current << " " << c.previous;
        if (!pill)
            continue;
        EXPECT_EQ(pill->text, *c.text);
        EXPECT_EQ(pill->change, c.change) << c.current << " " << c.previous;
    }
    EXPECT_EQ(ChartTotals::trendPill(10, 0, QString(), false)->text, u"الإجمالي: 10.00"_qs);
}

// Unlike the trend pill, which can show a zero or negative total, the month total disappears at
// zero and below.
TEST(ChartTotalsTest, MonthTotalOnlyAboveZero)
{
    EXPECT_EQ(ChartTotals::monthTotal(2500, u"$"_qs, true), u"Total: $2,500.00"_qs);
    EXPECT_EQ(ChartTotals::monthTotal(0, u"$"_qs, true), std::nullopt);
    EXPECT_EQ(ChartTotals::monthTotal(-1, u"$"_qs, true), std::nullopt);
}

TEST(MonotoneCurveTest, SamplesNeverLeaveTheBandOfTheirTwoPoints)
{
    // Shapes that tempt a smooth curve to overshoot: a lone peak, a sudden climb onto a plateau, a
    // zigzag, steep falls through negative values and steady doubling.
    const std::vector<std::vector<double>> tables{
        {0, 0, 0, 500, 0, 0, 0},
        {0, 100, 101, 102, 1000, 1000, 0},
        {300, 0, 300, 0, 300, 0, 300},
        {-200, 50, 5000, 4990, 10, -10, 0},
        {1, 2, 4, 8, 16, 32, 64, 128},
    };
    for (const std::vector<double> &table : tables) {
        std::vector<QPointF> points;
        for (std::size_t i = 0; i < table.size(); ++i)
            points.emplace_back(double(i), table[i]);
        const std::vector<QPointF> curve = MonotoneCurve::sample(points);
        // Each pair of neighbouring points gives samplesPerSegment samples, and the last point
        // adds one more: 7 points make 6 segments.
        ASSERT_EQ(curve.size(), (points.size() - 1) * MonotoneCurve::samplesPerSegment + 1);
        for (const QPointF &sample : curve) {
            // The points stand at whole x values, so cutting off the fraction gives the segment.
            // The last sample would name a segment that doesn't exist, so it is clamped: with 7
            // points, x = 6 is checked against segment 5.
            const std::size_t segment = std::min(std::size_t(sample.x()), points.size() - 2);
            const double low = std::min(table[segment], table[segment + 1]);
            const double high = std::max(table[segment], table[segment + 1]);
            // The small tolerance allows for floating-point rounding only, not for a real
            // overshoot.
            EXPECT_GE(sample.y(), low - 1e-9) << "x " << sample.x();
            EXPECT_LE(sample.y(), high + 1e-9) << "x " << sample.x();
        }
        // Every given point lies on the curve.
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_DOUBLE_EQ(curve[i * MonotoneCurve::samplesPerSegment].y(), table[i]);
    }
}

TEST(MonotoneCurveTest, BendsWhereTheValuesKeepRising)
{
    // A straight run would put the sample half way between 2 and 4 at 3; the curve bends
    // towards the steeper side, and a flat run of zeros stays flat.
    const std::vector<QPointF> points{{0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 0}, {5, 0}, {6, 0}};
    const std::vector<QPointF> curve = MonotoneCurve::sample(points);
    // The cast cuts off any fraction, so this is the middle sample only if samplesPerSegment is
    // even. The check of x below fails if that ever changes.
    const QPointF middle = curve[std::size_t(1.5 * MonotoneCurve::samplesPerSegment)];
    EXPECT_DOUBLE_EQ(middle.x(), 1.5);
    EXPECT_GT(std::fabs(middle.y() - 3), 0.01);
    for (std::size_t i = 5 * MonotoneCurve::samplesPerSegment; i < curve.size(); ++i)
        EXPECT_DOUBLE_EQ(curve[i].y(), 0) << curve[i].x();
    // The segment right after the drop from 8 to 0, where a plain smooth curve would swing below
    // zero.
    for (std::size_t i = 4 * MonotoneCurve::samplesPerSegment; i < 5 * MonotoneCurve::samplesPerSegment; ++i)
        EXPECT_GE(curve[i].y(), -1e-9) << curve[i].x();
}

TEST(OrderStatusLookTest, ColoursAndLabelsByTheLowerCasedStatus)
{
    // The active localization is shared state, so it is cleared at the end of the test to keep
    // English from reaching tests that run later.
    AppLocalizations::setActive(u"en"_qs);
    const AppLocalizations &en = *AppLocalizations::of();
    const QColor primary(1, 2, 3);
    struct Case
    {
        QString status;
        QColor color;
        QString label;
    };
    // Known statuses match in any letter case and get a translated label. Draft has a colour of
    // its own but keeps its text as stored. An unknown status takes the primary colour passed in
    // and its text unchanged, even if that text looks like markup.
    const std::vector<Case> cases{
        {u"completed"_qs, DashboardChartColors::green, u"Completed"_qs},
        {u"Delivered"_qs, DashboardChartColors::green, u"Delivered"_qs},
        {u"PENDING"_qs, DashboardChartColors::amber, u"Pending"_qs},
        {u"cancelled"_qs, DashboardChartColors::red, u"Cancelled"_qs},
        {u"Refunded"_qs, DashboardChartColors::red, u"Refunded"_qs},
        {u"processing"_qs, DashboardChartColors::blue, u"Processing"_qs},
        {u"draft"_qs, DashboardChartColors::slate, u"draft"_qs},
        {u"On Hold"_qs, primary, u"On Hold"_qs},
        {u"<b>x</b>"_qs, primary, u"<b>x</b>"_qs},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OrderStatusLook::color(c.status, primary), c.color) << c.status.toStdString();
        EXPECT_EQ(OrderStatusLook::label(c.status, en), c.label) << c.status.toStdString();
    }
    // The localization is an argument, so Arabic can be checked while English is still the active
    // one.
    EXPECT_EQ(OrderStatusLook::label(u"pending"_qs, AppLocalizations::lookup(u"ar"_qs)), u"قيد الانتظار"_qs);
    AppLocalizations::clearActive();
}

TEST(ProductBarsTest, BarsScaleToTheBestSellerWithAMinimumSliver)
{
    EXPECT_DOUBLE_EQ(ProductBars::fraction(500, 1000), 0.5);
    EXPECT_DOUBLE_EQ(ProductBars::fraction(1000, 1000), 1.0);
    // 10 of 1000 would be 0.01, so it is raised to the minimum of 0.05.
    EXPECT_DOUBLE_EQ(ProductBars::fraction(10, 1000), 0.05);
    EXPECT_DOUBLE_EQ(ProductBars::fraction(-30, 1000), 0.05);
    EXPECT_DOUBLE_EQ(ProductBars::fraction(0, 0), 0.05);
    // -5 / -10 would give 0.5, a bar half full for a loss. A best seller at or below zero
    // therefore gives the minimum, which also avoids dividing 0 by 0.
    EXPECT_DOUBLE_EQ(ProductBars::fraction(-5, -10), 0.05);
}

// In shownName true means a right-to-left layout, whereas in soldText it means English. A missing
// or empty Arabic name falls back to the plain name.
TEST(ProductBarsTest, ArabicNameRightToLeftWhenThereIsOne)
{
    EXPECT_EQ(ProductBars::shownName(u"Oud"_qs, u"عود"_qs, true), u"عود"_qs);
    EXPECT_EQ(ProductBars::shownName(u"Oud"_qs, u"عود"_qs, false), u"Oud"_qs);
    EXPECT_EQ(ProductBars::shownName(u"Oud"_qs, std::nullopt, true), u"Oud"_qs);
    EXPECT_EQ(ProductBars::shownName(u"Oud"_qs, QString(), true), u"Oud"_qs);
    EXPECT_EQ(ProductBars::soldText(12, true), u"12 sold"_qs);
    EXPECT_EQ(ProductBars::soldText(12, false), u"12 مباع"_qs);
}

} // namespace
