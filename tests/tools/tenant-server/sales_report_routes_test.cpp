/*
 * Checks the server's report answers by filling a store with vouchers, orders and returns, asking
 * for a report and reading the reply with the app's own parsers, so the two sides are tested
 * against each other. Most tests call the route function directly, without a network or a sign-in,
 * and hand it the date that counts as today. The last one seeds the whole demo shop and compares
 * the report with the balances on its contacts.
 */
#include "demo_shop.h"
#include "push_store.h"
#include "sales_report_routes.h"
#include "tenant_state.h"

#include "local_zone.h"

#include "features/reports/data/aging_reply.h"
#include "features/reports/data/daily_sales_reply.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

// Passed to the routes as today, so the ages in these tests do not depend on the day they run.
const QDate kAgingToday(2025, 6, 15);

// Counts back from the fixed day: 31 days back is 2025-05-15.
std::string agingDaysBack(int days)
{
    return kAgingToday.addDays(-days).toString(Qt::ISODate).toStdString();
}

// A shop's books on the server: its receivables and payables, a customer and a supplier.
struct SalesServerBooks
{
    // Must stay the first member, because the initialisers of the accounts below insert into it.
    // They keep the ids that the vouchers refer to.
    PushStore store;
    qint64 receivable = store.insert(u"account"_qs, {{"code", "1130"}, {"default_for", "accounts_receivable"}});
    qint64 payable = store.insert(u"account"_qs, {{"code", "2100"}, {"default_for", "accounts_payable"}});
    qint64 cash = store.insert(u"account"_qs, {{"code", "1110"}, {"default_for", "main_cash"}});

    qint64 contact(const char *name, const char *type)
    {
        return store.insert(u"contact"_qs, {{"name", {{"en", name}, {"ar", name}}}, {"type", type}});
    }
    // Writes a balanced voucher of two lines: the full amount on the debit of one account and on
    // the credit of the other. With receivable, cash and 10, the contact owes 10 more; with cash
    // and payable, the shop owes the contact 10.
    void voucher(qint64 contact, const std::string &date, qint64 debit, qint64 credit, double amount,
                 const char *status = "approved")
    {
        store.insert(u"vouchers"_qs, {{"status", status},
                                      {"voucher_date", date},
                                      {"contact_id", contact},
                                      {"voucher_items",
                                       {{{"account_id", debit}, {"debit", amount}, {"credit", 0.0}},
                                        {{"account_id", credit}, {"debit", 0.0}, {"credit", amount}}}}});
    }
    json get(const char *path, const QString &query = {}) const
    {
        const std::optional<ServerReply> reply =
            SalesReportRoutes::answer("GET", QString::fromLatin1(path), query, store, kAgingToday);
        // A function that returns a value cannot use the ASSERT macros, so a missing reply is
        // noted here and null is returned.
        EXPECT_TRUE(reply);
        EXPECT_EQ(reply ? reply->status : 0, 200);
        return reply ? reply->body : json();
    }
};

TEST(SalesReportRoutes, AgingCountsTheRoleAccountsLinesByTheVoucherDaysAge)
{
    SalesServerBooks books;
    // The ages sit on both edges of each bucket: 30 is still current and 31 is not, and likewise
    // 60 and 61, 90 and 91. A limit that is off by one day would move 10 from one sum to another.
    const struct
    {
        int days;
        const char *bucket;
    } ages[] = {{0, "current"}, {30, "current"}, {31, "31_60"},  {60, "31_60"},
                {61, "61_90"},  {90, "61_90"},   {91, "90_plus"}};
    const qint64 huda = books.contact("Huda", "customer");
    for (const auto &age : ages)
        books.voucher(huda, agingDaysBack(age.days), books.receivable, books.cash, 10);
    // A draft, a cash line alone and a supplier's line on the receivables count for no customer.
    books.voucher(huda, agingDaysBack(1), books.receivable, books.cash, 500, "draft");
    // This voucher has a customer but debits and credits cash, so no line of it touches the
    // receivables account.
    books.voucher(books.contact("Paid in cash", "customer"), agingDaysBack(1), books.cash, books.cash, 70);
    books.voucher(books.contact("Nile Traders", "supplier"), agingDaysBack(1), books.receivable, books.cash, 40);

    const json body = books.get("/report/aging-receivables");
    ASSERT_TRUE(body.at("computed_at").is_string());
    const AgingReportData report = AgingReply::parse(body.at("data"), AgingType::receivables);
    // One entry means that the cash customer and the supplier are left out altogether, not listed
    // with zero.
    ASSERT_EQ(report.entries.size(), 1u);
    const AgingEntry &entry = report.entries[0];
    EXPECT_EQ(entry.contactName, u"Huda"_qs);
    // Ages 0 and 30 at 10 each give 20. The next two buckets also hold two vouchers each and the
    // last holds one, so the total is 70; the draft's 500 would show here at once.
    EXPECT_DOUBLE_EQ(entry.current, 20.0);
    EXPECT_DOUBLE_EQ(entry.days31To60, 20.0);
    EXPECT_DOUBLE_EQ(entry.days61To90, 20.0);
    EXPECT_DOUBLE_EQ(entry.over90, 10.0);
    EXPECT_DOUBLE_EQ(entry.total, 70.0);
    EXPECT_DOUBLE_EQ(report.grandTotal, 70.0);
}

TEST(SalesReportRoutes, PayablesAreWhatTheShopOwesItsSuppliersLargestFirst)
{
    SalesServerBooks books;
    // The small debt is entered before the large one, so the expected order cannot come from the
    // order of insertion.
    books.voucher(books.contact("Small", "supplier"), agingDaysBack(3), books.cash, books.payable, 50);
    books.voucher(books.contact("Large", "supplier"), agingDaysBack(45), books.cash, books.payable, 300);
    // The debit on payables leaves the shop 80 in credit with this supplier. It gets no entry and
    // is not set off against the others either: the grand total is 50 + 300 = 350, not 270.
    books.voucher(books.contact("Paid ahead", "supplier"), agingDaysBack(3), books.payable, books.cash, 80);

    const AgingReportData report =
        AgingReply::parse(books.get("/report/aging-payables").at("data"), AgingType::payables);
    ASSERT_EQ(report.entries.size(), 2u);
    EXPECT_EQ(report.entries[0].contactName, u"Large"_qs);
    EXPECT_DOUBLE_EQ(report.entries[0].days31To60, 300.0);
    EXPECT_EQ(report.entries[1].contactName, u"Small"_qs);
    EXPECT_DOUBLE_EQ(report.entries[1].current, 50.0);
    EXPECT_DOUBLE_EQ(report.grandTotal, 350.0);
}

TEST(SalesReportRoutes, DailySalesAreNetPerDayWithinTheRangeNewestFirst)
{
    // The sales' moments are UTC; their days are the server's own.
    const LocalZone utc("UTC");
    SalesServerBooks books;
    PushStore &store = books.store;
    store.insert(u"order"_qs,
                 {{"order_amount", 100.0}, {"order_status", "completed"}, {"order_date", "2025-03-04T09:00:00.000Z"}});
    store.insert(u"order"_qs,
                 {{"order_amount", 50.0}, {"order_status", "completed"}, {"order_date", "2025-03-04T10:00:00.000Z"}});
    store.insert(u"order"_qs,
                 {{"order_amount", 900.0}, {"order_status", "cancelled"}, {"order_date", "2025-03-04T11:00:00.000Z"}});
    store.insert(u"order"_qs,
                 {{"order_amount", 70.0}, {"order_status", "completed"}, {"order_date", "2025-03-10T10:00:00.000Z"}});
    store.insert(u"sales-return"_qs, {{"total_amount", 30.0}, {"status", "approved"}, {"return_date", "2025-03-04"}});
    store.insert(u"sales-return"_qs, {{"total_amount", 20.0}, {"status", "approved"}, {"return_date", "2025-03-06"}});
    store.insert(u"sales-return"_qs, {{"total_amount", 99.0}, {"status", "draft"}, {"return_date", "2025-03-06"}});

    // The range ends before the sale of 10 March, which therefore stays out. On 4 March the day
    // comes to 100 + 50 − 30 = 120, without the cancelled 900.
    const DailySalesData data =
        DailySalesReply::parse(books.get("/report/daily-sales", u"from=2025-03-01&to=2025-03-08"_qs).at("data"));
    ASSERT_EQ(data.entries.size(), 2u);
    EXPECT_EQ(data.entries[0].date.toString().left(10), u"2025-03-06"_qs);
    // A day with nothing but an approved return still gets an entry: no orders and 0 − 20 = −20.
    // The draft return of 99 on the same day does not count.
    EXPECT_DOUBLE_EQ(data.entries[0].totalSales, -20.0);
    EXPECT_EQ(data.entries[0].orderCount, 0);
    EXPECT_EQ(data.entries[1].date.toString().left(10), u"2025-03-04"_qs);
    EXPECT_DOUBLE_EQ(data.entries[1].totalSales, 120.0);
    EXPECT_EQ(data.entries[1].orderCount, 2);
    // The total is net as well: 120 − 20 = 100.
    EXPECT_DOUBLE_EQ(data.totalSales, 100.0);
    EXPECT_EQ(data.totalOrders, 2);

    // Without a range the sale of 10 March comes in, which makes three days.
    EXPECT_EQ(DailySalesReply::parse(books.get("/report/daily-sales").at("data")).entries.size(), 3u);
    const std::optional<ServerReply> bad =
        SalesReportRoutes::answer("GET", u"/report/daily-sales"_qs, u"from=yesterday"_qs, store, kAgingToday);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 422);
    // A known report path asked with the wrong method is answered with 405, whereas a path that is
    // not one of these reports, as on the next line, yields no reply at all.
    EXPECT_EQ(SalesReportRoutes::answer("POST", u"/report/aging-payables"_qs, {}, store, kAgingToday)->status, 405);
    EXPECT_FALSE(SalesReportRoutes::answer("GET", u"/report/trial-balance"_qs, {}, store, kAgingToday));
}

TEST(SalesReportRoutes, TheDemoShopsCustomersOweInEveryBucketWhatTheirCardsSay)
{
    TenantState state;
    state.seedDemo();
    ServerTenant &tenant = *state.tenant(u"demo"_qs);
    DemoShop::seed(tenant);
    // Uses the real current date, not the fixed one of the tests above, so the bucket checks ask
    // only for amounts above zero and not for exact sums.
    const std::optional<ServerReply> reply =
        SalesReportRoutes::answer("GET", u"/report/aging-receivables"_qs, {}, tenant.push, QDate::currentDate());
    ASSERT_TRUE(reply);
    const AgingReportData report = AgingReply::parse(reply->body.at("data"), AgingType::receivables);
    EXPECT_GT(report.currentTotal, 0);
    EXPECT_GT(report.days31To60Total, 0);
    EXPECT_GT(report.days61To90Total, 0);
    EXPECT_GT(report.over90Total, 0);
    // Adds up the balances stored on the customers' own records, a second route to the same debt
    // that does not pass through the report.
    double cards = 0;
    for (const json &contact : tenant.push.records(u"contact"_qs))
        if (contact.at("type") == "customer")
            cards += contact.at("balance").get<double>();
    // The two sums add doubles in different orders, so a difference of up to 0.01 is allowed.
    EXPECT_NEAR(report.grandTotal, cards, 0.01);
}

} // namespace
