/*
 * Runs the payments filter query on six seeded rows and compares the ids it returns, order
 * included, with a list written by hand. Each case changes an empty filter state in at most two
 * places, and the cases can share one database because they only read it. A second test follows
 * the live match count while a payment is recorded and then dropped.
 */
#include "features/supplier_payments/data/supplier_payments_filter_query.h"

#include "supplier_payment_shop.h"

#include <gtest/gtest.h>

namespace {

using PaymentFilterChanges = SupplierPaymentsFilterState::Changes;

// Payments of three suppliers and a customer, numbered by what sets them apart.
struct PaymentLedgerRows : SupplierPaymentRows
{
    // A field left out of the changes keeps its empty value and sets no condition. The ids stay in
    // the query's order, so a case checks sorting too.
    QStringList ids(const PaymentFilterChanges &changes)
    {
        const SupplierPaymentsFilterState state = SupplierPaymentsFilterState::empty().copyWith(changes);
        const std::vector<SupplierPayment> rows =
            await(shop.db.run([state](SqlConnection &c) { return SupplierPaymentsFilterQuery::run(c, state); }));
        QStringList found;
        for (const SupplierPayment &p : rows)
            found << p.id;
        return found;
    }
};

TEST(SupplierPaymentsFilterQuery, NarrowsAndOrdersThePaymentsByEachCondition)
{
    PaymentLedgerRows ledger;
    // Ends one range and starts another, and the payment made at that second is expected in both:
    // the two bounds are inclusive.
    const DateTime lastSecond = ledger.day.addSecs(86'399);
    struct Case
    {
        const char *name;
        PaymentFilterChanges changes;
        QStringList expected;
    };
    // Containing pay-00 may hold for either number, but not containing it must hold for both. The
    // three rows expected there have no cheque number, so a NULL has to count as not containing.
    // Picked and named must also hold together: Nile is picked but not named, Cairo Delta Foods is
    // named but not picked, which leaves Delta Supply.
    const Case cases[] = {
        {"nothing set: every payment not reversed, newest first",
         {},
         {u"nextDay"_qs, u"lastSecond"_qs, u"bank200"_qs, u"cheque50"_qs, u"cash100"_qs}},
        {"the day up to its last second",
         {.dateRange = DateRange(ledger.day, lastSecond)},
         {u"lastSecond"_qs, u"bank200"_qs, u"cheque50"_qs, u"cash100"_qs}},
        {"a start alone", {.dateRange = DateRange(lastSecond, std::nullopt)}, {u"nextDay"_qs, u"lastSecond"_qs}},
        {"an amount of exactly the bounds", {.amountRange = AmountRange(100, 100)}, {u"cash100"_qs}},
        {"cheques only", {.paymentMethods = QStringList{u"check"_qs}}, {u"cheque50"_qs}},
        {"prepayments only", {.linkFlag = TernaryFlag::no}, {u"nextDay"_qs, u"cheque50"_qs, u"cash100"_qs}},
        {"synced only", {.syncFlag = TernaryFlag::yes}, {u"bank200"_qs, u"cheque50"_qs}},
        {"a number, any case, the payment's or the cheque's",
         {.number = TextFilter(TextMatchMode::contains, u"pay-00"_qs)},
         {u"cheque50"_qs, u"cash100"_qs}},
        {"not containing it in either number",
         {.number = TextFilter(TextMatchMode::notContains, u"pay-00"_qs)},
         {u"nextDay"_qs, u"lastSecond"_qs, u"bank200"_qs}},
        {"picked and named: both",
         {.supplierIds = QStringList{ledger.nile, ledger.delta},
          .supplierName = TextFilter(TextMatchMode::contains, u"delta"_qs)},
         {u"nextDay"_qs, u"cheque50"_qs}},
        {"a name only suppliers answer", {.supplierName = TextFilter(TextMatchMode::equals, u"delta cafe"_qs)}, {}},
        {"highest first",
         {.sort = AmountSort::desc},
         {u"bank200"_qs, u"lastSecond"_qs, u"cash100"_qs, u"nextDay"_qs, u"cheque50"_qs}},
        {"lowest first", {.linkFlag = TernaryFlag::yes, .sort = AmountSort::asc}, {u"lastSecond"_qs, u"bank200"_qs}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ledger.ids(c.changes), c.expected) << c.name;
}

TEST(SupplierPaymentsFilterQuery, TheCountFollowsANewPaymentAndOneDroppedLocally)
{
    PaymentLedgerRows ledger;
    // Declared before the watch whose callback writes to it, so it is destroyed after the watch.
    std::optional<int> counted;
    const auto watch = SupplierPaymentsFilterQuery::watchMatchCount(
        ledger.shop.db, SupplierPaymentsFilterState::empty().copyWith({.paymentMethods = QStringList{u"cash"_qs}}),
        [&counted](int n) { counted = n; });
    // The three are cash100, lastSecond and nextDay; reversed is cash too, but deleted. Seeing 3
    // first shows that the later 4 comes from the new payment.
    ASSERT_TRUE(waitUntil([&] { return counted == 3; }));
    // Goes offline before recording, so the payment stays unsent and deleteUnsent() can drop it.
    ledger.shop.scope.setOnline(false);
    const QString id =
        await(ledger.shop.payments.recordPayment(ledger.nile, ledger.shop.cash, 10, ledger.day, u"cash"_qs));
    EXPECT_TRUE(waitUntil([&] { return counted == 4; }));
    await(ledger.shop.payments.deleteUnsent(id));
    EXPECT_TRUE(waitUntil([&] { return counted == 3; }));
}

} // namespace
