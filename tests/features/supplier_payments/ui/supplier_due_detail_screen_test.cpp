/*
 * Tests a supplier's ledger on two levels: the static step that turns lines and a filter into rows
 * with running balances, and the live screen reading vouchers written to a test shop. Credits
 * raise what is owed and debits lower it. The live tests open or reload the screen, wait until its
 * read has finished, and only then compare labels and rows.
 */
#include "features/supplier_payments/ui/screens/supplier_due_detail_screen.h"

#include "core/theme/app_motion.h"
#include "features/supplier_payments/data/supplier_payment_shop.h"
#include "features/supplier_payments/ui/widgets/supplier_detail_filter_page.h"
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "std_text.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

using LedgerRows = std::vector<SupplierDueDetailScreen::LedgerRow>;

// One id fills the first two fields, so a row can be recognised by its voucher id. The day counts
// from a fixed instant: day 2 lies 172,800 seconds after day 0.
SupplierTransaction ledgerLine(const char *id, const char *type, qint64 day, double debit, double credit)
{
    return {QString::fromLatin1(id),
            QString::fromLatin1(id),
            QString::fromLatin1(type),
            DateTime::fromUnixSeconds(1'740'000'000 + day * 86'400),
            debit,
            credit};
}

// Joining id and balance lets one comparison check which rows are left, their order and their
// balances.
std::vector<std::string> ledgerText(const LedgerRows &rows)
{
    std::vector<std::string> out;
    for (const auto &row : rows)
        out.push_back(s(row.line.voucherId) + "=" + s(QString::number(row.balance)));
    return out;
}

TEST(SupplierLedgerRows, TheRunningBalanceIsTheWholeHistorysWhateverIsHiddenOrSorted)
{
    // Newest first, as the lines come: a purchase of 100, a payment of 40, a purchase of 25.
    const std::vector<SupplierTransaction> lines{ledgerLine("buy25", "PURCHASE_PV", 2, 0, 25),
                                                 ledgerLine("pay40", "PV", 1, 40, 0),
                                                 ledgerLine("buy100", "PURCHASE_PV", 0, 0, 100)};
    struct Case
    {
        const char *name;
        SupplierDetailFilterState filter;
        std::vector<std::string> rows;
    };
    // Balances build up from the oldest line: 100, then 100 - 40 = 60, then 60 + 25 = 85. They are
    // worked out before filtering, so the payment shown alone still reads 60 and not -40. The
    // amount sort compares 100, 40 and 25; sorting by balance would put buy25 second.
    const Case cases[] = {
        {"no filter", {}, {"buy25=85", "pay40=60", "buy100=100"}},
        {"debits only keep their balance",
         SupplierDetailFilterState::empty().copyWith({.direction = TxnDirection::debitsOnly}),
         {"pay40=60"}},
        {"highest amount first",
         SupplierDetailFilterState::empty().copyWith({.sort = AmountSort::desc}),
         {"buy100=100", "pay40=60", "buy25=85"}},
        {"payment vouchers",
         SupplierDetailFilterState::empty().copyWith({.voucherTypes = VoucherTypeFilter::pvOnly}),
         {"pay40=60"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ledgerText(SupplierDueDetailScreen::ledgerRows(lines, c.filter)), c.rows) << c.name;
}

// The screen is declared last, so it is destroyed before the shop it reads from and before the
// motion override ends.
struct LedgerDesk
{
    AppMotion::Override motionOff;
    SupplierPaymentShop shop;
    std::unique_ptr<SupplierDueDetailScreen> screen;

    // Waits only for loading to end, so it serves both the rows and the empty view. A failed wait
    // returns from this helper, not from the calling test.
    void open(std::optional<QString> name)
    {
        screen = std::make_unique<SupplierDueDetailScreen>(shop.scope.appScope(), shop.supplier, std::move(name));
        screen->setLayoutDirection(Qt::LeftToRight);
        screen->resize(420, 800);
        screen->show();
        ASSERT_TRUE(waitUntil([&] { return screen->view() != SupplierDueDetailScreen::View::loading; }));
    }
    std::string title() const
    {
        auto *text = screen->findChild<VText *>(u"supplierDueDetailTitle"_qs);
        return text ? s(text->text()) : "<none>";
    }
};

TEST(SupplierDueDetailScreen, TheHeaderOwesWhatTheLinesAddUpAndTheFilterKeepsTheirBalances)
{
    LedgerDesk desk;
    desk.shop.voucher(desk.shop.supplier, desk.shop.payable, 0, 100, u"approved"_qs, u"PURCHASE_PV"_qs, 1'740'000'000);
    desk.shop.voucher(desk.shop.supplier, desk.shop.payable, 40, 0, u"approved"_qs, u"PV"_qs, 1'740'100'000);
    desk.shop.voucher(desk.shop.supplier, desk.shop.payable, 0, 25, u"approved"_qs, u"PURCHASE_PV"_qs, 1'740'200'000);
    desk.open(u"Nile Traders"_qs);
    EXPECT_EQ(desk.title(), "Nile Traders");
    ASSERT_EQ(desk.screen->view(), SupplierDueDetailScreen::View::rows);
    ASSERT_EQ(desk.screen->shownRows().size(), 3u);
    EXPECT_DOUBLE_EQ(desk.screen->shownRows().front().balance, 85);
    // The header is waited for apart from the rows, as the two need not appear together.
    ASSERT_TRUE(waitUntil([&] { return desk.screen->balanceHeader()->isVisible(); }));
    EXPECT_EQ(s(desk.screen->balanceLabel()->text()), "85.00");
    EXPECT_EQ(s(desk.screen->balanceStatusLabel()->text()), "Owes");

    // The range has a floor of 5000 and no ceiling. The largest line is 100, so nothing passes,
    // and the empty view must blame the filter rather than claim there are no transactions.
    desk.screen->applyFilter(
        SupplierDetailFilterState::empty().copyWith({.amountRange = AmountRange(5000, std::nullopt)}));
    EXPECT_EQ(desk.screen->view(), SupplierDueDetailScreen::View::empty);
    EXPECT_EQ(s(desk.screen->emptyState()->title()), "No matching transactions");

    // The sheet opens with the count the applied filter shows, here none.
    (void)desk.screen->openFilterSheet();
    SupplierDetailFilterPage *page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = desk.screen->window()->findChild<SupplierDetailFilterPage *>()); }));
    EXPECT_EQ(page->footer()->applyButton()->label(), u"Apply (0)"_qs);
    EXPECT_EQ(s(page->summaryOf(SupplierDetailFilterPage::Section::amount)), "≥ 5000");
    EXPECT_EQ(s(page->summaryOf(SupplierDetailFilterPage::Section::sort)), "Date");
    VSheet::closeHolding(page);
}

TEST(SupplierDueDetailScreen, AnOverpaidSupplierIsSettledAndOneWithoutLinesSaysSo)
{
    LedgerDesk desk;
    // Without a name the title falls back to the report's own.
    desk.open(std::nullopt);
    EXPECT_EQ(desk.title(), "Supplier Dues Report");
    EXPECT_EQ(desk.screen->view(), SupplierDueDetailScreen::View::empty);
    EXPECT_EQ(s(desk.screen->emptyState()->title()), "No transactions found");

    // A payment of 50 with no purchase brings the balance to 0 - 50 = -50. The header drops the
    // sign and reads Settled, while the row keeps -50. The screen has already read an empty
    // ledger, so it must reload to see the voucher.
    desk.shop.voucher(desk.shop.supplier, desk.shop.payable, 50, 0);
    (void)desk.screen->reload();
    ASSERT_TRUE(waitUntil([&] { return desk.screen->view() == SupplierDueDetailScreen::View::rows; }));
    ASSERT_TRUE(waitUntil([&] { return desk.screen->balanceLabel()->text() == u"50.00"_qs; }));
    EXPECT_EQ(s(desk.screen->balanceStatusLabel()->text()), "Settled");
    EXPECT_DOUBLE_EQ(desk.screen->shownRows().front().balance, -50);
}

} // namespace
