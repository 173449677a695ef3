/*
 * Checks how aging and daily sales data turn into table cells, chart bars, summary cards and
 * localised names. The two helpers build report data in memory, and the tests hand it to a model,
 * chart or view and read back roles, bar geometry or the texts of child widgets. Children are
 * looked up by object name, so renaming one in a view breaks the lookup here. The content views
 * get a plain host widget as parent, which deletes them when the test ends.
 */
#include "features/reports/ui/widgets/aging_content_view.h"
#include "features/reports/ui/widgets/daily_sales_content_view.h"

#include "core/theme/app_colors.h"
#include "core/utils/local_days.h"
#include "local_zone.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_text.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBrush>
#include <QDate>
#include <QGuiApplication>
#include <QTableView>

namespace {

// Sums the columns before the entries are moved away. The grand total adds up each entry's own
// total, not its four age columns, so an entry has to be given a total that agrees with them.
AgingReportData agingOf(std::vector<AgingEntry> entries)
{
    AgingReportData data;
    for (const AgingEntry &e : entries) {
        data.currentTotal += e.current;
        data.days31To60Total += e.days31To60;
        data.days61To90Total += e.days61To90;
        data.over90Total += e.over90;
        data.grandTotal += e.total;
    }
    data.entries = std::move(entries);
    return data;
}

TEST(AgingContentView, CellsShowTheirFigureOnlyAboveZeroAndColourTheOverdue)
{
    // Huda's columns give 150 + 20 + 0 - 50 = 120 and Omar's 30 + 5 = 35. The third row is the
    // totals: over 90 days -50 + 5 = -45, and 155 overall.
    AgingTableModel model(agingOf({{u"Huda"_qs, 150, 20, 0, -50, 120}, {u"Omar"_qs, 0, 0, 30, 5, 35}}), false);
    ASSERT_EQ(model.rowCount(), 3);
    const auto text = [&](int row, int column) { return model.index(row, column).data().toString(); };
    // A cell without a foreground role yields an invalid colour, which is how the checks below
    // recognise ordinary text.
    const auto colour = [&](int row, int column) {
        const QVariant brush = model.index(row, column).data(Qt::ForegroundRole);
        return brush.isValid() ? brush.value<QBrush>().color() : QColor();
    };
    EXPECT_EQ(text(0, AgingTableModel::current), u"150.00"_qs);
    EXPECT_EQ(text(0, AgingTableModel::days61To90), u"-"_qs);
    EXPECT_EQ(text(0, AgingTableModel::over90), u"-"_qs) << "an older credit against newer debt";
    EXPECT_EQ(text(0, AgingTableModel::total), u"120.00"_qs);
    // Only positive overdue amounts are coloured: Huda's 20 gets the warning colour and Omar's 5
    // beyond 90 days the danger one, while Huda's -50 stays a plain dash.
    EXPECT_EQ(colour(0, AgingTableModel::days31To60), AppColors::warnDeep);
    EXPECT_FALSE(colour(0, AgingTableModel::current).isValid());
    EXPECT_FALSE(colour(0, AgingTableModel::over90).isValid());
    EXPECT_EQ(colour(1, AgingTableModel::over90), AppColors::danger);
    // The totals row shows every figure, 0.00 and negatives included.
    EXPECT_EQ(text(2, AgingTableModel::name), u"Total"_qs);
    EXPECT_EQ(text(2, AgingTableModel::days31To60), u"20.00"_qs);
    EXPECT_EQ(text(2, AgingTableModel::over90), u"-45.00"_qs);
    EXPECT_EQ(text(2, AgingTableModel::total), u"155.00"_qs);
    EXPECT_TRUE(model.index(2, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.headerData(AgingTableModel::current, Qt::Horizontal, Qt::DisplayRole).toString(),
              u"Current\n(0-30)"_qs);
    // The flag selects the Arabic headings, which are there even for a model without entries. This
    // heading stays on one line where the English one breaks in two.
    AgingTableModel arabic(agingOf({}), true);
    EXPECT_EQ(arabic.headerData(AgingTableModel::current, Qt::Horizontal, Qt::DisplayRole).toString(),
              u"جاري (0-30)"_qs);
}

TEST(AgingContentView, NamesTheContactsOfItsTypeAndShowsAnEmptyStateWithoutThem)
{
    TestScope scope;
    QWidget host;
    // The name looks like markup on purpose: the table's model must hand it out exactly as stored.
    AgingReportData payables = agingOf({{u"<b>Nile</b>"_qs, 200, 0, 0, 0, 200}});
    payables.type = AgingType::payables;
    auto *view = new AgingContentView(payables, &host);
    EXPECT_EQ(view->findChild<VText *>(u"agingGrandTotalValue"_qs)->text(), u"200.00"_qs);
    EXPECT_EQ(view->findChild<VText *>(u"agingContactCount"_qs)->text(), u"1"_qs);
    bool suppliers = false;
    for (const VText *text : view->findChildren<VText *>())
        suppliers = suppliers || text->text() == u"Suppliers";
    EXPECT_TRUE(suppliers);
    QTableView *table = view->findChild<QTableView *>(u"agingTable"_qs);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), u"<b>Nile</b>"_qs);

    auto *empty = new AgingContentView(agingOf({}), &host);
    ASSERT_TRUE(empty->findChild<VEmptyState *>(u"agingEmpty"_qs));
    EXPECT_EQ(empty->findChild<VEmptyState *>(u"agingEmpty"_qs)->title(), u"No data available"_qs);
    // findChild also finds hidden widgets, so this shows that the total is not built at all for an
    // empty report.
    EXPECT_FALSE(empty->findChild<QWidget *>(u"agingGrandTotal"_qs));
}

// Entries run from the newest day backwards. Day 0 sells 100, day 1 is negative, and day 16 is a
// peak of 1000 that exists only when more than 16 days are asked for.
DailySalesData daysOf(int count, const QDate &newest)
{
    DailySalesData data;
    for (int d = 0; d < count; ++d) {
        DailySalesEntry entry;
        entry.date = LocalDays::midnight(newest.addDays(-d));
        entry.totalSales = d == 16 ? 1000 : d == 1 ? -30 : 100 + d;
        entry.orderCount = 2;
        data.entries.push_back(entry);
    }
    return data;
}

TEST(DailySalesChart, DrawsTheFourteenNewestDaysOldestFirstScaledToTheWholeRange)
{
    // Set before the days are built, so that midnight() and calendarDay() agree on one known zone.
    const LocalZone riyadh("Asia/Riyadh");
    TestScope scope;
    const QDate newest(2025, 3, 20);
    DailySalesChart chart(daysOf(20, newest));
    chart.resize(280, DailySalesChart::chartHeight);
    // Of 20 days, the chart keeps 7 to 20 March and turns them round: bar 13 is day 0 of the
    // helper, bar 12 is day 1, and the peak on 4 March is left out.
    ASSERT_EQ(chart.days().size(), 14u);
    EXPECT_EQ(LocalDays::calendarDay(chart.days().front().date), newest.addDays(-13));
    EXPECT_EQ(LocalDays::calendarDay(chart.days().back().date), newest);
    EXPECT_LT(chart.barRect(0).left(), chart.barRect(13).left());
    // The largest day is older than the bars shown, and still sets the scale.
    EXPECT_EQ(chart.barRect(13).height(), DailySalesChart::barHeight(100, 1000));
    // The newest day's 100 is a tenth of the 1000 peak. Scaled to the visible days alone, whose
    // largest is 113, the bar would be nearly full height.
    EXPECT_EQ(chart.barRect(13).height(), 14);
    // A day whose returns outweigh its sales keeps a sliver of a bar.
    EXPECT_EQ(chart.barRect(12).height(), 2);
    // A value above the maximum is held to the room available, and a maximum of zero gives the 2
    // pixel minimum instead of a division by zero.
    EXPECT_EQ(DailySalesChart::barHeight(5000, 1000), DailySalesChart::barRoom);
    EXPECT_EQ(DailySalesChart::barHeight(10, 0), 2);

    // Only the positions are mirrored: index 0 is still the oldest day, now at the right.
    chart.setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(chart.barRect(0).left(), chart.barRect(13).left());
}

TEST(DailySalesContentView, ADayOpensOnItsFiguresAndPaymentMethods)
{
    const LocalZone riyadh("Asia/Riyadh");
    TestScope scope;
    DailySalesData data;
    DailySalesEntry day;
    day.date = LocalDays::midnight(QDate(2025, 3, 4));
    day.orderCount = 2;
    day.totalSales = 120;
    day.totalTax = 18;
    day.totalDiscount = 7;
    day.averageOrder = 60;
    // The payments add up to 150 while the day sold 120, so a day total summed from them by
    // mistake would show.
    day.paymentMethods = {{u"card"_qs, 1, 100}, {u"cash"_qs, 1, 50}};
    data.entries = {day};
    data.totalSales = 120;
    data.totalOrders = 2;
    data.averageOrder = 60;
    data.totalTax = 18;
    QWidget host;
    auto *view = new DailySalesContentView(data, &host);
    EXPECT_EQ(view->findChild<VText *>(u"dailySalesTotalSalesValue"_qs)->text(), u"120.00"_qs);
    EXPECT_EQ(view->findChild<VText *>(u"dailySalesOrderCountValue"_qs)->text(), u"2"_qs);
    EXPECT_EQ(view->findChild<VText *>(u"dailySalesAverageOrderValue"_qs)->text(), u"60.00"_qs);
    EXPECT_EQ(view->findChild<VText *>(u"dailySalesDayTotal"_qs)->text(), u"120.00"_qs);
    QWidget *details = view->findChild<QWidget *>(u"dailySalesDayDetails"_qs);
    ASSERT_TRUE(details);
    // The host is never shown, so isVisible() would be false both before and after the click.
    // isHidden() tells the two states apart.
    EXPECT_TRUE(details->isHidden());
    view->findChild<QAbstractButton *>(u"dailySalesDayHeader"_qs)->click();
    EXPECT_FALSE(details->isHidden());
    QStringList texts;
    for (const VText *text : details->findChildren<VText *>())
        texts << text->text();
    // Each payment method shows its amount with the number of payments in brackets, so card reads
    // 100.00 (1).
    for (const char *expected :
         {"Tax", "18.00", "Discount", "7.00", "Payment Methods", "Card", "100.00 (1)", "Cash", "50.00 (1)"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(expected))) << expected;

    auto *empty = new DailySalesContentView(DailySalesData{}, &host);
    ASSERT_TRUE(empty->findChild<VEmptyState *>(u"dailySalesEmpty"_qs));
    EXPECT_EQ(empty->findChild<VEmptyState *>(u"dailySalesEmpty"_qs)->title(), u"No orders found"_qs);
}

TEST(DailySalesContentView, PaymentMethodsAreNamedInTheLayoutsLanguage)
{
    const struct
    {
        const char *stored;
        const char16_t *english;
        const char16_t *arabic;
    } methods[] = {{"cash", u"Cash", u"نقدي"},
                   {"card", u"Card", u"بطاقة"},
                   {"bank_transfer", u"Bank Transfer", u"تحويل بنكي"},
                   {"voucher", u"voucher", u"voucher"}};
    // The last row is a method without a translation: its stored name comes back unchanged in both
    // languages.
    for (const auto &m : methods) {
        EXPECT_EQ(DailySalesContentView::paymentMethodName(QString::fromLatin1(m.stored), false),
                  QString::fromUtf16(m.english));
        EXPECT_EQ(DailySalesContentView::paymentMethodName(QString::fromLatin1(m.stored), true),
                  QString::fromUtf16(m.arabic));
    }
}

} // namespace

namespace {

TEST(DailySalesContentView, SummaryCardsStandFourAcrossFromSixHundredWide)
{
    TestScope scope;
    for (const auto &[width, across] : {std::pair{599, 2}, std::pair{600, 4}}) {
        QWidget host;
        // The width is set before the view is made because the column count is read straight after
        // construction, with the host never shown.
        host.resize(width, 800);
        auto *view = new DailySalesContentView(daysOf(3, QDate(2025, 3, 20)), &host);
        EXPECT_EQ(view->summaryColumns(), across) << width;
    }
}

} // namespace
