/*
 * Checks the state a checkout works with: the selections made for the current sale, and two
 * lookups that read a default customer and a default cash account from the database. Each test
 * takes its services from a TestScope and puts rows in that scope's database before the lookup
 * runs. The order matters, because a lookup keeps its first answer. Asynchronous inserts and reads
 * are waited for with await.
 */
#include "features/pos/providers/checkout_provider.h"

#include "core/db/app_database.h"
#include "test_scope.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// Waits for the insert to finish, so a lookup started afterwards finds the row.
void storeContact(AppDatabase &db, const char *id, const char *name, bool customer)
{
    ContactsCompanion row = ContactsCompanion::insert(QString::fromUtf8(id), QString::fromUtf8(name));
    row.isCustomer = customer;
    await(db.insert(row));
}

// The id doubles as the account's name. The tests tell accounts apart by role, which is stored in
// defaultFor.
void storeAccount(AppDatabase &db, const char *id, const char *role)
{
    AccountsCompanion row =
        AccountsCompanion::insert(QString::fromUtf8(id), QString::fromUtf8(id), u"Cash"_qs, u"asset"_qs, u"debit"_qs);
    row.defaultFor = QString::fromUtf8(role);
    await(db.insert(row));
}
} // namespace

TEST(CheckoutSelections, startAsANewSaleAndTellOnlyRealChanges)
{
    TestScope scope;
    CheckoutSelections &selections = scope.appScope().service<CheckoutSelections>();
    EXPECT_EQ(selections.selectedPayment(), PaymentMethod::cash);
    EXPECT_FALSE(selections.selectedCustomerId().has_value());
    EXPECT_FALSE(selections.selectedCustomerName().has_value());
    EXPECT_TRUE(selections.couponCode().isEmpty());
    EXPECT_EQ(selections.paidAmount(), 0.0);
    EXPECT_EQ(selections.receivedAmount(), 0.0);
    EXPECT_FALSE(selections.isPlacingOrder());

    // The spies are attached after the initial values are checked, so they count just the calls
    // below.
    QSignalSpy payment(&selections, &CheckoutSelections::selectedPaymentChanged);
    QSignalSpy customer(&selections, &CheckoutSelections::selectedCustomerIdChanged);
    selections.setSelectedPayment(PaymentMethod::bankTransfer);
    // Setting the same value again must stay silent, so the payment count is 1. Choosing a
    // customer and then clearing the choice are two real changes, so that count is 2.
    selections.setSelectedPayment(PaymentMethod::bankTransfer);
    selections.setSelectedCustomerId(u"c-1"_qs);
    selections.setSelectedCustomerId(std::nullopt);
    EXPECT_EQ(payment.count(), 1);
    EXPECT_EQ(customer.count(), 2);

    // The same holder for everyone in the process: what the sheet set, the placement reads.
    selections.setPaidAmount(40.5);
    EXPECT_EQ(scope.appScope().service<CheckoutSelections>().paidAmount(), 40.5);
    EXPECT_EQ(scope.appScope().service<CheckoutSelections>().selectedPayment(), PaymentMethod::bankTransfer);
}

TEST(CheckoutSelections, paymentMethodsHaveTheirStoredNames)
{
    EXPECT_EQ(paymentMethodName(PaymentMethod::cash), u"cash"_qs);
    EXPECT_EQ(paymentMethodName(PaymentMethod::card), u"card"_qs);
    // The stored text has an underscore and is not the enumerator's own spelling.
    EXPECT_EQ(paymentMethodName(PaymentMethod::bankTransfer), u"bank_transfer"_qs);
}

// A match needs the customer flag and a name that contains the cash wording, in any letter case.
// With a hyphen, "cash-customer" does not match, so that contact is passed over although its name
// sorts first. Among several matches the name decides, not the order of insertion: "Branch" wins
// over "Zed".
TEST(DefaultCashCustomer, isTheFirstCustomerByNameThatNamesCash)
{
    struct Stored
    {
        const char *id;
        const char *name;
        bool customer;
    };
    struct Case
    {
        const char *what;
        std::vector<Stored> contacts;
        const char *expected; // nullptr: none
    } const cases[] = {
        {"a cash customer among others", {{"ahmed", "Ahmed", true}, {"cash", "Cash Customer", true}}, "cash"},
        {"only a contact that is not a customer",
         {{"supplier", "cash_customer", false}, {"ahmed", "Ahmed", true}},
         nullptr},
        {"the Arabic word", {{"ar", "عميل نقدي", true}, {"ahmed", "Ahmed", true}}, "ar"},
        {"upper case and underscore", {{"up", "WALK-IN CASH_CUSTOMER", true}}, "up"},
        {"a space where the underscore would be is not the underscore form",
         {{"near", "cash-customer", true}, {"spaced", "Main cash customer", true}},
         "spaced"},
        {"several: the first by name", {{"z", "Zed cash customer", true}, {"b", "Branch cash customer", true}}, "b"},
        {"no contacts", {}, nullptr},
    };
    for (const Case &c : cases) {
        // A new scope for each case starts with an empty database and a lookup that has not read
        // yet.
        TestScope scope;
        for (const Stored &s : c.contacts)
            storeContact(scope.database(), s.id, s.name, s.customer);
        const std::optional<Contact> found = await(scope.appScope().service<DefaultCashCustomer>().get());
        EXPECT_EQ(found ? found->id : u"<none>"_qs, c.expected ? QString::fromUtf8(c.expected) : u"<none>"_qs)
            << c.what;
    }
}

TEST(DefaultCashCustomer, isReadOnceAndHeldForTheProcess)
{
    TestScope scope;
    DefaultCashCustomer &lookup = scope.appScope().service<DefaultCashCustomer>();
    QSignalSpy changed(&lookup, &CheckoutLookup::changed);
    EXPECT_EQ(lookup.status(), CheckoutLookup::Status::idle);
    lookup.read();
    EXPECT_EQ(lookup.status(), CheckoutLookup::Status::loading);
    // A second reader while the first read runs waits for the same answer.
    EXPECT_FALSE(await(lookup.get()).has_value());
    EXPECT_EQ(lookup.status(), CheckoutLookup::Status::ready);
    // Two signals: one when the status goes from idle to loading, one when it becomes ready. The
    // get in between joined the running read and started none of its own.
    EXPECT_EQ(changed.count(), 2);

    storeContact(scope.database(), "cash", "Cash Customer", true);
    // Finding nobody is an answer too and is kept, so the contact stored after the read is not
    // seen.
    EXPECT_FALSE(await(lookup.get()).has_value());
    EXPECT_EQ(changed.count(), 2);
}

TEST(MainCashAccount, isTheOneAccountOfTheRoleAndAnErrorWhenTwoClaimIt)
{
    {
        TestScope scope;
        storeAccount(scope.database(), "bank", "main_bank");
        // An account with another role is not used as a substitute; the result is empty and no
        // error.
        EXPECT_FALSE(await(scope.appScope().service<MainCashAccount>().get()).has_value());
    }
    {
        TestScope scope;
        storeAccount(scope.database(), "bank", "main_bank");
        storeAccount(scope.database(), "till", "main_cash");
        const std::optional<Account> found = await(scope.appScope().service<MainCashAccount>().get());
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->id, u"till"_qs);
    }
    {
        TestScope scope;
        storeAccount(scope.database(), "till", "main_cash");
        storeAccount(scope.database(), "drawer", "main_cash");
        // Held by reference, so its status, error and value can be inspected after get has thrown.
        MainCashAccount &lookup = scope.appScope().service<MainCashAccount>();
        EXPECT_THROW(await(lookup.get()), std::exception);
        EXPECT_EQ(lookup.status(), CheckoutLookup::Status::failed);
        EXPECT_FALSE(lookup.error().isEmpty());
        // With two claimants neither is picked: the value stays empty.
        EXPECT_FALSE(lookup.value().has_value());
    }
}
