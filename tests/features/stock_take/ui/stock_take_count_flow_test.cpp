/*
 * Drives the stock take screens from the form through the count to the report, with clicks and
 * keystrokes, and compares what they show with what the database holds. The helpers open or find a
 * screen, wait until it has loaded, and reach the lines through the places where the list paints
 * them. Writes, dialogs and page changes finish some time after the click that starts them, so the
 * tests wait for a visible or stored result before going on. Some tests change the tables behind a
 * screen's back to provoke an error or a refusal.
 */
#include "stock_take_screen_shop.h"

#include "features/stock_take/providers/stock_take_items_model.h"
#include "features/stock_take/providers/stock_take_product_choice.h"
#include "features/stock_take/providers/stock_take_report_lines.h"
#include "features/stock_take/ui/screens/stock_take_count_screen.h"
#include "features/stock_take/ui/screens/stock_take_create_screen.h"
#include "features/stock_take/ui/screens/stock_take_report_screen.h"
#include "features/stock_take/ui/widgets/stock_take_badge.h"
#include "features/stock_take/ui/widgets/stock_take_count_delegate.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_field.h"
#include "std_text.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

// Loading may end in the form or in the error view, so each test checks which one it got. The
// result can be null and has to be asserted first.
StockTakeCreateScreen *openCreate(StockTakeScreenShop &shop)
{
    shop.open(u"/stock-take/new"_qs);
    auto *screen = shop.screen<StockTakeCreateScreen>();
    EXPECT_TRUE(screen);
    if (screen) {
        EXPECT_TRUE(waitUntil([&] { return screen->view() != StockTakeCreateScreen::View::loading; }));
    }
    return screen;
}

StockTakeCountScreen *countScreen(StockTakeScreenShop &shop)
{
    auto *screen = shop.screen<StockTakeCountScreen>();
    EXPECT_TRUE(screen);
    if (screen) {
        EXPECT_TRUE(waitUntil([&] { return screen->view() != StockTakeCountScreen::View::loading; }));
    }
    return screen;
}

// The rectangles are in the viewport's coordinates, so the click goes to the viewport and not to
// the list view around it.
void click(StockTakeCountScreen *screen, const QRect &at)
{
    QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, at.center());
}

// The field of a row, opened as the user opens it.
QLineEdit *openField(StockTakeCountScreen *screen, int row)
{
    click(screen, screen->fieldRect(row));
    // The field exists only once the click has been handled, so events run before it is looked up.
    // The result is null when no field opened.
    StockTakeScreenShop::settle();
    return screen->listView()->viewport()->findChild<QLineEdit *>(u"stockTakeCountField"_qs);
}

// Gives one text for each stored line, such as "Tea=12", or "Tea=-" when it was never counted. The
// choice rests on countedAt and not on the figure, so a real count of 0 reads "Sugar=0".
QStringList counted(StockTakeScreenShop &shop, const QString &id)
{
    QStringList out;
    for (const StockTakeItem &line : shop.items(id))
        out << line.productName + u'=' + (line.countedAt ? QString::number(line.countedQuantity) : u"-"_qs);
    return out;
}

} // namespace

TEST(StockTakeCreateScreen, theCountTypeDecidesWhatStartCountNeedsAndClearsTheOthersChoices)
{
    StockTakeScreenShop shop;
    shop.category(u"Drinks"_qs);
    shop.product(u"Tea"_qs, 3, true, u"T-1"_qs);
    shop.product(u"Coffee"_qs, 1);
    // Inactive, so the product choice below must offer two rows and not three.
    shop.product(u"Retired"_qs, 1, false);
    StockTakeCreateScreen *screen = openCreate(shop);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->view(), StockTakeCreateScreen::View::form);
    EXPECT_EQ(screen->referenceField()->text(), u"ST-0001"_qs);
    EXPECT_TRUE(screen->startButton()->hasOnPressed()) << "a full count needs nothing more";

    // A count by product needs at least one tick, so choosing this type takes the start button's
    // action away until a product is ticked.
    StockTakeScreenShop::tap(screen->scopeChip(u"product"_qs));
    EXPECT_FALSE(screen->startButton()->hasOnPressed());
    ASSERT_TRUE(waitUntil([&] { return screen->productChoice()->rowCount() == 2; }))
        << "every active product, by name, whatever a product screen is searching for";
    EXPECT_EQ(screen->productChoice()->index(0).data().toString(), u"Coffee"_qs);
    EXPECT_EQ(screen->productChoice()->index(1).data().toString(), u"Tea\nT-1"_qs);
    screen->productChoice()->toggle(1);
    screen->productChoice()->toggle(0);
    EXPECT_TRUE(screen->startButton()->hasOnPressed());
    EXPECT_EQ(screen->tickedCount()->text(), u"2 Products"_qs);
    // The search ignores case: "TE" finds Tea and hides Coffee. Both ticks must survive, or
    // narrowing the list would quietly shrink the count.
    QTest::keyClicks(screen->productSearch()->lineEdit(), u"TE"_qs);
    EXPECT_EQ(screen->productChoice()->rowCount(), 1);
    EXPECT_EQ(screen->productChoice()->ticked().size(), 2) << "a hidden tick stays";

    // Changing the type drops the ticks, so products chosen for one type cannot end up in the
    // scope of another.
    StockTakeScreenShop::tap(screen->scopeChip(u"category"_qs));
    EXPECT_TRUE(screen->productChoice()->ticked().isEmpty());
    EXPECT_FALSE(screen->startButton()->hasOnPressed());
    screen->categoryBox()->setCurrentIndex(0);
    EXPECT_TRUE(screen->startButton()->hasOnPressed());

    StockTakeScreenShop::tap(screen->scopeChip(u"full"_qs));
    // An index of -1 is a combo box with nothing selected, so the category has been dropped as
    // well.
    EXPECT_EQ(screen->categoryBox()->currentIndex(), -1);
    EXPECT_EQ(screen->scopeValue(), std::nullopt);
    EXPECT_TRUE(screen->startButton()->hasOnPressed());
}

TEST(StockTakeCreateScreen, anUnreadableReferenceShowsTheErrorWithRetry)
{
    StockTakeScreenShop shop;
    // With its table renamed away, the stock take query fails and the screen ends in its error
    // view. Renaming it back before the retry lets the same screen recover.
    await(shop.db().rawExecute(u"ALTER TABLE stock_takes RENAME TO stock_takes_away"_qs));
    StockTakeCreateScreen *screen = openCreate(shop);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->view(), StockTakeCreateScreen::View::error);
    EXPECT_TRUE(screen->errorText()->text().contains(u"stock_takes"_qs));
    await(shop.db().rawExecute(u"ALTER TABLE stock_takes_away RENAME TO stock_takes"_qs));
    StockTakeScreenShop::tap(screen->retryButton());
    ASSERT_TRUE(waitUntil([&] { return screen->view() == StockTakeCreateScreen::View::form; }));
    EXPECT_EQ(screen->reference(), u"ST-0001"_qs);
}

TEST(StockTakeCountFlow, createCountCompleteAndReadTheReport)
{
    StockTakeScreenShop shop;
    // The system quantities prepare the end of the flow: Tea counted 5 against 4 is a surplus,
    // Coffee 0 against 1 a shortage, and Sugar 0 against 0 a match.
    shop.product(u"Tea"_qs, 4);
    shop.product(u"Coffee"_qs, 1);
    shop.product(u"Sugar"_qs, 0);
    StockTakeCreateScreen *create = openCreate(shop);
    ASSERT_TRUE(create);
    // Notes made of spaces alone must be stored as NULL, which the COALESCE query further down
    // makes visible as the text "null".
    QTest::keyClicks(create->notesField()->plainTextEdit(), u"   "_qs);
    // A double press makes one stock take.
    create->startButton()->click();
    create->startButton()->click();
    ASSERT_TRUE(waitUntil([&] { return shop.path().endsWith(u"/count"_qs); }));
    EXPECT_EQ(shop.snackText(), u"Stock take created successfully"_qs);
    EXPECT_EQ(count(shop.db(), u"stock_takes"_qs), 1);
    const QString id = texts(shop.db(), u"SELECT id FROM stock_takes"_qs).value(0);
    EXPECT_EQ(texts(shop.db(), u"SELECT COALESCE(notes, 'null') FROM stock_takes"_qs), QStringList{u"null"_qs});
    EXPECT_FALSE(shop.router->stackPaths().contains(u"/stock-take/new"_qs)) << "going back skips the form";

    StockTakeCountScreen *screen = countScreen(shop);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->model()->rowCount(), 3);
    // Coffee, Sugar, Tea.
    click(screen, screen->minusRect(0));
    // No change is expected here, so there is nothing to wait for: pending events are run first,
    // so that a mistaken write would have its chance to show.
    StockTakeScreenShop::settle();
    EXPECT_EQ(counted(shop, id), (QStringList{u"Coffee=-"_qs, u"Sugar=-"_qs, u"Tea=-"_qs})) << "minus at 0 does nothing";
    click(screen, screen->plusRect(0));
    // Coffee now matches at 1 against 1, and Sugar, though never counted, matches at 0 against 0.
    // Tea, at 0 against 4, is the one that does not.
    ASSERT_TRUE(waitUntil([&] { return screen->statValue(u"matched"_qs)->text() == u"2"_qs; }));
    EXPECT_EQ(counted(shop, id), (QStringList{u"Coffee=1"_qs, u"Sugar=-"_qs, u"Tea=-"_qs}));

    QLineEdit *field = openField(screen, 2);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), u"0"_qs);
    field->clear();
    QTest::keyClicks(field, u"1"_qs);
    // Waiting after each digit shows that every keystroke is saved by itself, first as 1 and then
    // as 12, without leaving the field.
    ASSERT_TRUE(waitUntil([&] { return counted(shop, id).last() == u"Tea=1"_qs; }));
    QTest::keyClicks(field, u"2"_qs);
    ASSERT_TRUE(waitUntil([&] { return counted(shop, id).last() == u"Tea=12"_qs; }));
    // The first backspace turns 12 into 1, which is saved. The second leaves the field empty,
    // which is not taken as a count of 0, so the stored 1 stands.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    StockTakeScreenShop::settle();
    EXPECT_EQ(counted(shop, id).last(), u"Tea=1"_qs) << "an emptied field writes nothing";
    // The minus sign, the letter and the point are refused one by one, so only the 5 gets into the
    // emptied field.
    QTest::keyClicks(field, u"-x.5"_qs);
    EXPECT_EQ(field->text(), u"5"_qs) << "digits only";
    ASSERT_TRUE(waitUntil([&] { return counted(shop, id).last() == u"Tea=5"_qs; }));
    EXPECT_EQ(screen->statValue(u"total"_qs)->text(), u"3"_qs);
    // Tea, 5 against 4, is the only line that differs at this point.
    EXPECT_EQ(screen->statValue(u"variance"_qs)->text(), u"1"_qs);

    // Sugar was never counted: the dialog passes it (nothing is held of it), the repository not.
    StockTakeScreenShop::tap(screen->completeButton());
    ASSERT_TRUE(waitUntil([&] { return shop.dialog() != nullptr; }));
    EXPECT_EQ(shop.dialog()->title(), u"Complete Stock Take"_qs);
    EXPECT_TRUE(shop.dialog()->message().startsWith(u"Are you sure"_qs));
    shop.dialog()->confirm();
    // The one item is Sugar, which has no count time. The refusal leaves the stock take in
    // progress and the button usable, so the user can count the line and try again.
    ASSERT_TRUE(waitUntil([&] { return shop.snackText().contains(u"Cannot complete: 1 item(s)"_qs); }));
    EXPECT_EQ(shop.status(id), u"in_progress"_qs);
    EXPECT_TRUE(screen->completeButton()->hasOnPressed());

    // Plus then minus records a count of 0.
    click(screen, screen->plusRect(1));
    // Clicked without waiting for the plus to be saved, so the minus has to start from the new 1.
    // Starting from 0 it would do nothing, as the first click on Coffee showed.
    click(screen, screen->minusRect(1));
    ASSERT_TRUE(waitUntil([&] { return counted(shop, id)[1] == u"Sugar=0"_qs; }));
    // Brings Coffee to 0 while the system holds 1, the case the dialog warns about. Sugar is also
    // counted as 0, but its system quantity is 0, so the warning speaks of one item.
    click(screen, screen->minusRect(0));
    ASSERT_TRUE(waitUntil([&] { return counted(shop, id)[0] == u"Coffee=0"_qs; }));
    StockTakeScreenShop::tap(screen->completeButton());
    ASSERT_TRUE(waitUntil([&] { return shop.dialog() != nullptr; }));
    EXPECT_TRUE(shop.dialog()->message().startsWith(
        u"1 item(s) have zero counted quantity but system shows stock. If the actual count is zero, proceed.\n\nAre "_qs));
    shop.dialog()->confirm();
    ASSERT_TRUE(waitUntil([&] { return shop.path() == u"/stock-take/"_qs + id + u"/report"_qs; }));
    EXPECT_EQ(shop.status(id), u"completed"_qs);
    EXPECT_EQ(shop.snackText(), u"Stock take completed successfully"_qs);

    auto *report = shop.screen<StockTakeReportScreen>();
    ASSERT_TRUE(report);
    ASSERT_TRUE(waitUntil([&] { return report->view() == StockTakeReportScreen::View::report; }));
    EXPECT_EQ(report->statusBadge()->text(), u"Completed"_qs);
    EXPECT_EQ(report->scopeBadge()->text(), u"Full Count"_qs);
    EXPECT_EQ(report->figure(u"total"_qs)->text(), u"3"_qs);
    EXPECT_EQ(report->figure(u"matched"_qs)->text(), u"1"_qs);
    // The surplus is Tea's 5 - 4 and the shortage Coffee's 0 - 1. They are shown apart and do not
    // cancel each other out.
    EXPECT_EQ(report->figure(u"surplus"_qs)->text(), u"+1.0"_qs);
    EXPECT_EQ(report->figure(u"shortage"_qs)->text(), u"-1.0"_qs);
}

TEST(StockTakeCountScreen, aRedeliveryKeepsWhatTheUserTypedAndAFailedWriteIsTold)
{
    StockTakeScreenShop shop;
    const QString id = shop.take({}, {{u"Tea"_qs, 7}, {u"Coffee"_qs, 2}});
    shop.open(u"/stock-take/"_qs + id + u"/count"_qs);
    StockTakeCountScreen *screen = countScreen(shop);
    ASSERT_TRUE(screen);
    // Coffee, Tea.
    QLineEdit *field = openField(screen, 1);
    ASSERT_TRUE(field);
    field->selectAll();
    // The text "007" is stored as the number 7. Its leading zeros give a refilled field away: text
    // written back from the stored count would read "7".
    QTest::keyClicks(field, u"007"_qs);
    ASSERT_TRUE(waitUntil([&] { return counted(shop, id).last() == u"Tea=7"_qs; }));
    // The lines are delivered again (another line counted elsewhere): the open field stays as typed.
    const QString coffee = shop.items(id).front().id;
    // Goes through the repository and not the screen, so the new count reaches the model as a
    // change made elsewhere.
    await(shop.takes().updateItemCount(coffee, 1));
    ASSERT_TRUE(waitUntil([&] { return screen->model()->itemAt(0)->countedQuantity == 1.0; }));
    StockTakeScreenShop::settle();
    // Comparing the pointer proves that the field was never closed and opened anew, which would
    // lose the cursor and the typed text.
    ASSERT_EQ(screen->listView()->viewport()->findChild<QLineEdit *>(u"stockTakeCountField"_qs), field);
    EXPECT_EQ(field->text(), u"007"_qs);
    // The line that is not being edited does take the delivered count.
    EXPECT_EQ(screen->cards()->currentCount(screen->model()->index(0)), 1.0);

    // Cancelled on another device meanwhile: the count is refused, said so, and the field keeps it.
    await(shop.db().rawExecute(u"UPDATE stock_takes SET status = 'cancelled' WHERE id = ?"_qs, {id}));
    QTest::keyClicks(field, u"8"_qs);
    ASSERT_TRUE(waitUntil([&] { return shop.snackText().contains(u"no longer in progress"_qs); }));
    // The typed 8 would have made the count 78. The stored 7 stays because the write was refused,
    // while the field is not rolled back, so the user's figure is not lost.
    EXPECT_EQ(counted(shop, id).last(), u"Tea=7"_qs);
    EXPECT_EQ(field->text(), u"0078"_qs);
}

TEST(StockTakeCountScreen, theSearchNarrowsTheLinesWhileTheBarCountsThemAll)
{
    StockTakeScreenShop shop;
    // Only Green tea matches, at 3 against 3. Black Tea has 2 against 5, and Sugar was never
    // counted against a system quantity of 1.
    const QString id = shop.take({}, {{u"Green tea"_qs, 3, 3}, {u"Black Tea"_qs, 5, 2}, {u"Sugar"_qs, 1}});
    shop.open(u"/stock-take/"_qs + id + u"/count"_qs);
    StockTakeCountScreen *screen = countScreen(shop);
    ASSERT_TRUE(screen);
    StockTakeScreenShop::tap(screen->searchToggle());
    EXPECT_TRUE(screen->searchField()->isVisible());
    QTest::keyClicks(screen->searchField(), u"TEA"_qs);
    EXPECT_EQ(screen->model()->rowCount(), 2);
    // Adds to the earlier text, making "TEAx", which no line contains. The figures in the bar must
    // not follow the search and still speak of three lines.
    QTest::keyClicks(screen->searchField(), u"x"_qs);
    EXPECT_EQ(screen->view(), StockTakeCountScreen::View::empty);
    EXPECT_EQ(screen->statValue(u"total"_qs)->text(), u"3"_qs);
    EXPECT_EQ(screen->statValue(u"matched"_qs)->text(), u"1"_qs);
    EXPECT_TRUE(screen->bottomBar()->isVisible());
    // Closing the search also clears its text. Otherwise the lines would stay narrowed by a field
    // the user can no longer see.
    StockTakeScreenShop::tap(screen->searchToggle());
    EXPECT_EQ(screen->searchField()->text(), QString());
    EXPECT_EQ(screen->model()->rowCount(), 3);

    // Cancelling twice: the second is refused and the screen stays.
    await(shop.db().rawExecute(u"UPDATE stock_takes SET status = 'cancelled' WHERE id = ?"_qs, {id}));
    screen->moreMenu()->findChild<QAction *>(u"stockTakeCountCancel"_qs)->trigger();
    ASSERT_TRUE(waitUntil([&] { return shop.dialog() != nullptr; }));
    shop.dialog()->confirm();
    ASSERT_TRUE(waitUntil([&] { return !shop.snackText().isEmpty(); }));
    EXPECT_EQ(shop.snackText(), u"Stock take is already cancelled"_qs) << "the refusal in words, no class name";
    EXPECT_EQ(shop.path(), u"/stock-take/"_qs + id + u"/count"_qs);
}

TEST(StockTakeReportScreen, figuresCountEveryLineWhateverTheFilter)
{
    StockTakeScreenShop shop;
    const QString id = shop.take({u"ST-0042"_qs, u"completed"_qs, u"category"_qs, u"Year end"_qs},
                                 {{u"A"_qs, 5, 10}, {u"B"_qs, 5, 2}, {u"C"_qs, 4, 4}, {u"D"_qs, 2, 1}});
    shop.open(u"/stock-take/"_qs + id + u"/report"_qs, {1280, 900});
    auto *report = shop.screen<StockTakeReportScreen>();
    ASSERT_TRUE(report);
    ASSERT_TRUE(waitUntil([&] { return report->view() == StockTakeReportScreen::View::report; }));
    const struct
    {
        const char *key;
        const char *value;
    } figures[] = {{"total", "4"},          {"matched", "1"},  {"variance", "3"},
                   {"totalVariance", "9.0"}, {"surplus", "+5.0"}, {"shortage", "-4.0"}};
    for (const auto &f : figures)
        EXPECT_EQ(report->figure(QString::fromLatin1(f.key))->text(), QString::fromLatin1(f.value)) << f.key;
    EXPECT_EQ(report->scopeBadge()->text(), u"By Category"_qs);
    EXPECT_TRUE(report->figureCard(u"totalVariance"_qs)->isVisible()) << "a tablet width shows every figure";

    StockTakeScreenShop::tap(report->filterChip(u"matched"_qs));
    EXPECT_EQ(report->lines()->rowCount(), 1);
    EXPECT_EQ(report->lines()->itemAt(0)->productName, u"C"_qs);
    EXPECT_TRUE(report->filterChip(u"matched"_qs)->isSelected());
    // The filter leaves one row in the list, but the figures are still worked out over all four
    // lines.
    EXPECT_EQ(report->figure(u"matched"_qs)->text(), u"1"_qs);
    StockTakeScreenShop::tap(report->filterChip(u"variance"_qs));
    EXPECT_EQ(report->lines()->rowCount(), 3);

    // A fresh id belongs to no stored stock take, so the report has nothing to load and must say
    // so.
    shop.open(u"/stock-take/"_qs + StockTakeScreenShop::newId() + u"/report"_qs, {400, 800});
    // Asked for again because the address has changed: the earlier pointer belongs to the previous
    // report.
    report = shop.screen<StockTakeReportScreen>();
    ASSERT_TRUE(report);
    ASSERT_TRUE(waitUntil([&] { return report->view() == StockTakeReportScreen::View::missing; }));
    EXPECT_EQ(report->missingText()->text(), u"No data available"_qs);
}

// In Arabic the stock take screens speak Arabic: a category is offered by its Arabic name where it
// has one, and a refusal of the rules reads in Arabic, without the failure's class name.
TEST(StockTakeScreensInArabic, categoriesAndRefusalsReadInArabic)
{
    StockTakeScreenShop shop(u"ar"_qs);
    shop.category(u"Drinks"_qs, u"مشروبات"_qs);
    shop.category(u"Snacks"_qs);
    shop.product(u"Tea"_qs, 3);
    StockTakeCreateScreen *create = openCreate(shop);
    ASSERT_TRUE(create);
    QStringList offered;
    for (int i = 0; i < create->categoryBox()->count(); ++i)
        offered << create->categoryBox()->itemText(i);
    EXPECT_EQ(offered, (QStringList{u"مشروبات"_qs, u"Snacks"_qs})) << "a category without an Arabic name keeps its own";

    // Neither line has a count, so the refusal below must speak of 2 items.
    const QString uncounted = shop.take({}, {{u"Green tea"_qs, 3}, {u"Sugar"_qs, 2}});
    shop.open(u"/stock-take/"_qs + uncounted + u"/count"_qs);
    StockTakeCountScreen *screen = countScreen(shop);
    ASSERT_TRUE(screen);
    StockTakeScreenShop::tap(screen->completeButton());
    ASSERT_TRUE(waitUntil([&] { return shop.dialog() != nullptr; }));
    shop.dialog()->confirm();
    ASSERT_TRUE(waitUntil([&] { return !shop.snackText().isEmpty(); }));
    EXPECT_EQ(shop.snackText(), u"لا يمكن الإكمال: 2 صنف بلا عدّ فعلي مسجّل. أدخل العدّ لكل صنف، أو ألغِ الجرد إن لم "
                                u"تكن تنوي تعديل المخزون."_qs);

    await(shop.db().rawExecute(u"UPDATE stock_takes SET status = 'cancelled' WHERE id = ?"_qs, {uncounted}));
    // Removes the first refusal's message. Otherwise the wait for a non-empty text below would be
    // met at once by the old one.
    VSnackBar::clear(&shop.window);
    screen->moreMenu()->findChild<QAction *>(u"stockTakeCountCancel"_qs)->trigger();
    ASSERT_TRUE(waitUntil([&] { return shop.dialog() != nullptr; }));
    shop.dialog()->confirm();
    ASSERT_TRUE(waitUntil([&] { return !shop.snackText().isEmpty(); }));
    // The whole text is compared, so a class name or any untranslated part around the message
    // would fail the test.
    EXPECT_EQ(shop.snackText(), u"الجرد ملغى من قبل"_qs);
}
