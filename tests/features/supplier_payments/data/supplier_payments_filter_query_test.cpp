#include "features/supplier_payments/data/supplier_payments_filter_query.h"

#include "supplier_payment_shop.h"

#include <gtest/gtest.h>

namespace {

using PaymentFilterChanges = SupplierPaymentsFilterState::Changes;

// Payments of three suppliers and a customer, numbered by what sets them apart.
struct PaymentLedgerRows
{
    SupplierPaymentShop shop;
    QString nile = shop.supplier;
    QString delta = shop.contact(u"32"_qs, u"Delta Supply"_qs);
    QString cairo = shop.contact(u"33"_qs, u"Cairo Delta Foods"_qs);
    QString customer = [this] {
        const QString id = SupplierPaymentShop::newId();
        execute(shop.db, u"INSERT INTO contacts (id, name, is_customer) VALUES (?, 'Delta Cafe', 1)"_qs, {id});
        return id;
    }();
    DateTime day = DateTime::parseLocal(u"2026-03-05 00:00:00"_qs);

    void add(const QString &id, const QString &supplier, double amount, const QString &method, qint64 secondsIntoDay,
             std::optional<QString> number = {}, std::optional<QString> cheque = {},
             std::optional<QString> invoice = {}, bool synced = false, bool deleted = false)
    {
        execute(shop.db,
                u"INSERT INTO supplier_payments (id, payment_number, supplier_id, purchase_invoice_id, "
                u"payment_account_id, amount, payment_method, check_number, payment_date, synced, deleted_at) "
                u"VALUES (?, ?, ?, ?, 'acc', ?, ?, ?, ?, ?, ?)"_qs,
                {id, SupplierPaymentShop::orNull(number), supplier, SupplierPaymentShop::orNull(invoice), amount,
                 method, SupplierPaymentShop::orNull(cheque), day.toUnixSeconds() + secondsIntoDay, qint64(synced),
                 deleted ? SqlValue(qint64(1)) : SqlValue()});
    }

    PaymentLedgerRows()
    {
        add(u"cash100"_qs, nile, 100, u"cash"_qs, 100, u"PAY-0012"_qs);
        add(u"cheque50"_qs, delta, 50, u"check"_qs, 200, {}, u"pay-00x"_qs, {}, true);
        add(u"bank200"_qs, cairo, 200, u"bank"_qs, 300, u"PAY-0200"_qs, {}, u"inv-1"_qs, true);
        add(u"lastSecond"_qs, nile, 120, u"cash"_qs, 86'399, u"PAY-0300"_qs, {}, u"inv-2"_qs);
        add(u"nextDay"_qs, delta, 70, u"cash"_qs, 86'400, u"PAY-0400"_qs);
        add(u"reversed"_qs, nile, 999, u"cash"_qs, 50, u"PAY-0999"_qs, {}, {}, true, true);
    }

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
    const DateTime lastSecond = ledger.day.addSecs(86'399);
    struct Case
    {
        const char *name;
        PaymentFilterChanges changes;
        QStringList expected;
    };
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
    std::optional<int> counted;
    const auto watch = SupplierPaymentsFilterQuery::watchMatchCount(
        ledger.shop.db, SupplierPaymentsFilterState::empty().copyWith({.paymentMethods = QStringList{u"cash"_qs}}),
        [&counted](int n) { counted = n; });
    ASSERT_TRUE(waitUntil([&] { return counted == 3; }));
    ledger.shop.scope.setOnline(false);
    const QString id =
        await(ledger.shop.payments.recordPayment(ledger.nile, ledger.shop.cash, 10, ledger.day, u"cash"_qs));
    EXPECT_TRUE(waitUntil([&] { return counted == 4; }));
    await(ledger.shop.payments.deleteUnsent(id));
    EXPECT_TRUE(waitUntil([&] { return counted == 3; }));
}

} // namespace
