/*
 * Checks the payment cards on screen: which account line the cash card shows, how taps and the
 * shared CheckoutSelections stay in step, and that the cards are equally wide. Each
 * SelectorOnScreen brings its own database and stores its accounts before it creates the selector,
 * so no case sees the accounts of another. The account lookup finishes some time later, so the
 * lines are read only after it has settled.
 */
#include "features/pos/ui/widgets/payment_method_selector.h"

#include "db_probe.h"
#include "features/pos/providers/checkout_provider.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {
// A selector alone in a window, on a scope of its own: the main cash account is read once per
// scope.
struct SelectorOnScreen
{
    explicit SelectorOnScreen(const std::vector<std::tuple<const char *, const char *, const char *>> &accounts,
                              int width = 380)
    {
        // Has to come before the selector is created, as a row added after the single read would
        // not be seen. The name differs from the code, Account 1110 against 1110, so a card that
        // showed the name would fail the comparison.
        for (const auto &[id, code, role] : accounts)
            execute(scope.database(),
                    u"INSERT INTO accounts (id, code, name, type, nature, default_for, active) "
                    u"VALUES (?, ?, ?, 'asset', 'debit', ?, 1)"_qs,
                    {QString::fromLatin1(id), QString::fromLatin1(code), u"Account "_qs + QString::fromLatin1(code),
                     QString::fromLatin1(role)});
        window.resize(width, 200);
        selector = new PaymentMethodSelector(scope.appScope(), &window);
        selector->setGeometry(0, 0, width, 200);
        window.show();
    }
    // Failed counts as settled too, so a lookup that ends without an account also ends the wait.
    bool lookupSettled()
    {
        const auto status = scope.appScope().service<MainCashAccount>().status();
        return status == CheckoutLookup::Status::ready || status == CheckoutLookup::Status::failed;
    }
    void tap(PaymentMethod method)
    {
        QWidget *card = selector->card(method);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    }

    // Declared before the window so that it is destroyed after it, and with it after the selector,
    // which is the window's child.
    TestScope scope;
    QWidget window;
    PaymentMethodSelector *selector = nullptr;
};

constexpr PaymentMethod methods[] = {PaymentMethod::cash, PaymentMethod::card, PaymentMethod::bankTransfer};
} // namespace

TEST(PaymentMethodSelector, theCashCardNamesTheMainCashAccountOnlyWhenExactlyOneHoldsTheRole)
{
    struct Case
    {
        const char *name;
        std::vector<std::tuple<const char *, const char *, const char *>> accounts;
        // The code expected on the cash card, or empty for no line. With 1110 and 1111 both
        // holding main_cash neither is picked, the same result as with no holder at all.
        QString line;
    } const cases[] = {
        {"one", {{"a1", "1110", "main_cash"}, {"a2", "1120", "main_bank"}}, u"1110"_qs},
        {"none", {{"a2", "1120", "main_bank"}}, QString()},
        {"two claim the role", {{"a1", "1110", "main_cash"}, {"a3", "1111", "main_cash"}}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SelectorOnScreen shown(c.accounts);
        ASSERT_TRUE(waitUntil([&] { return shown.lookupSettled(); }));
        EXPECT_EQ(shown.selector->secondLine(PaymentMethod::cash), c.line);
        // In the first two cases 1120 holds main_bank, and still neither of the other cards gets a
        // line.
        EXPECT_EQ(shown.selector->secondLine(PaymentMethod::card), QString());
        EXPECT_EQ(shown.selector->secondLine(PaymentMethod::bankTransfer), QString());
    }
}

TEST(PaymentMethodSelector, aTapChoosesItsMethodAndTheCardsShareTheRowEqually)
{
    SelectorOnScreen shown({{"a1", "1110", "main_cash"}}, 400);
    CheckoutSelections &selections = shown.scope.appScope().service<CheckoutSelections>();
    EXPECT_TRUE(shown.selector->isSelected(PaymentMethod::cash));
    // Cash is selected at the start and tapped last, so each of the three taps really changes the
    // selection.
    for (PaymentMethod tapped : {PaymentMethod::bankTransfer, PaymentMethod::card, PaymentMethod::cash}) {
        shown.tap(tapped);
        EXPECT_EQ(selections.selectedPayment(), tapped);
        for (PaymentMethod method : methods)
            EXPECT_EQ(shown.selector->isSelected(method), method == tapped);
    }
    // The selector follows a choice made elsewhere, such as the reset after a sale.
    selections.setSelectedPayment(PaymentMethod::card);
    EXPECT_TRUE(shown.selector->isSelected(PaymentMethod::card));

    const int width = shown.selector->card(PaymentMethod::cash)->width();
    // Three equal cards in 400 pixels can have at most about 133 each. The lower bound rules out
    // collapsed cards, and the tolerance of 1 below allows for pixels left over by the division.
    EXPECT_GT(width, 100);
    for (PaymentMethod method : methods)
        EXPECT_NEAR(shown.selector->card(method)->width(), width, 1) << "the long label takes no more room";
}
