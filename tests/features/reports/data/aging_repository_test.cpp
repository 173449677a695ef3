/*
 * Checks how unpaid balances are sorted by age, by writing vouchers into a test database and
 * reading the report back through AgingRepository. A voucher's lines name an account, a debit and
 * a credit; the report keeps those on the receivable or payable account, sums them per contact and
 * spreads them over four age buckets. The bucket bounds are local midnights counted back from the
 * "now" passed in, so each test sets its LocalZone before it parses a time.
 */
#include "features/reports/data/aging_repository.h"

#include "db_probe.h"
#include "local_zone.h"
#include "report_ledger_rows.h"
#include "test_scope.h"

#include "core/app_scope.h"

#include <gtest/gtest.h>

namespace {

// Members are initialised in the order they stand: the rows need the scope's database, and the
// accounts need the rows. The second argument of account() is the role by which the report finds
// its account; the sales account has none.
struct AgingShop
{
    TestScope scope;
    ReportLedgerRows rows{scope.database()};
    QString receivable = rows.account(u"1130"_qs, u"accounts_receivable"_qs);
    QString payable = rows.account(u"2100"_qs, u"accounts_payable"_qs);
    QString cash = rows.account(u"1110"_qs, u"main_cash"_qs);
    QString sales = rows.account(u"4100"_qs);

    // A sale on the customer's account: what she owes on the receivables against the sales.
    QString creditSale(const QString &customer, const DateTime &at, double amount)
    {
        return rows.voucher(customer, at, {{receivable, amount, 0}, {sales, 0, amount}});
    }

    AgingReportData report(AgingType type, const DateTime &now)
    {
        return await(scope.appScope().service<AgingRepository>().getAgingReport(type, now));
    }
};

// The result points into the report, which must outlive it, and is null when no entry has the
// name. The first match wins, so a test gives its contacts different names.
const AgingEntry *entryOf(const AgingReportData &report, const QString &name)
{
    for (const AgingEntry &entry : report.entries)
        if (entry.contactName == name)
            return &entry;
    return nullptr;
}

TEST(AgingRepository, EachBoundOpensItsBucketAndTheSecondBeforeFallsInTheOlderOne)
{
    const LocalZone riyadh("Asia/Riyadh");
    AgingShop shop;
    const DateTime now = DateTime::parseLocal(u"2025-06-15 12:00:00"_qs);
    // The bounds are 30, 60 and 90 calendar days before 15 June, at midnight although now is noon.
    // A sale at 16 May 00:00:00 is still current; one second earlier, 15 May 23:59:59, it is in
    // the 31 to 60 bucket.
    const DateTime b30 = DateTime::parseLocal(u"2025-05-16 00:00:00"_qs);
    const DateTime b60 = DateTime::parseLocal(u"2025-04-16 00:00:00"_qs);
    const DateTime b90 = DateTime::parseLocal(u"2025-03-17 00:00:00"_qs);
    enum Bucket { current, days31To60, days61To90, over90 };
    const struct
    {
        const char *name;
        DateTime at;
        Bucket bucket;
    } cases[] = {
        {"today", now, current},
        {"at B30", b30, current},
        {"before B30", b30.addSecs(-1), days31To60},
        {"at B60", b60, days31To60},
        {"before B60", b60.addSecs(-1), days61To90},
        {"at B90", b90, days61To90},
        {"before B90", b90.addSecs(-1), over90},
    };
    for (const auto &c : cases)
        shop.creditSale(shop.rows.contact(QString::fromLatin1(c.name), true, false), c.at, 100);

    const AgingReportData report = shop.report(AgingType::receivables, now);
    ASSERT_EQ(report.entries.size(), std::size(cases));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const AgingEntry *entry = entryOf(report, QString::fromLatin1(c.name));
        ASSERT_NE(entry, nullptr);
        // The array follows the order of the Bucket enum, so an index can be compared with the
        // expected bucket. The other three must be exactly zero, which catches an amount counted
        // twice.
        const double buckets[] = {entry->current, entry->days31To60, entry->days61To90, entry->over90};
        for (int b = 0; b < 4; ++b)
            EXPECT_DOUBLE_EQ(buckets[b], b == c.bucket ? 100.0 : 0.0) << "bucket " << b;
        EXPECT_DOUBLE_EQ(entry->total, 100.0);
    }
    // Seven contacts owe 100 each: the first three buckets get two of them and the last gets one,
    // 700 together.
    EXPECT_DOUBLE_EQ(report.currentTotal, 200.0);
    EXPECT_DOUBLE_EQ(report.days31To60Total, 200.0);
    EXPECT_DOUBLE_EQ(report.days61To90Total, 200.0);
    EXPECT_DOUBLE_EQ(report.over90Total, 100.0);
    EXPECT_DOUBLE_EQ(report.grandTotal, 700.0);
}

TEST(AgingRepository, BoundsAreLocalMidnightsAcrossAChangeOfClocks)
{
    // The clocks went forward on 30 March: thirty spans of 86,400 seconds back from 10 April's
    // midnight end at 23:00 on 10 March, not at 11 March's midnight.
    const LocalZone berlin("Europe/Berlin");
    AgingShop shop;
    const DateTime now = DateTime::parseLocal(u"2025-04-10 09:00:00"_qs);
    // 23:30 lies between the two possible bounds, 23:00 by counted seconds and midnight by the
    // calendar. Only the calendar bound puts these 40 in the older bucket.
    shop.creditSale(shop.rows.contact(u"Late on the 10th"_qs, true, false),
                    DateTime::parseLocal(u"2025-03-10 23:30:00"_qs), 40);
    shop.creditSale(shop.rows.contact(u"Midnight of the 11th"_qs, true, false),
                    DateTime::parseLocal(u"2025-03-11 00:00:00"_qs), 60);

    const AgingReportData report = shop.report(AgingType::receivables, now);
    const AgingEntry *late = entryOf(report, u"Late on the 10th"_qs);
    const AgingEntry *midnight = entryOf(report, u"Midnight of the 11th"_qs);
    ASSERT_TRUE(late && midnight);
    EXPECT_DOUBLE_EQ(late->current, 0.0);
    EXPECT_DOUBLE_EQ(late->days31To60, 40.0);
    EXPECT_DOUBLE_EQ(midnight->current, 60.0);
}

TEST(AgingRepository, OnlyTheReceivableLinesOfCountedVouchersCount)
{
    const LocalZone riyadh("Asia/Riyadh");
    AgingShop shop;
    const DateTime now = DateTime::parseLocal(u"2025-06-15 12:00:00"_qs);
    const DateTime lastWeek = now.addSecs(-7 * 86400);
    const QString huda = shop.rows.contact(u"Huda"_qs, true, false);
    // Part paid in cash at the till: the cash line is money in the drawer, not her debt.
    shop.rows.voucher(huda, lastWeek, {{shop.cash, 20, 0}, {shop.receivable, 80, 0}, {shop.sales, 0, 100}});
    // A cash sale naming her leaves nothing owed.
    shop.rows.voucher(huda, lastWeek, {{shop.cash, 50, 0}, {shop.sales, 0, 50}});
    // A draft, and a reversed sale with its mirror, count not at all.
    shop.rows.voucher(huda, lastWeek, {{shop.receivable, 500, 0}, {shop.sales, 0, 500}}, u"draft"_qs);
    const QString reversed = shop.creditSale(huda, lastWeek, 300);
    shop.rows.voucher(huda, lastWeek, {{shop.receivable, 0, 300}, {shop.sales, 300, 0}}, u"approved"_qs,
                      {{u"reverse_of_id"_qs, reversed}});
    // A reversal leaves two marks: the mirror names the sale in reverse_of_id, and the sale gets
    // its reversed_at. Leaving out just one of the pair would shift Huda's 80 by 300, to 380 or to
    // -220.
    execute(shop.scope.database(), u"UPDATE vouchers SET reversed_at = ? WHERE id = ?"_qs,
            {now.toUnixSeconds(), reversed});
    // A supplier's debt on the receivables is no customer's.
    shop.creditSale(shop.rows.contact(u"Nile Traders"_qs, false, true), lastWeek, 70);

    const AgingReportData report = shop.report(AgingType::receivables, now);
    // Huda alone is listed. Nile Traders has a debit on the same account, but is entered as a
    // supplier and not as a customer.
    ASSERT_EQ(report.entries.size(), 1u);
    EXPECT_EQ(report.entries[0].contactName, u"Huda"_qs);
    EXPECT_DOUBLE_EQ(report.entries[0].current, 80.0);
    EXPECT_DOUBLE_EQ(report.entries[0].total, 80.0);
    EXPECT_DOUBLE_EQ(report.grandTotal, 80.0);
}

TEST(AgingRepository, PayablesFlipTheSignAndTheDebtorsOfTheOtherSideAreLeftOut)
{
    const LocalZone riyadh("Asia/Riyadh");
    AgingShop shop;
    const DateTime now = DateTime::parseLocal(u"2025-06-15 12:00:00"_qs);
    const DateTime lastWeek = now.addSecs(-7 * 86400);
    const DateTime longAgo = now.addSecs(-200 * 86400);
    const QString nile = shop.rows.contact(u"Nile Traders"_qs, false, true);
    shop.rows.voucher(nile, lastWeek, {{shop.cash, 200, 0}, {shop.payable, 0, 200}});
    // Paid ahead: the supplier owes the shop, no payable.
    const QString prepaid = shop.rows.contact(u"Paid Ahead"_qs, false, true);
    shop.rows.voucher(prepaid, lastWeek, {{shop.payable, 90, 0}, {shop.cash, 0, 90}});
    // Old credit set against newer, larger debt: listed by its total, the old bucket negative.
    const QString gulf = shop.rows.contact(u"Gulf Foods"_qs, false, true);
    shop.rows.voucher(gulf, longAgo, {{shop.payable, 50, 0}, {shop.cash, 0, 50}});
    shop.rows.voucher(gulf, lastWeek, {{shop.cash, 350, 0}, {shop.payable, 0, 350}});
    // A total of a cent is no debt.
    shop.rows.voucher(shop.rows.contact(u"A Cent"_qs, false, true), lastWeek,
                      {{shop.cash, 0.01, 0}, {shop.payable, 0, 0.01}});

    const AgingReportData report = shop.report(AgingType::payables, now);
    EXPECT_EQ(report.type, AgingType::payables);
    // Payables count credit minus debit. Nile Traders comes to 200 and Gulf Foods to 350 - 50 =
    // 300, while Paid Ahead comes to -90 and is dropped. The filter looks at the contact's total
    // and not at single buckets, so Gulf's -50 stays and the grand total is 550 - 50 = 500.
    ASSERT_EQ(report.entries.size(), 2u);
    EXPECT_EQ(report.entries[0].contactName, u"Gulf Foods"_qs);
    EXPECT_DOUBLE_EQ(report.entries[0].current, 350.0);
    EXPECT_DOUBLE_EQ(report.entries[0].over90, -50.0);
    EXPECT_DOUBLE_EQ(report.entries[0].total, 300.0);
    EXPECT_EQ(report.entries[1].contactName, u"Nile Traders"_qs);
    EXPECT_DOUBLE_EQ(report.entries[1].current, 200.0);
    EXPECT_DOUBLE_EQ(report.entries[1].total, 200.0);
    EXPECT_DOUBLE_EQ(report.grandTotal, 500.0);
    EXPECT_DOUBLE_EQ(report.over90Total, -50.0);
}

TEST(AgingRepository, WithoutTheRoleAccountTheReportIsEmpty)
{
    const LocalZone riyadh("Asia/Riyadh");
    AgingShop shop;
    const DateTime now = DateTime::parseLocal(u"2025-06-15 12:00:00"_qs);
    shop.creditSale(shop.rows.contact(u"Huda"_qs, true, false), now, 100);
    // The debt of 100 stays in the ledger; only the role that leads the report to the account is
    // removed. The outcome must be an empty report, not an error.
    execute(shop.scope.database(), u"UPDATE accounts SET default_for = NULL WHERE id = ?"_qs, {shop.receivable});

    const AgingReportData report = shop.report(AgingType::receivables, now);
    EXPECT_TRUE(report.entries.empty());
    EXPECT_DOUBLE_EQ(report.grandTotal, 0.0);
}

} // namespace
