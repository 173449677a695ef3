/*
 * Fixes how the three supplier filters are stored, counted and applied. The stored JSON is
 * compared as whole text, so key names, key order and number format are all part of what is
 * checked. States are built by applying a set of changes to the empty state, which leaves the
 * fields not named at their defaults. Reading is checked by writing the result again, or through a
 * getter, and matching is checked on plain values without a database.
 */
#include "features/supplier_payments/data/supplier_detail_filter_state.h"
#include "features/supplier_payments/data/supplier_dues_filter_state.h"
#include "features/supplier_payments/data/supplier_payments_filter_state.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using PaymentChanges = SupplierPaymentsFilterState::Changes;
using DuesChanges = SupplierDuesFilterState::Changes;
using DetailChanges = SupplierDetailFilterState::Changes;

// The empty filter still writes all its keys: null for open bounds, empty lists, and a mode for
// each text condition.
const QString paymentsEmptyJson =
    QStringLiteral(R"({"number":{"mode":"contains","query":""},"date_from":null,"date_to":null,"supplier_ids":[],)"
                   R"("supplier_name":{"mode":"contains","query":""},"methods":[],"link_flag":"any","sync_flag":"any",)"
                   R"("amount_min":null,"amount_max":null,"sort":"none"})");

// Dates are in milliseconds and keep their fraction of a second, ids stay text even when they look
// like numbers, and a whole amount such as 100 is written as 100.0.
const QString paymentsFullJson = QStringLiteral(
    R"({"number":{"mode":"startsWith","query":"PAY-"},"date_from":1767225600123,"date_to":1767311999000,)"
    R"("supplier_ids":["s1","7"],"supplier_name":{"mode":"notContains","query":"تجارة"},"methods":["cash","check"],)"
    R"("link_flag":"no","sync_flag":"yes","amount_min":100.0,"amount_max":2500.5,"sort":"asc"})");

// Sets each field to something other than its default, so that a key lost in writing or reading
// changes the text.
SupplierPaymentsFilterState fullPayments()
{
    return SupplierPaymentsFilterState::empty().copyWith(PaymentChanges{
        .number = TextFilter(TextMatchMode::startsWith, u"PAY-"_qs),
        .dateRange = DateRange(DateTime::fromMSecs(1'767'225'600'123), DateTime::fromMSecs(1'767'311'999'000)),
        .supplierIds = QStringList{u"s1"_qs, u"7"_qs},
        .supplierName = TextFilter(TextMatchMode::notContains, u"تجارة"_qs),
        .paymentMethods = QStringList{u"cash"_qs, u"check"_qs},
        .linkFlag = TernaryFlag::no,
        .syncFlag = TernaryFlag::yes,
        .amountRange = AmountRange(100, 2500.5),
        .sort = AmountSort::asc,
    });
}

// Nine fields are set in the full filter, but the count is 8: number, dates, supplier, methods,
// link, sync, amount and sort. Reading is compared through the written text, so the test needs no
// equality operator on the state.
TEST(SupplierPaymentsFilterState, TheEmptyAndAFullFilterWriteTheirGoldenTextsAndReadThemBack)
{
    EXPECT_EQ(SupplierPaymentsFilterState::empty().toJson(), paymentsEmptyJson);
    EXPECT_TRUE(SupplierPaymentsFilterState::empty().isEmpty());
    EXPECT_EQ(fullPayments().toJson(), paymentsFullJson);
    // The supplier ids and the supplier name are one group.
    EXPECT_EQ(fullPayments().activeCount(), 8);
    EXPECT_EQ(SupplierPaymentsFilterState::fromJson(paymentsFullJson).toJson(), paymentsFullJson);
    EXPECT_EQ(SupplierPaymentsFilterState::fromJson(paymentsEmptyJson).toJson(), paymentsEmptyJson);
}

// There are two kinds of bad input. A value of the wrong shape for a list or a query discards the
// whole text, while an unknown flag, a bad amount or a date of the wrong number type loses its own
// key and the rest is kept.
TEST(SupplierPaymentsFilterState, StoredTextIsReadLenientlyKeyByKeyOrNotAtAll)
{
    struct Case
    {
        const char *name;
        QString json;
        QString expected; // the state read, written again
    };
    // Writes the state expected after reading, so a case names just the fields that should
    // survive.
    const auto with = [](PaymentChanges changes) {
        return SupplierPaymentsFilterState::empty().copyWith(changes).toJson();
    };
    // The cases that fail the whole read also carry a valid "sort":"desc"; getting the empty text
    // back shows that it was dropped too. In contrast, an unknown link flag leaves the sync flag
    // beside it in force. An amount of "25" is read as 25, but "25x" is not cut down to 25 and
    // leaves the bound open.
    const Case cases[] = {
        {"empty text", u""_qs, paymentsEmptyJson},
        {"not JSON", u"{nope"_qs, paymentsEmptyJson},
        {"an array", u"[1,2]"_qs, paymentsEmptyJson},
        {"supplier ids as text fail the whole read", uR"({"supplier_ids":"s1","sort":"desc"})"_qs, paymentsEmptyJson},
        {"methods as a number fail the whole read", uR"({"methods":5,"sort":"desc"})"_qs, paymentsEmptyJson},
        {"a query that is no text fails the whole read", uR"({"number":{"query":7},"sort":"desc"})"_qs,
         paymentsEmptyJson},
        {"an amount held as text", uR"({"amount_min":"25"})"_qs, with({.amountRange = AmountRange(25, {})})},
        {"an amount text that is no number", uR"({"amount_min":"25x"})"_qs, paymentsEmptyJson},
        {"an unknown link flag", uR"({"link_flag":"maybe","sync_flag":"no"})"_qs, with({.syncFlag = TernaryFlag::no})},
        {"a sort in other letter case", uR"({"sort":"DESC"})"_qs, paymentsEmptyJson},
        {"a date as a real", uR"({"date_from":1767225600000.0})"_qs, paymentsEmptyJson},
        {"numbers in the id lists become text", uR"({"supplier_ids":[7,"s2"]})"_qs,
         with({.supplierIds = QStringList{u"7"_qs, u"s2"_qs}})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SupplierPaymentsFilterState::fromJson(c.json).toJson(), c.expected) << c.name;
}

// Being empty and writing the empty text are two different things. A chosen mode is kept in the
// JSON although nothing is filtered, so comparing texts is no way to find out whether a filter is
// active.
TEST(SupplierPaymentsFilterState, ABlankQueryOrAModeAloneFiltersNothingYetWritesItsMode)
{
    // The query is two spaces, which counts as blank and not as text to look for.
    const SupplierPaymentsFilterState modeOnly =
        SupplierPaymentsFilterState::empty().copyWith({.number = TextFilter(TextMatchMode::startsWith, u"  "_qs)});
    EXPECT_TRUE(modeOnly.isEmpty());
    EXPECT_EQ(modeOnly.activeCount(), 0);
    EXPECT_NE(modeOnly.toJson(), paymentsEmptyJson);
    const SupplierPaymentsFilterState suppliers = SupplierPaymentsFilterState::empty().copyWith(
        {.supplierIds = QStringList{u"a"_qs, u"b"_qs},
         .supplierName = TextFilter(TextMatchMode::contains, u"nile"_qs)});
    // Two ids and a name condition are a single active filter, because they all narrow down the
    // supplier.
    EXPECT_EQ(suppliers.activeCount(), 1);
    EXPECT_FALSE(suppliers.supplierIsEmpty());
}

// The same storage rules as for the payments filter, with the balance status and the outstanding
// range in place of the payment fields.
TEST(SupplierDuesFilterState, GoldenTextsAndLenientReading)
{
    const QString emptyJson =
        QStringLiteral(R"({"supplier_ids":[],"supplier_name":{"mode":"contains","query":""},"balance_status":"any",)"
                       R"("out_min":null,"out_max":null,"sort":"none"})");
    EXPECT_EQ(SupplierDuesFilterState::empty().toJson(), emptyJson);
    const SupplierDuesFilterState full = SupplierDuesFilterState::empty().copyWith(DuesChanges{
        .supplierIds = QStringList{u"s1"_qs},
        .supplierName = TextFilter(TextMatchMode::endsWith, u"co"_qs),
        .balanceStatus = BalanceStatus::owes,
        .outstandingRange = AmountRange(0, 5000),
        .sort = AmountSort::desc,
    });
    const QString fullJson = QStringLiteral(
        R"({"supplier_ids":["s1"],"supplier_name":{"mode":"endsWith","query":"co"},"balance_status":"owes",)"
        R"("out_min":0.0,"out_max":5000.0,"sort":"desc"})");
    EXPECT_EQ(full.toJson(), fullJson);
    // Supplier, balance status, outstanding range and sort make 4; the id and the name are again
    // one group.
    EXPECT_EQ(full.activeCount(), 4);
    EXPECT_EQ(SupplierDuesFilterState::fromJson(fullJson).toJson(), fullJson);

    // An unknown status falls back to any, so such a stored text hides no supplier by its balance.
    EXPECT_EQ(SupplierDuesFilterState::fromJson(uR"({"balance_status":"broke"})"_qs).balanceStatus(),
              BalanceStatus::any);
    EXPECT_EQ(SupplierDuesFilterState::fromJson(uR"({"out_min":"50"})"_qs).outstandingRange(), AmountRange(50, {}));
    // The sort in this text is valid, yet it is lost together with the ids that are not a list.
    EXPECT_EQ(SupplierDuesFilterState::fromJson(uR"({"supplier_ids":"s1","sort":"asc"})"_qs).toJson(), emptyJson);
    EXPECT_EQ(SupplierDuesFilterState::fromJson(u"[]"_qs).toJson(), emptyJson);

    // Two picked suppliers with a name condition count once, the status once.
    const SupplierDuesFilterState two =
        SupplierDuesFilterState::empty().copyWith({.supplierIds = QStringList{u"a"_qs, u"b"_qs},
                                                   .supplierName = TextFilter(TextMatchMode::contains, u"x"_qs),
                                                   .balanceStatus = BalanceStatus::owes});
    EXPECT_EQ(two.activeCount(), 2);
    // A sort order counts as active even though it leaves no supplier out.
    EXPECT_EQ(SupplierDuesFilterState::empty().copyWith({.sort = AmountSort::desc}).activeCount(), 1);
}

// A balance is owed above 0.01 and overpaid below -0.01; what lies between, both ends included, is
// settled. Positive means that the shop owes the supplier.
TEST(SupplierDuesFilterState, MatchesSplitsBalancesAtACentAndAppliesEveryCondition)
{
    struct Case
    {
        const char *name;
        DuesChanges filter;
        QString id;
        QString supplierName;
        double balance;
        bool passes;
    };
    // The outstanding range looks at the signed balance, not its size: with a lower bound of 0, a
    // balance of -3 is dropped. Bounds are inclusive, so 100 passes a lower bound of 100 and 99.99
    // does not. Picked ids and a name condition must both hold: supplier b is named "B" but is not
    // the one picked, so it fails. In a name query a percent sign is an ordinary character.
    const Case cases[] = {
        {"0.01 is settled", {.balanceStatus = BalanceStatus::settled}, u"a"_qs, u"A"_qs, 0.01, true},
        {"0.01 is not owed", {.balanceStatus = BalanceStatus::owes}, u"a"_qs, u"A"_qs, 0.01, false},
        {"-0.01 is settled", {.balanceStatus = BalanceStatus::settled}, u"a"_qs, u"A"_qs, -0.01, true},
        {"-0.01 is not overpaid", {.balanceStatus = BalanceStatus::overpaid}, u"a"_qs, u"A"_qs, -0.01, false},
        {"0.02 is owed", {.balanceStatus = BalanceStatus::owes}, u"a"_qs, u"A"_qs, 0.02, true},
        {"-0.5 is overpaid", {.balanceStatus = BalanceStatus::overpaid}, u"a"_qs, u"A"_qs, -0.5, true},
        {"below the lower bound", {.outstandingRange = AmountRange(100, {})}, u"a"_qs, u"A"_qs, 99.99, false},
        {"at the lower bound", {.outstandingRange = AmountRange(100, {})}, u"a"_qs, u"A"_qs, 100, true},
        {"a bound of 0 drops the overpaid", {.outstandingRange = AmountRange(0, {})}, u"a"_qs, u"A"_qs, -3, false},
        {"an upper bound of 0", {.outstandingRange = AmountRange({}, 0)}, u"a"_qs, u"A"_qs, 0, true},
        {"picked and named: both must hold",
         {.supplierIds = QStringList{u"a"_qs}, .supplierName = TextFilter(TextMatchMode::contains, u"b"_qs)},
         u"b"_qs,
         u"B"_qs,
         10,
         false},
        {"ends with, any case",
         {.supplierName = TextFilter(TextMatchMode::endsWith, u"co"_qs)},
         u"n"_qs,
         u"Nile Co"_qs,
         10,
         true},
        {"ends with is not contains",
         {.supplierName = TextFilter(TextMatchMode::endsWith, u"co"_qs)},
         u"c"_qs,
         u"Copa"_qs,
         10,
         false},
        {"no wildcards",
         {.supplierName = TextFilter(TextMatchMode::contains, u"n%"_qs)},
         u"n"_qs,
         u"Nile"_qs,
         10,
         false},
        {"the empty filter passes all", {}, u"z"_qs, u""_qs, -1e9, true},
    };
    for (const Case &c : cases) {
        // Starting from the empty state leaves the other conditions open, so the result depends on
        // the ones the case names.
        const SupplierDuesFilterState filter = SupplierDuesFilterState::empty().copyWith(c.filter);
        EXPECT_EQ(filter.matches(c.id, c.supplierName, c.balance), c.passes) << c.name;
    }
}

// A line has one amount for the range check: its debit if it has one, otherwise its credit. The
// voucher type must equal the code in full, so PURCHASE_PV is not let through as a PV.
TEST(SupplierDetailFilterState, WritesItsSevenKeysAndMatchesLinesBySideTypeAmountAndDay)
{
    EXPECT_EQ(SupplierDetailFilterState::empty().toJson(),
              uR"({"date_from":null,"date_to":null,"amount_min":null,"amount_max":null,"voucher_types":"any",)"
              uR"("direction":"any","sort":"none"})"_qs);
    // Three moments around one day's end. The range runs from the first to 23:59:59 and includes
    // both ends, so a line at the next midnight is the first one outside it.
    const DateTime day = DateTime::parseLocal(u"2026-03-05 00:00:00"_qs);
    const DateTime lastSecond = DateTime::parseLocal(u"2026-03-05 23:59:59"_qs);
    const DateTime nextDay = DateTime::parseLocal(u"2026-03-06 00:00:00"_qs);
    struct Case
    {
        const char *name;
        DetailChanges filter;
        DateTime date;
        QString type;
        double credit;
        double debit;
        bool passes;
    };
    // With a lower bound of 300, a line of credit 300 and debit 50 fails, since its amount is
    // taken to be 50. Neither the larger side nor the difference of 250 is used.
    const Case cases[] = {
        {"a credit line's amount is its credit", {.amountRange = AmountRange(300, 300)}, day, u"PV"_qs, 300, 0, true},
        {"a debit line's amount is its debit", {.amountRange = AmountRange(120, 120)}, day, u"PV"_qs, 0, 120, true},
        {"both sides: the debit counts", {.amountRange = AmountRange(300, {})}, day, u"PV"_qs, 300, 50, false},
        {"PV only drops JV", {.voucherTypes = VoucherTypeFilter::pvOnly}, day, u"JV"_qs, 1, 0, false},
        {"PV only drops other types", {.voucherTypes = VoucherTypeFilter::pvOnly}, day, u"PURCHASE_PV"_qs, 1, 0, false},
        {"JV only keeps JV", {.voucherTypes = VoucherTypeFilter::jvOnly}, day, u"JV"_qs, 1, 0, true},
        {"debits only keeps a debit", {.direction = TxnDirection::debitsOnly}, day, u"PV"_qs, 0, 50, true},
        {"debits only drops a credit", {.direction = TxnDirection::debitsOnly}, day, u"PV"_qs, 50, 0, false},
        {"credits only keeps a credit", {.direction = TxnDirection::creditsOnly}, day, u"PV"_qs, 50, 0, true},
        {"the day's last second is in", {.dateRange = DateRange(day, lastSecond)}, lastSecond, u"PV"_qs, 1, 0, true},
        {"the next day is out", {.dateRange = DateRange(day, lastSecond)}, nextDay, u"PV"_qs, 1, 0, false},
        {"a sort hides nothing", {.sort = AmountSort::desc}, day, u"XX"_qs, 0, 0, true},
    };
    for (const Case &c : cases) {
        const SupplierDetailFilterState filter = SupplierDetailFilterState::empty().copyWith(c.filter);
        EXPECT_EQ(filter.matches(c.date, c.type, c.credit, c.debit), c.passes) << c.name;
    }
    // The sort has no part in matching, as the last case shows, but it still counts as one active
    // choice.
    EXPECT_EQ(SupplierDetailFilterState::empty().copyWith({.sort = AmountSort::desc}).activeCount(), 1);
}

} // namespace
