/*
 * Tests the list of supplier dues, first as a static filter and sort over made-up balances, then
 * as a live screen over a test shop with one supplier owed money and one overpaid. A positive
 * balance is owed to the supplier and a negative one is overpaid. The live tests change the filter
 * and check that cards, total, count and empty state all follow it. The last one breaks a table
 * the read depends on, to reach the error view and retry from there.
 */
#include "features/supplier_payments/ui/screens/supplier_dues_screen.h"

#include "core/theme/app_motion.h"
#include "features/supplier_payments/data/supplier_payment_shop.h"
#include "features/supplier_payments/ui/widgets/supplier_due_card.h"
#include "features/supplier_payments/ui/widgets/supplier_dues_active_chips.h"
#include "features/supplier_payments/ui/widgets/supplier_dues_filter_page.h"
#include "shared/filters/ui/filter_button.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_sheet.h"
#include "std_text.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

namespace {

// Splits the signed balance into two amounts that are never negative: -90 gives 0 and 90, while
// 0.02 gives 0.02 and 0.
SupplierDueSummary dueOf(const char *id, double balance)
{
    return {QString::fromLatin1(id), QString::fromLatin1(id), std::max(balance, 0.0), std::max(-balance, 0.0), balance};
}

std::vector<std::string> idsOf(const std::vector<SupplierDueSummary> &rows)
{
    std::vector<std::string> ids;
    for (const SupplierDueSummary &r : rows)
        ids.push_back(s(r.supplierId));
    return ids;
}

TEST(SupplierDuesRows, KeepTheFilteredRowsInTheDuesOrderUnlessSorted)
{
    // As the dues come: highest balance first.
    const std::vector<SupplierDueSummary> dues{dueOf("owes", 0.02), dueOf("cent", 0.005), dueOf("over", -0.02),
                                               dueOf("most-over", -90)};
    struct Case
    {
        const char *name;
        SupplierDuesFilterState filter;
        std::vector<std::string> ids;
    };
    // The 0.005 balance counts as settled, while 0.02 either way does not, so the overpaid case
    // keeps -0.02 as well as -90. Filtering leaves the incoming order alone; only a chosen sort
    // changes it.
    const Case cases[] = {
        {"no filter", {}, {"owes", "cent", "over", "most-over"}},
        {"settled within a cent",
         SupplierDuesFilterState::empty().copyWith({.balanceStatus = BalanceStatus::settled}),
         {"cent"}},
        {"overpaid",
         SupplierDuesFilterState::empty().copyWith({.balanceStatus = BalanceStatus::overpaid}),
         {"over", "most-over"}},
        {"lowest first",
         SupplierDuesFilterState::empty().copyWith({.sort = AmountSort::asc}),
         {"most-over", "over", "cent", "owes"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idsOf(SupplierDuesScreen::shownRows(dues, c.filter)), c.ids) << c.name;
}

// Member order matters: delta is created through shop, so shop must come first, and the screen
// comes last so that it is destroyed before the data it reads.
struct DuesDesk
{
    AppMotion::Override motionOff;
    SupplierPaymentShop shop;
    QString delta = shop.contact(u"32"_qs, u"Delta Supply"_qs);
    std::unique_ptr<SupplierDuesScreen> screen;

    DuesDesk()
    {
        // Nile owes 600 of 1000; Delta paid 350 against 200.
        shop.voucher(shop.supplier, shop.payable, 0, 1000, u"approved"_qs, u"PURCHASE_PV"_qs);
        shop.voucher(shop.supplier, shop.payable, 400, 0);
        shop.voucher(delta, shop.payable, 0, 200, u"approved"_qs, u"PURCHASE_PV"_qs);
        shop.voucher(delta, shop.payable, 350, 0);
    }
    // Waits for the rows view itself, so it suits only a shop whose dues can be read. The failure
    // test builds its screen by hand for that reason.
    void open()
    {
        screen = std::make_unique<SupplierDuesScreen>(shop.scope.appScope());
        screen->setLayoutDirection(Qt::LeftToRight);
        screen->resize(420, 800);
        screen->show();
        ASSERT_TRUE(waitUntil([&] { return screen->view() == SupplierDuesScreen::View::rows; }));
    }
    // Reads the names from the cards on screen, in their order, rather than from the filtered data
    // behind them.
    std::vector<std::string> cardNames() const
    {
        std::vector<std::string> names;
        for (SupplierDueCard *card : screen->cards())
            names.push_back(s(card->due().supplierName));
        return names;
    }
};

TEST(SupplierDuesScreen, TheSummaryAddsUpWhatIsShownAndFollowsTheFilter)
{
    DuesDesk desk;
    desk.open();
    EXPECT_EQ(desk.cardNames(), (std::vector<std::string>{"Nile Traders", "Delta Supply"}));
    // The total is a net sum, 600 - 150 = 450, while the count takes in only suppliers with
    // something owed, here one of the two cards.
    EXPECT_DOUBLE_EQ(desk.screen->shownTotal(), 450);
    EXPECT_EQ(s(desk.screen->totalLabel()->text()), "450.00");
    EXPECT_EQ(s(desk.screen->countLabel()->text()), "1 suppliers with dues");
    EXPECT_FALSE(desk.screen->emptyState()->isVisible());

    desk.screen->applyFilter(SupplierDuesFilterState::empty().copyWith({.balanceStatus = BalanceStatus::overpaid}));
    EXPECT_EQ(desk.cardNames(), std::vector<std::string>{"Delta Supply"});
    // Overpaid in all: the card shows what is over, without its sign.
    EXPECT_EQ(s(desk.screen->totalLabel()->text()), "150.00");
    // One card is shown, yet the count is 0, because an overpaid supplier has no dues.
    EXPECT_EQ(s(desk.screen->countLabel()->text()), "0 suppliers with dues");

    // No balance reaches the floor of 5000, so the total falls to zero and the empty state
    // appears.
    desk.screen->applyFilter(
        SupplierDuesFilterState::empty().copyWith({.outstandingRange = AmountRange(5000, std::nullopt)}));
    EXPECT_TRUE(desk.cardNames().empty());
    EXPECT_EQ(s(desk.screen->totalLabel()->text()), "0.00");
    EXPECT_TRUE(desk.screen->emptyState()->isVisible());
    EXPECT_EQ(s(desk.screen->emptyState()->title()), "No supplier dues found");

    // The chips hand back the filter without the part removed.
    auto *remove = desk.screen->activeChips()->findChild<QAbstractButton *>(u"activeChipRemove_outstanding"_qs);
    ASSERT_TRUE(remove);
    remove->click();
    // The outstanding range was the only part set, so removing its chip leaves an empty filter and
    // both cards return.
    EXPECT_TRUE(desk.screen->filter().isEmpty());
    EXPECT_EQ(desk.cardNames().size(), 2u);
}

TEST(SupplierDuesScreen, TheFilterSheetCarriesTheCountOfWhatTheAppliedFilterShows)
{
    DuesDesk desk;
    desk.open();
    // Of the two suppliers only Nile owes, which gives the 1 on the apply button.
    desk.screen->applyFilter(SupplierDuesFilterState::empty().copyWith({.balanceStatus = BalanceStatus::owes}));
    (void)desk.screen->openFilterSheet();
    SupplierDuesFilterPage *page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = desk.screen->window()->findChild<SupplierDuesFilterPage *>()); }));
    EXPECT_EQ(page->footer()->applyButton()->label(), u"Apply (1)"_qs);
    VSheet::closeHolding(page);
}

TEST(SupplierDuesScreen, AFailedReadShowsTheErrorAndRetryReadsAgain)
{
    DuesDesk desk;
    // Renaming the table makes the read fail but keeps its rows, so renaming it back is enough for
    // the retry to find both suppliers. The rename must come before the screen is built, since
    // that is when the first read starts.
    execute(desk.shop.db, u"ALTER TABLE voucher_items RENAME TO voucher_items_away"_qs);
    desk.screen = std::make_unique<SupplierDuesScreen>(desk.shop.scope.appScope());
    desk.screen->show();
    ASSERT_TRUE(waitUntil([&] { return desk.screen->view() == SupplierDuesScreen::View::error; }));
    execute(desk.shop.db, u"ALTER TABLE voucher_items_away RENAME TO voucher_items"_qs);
    desk.screen->states()->retryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return desk.screen->view() == SupplierDuesScreen::View::rows; }));
    EXPECT_EQ(desk.cardNames().size(), 2u);
}

} // namespace
