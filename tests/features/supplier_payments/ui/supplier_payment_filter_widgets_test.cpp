/*
 * Drives the filter sheets and the active chips of the supplier payments and dues lists with real
 * clicks and key presses. A sheet edits a pending copy of the filter: apply hands that copy back
 * through a coroutine, while closing hands back nothing. The payments sheet counts its matches
 * again after each edit, whereas the dues sheet keeps the number its caller gave it. Chips show
 * one entry for each part set and report a reduced filter through a callback. Counts and supplier
 * names arrive late, so the tests wait for them.
 */
#include "features/supplier_payments/ui/widgets/supplier_dues_active_chips.h"
#include "features/supplier_payments/ui/widgets/supplier_dues_filter_page.h"
#include "features/supplier_payments/ui/widgets/supplier_payments_active_chips.h"
#include "features/supplier_payments/ui/widgets/supplier_payments_filter_page.h"

#include "features/supplier_payments/data/supplier_payment_shop.h"
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_choice_chip.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/filters/ui/filter_sheet_header.h"
#include "shared/filters/ui/filter_ternary_toggle.h"
#include "shared/filters/ui/filter_text_condition.h"
#include "shared/filters/ui/filter_text_condition_input.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "std_text.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

// The supplier payment and dues lists' filter sheets and active chips as a user meets them.

namespace {

using PaymentSection = SupplierPaymentsFilterPage::Section;
using PaymentChipChanges = SupplierPaymentsFilterState::Changes;

// 9 March 2026, a Monday.
DateTime paymentSheetNow()
{
    // The sheet takes its clock as a function, and this fixed one keeps it independent of the day
    // the test runs. The time is built in the local zone, so it is 14:00 wherever that is.
    return DateTime::fromMSecs(QDateTime(QDate(2026, 3, 9), QTime(14, 0)).toMSecsSinceEpoch());
}

// Both references are written after the sheet closes, so what they refer to must outlive the
// coroutine.
QCoro::Task<void> showPaymentSheet(QWidget *context, AppScope &scope, SupplierPaymentsFilterState initial,
                                   std::optional<SupplierPaymentsFilterState> &out, bool &done)
{
    auto shown = SupplierPaymentsFilterPage::show(context, scope, std::move(initial), &paymentSheetNow);
    out = co_await shown;
    // Set last, so that a test which sees done can already read the result.
    done = true;
}

// The window is declared after the rows and so is destroyed first, taking an open sheet down while
// the shop still exists.
class SupplierPaymentsSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Five suppliers in all, one more than the supplier section lists.
        rows.shop.contact(u"34"_qs, u"Aswan Dates"_qs);
        rows.shop.contact(u"35"_qs, u"Giza Oils"_qs);
        window.resize(420, 900);
        window.show();
    }

    SupplierPaymentsFilterPage *open(const SupplierPaymentsFilterState &initial = SupplierPaymentsFilterState::empty())
    {
        // The coroutine runs at once up to its first suspension, so the page can be looked up on
        // the next line without waiting. If no sheet appeared the lookup gives null, which the
        // tests assert on.
        showPaymentSheet(&window, rows.shop.scope.appScope(), initial, result, done);
        page = window.findChild<SupplierPaymentsFilterPage *>();
        return page;
    }
    std::string summary(PaymentSection section) const { return s(page->row(section)->summaryLabel()->text()); }
    QString applyLabel() const { return page->footer()->applyButton()->label(); }
    // Compares the whole button text, so it stays false until the wanted number has arrived; this
    // is what the tests poll.
    bool counted(int n) const { return applyLabel() == QStringLiteral("Apply (%1)").arg(n); }
    // Clicks the header as a user would, because the controls of a section are looked up in its
    // body once it is open.
    void expand(PaymentSection section)
    {
        QTest::mouseClick(page->row(section)->header(), Qt::LeftButton);
        ASSERT_TRUE(page->isExpanded(section));
    }
    // Gives null when the section has no body, no such name, or a control of another type. The
    // body's own name is checked first because findChild looks only at descendants.
    template <class W = QAbstractButton> W *control(PaymentSection section, const QString &name) const
    {
        QWidget *body = page->body(int(section));
        if (!body)
            return nullptr;
        if (body->objectName() == name)
            return qobject_cast<W *>(body);
        return body->findChild<W *>(name);
    }

    SupplierPaymentRows rows;
    QWidget window;
    SupplierPaymentsFilterPage *page = nullptr;
    std::optional<SupplierPaymentsFilterState> result;
    bool done = false;
};

TEST_F(SupplierPaymentsSheetTest, OpensEmptyAndCountsEveryPaymentNotReversed)
{
    ASSERT_TRUE(open());
    // The loop leaves out the last index. Sort is checked apart, since its resting word is Date
    // and not All.
    for (int i = 0; i < SupplierPaymentsFilterPage::sectionCount - 1; ++i)
        EXPECT_EQ(summary(PaymentSection(i)), "All") << i;
    EXPECT_EQ(summary(PaymentSection::sort), "Date");
    EXPECT_FALSE(page->header()->badge()->isVisible());
    EXPECT_FALSE(page->footer()->resetButton()->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return counted(5); })) << s(applyLabel());
}

TEST_F(SupplierPaymentsSheetTest, MethodsArePickedInOrderAndEachEditCountsAgain)
{
    ASSERT_TRUE(open());
    expand(PaymentSection::method);
    QTest::mouseClick(control(PaymentSection::method, u"methodChip_check"_qs), Qt::LeftButton);
    QTest::mouseClick(control(PaymentSection::method, u"methodChip_cash"_qs), Qt::LeftButton);
    // The list keeps the order of the clicks, check before cash, and the summary follows it.
    // Comparing string lists is sensitive to order, so a sorted list would fail here.
    EXPECT_EQ(page->pending().paymentMethods(), (QStringList{u"check"_qs, u"cash"_qs}));
    EXPECT_EQ(summary(PaymentSection::method), "Check · Cash");
    EXPECT_TRUE(control<FilterChoiceChip>(PaymentSection::method, u"methodChip_cash"_qs)->isSelected());
    EXPECT_FALSE(control<FilterChoiceChip>(PaymentSection::method, u"methodChip_bank"_qs)->isSelected());
    EXPECT_TRUE(waitUntil([&] { return counted(4); })) << s(applyLabel());
    QTest::mouseClick(control(PaymentSection::method, u"methodChip_check"_qs), Qt::LeftButton);
    EXPECT_EQ(page->pending().paymentMethods(), QStringList{u"cash"_qs});
    // Clicking a chosen chip again takes it out. The count drops from 4 to 3, so one payment was
    // by check.
    EXPECT_TRUE(waitUntil([&] { return counted(3); })) << s(applyLabel());

    expand(PaymentSection::link);
    auto *link = control<FilterTernaryToggle>(PaymentSection::link, u"linkSection"_qs);
    ASSERT_TRUE(link);
    QTest::mouseClick(link->chip(TernaryFlag::yes), Qt::LeftButton);
    EXPECT_EQ(summary(PaymentSection::link), "Linked");
    EXPECT_TRUE(waitUntil([&] { return counted(1); })) << s(applyLabel());
    QTest::mouseClick(link->chip(TernaryFlag::no), Qt::LeftButton);
    EXPECT_EQ(summary(PaymentSection::link), "Prepayment");
    // The three cash payments split into 1 linked and 2 prepayments. Choosing the second flag
    // replaces the first, otherwise the count could not be 2.
    EXPECT_TRUE(waitUntil([&] { return counted(2); })) << s(applyLabel());
    // Two parts are set, the method and the link flag, and the badge counts both.
    EXPECT_EQ(page->header()->badge()->text(), u"2"_qs);

    QTest::mouseClick(page->footer()->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->paymentMethods(), QStringList{u"cash"_qs});
    EXPECT_EQ(result->linkFlag(), TernaryFlag::no);
}

TEST_F(SupplierPaymentsSheetTest, TheSupplierListStopsAtFourAndResetEmptiesItsNameAndTheRange)
{
    // Opening with a range shows its two forms: the summary shortens 1500 to 1.5k, while the edit
    // field holds the full 1500.0.
    ASSERT_TRUE(open(SupplierPaymentsFilterState::empty().copyWith({.amountRange = AmountRange(1500, 2500)})));
    EXPECT_EQ(summary(PaymentSection::amount), "1.5k — 2.5k");
    EXPECT_EQ(s(page->minController()->text()), "1500.0");

    expand(PaymentSection::supplier);
    QWidget *more = nullptr;
    // The supplier list fills after its section opens, so the note below it has to be waited for.
    ASSERT_TRUE(waitUntil([&] {
        more = page->body(int(PaymentSection::supplier))->findChild<QLabel *>(u"pickListMore"_qs);
        return more != nullptr;
    }));
    // Five suppliers less the four listed leaves 1.
    EXPECT_EQ(s(qobject_cast<QLabel *>(more)->text()), "1 more — refine search");
    auto *name = control<FilterTextCondition>(PaymentSection::supplier, u"supplierNameCondition"_qs);
    ASSERT_TRUE(name);
    QLineEdit *field = name->input()->field()->lineEdit();
    // Typed in lower case, the condition still has to match Delta Supply and Cairo Delta Foods in
    // the count below.
    QTest::keyClicks(field, u"delta"_qs);
    EXPECT_EQ(summary(PaymentSection::supplier), "Contains 'delta'");

    expand(PaymentSection::amount);
    auto *range = page->findChild<FilterRangeBody *>();
    ASSERT_TRUE(range);
    QLineEdit *from = range->minField()->lineEdit();
    from->setFocus();
    // Selecting everything first makes one backspace empty the field, so the digits that follow do
    // not join the old 1500.0.
    from->selectAll();
    QTest::keyClick(from, Qt::Key_Backspace);
    QTest::keyClick(from, Qt::Key_1);
    // Each key press reaches the pending filter at once. The field must keep the text as typed: if
    // it were rewritten to 1.0 here, two more zeros would give 1.000, not 100.
    EXPECT_EQ(page->pending().amountRange().min(), 1.0);
    QTest::keyClick(from, Qt::Key_0);
    QTest::keyClick(from, Qt::Key_0);
    EXPECT_EQ(page->pending().amountRange().min(), 100.0);
    EXPECT_EQ(summary(PaymentSection::amount), "100 — 2.5k");
    // Of Delta Supply's 50 and 70 and Cairo Delta Foods' 200, only the 200 reaches the new floor.
    EXPECT_TRUE(waitUntil([&] { return counted(1); })) << s(applyLabel());

    // The field pointers were taken before the reset, so the checks below show that the same
    // inputs are emptied along with the filter. The count then returns to all 5 payments.
    QTest::mouseClick(page->footer()->resetButton(), Qt::LeftButton);
    EXPECT_TRUE(page->pending().isEmpty());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(from->text().isEmpty());
    EXPECT_TRUE(page->maxController()->text().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return counted(5); })) << s(applyLabel());

    QTest::mouseClick(page->header()->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The result is empty while the sheet is open as well, so this means something only after the
    // wait for done.
    EXPECT_FALSE(result) << "closing after edits hands nothing back";
}

// Keeps each filter the chips report, in order. The callback only records: nothing here passes the
// new filter back, so a test calls setFilter itself when it wants other chips.
class SupplierPaymentsChipsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        // The window owns the chips as their Qt parent, so the fixture does not delete them.
        chips = new SupplierPaymentsActiveChips(rows.shop.scope.appScope(), &window);
        chips->onChanged = [this](SupplierPaymentsFilterState next) { changes.push_back(std::move(next)); };
        layout->addWidget(chips);
        window.resize(1800, 120);
        window.show();
    }
    // Strips the shared object name prefix to leave the key. The clear button carries the same
    // prefix, which is why clearAll turns up among the names.
    std::vector<std::string> names() const
    {
        std::vector<std::string> shown;
        for (QWidget *chip : chips->chips())
            shown.push_back(s(chip->objectName().mid(QStringLiteral("activeChip_").size())));
        return shown;
    }
    // A missing chip gives a marker text instead of a null access, so the label can be polled
    // before the chip is ready and a failure prints something readable.
    std::string label(const QString &key) const
    {
        QWidget *chip = chips->findChild<QWidget *>(QStringLiteral("activeChip_") + key);
        return chip ? s(FilterActiveChips::chipText(chip)) : "<no chip>";
    }
    void remove(const QString &key)
    {
        auto *button = chips->findChild<QAbstractButton *>(QStringLiteral("activeChipRemove_") + key);
        ASSERT_NE(button, nullptr) << s(key);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    SupplierPaymentRows rows;
    QWidget window;
    SupplierPaymentsActiveChips *chips = nullptr;
    std::vector<SupplierPaymentsFilterState> changes;
};

TEST_F(SupplierPaymentsChipsTest, OneChipPerPartSetWithItsWordsThenClearAll)
{
    chips->setFilter({});
    EXPECT_TRUE(names().empty());
    // With nothing set the strip must take no height, so it leaves no gap in the layout.
    EXPECT_EQ(chips->height(), 0);

    chips->setFilter(SupplierPaymentsFilterState::empty().copyWith({.sort = AmountSort::asc}));
    EXPECT_EQ(names(), (std::vector<std::string>{"sort", "clearAll"}));
    EXPECT_EQ(label(u"sort"_qs), "Lowest");

    // The values exercise the wording: the spaces around PAY-9 are trimmed, 99.5 is rounded to
    // 100, a range with only an end reads Custom, and wire, which has no label of its own, is
    // shown as it stands.
    chips->setFilter(SupplierPaymentsFilterState::empty().copyWith(PaymentChipChanges{
        .number = TextFilter(TextMatchMode::startsWith, u" PAY-9 "_qs),
        .dateRange = DateRange(std::nullopt, DateTime::fromUnixSeconds(1)),
        .supplierIds = QStringList{rows.nile},
        .supplierName = TextFilter(TextMatchMode::contains, u"nile"_qs),
        .paymentMethods = QStringList{u"bank"_qs, u"wire"_qs, u"cash"_qs},
        .linkFlag = TernaryFlag::no,
        .syncFlag = TernaryFlag::no,
        .amountRange = AmountRange(99.5, 1000),
    }));
    EXPECT_EQ(names(), (std::vector<std::string>{"number", "date", "supplier", "supplierName", "methods", "link",
                                                 "sync", "amount", "clearAll"}));
    EXPECT_EQ(label(u"number"_qs), "# Starts with 'PAY-9'");
    EXPECT_EQ(label(u"date"_qs), "Custom");
    EXPECT_EQ(label(u"supplierName"_qs), "Supplier Contains 'nile'");
    EXPECT_EQ(label(u"methods"_qs), "Bank · wire · Cash");
    EXPECT_EQ(label(u"link"_qs), "Prepayment");
    EXPECT_EQ(label(u"sync"_qs), "Pending");
    EXPECT_EQ(label(u"amount"_qs), "Amount: 100 – 1000");
    // The filter holds only the supplier's id; the name is looked up and reaches the chip later.
    EXPECT_TRUE(waitUntil([&] { return label(u"supplier"_qs) == "Supplier: Nile Traders"; })) << label(u"supplier"_qs);

    // The supplier chip goes alone: the name condition stays.
    remove(u"supplier"_qs);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes.back().supplierIds().isEmpty());
    EXPECT_TRUE(changes.back().supplierName().isActive());
    // Only the date goes: the link flag set beside it must survive in the reported filter.
    remove(u"date"_qs);
    EXPECT_FALSE(changes.back().dateRange().isActive());
    EXPECT_EQ(changes.back().linkFlag(), TernaryFlag::no);

    auto *clear = chips->findChild<QAbstractButton *>(u"activeChip_clearAll"_qs);
    ASSERT_TRUE(clear);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(changes.back().isEmpty());
}

TEST_F(SupplierPaymentsChipsTest, ManySuppliersAreCountedAndAMissingOneKeepsItsEllipsis)
{
    chips->setFilter(SupplierPaymentsFilterState::empty().copyWith({.supplierIds = QStringList{u"gone"_qs}}));
    // No supplier has this id, so there is no change to wait for. The pause gives the lookup time
    // to finish before checking that the ellipsis is still there.
    QTest::qWait(50);
    EXPECT_EQ(label(u"supplier"_qs), "Supplier: …");
    // A chip whose name was never found can still be removed.
    remove(u"supplier"_qs);
    EXPECT_TRUE(changes.back().isEmpty());

    // With two ids the chip has another key, suppliers, and shows their number instead of looking
    // for names.
    chips->setFilter(
        SupplierPaymentsFilterState::empty().copyWith({.supplierIds = QStringList{rows.nile, rows.delta}}));
    EXPECT_EQ(label(u"suppliers"_qs), "Suppliers (2)");
}

// Works like the payment version, except that the caller supplies the count and no clock is
// needed.
QCoro::Task<void> showDuesSheet(QWidget *context, AppScope &scope, SupplierDuesFilterState initial, int count,
                                std::optional<SupplierDuesFilterState> &out, bool &done)
{
    auto shown = SupplierDuesFilterPage::show(context, scope, std::move(initial), count);
    out = co_await shown;
    done = true;
}

TEST(SupplierDuesSheet, KeepsTheListsCountWhileTheBalanceAndRangeAreEdited)
{
    SupplierPaymentShop shop;
    QWidget window;
    window.resize(420, 900);
    window.show();
    std::optional<SupplierDuesFilterState> result;
    bool done = false;
    // The 7 is simply passed in and matches nothing in the shop, so seeing it on the button shows
    // that the sheet uses the number it was given.
    showDuesSheet(&window, shop.scope.appScope(),
                  SupplierDuesFilterState::empty().copyWith({.outstandingRange = AmountRange(1500, 2500)}), 7, result,
                  done);
    auto *page = window.findChild<SupplierDuesFilterPage *>();
    ASSERT_TRUE(page);
    using DuesSection = SupplierDuesFilterPage::Section;
    auto summary = [&](DuesSection section) { return s(page->row(section)->summaryLabel()->text()); };
    EXPECT_EQ(summary(DuesSection::supplier), "All");
    EXPECT_EQ(summary(DuesSection::balance), "All");
    // Unlike the payments sheet, this summary writes the amounts in full.
    EXPECT_EQ(summary(DuesSection::outstanding), "1500 — 2500");
    EXPECT_EQ(summary(DuesSection::sort), "Default");
    EXPECT_EQ(s(page->minController()->text()), "1500.0");
    EXPECT_EQ(page->footer()->applyButton()->label(), u"Apply (7)"_qs);

    QTest::mouseClick(page->row(DuesSection::balance)->header(), Qt::LeftButton);
    auto *owes = page->body(int(DuesSection::balance))->findChild<FilterChoiceChip *>(u"balanceChip_owes"_qs);
    ASSERT_TRUE(owes);
    EXPECT_EQ(s(owes->label()), "Owes");
    QTest::mouseClick(owes, Qt::LeftButton);
    EXPECT_EQ(page->pending().balanceStatus(), BalanceStatus::owes);
    EXPECT_EQ(summary(DuesSection::balance), "Owes");

    QTest::mouseClick(page->row(DuesSection::outstanding)->header(), Qt::LeftButton);
    auto *range = page->findChild<FilterRangeBody *>();
    ASSERT_TRUE(range);
    QLineEdit *to = range->maxField()->lineEdit();
    to->setFocus();
    to->selectAll();
    QTest::keyClick(to, Qt::Key_Backspace);
    // An emptied upper field means no ceiling, not zero: the range keeps its floor of 1500 and the
    // summary changes to a single bound.
    EXPECT_EQ(page->pending().outstandingRange(), AmountRange(1500, std::nullopt));
    EXPECT_EQ(summary(DuesSection::outstanding), "≥ 1500");
    EXPECT_EQ(page->footer()->applyButton()->label(), u"Apply (7)"_qs) << "the count is the list's, not the copy's";

    QTest::mouseClick(page->footer()->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(result);
    // Both edits come back together, so apply returns the whole pending copy and not just the last
    // change.
    EXPECT_EQ(result->balanceStatus(), BalanceStatus::owes);
    EXPECT_EQ(result->outstandingRange(), AmountRange(1500, std::nullopt));
}

TEST(SupplierDuesChips, OneChipPerPartSetWithTheRangeRounded)
{
    SupplierPaymentShop shop;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *chips = new SupplierDuesActiveChips(shop.scope.appScope(), &window);
    std::vector<SupplierDuesFilterState> changes;
    chips->onChanged = [&](SupplierDuesFilterState next) { changes.push_back(std::move(next)); };
    layout->addWidget(chips);
    window.resize(1600, 120);
    window.show();
    chips->setFilter(SupplierDuesFilterState::empty().copyWith({.supplierIds = QStringList{shop.supplier},
                                                                .balanceStatus = BalanceStatus::overpaid,
                                                                .outstandingRange = AmountRange(99.5, 1000),
                                                                .sort = AmountSort::asc}));
    // Read straight after setFilter, before the supplier's name has arrived, so the first chip
    // still shows the ellipsis. Clear all comes last, after the parts.
    std::vector<std::string> shown;
    for (QWidget *chip : chips->chips())
        shown.push_back(s(FilterActiveChips::chipText(chip)));
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Supplier: …", "Overpaid", "Outstanding: 100 – 1000", "Lowest", "Clear all"}));
    // Waiting lets events run, and the name then replaces the ellipsis. The chip is looked up
    // again on each try rather than held, in case it is rebuilt.
    EXPECT_TRUE(waitUntil([&] {
        auto *chip = chips->findChild<QWidget *>(u"activeChip_supplier"_qs);
        return chip && FilterActiveChips::chipText(chip) == u"Supplier: Nile Traders"_qs;
    }));
    auto *remove = chips->findChild<QAbstractButton *>(u"activeChipRemove_balance"_qs);
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_EQ(changes.size(), 1u);
    // Removing the chip puts the balance back to any and leaves the sort as it was.
    EXPECT_EQ(changes.back().balanceStatus(), BalanceStatus::any);
    EXPECT_EQ(changes.back().sort(), AmountSort::asc);
}

} // namespace
