/*
 * Drives the blocks of a filter sheet one at a time with clicks and keystrokes, and reads back
 * their labels, row ids and reported values. Values go into a block through its constructor and
 * setters, and come out through a callback. The test plays the screen: it holds the working value
 * and, where needed, hands it back to the block. Blocks that rebuild their rows can leave old ones
 * awaiting deletion, so settle() runs before the children are searched again.
 */
#include "shared/filters/ui/filter_lookup_multi_select.h"
#include "shared/filters/ui/filter_multi_pick_list.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/filters/ui/filter_sheet_header.h"
#include "shared/filters/ui/filter_ternary_toggle.h"
#include "shared/filters/ui/filter_text_condition.h"
#include "shared/filters/ui/filter_text_condition_input.h"
#include "shared/filters/ui/filter_text_mode_button.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include "../widgets/widget_host.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {
// Numbering begins at from, so the prefix "c" with a count of 2 from 10 gives the ids c10 and c11,
// labelled "c 10" and "c 11".
std::vector<FilterPickItem> namedItems(const QString &prefix, int count, int from = 0)
{
    std::vector<FilterPickItem> items;
    for (int i = from; i < from + count; ++i)
        items.push_back({QStringLiteral("%1%2").arg(prefix).arg(i), QStringLiteral("%1 %2").arg(prefix).arg(i)});
    return items;
}

// Picks the buttons whose object name starts with the prefix and returns the rest of each name,
// which is the item's id. The order is the one findChildren gives, and the tests compare it with
// the expected order of the rows.
QStringList visibleRowIds(QWidget *list, const QString &prefix)
{
    QStringList ids;
    for (QAbstractButton *b : list->findChildren<QAbstractButton *>()) {
        if (b->isVisibleTo(list) && b->objectName().startsWith(prefix))
            ids << b->objectName().mid(prefix.size());
    }
    return ids;
}

// Lets deferred deletions of rebuilt rows run.
void settle()
{
    // processEvents does not deliver deferred deletions, so they are sent explicitly first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}
} // namespace

TEST(FilterSheetBlocks, headerBadgeShowsOnlyActiveGroupsAndCloseRuns)
{
    WidgetHost host;
    int closes = 0;
    auto *header = host.show(new FilterSheetHeader(QStringLiteral("Filter orders"), 0, [&] { ++closes; }));
    // A count of zero hides the badge instead of showing a 0.
    EXPECT_FALSE(header->badge()->isVisible());
    header->setActiveCount(3);
    EXPECT_TRUE(header->badge()->isVisible());
    EXPECT_EQ(header->badge()->text(), QStringLiteral("3"));
    QTest::mouseClick(header->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(header->closeButton()->toolTip(), QStringLiteral("Close"));
}

TEST(FilterSheetBlocks, footerCountsMatchesAndResetNeedsAnAction)
{
    WidgetHost host;
    int applies = 0, resets = 0;
    // The first argument is the reset action. Left empty, it keeps the reset button disabled until
    // setOnReset supplies one.
    auto *footer = host.show(new FilterSheetFooter({}, [&] { ++applies; }));
    EXPECT_FALSE(footer->resetButton()->isEnabled()) << "an empty working filter has nothing to reset";
    EXPECT_EQ(footer->applyButton()->label(), QStringLiteral("Apply"));
    // Zero is a count like any other: the plain "Apply" stands only while no count has been given.
    footer->setMatchCount(0);
    EXPECT_EQ(footer->applyButton()->label(), QStringLiteral("Apply (0)"));
    footer->setMatchCount(42);
    EXPECT_EQ(footer->applyButton()->label(), QStringLiteral("Apply (42)"));
    QTest::mouseClick(footer->applyButton(), Qt::LeftButton);
    footer->setOnReset([&] { ++resets; });
    // A disabled button ignores clicks, so the single reset counted below also shows that
    // supplying an action enabled it.
    QTest::mouseClick(footer->resetButton(), Qt::LeftButton);
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(resets, 1);
}

TEST(FilterSheetBlocks, ternaryChipsReportTheirFlagEvenWhenSelected)
{
    WidgetHost host;
    std::vector<TernaryFlag> reported;
    auto *toggle = host.show(new FilterTernaryToggle(
        TernaryFlag::yes, [&](TernaryFlag f) { reported.push_back(f); }, QStringLiteral("Paid"),
        QStringLiteral("Unpaid")));
    EXPECT_TRUE(toggle->chip(TernaryFlag::yes)->isSelected());
    EXPECT_EQ(toggle->chip(TernaryFlag::any)->label(), QStringLiteral("Any"));
    // The yes chip is already selected, and its click must be reported all the same, so the list
    // holds yes and then no.
    QTest::mouseClick(toggle->findChild<VChip *>(QStringLiteral("ternary_yes")), Qt::LeftButton);
    QTest::mouseClick(toggle->findChild<VChip *>(QStringLiteral("ternary_no")), Qt::LeftButton);
    EXPECT_EQ(reported, (std::vector<TernaryFlag>{TernaryFlag::yes, TernaryFlag::no}));
    toggle->setValue(TernaryFlag::no);
    EXPECT_FALSE(toggle->chip(TernaryFlag::yes)->isSelected());
    EXPECT_TRUE(toggle->chip(TernaryFlag::no)->isSelected());
}

TEST(FilterSheetBlocks, textConditionReportsEditsAndFollowsAReset)
{
    WidgetHost host;
    // A filter can hold this mode although the menu does not offer it; the button has to name it
    // all the same.
    TextFilter working(TextMatchMode::notContains, QStringLiteral("ab"));
    FilterTextCondition *condition = nullptr;
    // The callback plays the sheet by keeping each reported filter as the working one.
    condition = host.show(new FilterTextCondition(
        working, [&](TextFilter f) { working = f; }, QStringLiteral("Name")));
    FilterTextModeButton *mode = condition->input()->modeButton();
    EXPECT_TRUE(mode->text().startsWith(QStringLiteral("Not contains")));
    for (QAction *entry : mode->modeMenu()->actions())
        EXPECT_FALSE(entry->isChecked()) << "notContains is not offered, so nothing is marked";

    QLineEdit *line = condition->input()->field()->lineEdit();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("ab"));
    line->setFocus();
    // Puts the cursor behind "ab", so that the typed "c " is appended and gives "abc ".
    line->end(false);
    QTest::keyClicks(line, QStringLiteral("c "));
    EXPECT_EQ(working.query(), QStringLiteral("abc ")) << "the whole text, untrimmed";
    // Hands back the value that was just reported, as a sheet would after an edit. The cursor must
    // still stand behind the four characters.
    condition->setValue(working);
    EXPECT_EQ(line->cursorPosition(), 4) << "an equal query leaves the field alone";

    // Triggers the menu entry directly, without opening the menu.
    mode->modeMenu()->findChild<QAction *>(QStringLiteral("textMode_startsWith"))->trigger();
    EXPECT_EQ(working.mode(), TextMatchMode::startsWith);

    // The callback writes to working, so a report that carried the old mode or text would show in
    // the last check.
    working = TextFilter();
    condition->setValue(working);
    EXPECT_TRUE(line->text().isEmpty()) << "resetting the filter empties the field";
    EXPECT_EQ(working, TextFilter()) << "the reset is not reported back as an edit";
}

TEST(FilterSheetBlocks, multiPickListPutsPicksFirstAndCapsTheRest)
{
    WidgetHost host;
    std::vector<FilterPickItem> items = namedItems(QStringLiteral("z"), 2); // picked, never matching
    const std::vector<FilterPickItem> matching = namedItems(QStringLiteral("apple"), 20);
    items.insert(items.end(), matching.begin(), matching.end());
    QStringList toggled;
    // The picks are passed as z1, z0 but expected as z0, z1: they follow the order of the items,
    // not of the selection. They are listed although "APP" does not match them, and it does match
    // the apples because case is ignored.
    auto *list = host.show(new FilterMultiPickList(
        items, TextFilter(TextMatchMode::contains, QStringLiteral("APP")), {QStringLiteral("z1"), QStringLiteral("z0")},
        [&](const QString &id) { toggled << id; }, QStringLiteral("None")));
    // Eight rows in all: two picks and the first six of the twenty matches. The remaining 14 are
    // what the line below the rows announces.
    EXPECT_EQ(visibleRowIds(list, QStringLiteral("pickRow_")),
              (QStringList{QStringLiteral("z0"), QStringLiteral("z1"), QStringLiteral("apple0"),
                           QStringLiteral("apple1"), QStringLiteral("apple2"), QStringLiteral("apple3"),
                           QStringLiteral("apple4"), QStringLiteral("apple5")}));
    auto *more = list->findChild<QLabel *>(QStringLiteral("pickListMore"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), QStringLiteral("14 more — refine search"));
    QTest::mouseClick(list->findChild<QAbstractButton *>(QStringLiteral("pickRow_apple3")), Qt::LeftButton);
    EXPECT_EQ(toggled, QStringList{QStringLiteral("apple3")});

    list->setSelectedIds({});
    // The query ends with the label "apple 1", but a match needs the label to end with the query.
    // With the picks cleared as well, no row is left.
    list->setQuery(TextFilter(TextMatchMode::endsWith, QStringLiteral("longer than apple 1")));
    settle();
    EXPECT_TRUE(visibleRowIds(list, QStringLiteral("pickRow_")).isEmpty());
    EXPECT_EQ(list->findChild<QLabel *>(QStringLiteral("pickListEmpty"))->text(), QStringLiteral("None"));

    // Taken literally, equals with three spaces would match no label at all.
    list->setQuery(TextFilter(TextMatchMode::equals, QStringLiteral("   ")));
    settle();
    EXPECT_EQ(visibleRowIds(list, QStringLiteral("pickRow_")).size(), FilterMultiPickList::defaultMaxRows)
        << "a blank query lets everything through";

    // A sheet with less room shows fewer rows; the picks still come first and the rest is counted.
    list->setSelectedIds({QStringLiteral("z1")});
    // The blank query still lets all 22 items through. The one pick, z1, takes the first row, z0
    // and apple0 fill the other two, and 19 are left to be counted.
    list->setMaxRows(3);
    settle();
    EXPECT_EQ(visibleRowIds(list, QStringLiteral("pickRow_")),
              (QStringList{QStringLiteral("z1"), QStringLiteral("z0"), QStringLiteral("apple0")}));
    EXPECT_EQ(list->findChild<QLabel *>(QStringLiteral("pickListMore"))->text(),
              QStringLiteral("19 more — refine search"));
}

TEST(FilterSheetBlocks, lookupShowsTenUntilAskedAndTogglesIds)
{
    struct Case
    {
        int items;
        bool moreChip;
    };
    // The two sides of the limit: ten items are all shown, while eleven show ten and a chip for
    // the one left over.
    for (const Case c : {Case{10, false}, Case{11, true}}) {
        WidgetHost host;
        auto *lookup = host.show(new FilterLookupMultiSelect({}, {}, QStringLiteral("No categories")));
        // Numbering from 10 keeps the names at two digits, so sorting by label gives the same
        // order as counting.
        lookup->setItems(namedItems(QStringLiteral("c"), c.items, 10));
        settle();
        EXPECT_EQ(visibleRowIds(lookup, QStringLiteral("lookupChip_")).size(), std::min(c.items, 10));
        auto *more = lookup->findChild<VChip *>(QStringLiteral("lookupShowMore"));
        EXPECT_EQ(more != nullptr, c.moreChip);
        if (more) {
            EXPECT_EQ(more->label(), QStringLiteral("Show 1 more"));
            QTest::mouseClick(more, Qt::LeftButton);
            // The click can rebuild the chips, so from here on they are looked up again and more
            // is no longer used.
            settle();
            EXPECT_EQ(visibleRowIds(lookup, QStringLiteral("lookupChip_")).size(), c.items);
            EXPECT_TRUE(lookup->showsAll());
        }
    }

    WidgetHost host;
    QStringList selected{QStringLiteral("b")};
    // Declared before the widget is built, because the callback captures it by reference; it is
    // set by the time a click can reach the callback.
    FilterLookupMultiSelect *lookup = nullptr;
    lookup = host.show(new FilterLookupMultiSelect(
        selected,
        [&](const QStringList &ids) {
            // Keeps the reported list and hands it back, so the next click toggles against the
            // selection as it now stands.
            selected = ids;
            lookup->setSelectedIds(ids);
        },
        QStringLiteral("No brands")));
    EXPECT_NE(lookup->findChild<QLabel *>(QStringLiteral("lookupEmpty")), nullptr) << "nothing arrived yet";
    // The ids and the labels sort differently here. The pick b comes first although "Zulu" is the
    // last label, then "Alpha" before "beta", which puts c ahead of a.
    lookup->setItems({{QStringLiteral("a"), QStringLiteral("beta")},
                      {QStringLiteral("b"), QStringLiteral("Zulu")},
                      {QStringLiteral("c"), QStringLiteral("Alpha")}});
    settle();
    EXPECT_EQ(visibleRowIds(lookup, QStringLiteral("lookupChip_")),
              (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}))
        << "picked first, then by label in code-unit order";
    QTest::mouseClick(lookup->findChild<VChip *>(QStringLiteral("lookupChip_a")), Qt::LeftButton);
    settle();
    // A newly picked id goes to the end of the list, so b becomes b, a. Toggling b off then leaves
    // a alone.
    EXPECT_EQ(selected, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    QTest::mouseClick(lookup->findChild<VChip *>(QStringLiteral("lookupChip_b")), Qt::LeftButton);
    EXPECT_EQ(selected, QStringList{QStringLiteral("a")});
}

TEST(FilterSheetBlocks, rangeFieldsTakeDigitsAndPointsOnly)
{
    WidgetHost host;
    VTextController min, max;
    int edits = 0;
    // The body works on the two controllers passed in, so the typed text can be read from min
    // without asking the field.
    auto *range = host.show(new FilterRangeBody(&min, &max, [&] { ++edits; }));
    QLineEdit *from = range->minField()->lineEdit();
    from->setFocus();
    // Of the eight characters typed, the letter and the comma are refused. The other six are kept
    // and reported one by one, which gives "12.5.0" and six edits; a second point is not refused
    // while typing.
    QTest::keyClicks(from, QStringLiteral("1a,2.5.0"));
    EXPECT_EQ(min.text(), QStringLiteral("12.5.0")) << "the screen's commit turns two points into no bound";
    EXPECT_EQ(edits, 6);
    EXPECT_EQ(range->minField()->label(), QStringLiteral("From"));
    EXPECT_EQ(range->maxField()->label(), QStringLiteral("To"));
}
