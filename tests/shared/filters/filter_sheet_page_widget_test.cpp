/*
 * Drives three filter widgets through small test subclasses and mouse clicks, and checks what they
 * then show and answer. The test page edits a pending copy of its state, which reaches result()
 * only through apply(); a change to the copy refreshes the page and asks for a new count, whose
 * callback the test keeps and fires by hand. The test chip row is rebuilt from a list of parts and
 * only records removals and clears. Widgets may be deleted later than the rebuild that replaces
 * them, so tests flush deferred deletes before they look at a rebuilt row.
 */
#include "core/db/app_database.h"
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_active_chips.h"
#include "shared/filters/ui/filter_button.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/filters/ui/filter_sheet_header.h"
#include "shared/filters/ui/filter_sheet_page.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_text_controller.h"

#include "../widgets/widget_host.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

// The sheet page's working copy, the active chips' row and the filter button, each on a small
// screen of their own.

namespace {

// A filter of two groups: an amount and a flag.
struct ShelfState
{
    struct Changes
    {
        // An unset member means "leave as it is", so copyWith can tell a flag set to false from a
        // flag not mentioned. In the same way a present but empty range replaces the old one,
        // which lets a group be cleared.
        std::optional<AmountRange> amountRange{};
        std::optional<bool> onSale{};
    };
    AmountRange range;
    bool sale = false;

    // The instance is built on the first call and lives until the program ends, so the returned
    // reference stays valid.
    static const ShelfState &empty()
    {
        static const ShelfState state;
        return state;
    }
    const AmountRange &amountRange() const { return range; }
    // A group counts once however many bounds it has: a range of 250 to 900 with the sale flag set
    // gives 2, not 3.
    int activeCount() const { return int(range.isActive()) + int(sale); }
    ShelfState copyWith(const Changes &c) const
    {
        ShelfState next = *this;
        if (c.amountRange)
            next.range = *c.amountRange;
        if (c.onSale)
            next.sale = *c.onSale;
        return next;
    }
};

class ShelfPage : public FilterSheetPageOf<ShelfState>
{
public:
    // The order of the sections fixes the index used by row(), holder(), toggle() and summary(): 0
    // is the amount, 1 is the sale. amountText writes one decimal, so an amount of 250 opens as
    // "250.0" in its field.
    explicit ShelfPage(ShelfState initial, QWidget *parent = nullptr)
        : FilterSheetPageOf({.objectName = u"shelfPage"_qs,
                             .scrollName = u"shelfScroll"_qs,
                             .titleEn = u"Filter shelf"_qs,
                             .titleAr = u"تصفية الرف"_qs,
                             .sections = {{u"amount"_qs, VIcons::cash, u"Amount"_qs, u"المبلغ"_qs},
                                          {u"sale"_qs, VIcons::check, u"On sale"_qs, u"تخفيض"_qs}},
                             .heights = {0.5, 0.8, 0.95},
                             .amount = {},
                             .amountText = [](double v) { return QString::number(v, 'f', 1); }},
                            std::move(initial), parent)
    {
        // The refresh has to run here and not in the base constructor, where virtual calls would
        // not yet reach this class's summary() and refreshed(), and where counted and latestCount
        // would not yet exist. It also makes the first entry in counted.
        refresh();
    }

    void markSale() { setPending(pending().copyWith({.onSale = true})); }
    void takeAmount() { commitAmount(); }
    using FilterSheetPageOf::answer;
    using FilterSheetPageOf::present;

    // Every count asked for, by the working copy it was asked for.
    std::vector<ShelfState> counted;
    // A later refresh overwrites this callback, so calling it answers for the copy in
    // counted.back().
    std::function<void(int)> latestCount;

protected:
    // Reads the pending copy and not the result, so the row texts follow an edit before Apply. An
    // index other than 0 is taken as the sale section.
    QString summary(int section) const override
    {
        return section == 0 ? (pending().range.isActive() ? u"set"_qs : u"All"_qs)
                            : (pending().sale ? u"Yes"_qs : u"All"_qs);
    }
    void refreshed() override
    {
        // The starter notes the copy, keeps the callback and returns no watch, because no query
        // runs here. A number therefore arrives only when a test calls latestCount.
        watchCount([this](std::function<void(int)> onCount) {
            counted.push_back(pending());
            latestCount = std::move(onCount);
            return std::unique_ptr<QueryWatch>();
        });
    }
};

TEST(FilterSheetPage, TheWorkingCopyIsEditedResetAndAnsweredOnlyOnApply)
{
    WidgetHost host;
    // A minimum without a maximum is already an active range, so the badge starts at 1 and only
    // the maximum field is empty.
    auto *page = host.show(new ShelfPage(ShelfState{.range = AmountRange(250, std::nullopt), .sale = false}), 400);
    EXPECT_EQ(page->objectName(), u"shelfPage"_qs);
    EXPECT_EQ(page->minController()->text(), u"250.0"_qs) << "the fields open on the copy's amounts";
    EXPECT_TRUE(page->maxController()->text().isEmpty());
    EXPECT_EQ(page->header()->badge()->text(), u"1"_qs);
    EXPECT_EQ(page->row(0)->summaryLabel()->text(), u"set"_qs);
    EXPECT_TRUE(page->footer()->resetButton()->isEnabled());
    ASSERT_EQ(page->counted.size(), 1u);

    page->markSale();
    // The spaces are dropped when the amount is committed. The minimum field still reads 250.0, so
    // the copy's range becomes 250 to 900.
    page->maxController()->setText(u" 900 "_qs);
    page->takeAmount();
    EXPECT_EQ(page->pending().range, AmountRange(250, 900));
    EXPECT_EQ(page->header()->badge()->text(), u"2"_qs);
    EXPECT_EQ(page->row(1)->summaryLabel()->text(), u"Yes"_qs);
    // Each copy is counted anew, and its count reaches the apply button.
    ASSERT_EQ(page->counted.size(), 3u);
    EXPECT_TRUE(page->counted.back().sale);
    page->latestCount(7);
    EXPECT_EQ(page->footer()->applyButton()->label(), u"Apply (7)"_qs);

    // Reset works on the pending copy alone: it empties both groups and both fields, yet gives no
    // answer.
    QTest::mouseClick(page->footer()->resetButton(), Qt::LeftButton);
    EXPECT_EQ(page->pending().activeCount(), 0);
    EXPECT_TRUE(page->minController()->text().isEmpty());
    EXPECT_TRUE(page->maxController()->text().isEmpty());
    EXPECT_FALSE(page->footer()->resetButton()->isEnabled()) << "an empty copy has nothing to reset";
    EXPECT_EQ(page->row(0)->summaryLabel()->text(), u"All"_qs);
    EXPECT_FALSE(page->result()) << "nothing is answered before Apply";

    page->markSale();
    page->apply();
    ASSERT_TRUE(page->result());
    EXPECT_TRUE(page->result()->sale);
    // Dismissing after an apply takes the earlier answer back, so the last of the two calls
    // decides.
    page->dismiss();
    EXPECT_FALSE(page->result()) << "a dismissal answers nothing";
}

TEST(FilterSheetPage, SectionsOpenAndCloseWithoutTouchingTheCopy)
{
    WidgetHost host;
    auto *page = host.show(new ShelfPage({}), 400);
    // The object names end in the section's key, not its index or title, so renaming a key changes
    // the names that lookups depend on.
    EXPECT_EQ(page->row(1)->objectName(), u"sectionRow_sale"_qs);
    EXPECT_EQ(page->holder(1)->objectName(), u"sectionHolder_sale"_qs);
    EXPECT_FALSE(page->isOpen(0));
    // A click on the header and a call to toggle() flip the same open state: the click opens
    // section 0 and the call closes it again.
    QTest::mouseClick(page->row(0)->header(), Qt::LeftButton);
    EXPECT_TRUE(page->isOpen(0));
    page->toggle(0);
    EXPECT_FALSE(page->isOpen(0));
    EXPECT_EQ(page->pending().activeCount(), 0);
}

TEST(FilterSheetPage, TheSheetAnswersWithTheCopyOnApplyAndNothingOnClose)
{
    for (const bool applied : {true, false}) {
        WidgetHost host;
        host.window().resize(400, 800);
        host.window().show();
        auto *page = new ShelfPage({}, &host.window());
        page->present(&host.window());
        // The outer optional says whether the wait has ended, the inner one whether the user gave
        // an answer. Closing the sheet must leave the outer set and the inner empty; an unset
        // outer would mean the sheet never answered.
        std::optional<std::optional<ShelfState>> answered;
        // The page and the target are parameters and not captures: the lambda object is gone after
        // this statement, while parameters live in the coroutine's frame. The target is a
        // reference to a local, which stays alive past waitFor below. The task starts at once, so
        // it is already waiting when the page is applied or closed.
        auto waiting = [](ShelfPage *p, std::optional<std::optional<ShelfState>> &out) -> QCoro::Task<void> {
            auto answer = ShelfPage::answer(p);
            out = co_await answer;
        }(page, answered);
        page->markSale();
        if (applied)
            page->apply();
        else
            QTest::mouseClick(page->header()->closeButton(), Qt::LeftButton);
        // Runs an event loop until the coroutine has finished; answered may only be read after
        // that.
        QCoro::waitFor(waiting);
        ASSERT_TRUE(answered) << applied;
        EXPECT_EQ(answered->has_value(), applied);
        if (applied) {
            EXPECT_TRUE((*answered)->sale);
        }
    }
}

// A row of two parts, and the number of times its chips were asked for.
class ShelfChips : public FilterActiveChips
{
public:
    // The rebuild stands in this body because the base constructor could not reach the
    // currentChips() defined here. With no parts yet, it produces an empty row. The narrow label
    // width makes a long part name overflow in the tests.
    explicit ShelfChips(QWidget *parent = nullptr) : FilterActiveChips({.labelMaxWidth = 60, .sideMargin = 8}, parent)
    {
        rebuild();
    }
    // The parts must be replaced before rebuild(), which reads them through currentChips().
    void setParts(std::vector<QString> parts)
    {
        m_parts = std::move(parts);
        rebuild();
    }
    QStringList removed;
    int cleared = 0;
    int builds = 0;

protected:
    // The direction is read on each build, so the prefix changes only when the row is rebuilt. The
    // removal callback holds its own copy of the part, since it outlives the loop and m_parts may
    // be replaced meanwhile.
    std::vector<Chip> currentChips() override
    {
        ++builds;
        std::vector<Chip> chips;
        const QString prefix = layoutDirection() == Qt::RightToLeft ? u"ر "_qs : u"p "_qs;
        for (const QString &part : m_parts)
            chips.push_back({part, VIcons::check, prefix + part, [this, part] { removed << part; }});
        return chips;
    }
    void clearAll() override { ++cleared; }

private:
    std::vector<QString> m_parts;
};

// The result includes the trailing "Clear all" chip, so one part gives two texts.
QStringList chipTexts(const FilterActiveChips *row)
{
    QStringList texts;
    for (QWidget *chip : row->chips())
        texts << FilterActiveChips::chipText(chip);
    return texts;
}

// Qt carries out deleteLater() from the event loop, which these tests do not run. Delivering the
// pending deletes here keeps replaced chips from being found as children.
void settleChips()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FilterActiveChips, OneChipPerPartThenClearAllAndNoHeightWithout)
{
    WidgetHost host;
    auto *row = host.show(new ShelfChips, 600);
    // Without parts there is no "Clear all" chip either, and the row takes no space.
    EXPECT_EQ(row->height(), 0);
    EXPECT_TRUE(row->chips().isEmpty());

    row->setParts({u"date"_qs, u"a rather long part name"_qs});
    settleChips();
    EXPECT_GT(row->height(), 0);
    EXPECT_EQ(chipTexts(row), (QStringList{u"p date"_qs, u"p a rather long part name"_qs, u"Clear all"_qs}));
    EXPECT_EQ(row->chips().last()->objectName(), u"activeChip_clearAll"_qs);
    // The label is cut short on screen; the chip keeps the whole text.
    auto *longLabel = row->chips()[1]->findChild<QLabel *>(u"activeChipLabel"_qs);
    EXPECT_NE(longLabel->text(), u"p a rather long part name"_qs);
    EXPECT_EQ(row->chips()[1]->accessibleName(), u"p a rather long part name"_qs);

    auto *remove = row->findChild<QAbstractButton *>(u"activeChipRemove_date"_qs);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->accessibleName(), u"Remove p date"_qs);
    // The callback only records the key and the parts stay as they were, so the "Clear all" chip
    // is still the last one for the next click.
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(row->removed, QStringList{u"date"_qs});
    QTest::mouseClick(static_cast<QAbstractButton *>(row->chips().last()), Qt::LeftButton);
    EXPECT_EQ(row->cleared, 1);

    // The chip is found by its key and rewritten without a rebuild. m_parts is unchanged, so the
    // next rebuild would write "p date" again.
    row->setChipText(u"date"_qs, u"p today"_qs);
    EXPECT_EQ(chipTexts(row).first(), u"p today"_qs);

    row->setParts({});
    settleChips();
    EXPECT_EQ(row->height(), 0);
}

TEST(FilterActiveChips, ADirectionChangeWritesTheChipsAgain)
{
    WidgetHost host;
    auto *row = host.show(new ShelfChips, 600);
    row->setParts({u"date"_qs});
    const int before = row->builds;
    // The direction is set on the window and reaches the row by inheritance, as it would when the
    // whole application changes language.
    host.window().setLayoutDirection(Qt::RightToLeft);
    settleChips();
    EXPECT_GT(row->builds, before);
    EXPECT_EQ(chipTexts(row), (QStringList{u"ر date"_qs, u"مسح الكل"_qs}));
}

TEST(FilterButton, TheBadgeTakesRoomAndTheCountIsSpoken)
{
    for (const FilterButton::Style style : {FilterButton::Style::bar, FilterButton::Style::outlined}) {
        WidgetHost host;
        int pressed = 0;
        auto *button = host.show(new FilterButton(style, [&] { ++pressed; }), 400);
        EXPECT_EQ(button->label(), u"Filter"_qs);
        EXPECT_EQ(button->accessibleName(), u"Filter"_qs);
        // Taken while the count is still unset, so the later widths can be compared with a button
        // that has no badge.
        const int plain = button->sizeHint().width();
        button->setActiveCount(3);
        EXPECT_EQ(button->accessibleName(), u"Filter (3)"_qs);
        EXPECT_GT(button->sizeHint().width(), plain);
        const int one = button->sizeHint().width();
        button->setActiveCount(12);
        EXPECT_GE(button->sizeHint().width(), one) << "two digits never take less room than one";
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(pressed, 1);
        EXPECT_EQ(button->sizePolicy().horizontalPolicy(),
                  style == FilterButton::Style::outlined ? QSizePolicy::Expanding : QSizePolicy::Fixed);
        // The direction also selects the language of the label, and the count of 12 set earlier
        // survives the switch.
        host.window().setLayoutDirection(Qt::RightToLeft);
        EXPECT_EQ(button->accessibleName(), u"تصفية (12)"_qs);
    }
}

} // namespace
