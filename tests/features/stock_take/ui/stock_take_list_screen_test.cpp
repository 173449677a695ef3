/*
 * Opens the stock take list inside the application's window and checks what a user sees and can do
 * there. Each test writes its stock takes into a shop's database first, then goes to the list
 * route and waits for loading to end, since the screen fills itself asynchronously. Cards and
 * filter actions are found by object names that end in a reference or a filter key. What follows
 * an action is checked on the screen, in the router's path, in the dialog and snack text, and in
 * the database behind them.
 */
#include "stock_take_screen_shop.h"

#include "features/stock_take/providers/stock_take_list_model.h"
#include "features/stock_take/providers/stock_take_list_state.h"
#include "features/stock_take/ui/screens/stock_take_screen.h"
#include "features/stock_take/ui/widgets/stock_take_badge.h"
#include "features/stock_take/ui/widgets/stock_take_card.h"
#include "features/stock_take/ui/widgets/stock_take_colors.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text.h"
#include "std_text.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

namespace {

// Goes to the list route and returns the page once it has left its loading view. It can return
// null, so callers assert on the result; the checks in here are EXPECT because gtest's ASSERT
// macros cannot be used in a function that returns a value.
StockTakeScreen *openList(StockTakeScreenShop &shop)
{
    shop.open(u"/stock-take"_qs);
    auto *screen = shop.screen<StockTakeScreen>();
    EXPECT_TRUE(screen);
    if (screen) {
        EXPECT_TRUE(waitUntil([&] { return screen->view() != StockTakeScreen::View::loading; }));
    }
    return screen;
}

// Finds a card by its object name, the prefix plus the reference, and gives null when no such card
// is there. Two cards with one reference could not be told apart this way.
StockTakeCard *cardOf(StockTakeScreen *screen, const QString &reference)
{
    return screen->findChild<StockTakeCard *>(u"stockTakeCard:"_qs + reference);
}

// Reads the references in the order of the grid's item views, so a comparison checks the sorting
// as well as the content. Views that are not cards are skipped.
QStringList references(StockTakeScreen *screen)
{
    QStringList out;
    for (QWidget *view : screen->grid()->itemViews())
        if (auto *card = qobject_cast<StockTakeCard *>(view))
            out << card->reference()->text();
    return out;
}

// Triggers the menu's action directly, without opening the menu. The key must be one the menu has,
// as the action found is used without a null check.
void chooseFilter(StockTakeScreen *screen, const QString &key)
{
    screen->filterMenu()->findChild<QAction *>(u"stockTakeFilter:"_qs + key)->trigger();
}

} // namespace

TEST(StockTakeListScreen, eachCardShowsItsStatusScopeAndWhetherItMayBeDeleted)
{
    StockTakeScreenShop shop;
    // The full scope has no chip, while product and shelf share the text "By Product". A status
    // the screen does not know, here "recounting", is shown as it is stored and in the colour for
    // other statuses. Of these five, completed alone has no delete button.
    const struct
    {
        QString reference;
        QString status;
        QString scope;
        const char *badge;
        // Set in each row of the table, because the check below dereferences it without asking.
        std::optional<QColor> colour;
        const char *chip; // null: no chip
        bool deletable;
    } cases[] = {
        {u"ST-0001"_qs, u"draft"_qs, u"full"_qs, "Draft", StockTakeColors::draft, nullptr, true},
        {u"ST-0002"_qs, u"in_progress"_qs, u"category"_qs, "In Progress", StockTakeColors::inProgress, "By Category", true},
        {u"ST-0003"_qs, u"completed"_qs, u"product"_qs, "Completed", StockTakeColors::completed, "By Product", false},
        {u"ST-0004"_qs, u"cancelled"_qs, u"shelf"_qs, "Cancelled", StockTakeColors::cancelled, "By Product", true},
        {u"ST-0005"_qs, u"recounting"_qs, u"full"_qs, "recounting", StockTakeColors::otherStatus, nullptr, true},
    };
    // Each take is dated one day after the one before: ST-0001 gets 1772786400 and ST-0005 the
    // latest date. Newest first is therefore the reverse of the order in which they are written.
    qint64 date = 1772700000;
    for (const auto &c : cases)
        shop.take({c.reference, c.status, c.scope, u"Shelf A"_qs, {}, date += 86400});
    StockTakeScreen *screen = openList(shop);
    ASSERT_TRUE(screen);
    EXPECT_EQ(references(screen), (QStringList{u"ST-0005"_qs, u"ST-0004"_qs, u"ST-0003"_qs, u"ST-0002"_qs, u"ST-0001"_qs}))
        << "newest date first";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reference.toStdString());
        StockTakeCard *card = cardOf(screen, c.reference);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->statusBadge()->text(), QString::fromUtf8(c.badge));
        EXPECT_EQ(card->statusBadge()->look().color, *c.colour);
        if (c.chip) {
            // A missing chip is compared as an empty text, so it fails the check instead of
            // crashing the test.
            EXPECT_EQ(card->scopeChip() ? card->scopeChip()->text() : QString(), QString::fromLatin1(c.chip));
        } else {
            EXPECT_EQ(card->scopeChip(), nullptr);
        }
        EXPECT_EQ(card->deleteButton() != nullptr, c.deletable);
        EXPECT_EQ(card->notes()->text(), u"Shelf A"_qs);
    }
}

TEST(StockTakeListScreen, theStatusFilterOutlivesTheScreenAndAllBringsEveryStockTakeBack)
{
    StockTakeScreenShop shop;
    shop.take({u"ST-0001"_qs, u"in_progress"_qs});
    shop.take({u"ST-0002"_qs, u"cancelled"_qs});
    StockTakeScreen *screen = openList(shop);
    ASSERT_TRUE(screen);

    // Neither take is completed, so the filter leaves nothing and the screen goes from its rows to
    // the empty view.
    chooseFilter(screen, u"completed"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen->view() == StockTakeScreen::View::empty; }));
    EXPECT_EQ(screen->emptyState()->title(), u"No stock takes found"_qs);

    chooseFilter(screen, u"cancelled"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen->view() == StockTakeScreen::View::rows; }));
    EXPECT_EQ(references(screen), QStringList{u"ST-0002"_qs});

    // Leaves the list for another route, so that the next call opens it afresh. The page pointer
    // is fetched again and the old one is not used after this.
    shop.open(u"/stock-take/new"_qs);
    screen = openList(shop);
    ASSERT_TRUE(screen);
    EXPECT_EQ(references(screen), QStringList{u"ST-0002"_qs}) << "the filter is kept for the next visit";

    chooseFilter(screen, u"all"_qs);
    // The rows view is already showing before this choice, so waiting for the view would end at
    // once. The number of cards is what changes, from one to two.
    ASSERT_TRUE(waitUntil([&] { return references(screen).size() == 2; }));
}

TEST(StockTakeListScreen, aCardOpensTheCountOrTheReportByItsStatus)
{
    const struct
    {
        QString status;
        QString path; // empty: stays on the list
    } cases[] = {
        {u"in_progress"_qs, u"/stock-take/ID/count"_qs},
        {u"completed"_qs, u"/stock-take/ID/report"_qs},
        {u"cancelled"_qs, u"/stock-take"_qs},
        {u"draft"_qs, u"/stock-take"_qs},
    };
    // A shop per case, so the router starts anew and no earlier stock take is on the list.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        StockTakeScreenShop shop;
        const QString id = shop.take({u"ST-0001"_qs, c.status});
        StockTakeScreen *screen = openList(shop);
        ASSERT_TRUE(screen);
        StockTakeCard *card = cardOf(screen, u"ST-0001"_qs);
        ASSERT_TRUE(card);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, card->height() / 2));
        // Two of the cases expect no navigation, so there is no change to wait for; the pending
        // work is run instead and the path read afterwards.
        StockTakeScreenShop::settle();
        // The new row's id takes the place of ID in the expected path. The cases that stay name
        // the list's own path, which has no ID in it.
        EXPECT_EQ(shop.path(), QString(c.path).replace(u"ID"_qs, id));
    }
}

TEST(StockTakeListScreen, deletingAsksFirstAndTellsTheOutcome)
{
    StockTakeScreenShop shop;
    // Created through the repository, which also queues its store entry; the last part of the test
    // needs that entry. The other take is written as a bare row with a server id, as one the
    // server already holds.
    const QString kept = await(shop.takes().create(DateTime::now(), {}, u"ST-0001"_qs, u"full"_qs, {}));
    const QString gone = shop.take({u"ST-0002"_qs, u"cancelled"_qs, u"full"_qs, {}, u"57"_qs});
    StockTakeScreen *screen = openList(shop);
    ASSERT_TRUE(screen);

    StockTakeScreenShop::tap(cardOf(screen, u"ST-0002"_qs)->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return shop.dialog() != nullptr; }));
    EXPECT_TRUE(shop.dialog()->message().endsWith(u"\n\nST-0002"_qs));
    shop.dialog()->cancel();
    StockTakeScreenShop::settle();
    // Cancelling the dialog must leave the row as it was.
    EXPECT_EQ(shop.status(gone), u"cancelled"_qs);

    StockTakeScreenShop::tap(cardOf(screen, u"ST-0002"_qs)->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return shop.dialog() != nullptr; }));
    shop.dialog()->confirm();
    ASSERT_TRUE(waitUntil([&] { return shop.snackText() == u"Stock take cancelled"_qs; }));
    // The message and the reloaded list arrive separately, so each is waited for by itself.
    ASSERT_TRUE(waitUntil([&] { return references(screen) == QStringList{u"ST-0001"_qs}; }));
    EXPECT_EQ(queuedChanges(shop.scope).back().operation, u"delete"_qs);

    // Its store entry is on its way: the server may make it any moment, so it stays.
    await(shop.db().rawExecute(u"UPDATE sync_queue SET status = 'in_progress' WHERE entity_id = ?"_qs, {kept}));
    StockTakeScreenShop::tap(cardOf(screen, u"ST-0001"_qs)->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return shop.dialog() != nullptr; }));
    shop.dialog()->confirm();
    ASSERT_TRUE(waitUntil([&] { return shop.snackText().startsWith(u"Error: "_qs); }));
    EXPECT_EQ(shop.snackText(), u"Error: This stock take is being sent to the server; "
                                u"try again in a moment."_qs);
    // The refused deletion leaves the stock take with the status it was created with.
    EXPECT_EQ(shop.status(kept), u"in_progress"_qs);
}
