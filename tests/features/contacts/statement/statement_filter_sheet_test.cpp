/*
 * Drives the statement's filter sheet and the row of chips for the filters in force. The fixture
 * opens the sheet through a coroutine that stores the answer in result and then sets done; taps
 * and typing change the page's pending copy, Apply answers with that copy and closing answers with
 * nothing. The clock is fixed at 9 March 2026, 14:00, so the date presets have known ranges. The
 * chips are tested on their own: they hold no decision, but hand the filter they propose to a
 * callback.
 */
#include "features/contacts/ui/widgets/contact_statement_active_chips.h"
#include "features/contacts/ui/widgets/contact_statement_filter_labels.h"
#include "features/contacts/ui/widgets/contact_statement_filter_page.h"

#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_choice_chip.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/filters/ui/filter_sheet_header.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

using Filter = ContactStatementFilterState;
using Section = ContactStatementFilterPage::Section;

// A local time in 2026. Without a time it is the start of the day, and the tests write the end of
// a day as 23:59:59, the last whole second.
DateTime at(int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return DateTime::fromMSecs(QDateTime(QDate(2026, month, day), QTime(hour, minute, second)).toMSecsSinceEpoch());
}

// The filter and the clock are taken by value because the coroutine outlives the call that starts
// it. The two references are written when the sheet answers, so what they refer to has to last
// until then.
QCoro::Task<void> showInto(QWidget *context, Filter initial, int rows, ContactStatementFilterPage::Clock clock,
                           std::optional<Filter> &out, bool &done)
{
    auto shown = ContactStatementFilterPage::show(context, std::move(initial), rows, std::move(clock));
    out = co_await shown;
    // Set after the answer is stored, so a test that has waited for done can read the result.
    done = true;
}

class StatementFilterSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(420, 900);
        // The window has to be on screen, since the tests ask its children whether they are
        // visible.
        window.show();
    }
    // A sheet still open answers before the test's state goes.
    void TearDown() override
    {
        // A sheet that has already answered may still be among the window's children; done keeps
        // it from being dismissed a second time.
        if (auto *open = window.findChild<ContactStatementFilterPage *>(); open && !done)
            open->dismiss();
        waitUntil([&] { return done; });
    }

    // Opens a sheet and returns while it is still waiting for its answer, so the test can act on
    // the page. The row count is the number shown on the Apply button, and the direction is set
    // before the sheet is created so that it is built with it. The page is found by type, so an
    // earlier one must be gone before this is called again.
    ContactStatementFilterPage *open(const Filter &initial = Filter(), int rows = 10,
                                     Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        window.setLayoutDirection(direction);
        showInto(
            &window, initial, rows, [] { return at(3, 9, 14); }, result, done);
        page = window.findChild<ContactStatementFilterPage *>();
        EXPECT_NE(page, nullptr);
        return page;
    }
    QString summary(Section section) const { return page->row(section)->summaryLabel()->text(); }
    // The assertion ends this helper and not the calling test, which goes on to its own checks.
    void tap(const QString &chip)
    {
        ASSERT_NE(page->chip(chip), nullptr) << chip.toStdString();
        QTest::mouseClick(page->chip(chip), Qt::LeftButton);
    }
    // A chip that does not exist counts as not selected.
    bool selected(const QString &chip) const { return page->chip(chip) && page->chip(chip)->isSelected(); }
    // Null while the page has no range body, which is why the amount test opens the section and
    // asserts both fields before typing.
    QLineEdit *field(bool min) const
    {
        auto *body = page->findChild<FilterRangeBody *>();
        return body ? (min ? body->minField() : body->maxField())->lineEdit() : nullptr;
    }

    // The answer outlives the window: a sheet still open when the test ends answers as it goes.
    std::optional<Filter> result;
    // Declared before the window for the same reason as result: members are destroyed in reverse
    // order, and the coroutine writes both.
    bool done = false;
    QWidget window;
    ContactStatementFilterPage *page = nullptr;
};

TEST_F(StatementFilterSheetTest, OpensClosedWithEverySummaryAndTheLoadedCount)
{
    ASSERT_TRUE(open(Filter(), 12));
    EXPECT_EQ(summary(Section::date), u"All"_qs);
    EXPECT_EQ(summary(Section::txnKind), u"All"_qs);
    EXPECT_EQ(summary(Section::paymentStatus), u"All"_qs);
    EXPECT_EQ(summary(Section::amount), u"All"_qs);
    // Without an amount order the statement is sorted by date, so this section has its own neutral
    // word instead of All.
    EXPECT_EQ(summary(Section::sort), u"Date"_qs);
    for (int i = 0; i < ContactStatementFilterPage::sectionCount; ++i)
        EXPECT_FALSE(page->isExpanded(Section(i))) << i;
    // With no group set the badge is hidden and there is nothing to reset; both depend on the
    // filter being empty.
    EXPECT_FALSE(page->header()->badge()->isVisible());
    EXPECT_FALSE(page->footer()->resetButton()->isEnabled());
    EXPECT_EQ(page->footer()->applyButton()->label(), u"Apply (12)"_qs);
    EXPECT_TRUE(selected(u"dateChip_all"_qs));
    EXPECT_TRUE(selected(u"sortChip_none"_qs));
    auto *sheet = window.findChild<VSheet *>();
    ASSERT_TRUE(sheet && sheet->dragRange());
    EXPECT_EQ(sheet->dragRange()->min, 0.5);
    EXPECT_EQ(sheet->dragRange()->initial, 0.78);
    EXPECT_EQ(sheet->dragRange()->max, 0.95);

    // One click on the header opens the section and the next closes it.
    QTest::mouseClick(page->row(Section::txnKind)->header(), Qt::LeftButton);
    EXPECT_TRUE(page->isExpanded(Section::txnKind));
    QTest::mouseClick(page->row(Section::txnKind)->header(), Qt::LeftButton);
    EXPECT_FALSE(page->isExpanded(Section::txnKind));
}

TEST_F(StatementFilterSheetTest, ChipsEditTheWorkingCopyAndApplyAnswersWithIt)
{
    ASSERT_TRUE(open(Filter(), 4));
    tap(u"dateChip_today"_qs);
    // Today covers the whole day although the clock stands at 14:00, so the summary shows the same
    // day twice.
    EXPECT_EQ(summary(Section::date), u"03/09 → 03/09"_qs);
    EXPECT_TRUE(selected(u"dateChip_today"_qs));
    EXPECT_FALSE(selected(u"dateChip_all"_qs));
    tap(u"kindChip_refund"_qs);
    EXPECT_EQ(summary(Section::txnKind), u"Refunds"_qs);
    tap(u"statusChip_partial"_qs);
    EXPECT_EQ(summary(Section::paymentStatus), u"Partial"_qs);
    tap(u"sortChip_desc"_qs);
    EXPECT_EQ(summary(Section::sort), u"Highest"_qs);
    // Counts the groups that are set: date, kind, status and sort. It equals the number on the
    // Apply button by coincidence, as that one is the count of loaded rows passed to open.
    EXPECT_EQ(page->header()->badge()->text(), u"4"_qs);
    // Not recounted as the copy changes.
    EXPECT_EQ(page->footer()->applyButton()->label(), u"Apply (4)"_qs);
    QTest::mouseClick(page->footer()->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(result);
    // The range runs from midnight to 23:59:59, so a document from later than the moment of
    // choosing still falls in it.
    EXPECT_EQ(result->dateRange(), DateRange(at(3, 9), at(3, 9, 23, 59, 59)));
    EXPECT_EQ(result->txnKind(), VoucherTxnKind::refund);
    EXPECT_EQ(result->paymentStatus(), PaymentStatus::partial);
    EXPECT_EQ(result->sort(), AmountSort::desc);
}

TEST_F(StatementFilterSheetTest, TheAmountFieldsSetTheBoundsAsTyped)
{
    ASSERT_TRUE(open());
    QTest::mouseClick(page->row(Section::amount)->header(), Qt::LeftButton);
    ASSERT_TRUE(field(true) && field(false));
    struct Case
    {
        const char *min;
        const char *max;
        std::optional<double> minimum;
        std::optional<double> maximum;
        const char *summary;
    };
    // "1.2.3" is no number and sets no bound. The bounds keep their decimals while the summary
    // rounds them, so 9.6 and 90.4 read as 10 — 90. The last row also shows that emptying a field
    // removes the bound it had set.
    const Case cases[] = {
        {"1.2.3", "", std::nullopt, std::nullopt, "All"},
        {"10", "", 10.0, std::nullopt, "≥ 10"},
        {"9.6", "90.4", 9.6, 90.4, "10 — 90"},
        {"", "90", std::nullopt, 90.0, "≤ 90"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.min);
        // The same page serves all the cases, so the text of the previous one has to go first.
        // Real key presses follow, which means the bounds are worked out again as the text grows.
        field(true)->clear();
        QTest::keyClicks(field(true), QString::fromLatin1(c.min));
        field(false)->clear();
        QTest::keyClicks(field(false), QString::fromLatin1(c.max));
        EXPECT_EQ(page->pending().amountRange().min(), c.minimum);
        EXPECT_EQ(page->pending().amountRange().max(), c.maximum);
        EXPECT_EQ(summary(Section::amount), QString::fromUtf8(c.summary));
    }
}

TEST_F(StatementFilterSheetTest, ResetEmptiesTheCopyAndClosingKeepsNothing)
{
    const Filter initial = Filter().copyWith({.amountRange = AmountRange(5, 50), .txnKind = VoucherTxnKind::journal});
    ASSERT_TRUE(open(initial));
    // The fields start from the given bounds with a decimal, 5.0, while the summary rounds to 5.
    EXPECT_EQ(page->minController()->text(), u"5.0"_qs);
    EXPECT_EQ(page->maxController()->text(), u"50.0"_qs);
    EXPECT_EQ(summary(Section::amount), u"5 — 50"_qs);
    EXPECT_TRUE(page->footer()->resetButton()->isEnabled());
    // Reset empties the pending copy, the fields and the chips, but leaves the sheet open and
    // gives no answer yet.
    QTest::mouseClick(page->footer()->resetButton(), Qt::LeftButton);
    EXPECT_TRUE(page->pending().isEmpty());
    EXPECT_FALSE(page->footer()->resetButton()->isEnabled());
    EXPECT_TRUE(page->minController()->text().isEmpty());
    EXPECT_TRUE(page->maxController()->text().isEmpty());
    EXPECT_TRUE(selected(u"kindChip_any"_qs));
    QTest::mouseClick(page->header()->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // No answer is not the same as an empty filter: the caller learns that nothing was chosen,
    // even though the copy had been reset.
    EXPECT_FALSE(result);
}

TEST_F(StatementFilterSheetTest, TheDateSectionTellsPresetsFromCustomRanges)
{
    struct Case
    {
        const char *name;
        DateRange range;
        const char *summary;
        const char *selectedChip;
        const char *customLabel;
    };
    // Presets are recognised by their days, so a March range from 09:00 to 08:00 is still this
    // month. The last 30 days start 30 days before the clock's 9 March, on 7 February. A start
    // alone matches no preset and selects no chip, hence the empty key; a range of its own puts
    // its dates on the custom chip.
    const Case cases[] = {
        {"a start alone", DateRange(at(3, 1), std::nullopt), "Custom", "", "Custom"},
        {"this month at other times", DateRange(at(3, 1, 9), at(3, 31, 8)), "03/01 → 03/31", "dateChip_month",
         "Custom"},
        {"the last 30 days", DateRange(at(2, 7), at(3, 9, 23, 59, 59)), "02/07 → 03/09", "dateChip_last30", "Custom"},
        {"a range of its own", DateRange(at(1, 5), at(2, 6, 23, 59, 59)), "01/05 → 02/06", "dateChip_custom",
         "01/05 → 02/06"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is used for several sheets here. Left true from the previous case, the flag
        // would end the wait below at once.
        done = false;
        ASSERT_TRUE(open(Filter().copyWith({.dateRange = c.range})));
        EXPECT_EQ(summary(Section::date), QString::fromUtf8(c.summary));
        for (const char *key :
             {"dateChip_all", "dateChip_today", "dateChip_month", "dateChip_last30", "dateChip_custom"})
            EXPECT_EQ(selected(QString::fromLatin1(key)), std::string(key) == c.selectedChip) << key;
        EXPECT_EQ(page->chip(u"dateChip_custom"_qs)->label(), QString::fromUtf8(c.customLabel));
        page->dismiss();
        // Also waits for the page itself to go, because the next open finds its page by type and
        // could pick up the old one.
        ASSERT_TRUE(waitUntil([&] { return done && !window.findChild<ContactStatementFilterPage *>(); }));
    }
}

TEST_F(StatementFilterSheetTest, ArabicWords)
{
    // The layout direction is all that differs from the English tests, and it is enough to switch
    // the words.
    ASSERT_TRUE(open(Filter().copyWith({.txnKind = VoucherTxnKind::journal}), 3, Qt::RightToLeft));
    EXPECT_EQ(summary(Section::txnKind), u"قيود يومية"_qs);
    // The chip uses a shorter word than the summary of the same kind.
    EXPECT_EQ(page->chip(u"kindChip_journal"_qs)->label(), u"قيود"_qs);
    EXPECT_EQ(summary(Section::sort), u"تاريخ"_qs);
    EXPECT_EQ(page->footer()->applyButton()->label(), u"تطبيق (3)"_qs);
    EXPECT_EQ(page->chip(u"sortChip_desc"_qs)->label(), u"الأعلى مبلغاً"_qs);
    EXPECT_EQ(page->chip(u"kindChip_invoice"_qs)->look().dot, ContactStatementFilterLabels::invoiceBlue);
    // The dot marks a kind by colour, so the chip that stands for no particular kind has none.
    EXPECT_FALSE(page->chip(u"kindChip_any"_qs)->look().dot.has_value());
}

TEST(StatementActiveChips, OneChipPerSetGroupInOrderEachRemovingItsOwn)
{
    QWidget host;
    std::optional<Filter> changed;
    // The callback receives the whole filter as it should become, not the name of the group that
    // was removed.
    auto *chips = new ContactStatementActiveChips([&](Filter next) { changed = std::move(next); }, &host);
    EXPECT_TRUE(chips->chips().isEmpty());
    // With nothing set the row takes up no height, so it leaves no gap where it is placed.
    EXPECT_EQ(chips->height(), 0);

    const Filter full = Filter().copyWith({.dateRange = DateRange(at(3, 1), at(3, 31, 23, 59, 59)),
                                           .amountRange = AmountRange(9.6, 120.4),
                                           .txnKind = VoucherTxnKind::payment,
                                           .paymentStatus = PaymentStatus::unpaid,
                                           .sort = AmountSort::asc});
    chips->setFilter(full);
    QStringList texts;
    for (QWidget *chip : chips->chips())
        texts << ContactStatementActiveChips::chipText(chip);
    // Amounts are rounded for display, 9.6 to 10 and 120.4 to 120. The chip that clears everything
    // comes after the five groups.
    EXPECT_EQ(texts, (QStringList{u"03/01 → 03/31"_qs, u"10 – 120"_qs, u"Payments"_qs, u"Unpaid"_qs, u"Lowest"_qs,
                                  u"Clear all"_qs}));
    // Each expected filter is the full one with a single group back at its neutral value, so a
    // chip that touched a second group would fail the comparison.
    const std::pair<const char *, Filter> removals[] = {
        {"date", full.copyWith({.dateRange = DateRange()})},
        {"amount", full.copyWith({.amountRange = AmountRange()})},
        {"kind", full.copyWith({.txnKind = VoucherTxnKind::any})},
        {"status", full.copyWith({.paymentStatus = PaymentStatus::any})},
        {"sort", full.copyWith({.sort = AmountSort::none})},
    };
    for (const auto &[key, expected] : removals) {
        // Emptied first, so the answer of the previous chip cannot pass for this one.
        changed.reset();
        auto *remove = chips->findChild<QAbstractButton *>(u"activeChipRemove_"_qs + QLatin1String(key));
        ASSERT_NE(remove, nullptr) << key;
        QTest::mouseClick(remove, Qt::LeftButton);
        EXPECT_EQ(changed, expected) << key;
    }
    // The chips wait for the filter to come back: removing one changed nothing here.
    EXPECT_EQ(chips->filter(), full);
    QTest::mouseClick(chips->findChild<QAbstractButton *>(u"activeChip_clearAll"_qs), Qt::LeftButton);
    // Clearing everything also goes through the callback, with an empty filter.
    EXPECT_EQ(changed, Filter());

    // One bound, or a start alone.
    chips->setFilter(Filter().copyWith(
        {.dateRange = DateRange(at(3, 1), std::nullopt), .amountRange = AmountRange(std::nullopt, 49.5)}));
    texts.clear();
    for (QWidget *chip : chips->chips())
        texts << ContactStatementActiveChips::chipText(chip);
    // Two groups are set, so two chips and the clearing one remain. A half is rounded up, 49.5 to
    // 50, and a start without an end has no range to print and reads as Custom.
    EXPECT_EQ(texts, (QStringList{u"Custom"_qs, u"≤ 50"_qs, u"Clear all"_qs}));
}

} // namespace
