/*
 * Works the opening inventory screen from typing to the stored stock and the sync queue. Text
 * typed into a card reaches the model as a pending value, saveAll hands the pending values over,
 * and the saved ones leave the model once the save has succeeded. Saving and list updates finish
 * later, on the event loop, so the tests wait for a state before they check it. Some tests type
 * through the real entry field, others call the model's report() where the field itself does not
 * matter.
 */
#include "features/stock/ui/screens/opening_inventory_screen.h"

#include "features/stock/providers/opening_inventory_model.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_text.h"
#include "stock_screen_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>

// Opening inventory as a shop enters it: typed quantities become pending, the save bar counts
// them, a save queues them together, and neither a save under way nor a redelivered list loses
// what the user typed.

namespace {

struct OpeningShop : StockScreenShop
{
    using StockScreenShop::StockScreenShop;

    OpeningInventoryScreen *openScreen()
    {
        open(u"/opening-inventory"_qs);
        OpeningInventoryScreen *screen = visible<OpeningInventoryScreen>();
        // The list arrives after the screen opens, so a test that looked for a card straight away
        // could find none.
        waitUntil([&] { return screen && screen->view() != OpeningInventoryScreen::View::loading; });
        return screen;
    }
};

// Opens the entry field of the product's card and types into it, as a user would.
QLineEdit *type(OpeningInventoryScreen &screen, const QString &name, const QString &text)
{
    // Finds the card by name, then its field, and returns null if either is missing, so callers
    // can assert on the result. With two products of one name the later row would be taken.
    OpeningInventoryModel &model = *screen.model();
    int row = -1;
    for (int i = 0; i < model.rowCount(); ++i)
        if (model.productAt(i)->name == name)
            row = i;
    if (row < 0)
        return nullptr;
    // Qt gives keyboard focus only within the active window, and the test of the redelivered list
    // depends on the field having it.
    QApplication::setActiveWindow(screen.window());
    screen.listView()->setCurrentIndex(model.index(row));
    screen.listView()->edit(model.index(row));
    QCoreApplication::processEvents();
    // The field is looked up by its row first; failing that, the last visible field with the entry
    // field's object name is taken.
    auto *field = qobject_cast<QLineEdit *>(screen.listView()->indexWidget(model.index(row)));
    if (!field) {
        for (QLineEdit *edit : screen.listView()->findChildren<QLineEdit *>(u"inventoryQuantityField"_qs))
            if (edit->isVisible())
                field = edit;
    }
    if (!field)
        return nullptr;
    field->setFocus();
    // Real key events replace the old text, so the field reports its changes as it would for a
    // user, including the moment when it is empty.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    return field;
}

} // namespace

TEST(OpeningInventoryScreen, typedQuantitiesArePendingUntilSavedAndThenQueuedInTheirOrder)
{
    OpeningShop shop;
    const QString tea = shop.add({.name = u"Tea"_qs, .quantity = 4});
    const QString rice = shop.add({.name = u"Rice"_qs, .quantity = 2.5});
    shop.add({.name = u"Salt"_qs, .quantity = 1});
    OpeningInventoryScreen *screen = shop.openScreen();
    ASSERT_EQ(screen->view(), OpeningInventoryScreen::View::rows);
    EXPECT_FALSE(screen->saveBar()->isVisible()) << "nothing to save";
    // The list is sorted by name, so row 0 is Rice, and its 2.5 is shown with two decimals.
    EXPECT_EQ(screen->model()->index(0).data(OpeningInventoryModel::FieldTextRole).toString(), u"2.50");

    // Tea is typed before Rice although Rice stands higher in the list, so the queue order at the
    // end can only come from the typing.
    ASSERT_NE(type(*screen, u"Tea"_qs, u"9"_qs), nullptr);
    ASSERT_NE(type(*screen, u"Rice"_qs, u"7"_qs), nullptr);
    EXPECT_TRUE(screen->saveBar()->isVisible());
    EXPECT_EQ(screen->saveCount()->text(), u"2 Products");
    // The current quantity typed back is no change; an emptied field reports nothing.
    type(*screen, u"Salt"_qs, u"1"_qs);
    // Tea is touched again after Rice, but an emptied field leaves the pending 9 in place, and Tea
    // also keeps its place ahead of Rice in the queue.
    QLineEdit *teaField = type(*screen, u"Tea"_qs, u""_qs);
    ASSERT_NE(teaField, nullptr);
    EXPECT_EQ(screen->model()->pendingOf(tea), std::optional<double>(9));
    EXPECT_EQ(screen->saveCount()->text(), u"2 Products");

    screen->saveAll();
    ASSERT_TRUE(waitUntil([&] { return !screen->isSaving(); }));
    EXPECT_EQ(shop.snackText(), u"Quantities saved successfully");
    EXPECT_FALSE(screen->saveBar()->isVisible());
    EXPECT_DOUBLE_EQ(shop.stock(tea), 9);
    EXPECT_DOUBLE_EQ(shop.stock(rice), 7);
    const auto queue = queuedChanges(shop.scope);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].entityId, tea);
    EXPECT_EQ(queue[1].entityId, rice);
}

TEST(OpeningInventoryScreen, anEditMadeDuringASaveStaysPendingForTheNext)
{
    OpeningShop shop;
    const QString tea = shop.add({.name = u"Tea"_qs, .quantity = 4});
    const QString rice = shop.add({.name = u"Rice"_qs, .quantity = 1});
    OpeningInventoryScreen *screen = shop.openScreen();
    screen->model()->report(tea, u"10"_qs);
    screen->model()->report(rice, u"3"_qs);
    screen->saveAll();
    // Makes sure that the save is still running, since the next edit is meant to fall in the
    // middle of it.
    ASSERT_TRUE(screen->isSaving());
    EXPECT_TRUE(screen->saveButton()->isLoading());
    screen->model()->report(tea, u"11"_qs);
    ASSERT_TRUE(waitUntil([&] { return !screen->isSaving(); }));
    EXPECT_DOUBLE_EQ(shop.stock(tea), 10) << "the save wrote the values it began with";
    // The save wrote 10 and the model now holds 11, so Tea must stay pending. Rice was saved with
    // the value it still had and is cleared, which leaves a count of 1.
    EXPECT_EQ(screen->model()->pendingOf(tea), std::optional<double>(11));
    EXPECT_FALSE(screen->model()->pendingOf(rice));
    EXPECT_EQ(screen->saveCount()->text(), u"1 Products");
}

TEST(OpeningInventoryScreen, aRedeliveredListLeavesAnOpenFieldItsTextAndFocus)
{
    OpeningShop shop;
    const QString tea = shop.add({.name = u"Tea"_qs, .quantity = 4});
    shop.add({.name = u"Rice"_qs, .quantity = 1});
    OpeningInventoryScreen *screen = shop.openScreen();
    QLineEdit *field = type(*screen, u"Tea"_qs, u"12"_qs);
    ASSERT_NE(field, nullptr);
    // A QPointer turns null when its widget is destroyed, so it tells whether the list replaced
    // the open field.
    QPointer<QLineEdit> alive(field);
    // A pull changes the same product meanwhile.
    execute(shop.scope.database(), u"UPDATE products SET quantity = 6 WHERE id = ?"_qs, {tea});
    // The update went past the model in plain SQL; marking the table as changed is what gets the
    // list delivered again.
    shop.scope.database().markTablesChanged({u"products"_qs});
    // Waits until the new quantity 6 is in the model; without this the checks below could pass
    // before the list had been redelivered.
    ASSERT_TRUE(waitUntil([&] {
        const int row = screen->model()->rowOf(tea);
        return row >= 0 && screen->model()->productAt(row)->quantity == 6;
    }));
    ASSERT_TRUE(alive);
    EXPECT_EQ(field->text(), u"12");
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(screen->model()->pendingOf(tea), std::optional<double>(12));
}

TEST(OpeningInventoryScreen, aFailedSaveSaysWhyAndKeepsEveryPendingValue)
{
    OpeningShop shop;
    const QString tea = shop.add({.name = u"Tea"_qs, .quantity = 4});
    OpeningInventoryScreen *screen = shop.openScreen();
    screen->model()->report(tea, u"10"_qs);
    // Put in place only now, after the screen has loaded, so that nothing but the save runs into
    // it.
    refuseQueueInserts(shop.scope);
    screen->saveAll();
    ASSERT_TRUE(waitUntil([&] { return !screen->isSaving(); }));
    // The database's own message has to reach the user.
    EXPECT_TRUE(shop.snackText().contains(u"queue refused")) << shop.snackText().toStdString();
    EXPECT_EQ(screen->model()->pendingOf(tea), std::optional<double>(10));
    // The stock is still 4 and the 10 still pending, so the same save can be tried again from the
    // bar.
    EXPECT_DOUBLE_EQ(shop.stock(tea), 4);
    EXPECT_TRUE(screen->saveBar()->isVisible());
}

TEST(OpeningInventoryScreen, theSearchFindsCapitalsInSmallLettersAndCodes)
{
    OpeningShop shop;
    shop.add({.name = u"green tea"_qs});
    shop.add({.name = u"Rice"_qs});
    OpeningInventoryScreen *screen = shop.openScreen();
    screen->setSearchOpen(true);
    QTest::keyClicks(screen->searchField(), u"TEA"_qs);
    // Both rows were listed before the search, so a single row in the rows state means that the
    // filtered list has arrived.
    ASSERT_TRUE(waitUntil([&] {
        return screen->model()->status() == OpeningInventoryModel::Status::rows && screen->model()->rowCount() == 1;
    }));
    EXPECT_EQ(screen->model()->productAt(0)->name, u"green tea");
    // Closing the search also drops its filter, so both products come back.
    screen->setSearchOpen(false);
    ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 2; }));
}
