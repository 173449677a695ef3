/*
 * Feeds JSON replies to AgingReply and DailySalesReply and checks the report data that comes out.
 * Both take missing lists as empty and skip list elements that are no objects, but throw when a
 * list or totals object has the wrong kind. They differ on amounts: aging reads numbers written as
 * text and tries further keys when a value is unusable, while daily sales refuses a quoted number.
 * Totals come from the reply where it gives them and are otherwise summed from the rows.
 */
#include "features/reports/data/aging_reply.h"
#include "features/reports/data/daily_sales_reply.h"

#include "local_zone.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

using json = nlohmann::ordered_json;

// Each amount has several possible keys, tried in turn until one holds a usable number. For the
// first bucket that is current, then 0_30, then bucket_current, so "abc" followed by 7 gives 7.
TEST(AgingReply, RowsAreReadFromTheFirstListPresentWithTheirKeysInTurn)
{
    // One row per case, with the amounts in the order of the AgingEntry buckets and the total
    // last. A total missing from the reply stays 0 even when a bucket is filled: it is not summed
    // within the row.
    const struct
    {
        const char *name;
        const char *reply;
        double current, days31To60, days61To90, over90, total;
        const char *contact;
    } cases[] = {
        {"aging, numbers", R"({"aging": [{"name": "Huda", "current": 10, "31_60": 20, "61_90": 30, "90_plus": 40,
            "total": 100}]})",
         10, 20, 30, 40, 100, "Huda"},
        {"entries, texts", R"({"entries": [{"contact_name": "Omar", "current": "12.5", "bucket_31_60": "1",
            "bucket_61_90": 2, "bucket_90_plus": "3", "total_outstanding": "18.5"}]})",
         12.5, 1, 2, 3, 18.5, "Omar"},
        {"a current that is no number falls to 0_30", R"({"data": [{"name": "A", "current": "abc", "0_30": 7}]})", 7, 0,
         0, 0, 0, "A"},
        {"then to bucket_current", R"({"data": [{"name": "A", "current": null, "bucket_current": "8"}]})", 8, 0, 0, 0,
         0, "A"},
        {"else 0", R"({"data": [{"name": "A", "current": "abc", "0_30": true, "bucket_current": [1]}]})", 0, 0, 0, 0, 0,
         "A"},
        {"inf is no number", R"({"aging": [{"name": "A", "total": "inf", "total_outstanding": 5}]})", 0, 0, 0, 0, 5,
         "A"},
        {"a name that is a number", R"({"aging": [{"name": 42, "total": 1}]})", 0, 0, 0, 0, 1, "42"},
        {"aging wins over data", R"({"aging": [{"name": "First", "total": 1}], "data": [{"name": "Second"}]})", 0, 0, 0,
         0, 1, "First"},
        {"a negative amount stays as sent", R"({"aging": [{"name": "A", "current": -5, "total": -5}]})", -5, 0, 0, 0,
         -5, "A"},
    };
    for (const auto &c : cases) {
        // Adds the case name to every failure below, since all cases share the same assertions.
        SCOPED_TRACE(c.name);
        const AgingReportData report = AgingReply::parse(json::parse(c.reply), AgingType::payables);
        // The type is taken from the caller; none of these replies states one.
        EXPECT_EQ(report.type, AgingType::payables);
        ASSERT_EQ(report.entries.size(), 1u);
        const AgingEntry &e = report.entries[0];
        // The expected name is UTF-8 text; in one case it is "42", read from a JSON number.
        EXPECT_EQ(e.contactName, QString::fromUtf8(c.contact));
        EXPECT_DOUBLE_EQ(e.current, c.current);
        EXPECT_DOUBLE_EQ(e.days31To60, c.days31To60);
        EXPECT_DOUBLE_EQ(e.days61To90, c.days61To90);
        EXPECT_DOUBLE_EQ(e.over90, c.over90);
        EXPECT_DOUBLE_EQ(e.total, c.total);
    }
}

TEST(AgingReply, TotalsComeFromGrandTotalsUnlessZeroOrMissing)
{
    // Two usable rows with a text and a number between them; those two are dropped without an
    // error.
    const json rows = json::parse(R"([{"name": "A", "current": 10, "31_60": 1, "total": 11}, "skipped", 5,
        {"name": "B", "current": 20, "90_plus": 4, "total": 24}])");
    const AgingReportData summed = AgingReply::parse(json{{"aging", rows}}, AgingType::receivables);
    EXPECT_EQ(summed.entries.size(), 2u);
    // Sums of the two rows: 10 + 20 for current, 1 + 0 and 0 + 4 for the later buckets, and 11 +
    // 24 = 35 overall.
    EXPECT_DOUBLE_EQ(summed.currentTotal, 30.0);
    EXPECT_DOUBLE_EQ(summed.days31To60Total, 1.0);
    EXPECT_DOUBLE_EQ(summed.days61To90Total, 0.0);
    EXPECT_DOUBLE_EQ(summed.over90Total, 4.0);
    EXPECT_DOUBLE_EQ(summed.grandTotal, 35.0);

    // The given totals mix a number in text, a zero, a plain number and two missing keys.
    const AgingReportData given = AgingReply::parse(
        json{{"aging", rows}, {"grand_totals", json::parse(R"({"0_30": "99", "31_60": 0, "total": 500})")}},
        AgingType::receivables);
    EXPECT_DOUBLE_EQ(given.currentTotal, 99.0);
    // The given 0 counts as no total, so the row sum of 1 is used. The 99 and the 500 replace sums
    // of 30 and 35.
    EXPECT_DOUBLE_EQ(given.days31To60Total, 1.0);
    EXPECT_DOUBLE_EQ(given.grandTotal, 500.0);

    EXPECT_TRUE(AgingReply::parse(json::object(), AgingType::receivables).entries.empty());
}

TEST(AgingReply, AListOrObjectOfTheWrongKindIsUnreadable)
{
    // A list that is present with the wrong kind is an error, unlike a missing one. In the last
    // reply the list is fine but grand_totals is an array, which is refused even with no rows to
    // add up.
    for (const char *reply : {R"({"aging": {"name": "A"}})", R"({"data": "rows"})", R"({"entries": 3})",
                              R"({"aging": [], "grand_totals": [1, 2]})"}) {
        SCOPED_TRACE(reply);
        EXPECT_THROW(AgingReply::parse(json::parse(reply), AgingType::receivables), std::runtime_error);
    }
}

TEST(DailySalesReply, DaysAreReadInTheRepliesOrderWithNoTaxOrMethods)
{
    // Has to come before the parseLocal calls, which read their text in the local zone.
    const LocalZone riyadh("Asia/Riyadh");
    // A fixed time passed to the parser, so that the entry with an unreadable date has a known
    // result.
    const DateTime now = DateTime::parseLocal(u"2025-03-09 08:00:00"_qs);
    const DailySalesData data = DailySalesReply::parse(json::parse(R"({"daily": [
        {"sale_date": "2025-03-05", "net_revenue": 120.5, "voucher_count": 3},
        {"net_revenue": 999},
        "skipped",
        {"sale_date": "2025-03-04T00:00:00Z", "net_revenue": 30, "voucher_count": 2.9},
        {"sale_date": "not a date", "voucher_count": -1.7}]})"),
                                                       now);
    // Five elements give three days: the one without sale_date and the text are dropped. The one
    // with an unreadable date is kept.
    ASSERT_EQ(data.entries.size(), 3u);
    EXPECT_EQ(data.entries[0].date, DateTime::parseLocal(u"2025-03-05 00:00:00"_qs));
    EXPECT_DOUBLE_EQ(data.entries[0].totalSales, 120.5);
    EXPECT_EQ(data.entries[0].orderCount, 3);
    // 120.5 / 3.
    EXPECT_NEAR(data.entries[0].averageOrder, 40.1667, 1e-4);
    EXPECT_DOUBLE_EQ(data.entries[0].totalTax, 0.0);
    EXPECT_DOUBLE_EQ(data.entries[0].totalDiscount, 0.0);
    EXPECT_TRUE(data.entries[0].paymentMethods.empty());
    // The Z is honoured: this is midnight UTC, not midnight in Riyadh as for the first entry.
    EXPECT_EQ(data.entries[1].date.toUnixSeconds(), 1741046400);
    // Counts are cut toward zero: 2.9 gives 2, and below -1.7 gives -1.
    EXPECT_EQ(data.entries[1].orderCount, 2);
    // An unreadable date falls back to the time passed in.
    EXPECT_EQ(data.entries[2].date, now);
    EXPECT_EQ(data.entries[2].orderCount, -1);
    EXPECT_DOUBLE_EQ(data.entries[2].averageOrder, 0.0);
    // Without "totals", summed from the days.
    EXPECT_DOUBLE_EQ(data.totalSales, 150.5);
    // 3 + 2 - 1, so the negative count is summed as it stands. The 999 of the dropped element is
    // missing from the sales total too: 120.5 + 30 = 150.5.
    EXPECT_EQ(data.totalOrders, 4);
    EXPECT_DOUBLE_EQ(data.totalTax, 0.0);
    EXPECT_DOUBLE_EQ(data.averageOrder, 150.5 / 4);
}

TEST(DailySalesReply, TotalsTakeWhatTheServerGivesAndTheAverageFollowsTheDays)
{
    const DailySalesData data = DailySalesReply::parse(json::parse(R"({"daily": [
        {"sale_date": "2025-03-05", "net_revenue": 100, "voucher_count": 4}],
        "totals": {"net_revenue": 250, "voucher_count": 9.99}})"));
    EXPECT_DOUBLE_EQ(data.totalSales, 250.0);
    EXPECT_EQ(data.totalOrders, 9);
    // 100 / 4 from the listed day. The given totals would have made it 250 / 9, about 27.8.
    EXPECT_DOUBLE_EQ(data.averageOrder, 25.0);

    const DailySalesData empty = DailySalesReply::parse(json::object());
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_EQ(empty.totalOrders, 0);
    EXPECT_DOUBLE_EQ(empty.averageOrder, 0.0);

    const DailySalesData huge = DailySalesReply::parse(json::parse(R"({"totals": {"voucher_count": 1e300}})"));
    // A count beyond the range of int is clamped to its maximum; converting such a double directly
    // is undefined behaviour in C++.
    EXPECT_EQ(huge.totalOrders, std::numeric_limits<int>::max());
}

TEST(DailySalesReply, AValueOfTheWrongKindIsUnreadable)
{
    // Besides wrong containers, this covers single values: a quoted "120" or "3" and a true are
    // refused, where AgingReply would read the quoted ones as numbers.
    for (const char *reply : {R"({"daily": {"sale_date": "2025-03-05"}})", R"({"totals": [1]})",
                              R"({"daily": [{"sale_date": "2025-03-05", "net_revenue": "120"}]})",
                              R"({"daily": [{"sale_date": "2025-03-05", "voucher_count": "3"}]})",
                              R"({"totals": {"net_revenue": true}})"}) {
        SCOPED_TRACE(reply);
        EXPECT_THROW(DailySalesReply::parse(json::parse(reply)), std::runtime_error);
    }
}

} // namespace
