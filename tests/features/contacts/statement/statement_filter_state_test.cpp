/*
 * Checks the statement filter's rules: which rows it keeps, how it orders them, how many of its
 * settings count as active, and how it is written to and read back from JSON text. Rows come from
 * row() with local dates in 2026, and the results of apply() are compared as lists of voucher
 * numbers through numbers(), so a missing, extra or moved row shows up. The tests work on values
 * in memory and share no state. Several walk a table of cases and stream the case's name or type
 * after the check, so a failure says which case broke.
 */
#include "features/contacts/data/contact_statement_filter_state.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

using Filter = ContactStatementFilterState;

// Goes through QDateTime in the machine's own time zone, so the day bounds checked below hold
// wherever the tests run.
DateTime local(int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return DateTime::fromMSecs(QDateTime(QDate(2026, month, day), QTime(hour, minute, second)).toMSecsSinceEpoch());
}

StatementEntry row(const char *type, double debit, double credit, DateTime date = local(3, 10),
                   std::optional<QString> effect = {}, std::optional<double> effectAmount = {})
{
    StatementEntry e;
    e.date = date;
    e.voucherType = QString::fromLatin1(type);
    // The number is the type and the sum of both sides: row("JV", 70, 0) becomes "JV-70", and a
    // refund with neither side becomes "SR-0" whatever its effectAmount. Two rows of the same type
    // and sum would share a number, which would hide a swap in an order check.
    e.voucherNumber = e.voucherType + u"-"_qs + QString::number(debit + credit);
    e.debit = debit;
    e.credit = credit;
    e.effect = std::move(effect);
    e.effectAmount = effectAmount;
    return e;
}

QStringList numbers(const std::vector<StatementEntry> &rows)
{
    QStringList out;
    for (const StatementEntry &r : rows)
        out << r.voucherNumber;
    return out;
}

TEST(StatementFilterState, TheEmptyFilterKeepsEverythingInOrder)
{
    const Filter &empty = Filter::empty();
    EXPECT_EQ(empty.activeCount(), 0);
    EXPECT_TRUE(empty.isEmpty());
    // The last row has no type and no amount, so it shows that a row with nothing to weigh or
    // classify is still kept.
    const std::vector<StatementEntry> rows = {row("RV", 0, 30), row("JV", 10, 0), row("", 0, 0)};
    EXPECT_EQ(numbers(empty.apply(rows)), numbers(rows));
}

TEST(StatementFilterState, ActiveGroupsAreCountedOnceEach)
{
    struct Case
    {
        const char *name;
        Filter filter;
        int count;
    };
    // Both ends of a range count as one group, so AmountRange(1, 2) adds 1, not 2. The sort counts
    // as a group too, although it hides no row, which is how the full filter reaches 5.
    const Case cases[] = {
        {"payment status alone", Filter().copyWith({.paymentStatus = PaymentStatus::paid}), 1},
        {"a start only", Filter().copyWith({.dateRange = DateRange(local(3, 1), std::nullopt)}), 1},
        {"both amounts", Filter().copyWith({.amountRange = AmountRange(1, 2)}), 1},
        {"everything",
         Filter().copyWith({.dateRange = DateRange(std::nullopt, local(3, 1)),
                            .amountRange = AmountRange(std::nullopt, 5),
                            .txnKind = VoucherTxnKind::journal,
                            .paymentStatus = PaymentStatus::unpaid,
                            .sort = AmountSort::asc}),
         5},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.filter.activeCount(), c.count) << c.name;
        EXPECT_FALSE(c.filter.isEmpty()) << c.name;
    }
    // The payment status narrows nothing.
    const std::vector<StatementEntry> rows = {row("RV", 0, 30), row("JV", 10, 0)};
    // Relies on the payment status case being first in the table; putting another case there
    // changes what this line proves.
    EXPECT_EQ(cases[0].filter.apply(rows).size(), 2u);
}

TEST(StatementFilterState, DateAndAmountBoundsAreInclusive)
{
    // The last day counts up to its end: 31 March 23:59:59 is inside, and midnight of 1 April, one
    // second later, is outside.
    const Filter march = Filter().copyWith({.dateRange = DateRange::forDays(QDate(2026, 3, 1), QDate(2026, 3, 31))});
    EXPECT_TRUE(march.matches(row("RV", 5, 0, local(3, 31, 23, 59, 59))));
    EXPECT_FALSE(march.matches(row("RV", 5, 0, local(4, 1, 0, 0, 0))));
    EXPECT_TRUE(march.matches(row("RV", 5, 0, local(3, 1))));
    EXPECT_FALSE(march.matches(row("RV", 5, 0, local(2, 28, 23, 59, 59))));

    // With no debit the row is weighed by its credit. A minimum equal to that 50 keeps it, and a
    // maximum of 49.99 drops it.
    const StatementEntry credit50 = row("RV", 0, 50);
    EXPECT_TRUE(Filter().copyWith({.amountRange = AmountRange(50, std::nullopt)}).matches(credit50));
    EXPECT_FALSE(Filter().copyWith({.amountRange = AmountRange(std::nullopt, 49.99)}).matches(credit50));
    // A server refund books neither side: it is weighed by the amount its card shows.
    const StatementEntry refund = row("SR", 0, 0, local(3, 10), u"refund"_qs, 40);
    // Weighed as 40, the refund passes a minimum of 30 and fails a maximum of 39. Weighed by its
    // zero sides, both answers would be the opposite.
    EXPECT_TRUE(Filter().copyWith({.amountRange = AmountRange(30, std::nullopt)}).matches(refund));
    EXPECT_FALSE(Filter().copyWith({.amountRange = AmountRange(std::nullopt, 39)}).matches(refund));
}

TEST(StatementFilterState, TheKindOfARow)
{
    struct Case
    {
        const char *type;
        std::optional<QString> effect;
        VoucherTxnKind kind;
    };
    // An effect of payment or refund outranks the type, so a JV with effect payment is a payment,
    // but an invoice effect does not outrank the type "refund". Without an effect the type
    // decides, whatever its case: "pv" is a payment. POS_RV is an invoice although plain RV is a
    // payment, so the prefix matters. An empty effect on a CN still gives an invoice.
    const Case cases[] = {
        {"JV", u"payment"_qs, VoucherTxnKind::payment},
        {"POS_RV", u"refund"_qs, VoucherTxnKind::refund},
        {"SALES_RETURN", std::nullopt, VoucherTxnKind::refund},
        {"refund", u"invoice"_qs, VoucherTxnKind::refund},
        {"RV", std::nullopt, VoucherTxnKind::payment},
        {"pv", std::nullopt, VoucherTxnKind::payment},
        {"CV", std::nullopt, VoucherTxnKind::payment},
        {"SUPPLIER_PAYMENT", std::nullopt, VoucherTxnKind::payment},
        {"PURCHASE_INVOICE", std::nullopt, VoucherTxnKind::invoice},
        {"SALE", std::nullopt, VoucherTxnKind::invoice},
        {"POS_SALES", std::nullopt, VoucherTxnKind::invoice},
        {"POS_RV", std::nullopt, VoucherTxnKind::invoice},
        {"", std::nullopt, VoucherTxnKind::invoice},
        {"JV", std::nullopt, VoucherTxnKind::journal},
        {"PURCHASE_JOURNAL", std::nullopt, VoucherTxnKind::journal},
        {"CN", u""_qs, VoucherTxnKind::invoice},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Filter::classifyType(QString::fromLatin1(c.type), c.effect), c.kind) << c.type;

    // The filter must hand over the row's effect along with its type: the first RV is kept for its
    // refund effect, and the plain RV is dropped.
    const Filter refunds = Filter().copyWith({.txnKind = VoucherTxnKind::refund});
    EXPECT_TRUE(refunds.matches(row("RV", 0, 0, local(3, 10), u"refund"_qs, 5)));
    EXPECT_TRUE(refunds.matches(row("PURCHASE_RETURN", 0, 5)));
    EXPECT_FALSE(refunds.matches(row("RV", 0, 5)));
}

TEST(StatementFilterState, SortsByAmountAfterFiltering)
{
    // The weights are 30, 70, 5 and 40, the last taken from effectAmount. The input is in neither
    // rising nor falling order, so an apply() that skipped the sort would fail.
    const std::vector<StatementEntry> rows = {row("RV", 0, 30), row("JV", 70, 0), row("PV", 0, 5),
                                              row("SR", 0, 0, local(3, 10), u"refund"_qs, 40)};
    EXPECT_EQ(numbers(Filter().copyWith({.sort = AmountSort::desc}).apply(rows)),
              (QStringList{u"JV-70"_qs, u"SR-0"_qs, u"RV-30"_qs, u"PV-5"_qs}));
    // The minimum of 10 removes PV-5, and the three rows left are then put in rising order.
    EXPECT_EQ(
        numbers(Filter().copyWith({.amountRange = AmountRange(10, std::nullopt), .sort = AmountSort::asc}).apply(rows)),
        (QStringList{u"RV-30"_qs, u"SR-0"_qs, u"JV-70"_qs}));
}

TEST(StatementFilterState, JsonTextAndItsRoundTrip)
{
    // Compares the exact text, which fixes the key names, their order, null for an open bound, and
    // "any" or "none" for a choice not made.
    EXPECT_EQ(Filter::empty().toJson(),
              uR"({"date_from":null,"date_to":null,"amount_min":null,"amount_max":null,"txn_kind":"any",)"
              uR"("payment_status":"any","sort":"none"})"_qs);
    EXPECT_EQ(Filter::fromJson(Filter::empty().toJson()), Filter::empty());

    // The start ends in 123 milliseconds, so a round trip that kept whole seconds would lose them
    // and fail.
    const Filter full = Filter().copyWith(
        {.dateRange = DateRange(DateTime::fromMSecs(1772323200123), DateTime::fromMSecs(1774915199999)),
         .amountRange = AmountRange(12, 99.5),
         .txnKind = VoucherTxnKind::payment,
         .paymentStatus = PaymentStatus::partial,
         .sort = AmountSort::desc});
    // The whole amount 12 is written as 12.0, while the dates stay integers.
    EXPECT_EQ(full.toJson(),
              uR"({"date_from":1772323200123,"date_to":1774915199999,"amount_min":12.0,"amount_max":99.5,)"
              uR"("txn_kind":"payment","payment_status":"partial","sort":"desc"})"_qs);
    EXPECT_EQ(Filter::fromJson(full.toJson()), full);
}

TEST(StatementFilterState, StoredTextIsNeverTrusted)
{
    struct Case
    {
        const char *name;
        const char *json;
        Filter expected;
    };
    // Text that can't be read gives the empty filter instead of an error. Amounts are lenient: "
    // 20 " is trimmed and read as 20. Dates are strict: the same 1772323200000 that works as a
    // number is dropped as text, and so is the fraction 17.5. Names must match exactly, so "PAID"
    // is not paid.
    const Case cases[] = {
        {"empty text", "", Filter()},
        {"not JSON", "{date_from:", Filter()},
        {"a list", "[1, 2]", Filter()},
        {"an amount as text", R"({"amount_min": "12.5", "amount_max": " 20 "})",
         Filter().copyWith({.amountRange = AmountRange(12.5, 20)})},
        {"amounts that are no number", R"({"amount_min": "1.2.3", "amount_max": true})", Filter()},
        {"dates that are no integer", R"({"date_from": 17.5, "date_to": "1772323200000"})", Filter()},
        {"a start alone", R"({"date_from": 1772323200000})",
         Filter().copyWith({.dateRange = DateRange(DateTime::fromMSecs(1772323200000), std::nullopt)})},
        {"names of nothing", R"({"txn_kind": "gift", "payment_status": "PAID", "sort": 3})", Filter()},
        {"names", R"({"txn_kind": "journal", "payment_status": "unpaid", "sort": "asc"})",
         Filter().copyWith(
             {.txnKind = VoucherTxnKind::journal, .paymentStatus = PaymentStatus::unpaid, .sort = AmountSort::asc})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Filter::fromJson(QString::fromUtf8(c.json)), c.expected) << c.name;
}

} // namespace
