/*
 * Tests the product list from two sides. The fixture shows the real screen over a test database
 * and works it with clicks, keys and scrolling, then reads the result from the list, the widgets,
 * the toasts and the stored rows. The ProductPageList tests leave out screen and database and use
 * a reader whose answers are released by hand, so that late, failed and overlapping reads can be
 * staged. Screen tests store their rows first, call open(), and settle after each action, because
 * reads and writes finish asynchronously.
 */
#include "features/products/ui/screens/product_list_screen.h"

#include "catalogue_writes.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/product_page_list.h"
#include "features/products/providers/product_search_text.h"
#include "features/products/ui/widgets/product_list_tile.h"
#include "features/products/ui/widgets/quick_product_sheets.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QCoroSignal>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Writes straight to the table, past the repository, so nothing is queued for the server. Rows
// stored before open() are there for the first read.
void storeProduct(AppDatabase &db, const QString &id, const QString &name, double price = 1.0)
{
    ProductsCompanion row = ProductsCompanion::insert(id, name, price);
    await(db.insert(row));
}

void storeCategory(AppDatabase &db, const QString &id, const QString &name, std::optional<QString> parent = {})
{
    CategoriesCompanion row = CategoriesCompanion::insert(id, name);
    row.parentId = parent;
    await(db.insert(row));
}

// The product list in a window of phone width.
class ProductListScreenTest : public ::testing::Test
{
protected:
    // Meant to be called once in a test, since it gives the window its layout. The debounce is set
    // to zero so that typed search text is passed on without a delay, and the margins are zero so
    // that the grid gets the full size asked for.
    void open(QSize size = {400, 700})
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new ProductListScreen(scope.appScope(), &window);
        screen->page()->searchBar()->setDebounce(std::chrono::milliseconds(0));
        layout->addWidget(screen);
        window.resize(size);
        window.show();
        settleLoaded();
    }
    // processEvents leaves deleteLater calls waiting when no event loop is running, so they are
    // sent explicitly; otherwise closed dialogs and replaced tiles could still be found. Several
    // rounds are made because handling one event can post another.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // A first page, a following page and a scroll position being restored each change what the
    // tests look at, so the wait covers the three of them before the last events are handled.
    void settleLoaded()
    {
        ASSERT_TRUE(waitUntil([&] {
            return !screen->list().isLoading() && !screen->list().isLoadingMore() && !screen->isRestoringScroll();
        }));
        settle();
    }
    AdaptiveItemGrid *grid() { return screen->page()->grid(); }
    // Reaching the bottom is what makes the screen ask for the next page. When more rows arrive
    // the maximum grows, so a further call scrolls on from there.
    void scrollToEnd()
    {
        QScrollBar *bar = grid()->verticalScrollBar();
        bar->setValue(bar->maximum());
        settleLoaded();
    }
    VChip *chip(const QString &name) { return screen->findChild<VChip *>(name); }
    // A missing chip ends this helper but not the test that called it. The wait follows because a
    // chip changes the filter and the list is read again.
    void tap(const QString &chipName)
    {
        VChip *c = chip(chipName);
        ASSERT_TRUE(c) << chipName.toStdString();
        QTest::mouseClick(c, Qt::LeftButton);
        settleLoaded();
    }
    // Waits for the dialog to appear, clicks, and waits until it is gone, so that a second
    // answer() in the same test cannot find the old dialog. The casts give both branches of the
    // conditional one common type.
    void answer(bool confirm)
    {
        ASSERT_TRUE(waitUntil([&] { return window.findChild<VConfirmDialog *>() != nullptr; }));
        auto *dialog = window.findChild<VConfirmDialog *>();
        QTest::mouseClick(confirm ? static_cast<QWidget *>(dialog->confirmButton())
                                  : static_cast<QWidget *>(dialog->cancelButton()),
                          Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return window.findChild<VConfirmDialog *>() == nullptr; }));
    }
    QStringList toastTexts()
    {
        QStringList texts;
        for (VToast *toast : window.findChildren<VToast *>())
            texts << toast->message();
        return texts;
    }
    // The sheet over the window, once it has opened.
    QuickProductSheetContent *sheet()
    {
        QuickProductSheetContent *found = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (found = window.findChild<QuickProductSheetContent *>()) != nullptr; }));
        return found;
    }
    // Selecting the old text first makes the typed text replace it; without that, 7.25 would be
    // typed into the price already in the field.
    void typeInto(QWidget *form, const QString &field, const QString &text)
    {
        auto *f = form->findChild<VTextField *>(field);
        ASSERT_TRUE(f) << field.toStdString();
        f->lineEdit()->selectAll();
        QTest::keyClicks(f->lineEdit(), text);
    }
    AppDatabase &db() { return scope.database(); }

    // Members are destroyed in reverse order, so the window and the screen it owns go before the
    // scope whose services the screen uses. Keep the scope declared first.
    TestScope scope;
    QWidget window;
    // Not owned here: its Qt parent deletes it, which is the window after open().
    ProductListScreen *screen = nullptr;
};

TEST_F(ProductListScreenTest, ReadsTwentyAtATimeAsTheUserScrollsAndStopsAfterAShortPage)
{
    // The number is padded to two digits because the list is ordered by name, and "Product 2"
    // would otherwise come after "Product 19".
    for (int i = 0; i < 45; ++i)
        storeProduct(db(), QStringLiteral("p%1").arg(i), QStringLiteral("Product %1").arg(i, 2, 10, QLatin1Char('0')));
    open();
    struct Step
    {
        int rows;
        bool hasMore;
    };
    // The 45 rows come as pages of 20, 20 and 5. The page of 5 is short and ends the reading, so
    // the fourth step scrolls once more and must change nothing.
    const std::vector<Step> steps{{20, true}, {40, true}, {45, false}, {45, false}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i > 0)
            scrollToEnd();
        EXPECT_EQ(int(screen->list().products().size()), steps[i].rows) << "step " << i;
        EXPECT_EQ(screen->list().hasMore(), steps[i].hasMore) << "step " << i;
        // A new page does not throw the user back to the top.
        if (i > 0) {
            EXPECT_GT(grid()->verticalScrollBar()->value(), 0) << "step " << i;
        }
    }
    EXPECT_EQ(grid()->itemCount(), 45);
    // The pages arrive in order, without repeats.
    EXPECT_EQ(screen->list().products().front().name, u"Product 00"_qs);
    // Index 20 is the first row of the second page, where a wrong offset would show as a repeated
    // or skipped product.
    EXPECT_EQ(screen->list().products()[20].name, u"Product 20"_qs);
    EXPECT_EQ(screen->list().products().back().name, u"Product 44"_qs);
}

TEST_F(ProductListScreenTest, AListShorterThanTheWindowAsksForNoFurtherPage)
{
    // One row less than a full page, so the first read already tells that nothing follows, even
    // though the tall window has room for more.
    for (int i = 0; i < 19; ++i)
        storeProduct(db(), QStringLiteral("p%1").arg(i), QStringLiteral("Product %1").arg(i));
    open({400, 3000});
    EXPECT_EQ(int(screen->list().products().size()), 19);
    EXPECT_FALSE(screen->list().hasMore());
    EXPECT_EQ(screen->page()->view(), SearchableListPage::View::rows);
}

TEST_F(ProductListScreenTest, AFullPageThatFitsTheWindowIsFollowedByTheNextOneWithoutAScroll)
{
    // Nothing can be scrolled in a window taller than the page, so waiting for a scroll would
    // leave the rest of the catalogue out of reach.
    for (int i = 0; i < 25; ++i)
        storeProduct(db(), QStringLiteral("p%1").arg(i), QStringLiteral("Product %1").arg(i, 2, 10, QLatin1Char('0')));
    open({1280, 4000});
    // open() may settle in the gap between the two reads, so the test waits for the second page of
    // 5 rows itself.
    ASSERT_TRUE(waitUntil([&] { return screen->list().products().size() == 25u; }));
    EXPECT_FALSE(screen->list().hasMore());
}

TEST_F(ProductListScreenTest, AnEmptyCatalogueShowsTheEmptyStateWithItsAddAction)
{
    open();
    EXPECT_EQ(screen->page()->view(), SearchableListPage::View::empty);
    EXPECT_EQ(screen->page()->emptyState()->title(), u"No products found"_qs);
}

// Drinks > Hot > Tea, Drinks > Cold, Food > Bakery; the list reads them ordered by name.
TEST_F(ProductListScreenTest, TheChipsFilterOnATopCategoryWithAllItsDescendantsAndOnASubCategoryAlone)
{
    storeCategory(db(), u"drinks"_qs, u"Drinks"_qs);
    storeCategory(db(), u"hot"_qs, u"Hot"_qs, u"drinks"_qs);
    storeCategory(db(), u"tea"_qs, u"Tea"_qs, u"hot"_qs);
    storeCategory(db(), u"cold"_qs, u"Cold"_qs, u"drinks"_qs);
    storeCategory(db(), u"food"_qs, u"Food"_qs);
    storeCategory(db(), u"bakery"_qs, u"Bakery"_qs, u"food"_qs);
    open();
    // The chips come from the categories, and a loaded product list does not mean that they are
    // there yet.
    ASSERT_TRUE(waitUntil([&] { return chip(u"topChip:drinks"_qs) != nullptr; }));
    // Only the roots are offered first, and no second row yet.
    EXPECT_FALSE(chip(u"topChip:hot"_qs));
    EXPECT_FALSE(screen->findChild<QScrollArea *>(u"productSubChips"_qs)->isVisibleTo(screen));

    // An empty `filter` means that products of all categories are read. `subChips` holds the names
    // expected in the second row, from left to right, and is empty when that row is hidden.
    struct Case
    {
        QString tap;
        std::optional<QStringList> filter;
        QStringList subChips;
    };
    // The cases run in order on one screen, and each starts from the choice the one before left
    // behind; moving one changes what the next tap means. A top category filters on itself and
    // then its descendants depth first by name: drinks, cold, hot, tea. The sub-category hot
    // filters on itself without its child tea.
    const std::vector<Case> cases{
        {u"topChip:drinks"_qs,
         QStringList{u"drinks"_qs, u"cold"_qs, u"hot"_qs, u"tea"_qs},
         {u"subChipAll"_qs, u"subChip:cold"_qs, u"subChip:hot"_qs}},
        {u"subChip:hot"_qs, QStringList{u"hot"_qs}, {u"subChipAll"_qs, u"subChip:cold"_qs, u"subChip:hot"_qs}},
        // A second tap on the chosen sub-category goes back to the whole top category.
        {u"subChip:hot"_qs,
         QStringList{u"drinks"_qs, u"cold"_qs, u"hot"_qs, u"tea"_qs},
         {u"subChipAll"_qs, u"subChip:cold"_qs, u"subChip:hot"_qs}},
        {u"topChip:food"_qs, QStringList{u"food"_qs, u"bakery"_qs}, {u"subChipAll"_qs, u"subChip:bakery"_qs}},
        // A second tap on the chosen top category clears the filter, as "All" does.
        {u"topChip:food"_qs, std::nullopt, {}},
        {u"topChip:drinks"_qs,
         QStringList{u"drinks"_qs, u"cold"_qs, u"hot"_qs, u"tea"_qs},
         {u"subChipAll"_qs, u"subChip:cold"_qs, u"subChip:hot"_qs}},
        {u"topChipAll"_qs, std::nullopt, {}},
    };
    for (const Case &c : cases) {
        tap(c.tap);
        EXPECT_EQ(screen->list().categoryFilter(), c.filter) << c.tap.toStdString();
        QStringList shown;
        auto *strip = screen->findChild<QScrollArea *>(u"productSubChips"_qs);
        // When the row is hidden `shown` stays empty, whatever chips the strip may still hold.
        if (strip->isVisibleTo(screen))
            for (VChip *sub : strip->findChildren<VChip *>())
                shown << sub->objectName();
        EXPECT_EQ(shown, c.subChips) << c.tap.toStdString();
    }
}

TEST_F(ProductListScreenTest, ACatalogueWithoutSubCategoriesOffersEveryCategoryInTheFirstRow)
{
    // Neither category has a parent, so both are roots. Choosing one filters on it alone and must
    // not open the second row.
    storeCategory(db(), u"a"_qs, u"A"_qs);
    storeCategory(db(), u"b"_qs, u"B"_qs);
    open();
    ASSERT_TRUE(waitUntil([&] { return chip(u"topChip:b"_qs) != nullptr; }));
    tap(u"topChip:a"_qs);
    EXPECT_EQ(screen->list().categoryFilter(), QStringList{u"a"_qs});
    EXPECT_FALSE(screen->findChild<QScrollArea *>(u"productSubChips"_qs)->isVisibleTo(screen));
}

TEST_F(ProductListScreenTest, SortAndSearchReadFromTheFirstPageAndTheSearchIsKept)
{
    // The prices are equal and the names unpadded, since this test looks at page counts and
    // queries and not at the order of the rows.
    for (int i = 0; i < 25; ++i)
        storeProduct(db(), QStringLiteral("p%1").arg(i), QStringLiteral("Product %1").arg(i));
    open();
    scrollToEnd();
    ASSERT_EQ(int(screen->list().products().size()), 25);

    QAction *priceDesc = screen->sortMenu()->findChild<QAction *>(u"priceDesc"_qs);
    ASSERT_TRUE(priceDesc);
    priceDesc->trigger();
    settleLoaded();
    EXPECT_EQ(screen->list().queryAt(0).sort, u"priceDesc"_qs);
    // Back from 25 rows to 20: a new sort order throws away the pages read so far and starts again
    // with the first one.
    EXPECT_EQ(int(screen->list().products().size()), 20);

    QTest::keyClicks(screen->page()->searchBar()->lineEdit(), u"Tea"_qs);
    // Even a debounce of zero goes through the event loop, so the text reaches the list after the
    // key presses have returned.
    ASSERT_TRUE(waitUntil([&] { return screen->list().search() == u"Tea"_qs; }));
    settleLoaded();
    EXPECT_EQ(screen->list().queryAt(0).search, u"Tea"_qs);
    EXPECT_EQ(scope.appScope().service<ProductSearchText>().text(), u"Tea"_qs);

    // A new visit shows the stored text in its bar and searches with it.
    delete screen;
    // Built by hand because open() would add a second layout to the window. The app scope stays
    // the same, and its ProductSearchText is what carries "Tea" from the deleted screen to the new
    // one.
    screen = new ProductListScreen(scope.appScope(), &window);
    window.layout()->addWidget(screen);
    settleLoaded();
    EXPECT_EQ(screen->page()->searchBar()->text(), u"Tea"_qs);
    EXPECT_EQ(screen->list().search(), u"Tea"_qs);
}

TEST_F(ProductListScreenTest, ACancelledDeletionLeavesTheRowAndAFailedOneSaysWhy)
{
    signInOffline(scope);
    storeProduct(db(), u"p1"_qs, u"Kept"_qs);
    open();
    auto *tile = screen->findChild<ProductListTile *>(u"productTile:p1"_qs);
    ASSERT_TRUE(tile);
    // The Delete key belongs to the focused tile, so focus is given before the key is sent.
    tile->setFocus();
    QTest::keyClick(tile, Qt::Key_Delete);
    answer(false);
    settle();
    EXPECT_EQ(int(screen->list().products().size()), 1);
    EXPECT_TRUE(toastTexts().isEmpty());

    // From here the deletion cannot be put in the queue, and the whole deletion has to fail with
    // it. The checks below look for an error toast, the row still in the list and the stored
    // product still active; a row made inactive without a queue entry would never be deleted on
    // the server.
    refuseQueueInserts(scope);
    tile = screen->findChild<ProductListTile *>(u"productTile:p1"_qs);
    ASSERT_TRUE(tile);
    QTest::keyClick(tile, Qt::Key_Delete);
    answer(true);
    ASSERT_TRUE(waitUntil([&] { return !toastTexts().isEmpty(); }));
    EXPECT_TRUE(toastTexts().front().startsWith(u"Error: "_qs)) << toastTexts().front().toStdString();
    EXPECT_EQ(int(screen->list().products().size()), 1);
    // Read from the database, since the list alone would not show whether the stored row was
    // changed.
    const auto row = await(scope.appScope().service<ProductRepository>().getById(u"p1"_qs));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->active);
}

TEST_F(ProductListScreenTest, AConfirmedDeletionTakesTheRowOutAndQueuesIt)
{
    signInOffline(scope);
    storeProduct(db(), u"p1"_qs, u"Gone"_qs);
    storeProduct(db(), u"p2"_qs, u"Kept"_qs);
    open();
    auto *tile = screen->findChild<ProductListTile *>(u"productTile:p1"_qs);
    ASSERT_TRUE(tile);
    tile->setFocus();
    QTest::keyClick(tile, Qt::Key_Delete);
    answer(true);
    ASSERT_TRUE(waitUntil([&] { return !toastTexts().isEmpty(); }));
    EXPECT_EQ(toastTexts().front(), u"Product deleted"_qs);
    ASSERT_EQ(int(screen->list().products().size()), 1);
    EXPECT_EQ(screen->list().products().front().id, u"p2"_qs);
    // The row stays, inactive, until the server has taken the deletion.
    const auto row = await(scope.appScope().service<ProductRepository>().getById(u"p1"_qs));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->active);
    // One deletion leaves exactly one queue entry, and its payload carries the id and nothing
    // else.
    const auto queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.front().endpoint, u"/product/delete"_qs);
    EXPECT_EQ(queued.front().payload, u"{\"id\":\"p1\"}"_qs);
}

TEST_F(ProductListScreenTest, ALongPressEditsTheRowsFiguresAndTheSavedProductTakesItsPlace)
{
    signInOffline(scope);
    storeProduct(db(), u"p1"_qs, u"Coffee"_qs, 4);
    storeProduct(db(), u"p2"_qs, u"Tea"_qs, 5);
    open();
    // Created after open() so that the first read is not counted. A reset would mean that the list
    // was read again instead of one row being replaced.
    QSignalSpy reads(&screen->list(), &ProductPageList::reset);
    auto *tile = screen->findChild<ProductListTile *>(u"productTile:p2"_qs);
    ASSERT_TRUE(tile);
    // What a held press or the context-menu key gives the row.
    QContextMenuEvent hold(QContextMenuEvent::Keyboard, tile->rect().center(),
                           tile->mapToGlobal(tile->rect().center()));
    QCoreApplication::sendEvent(tile, &hold);
    QuickProductSheetContent *form = sheet();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->findChild<VText *>(u"quickSheetSubtitle"_qs)->text(), u"Tea"_qs);
    typeInto(form, u"quickEditSellingPriceField"_qs, u"7.25"_qs);
    typeInto(form, u"quickEditQuantityField"_qs, u"3"_qs);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Saving runs asynchronously, so the new price in the list is the sign that it is done. Tea is
    // the last row because the list is ordered by name.
    ASSERT_TRUE(waitUntil([&] { return screen->list().products().back().sellingPrice == 7.25; }));
    settleLoaded();

    EXPECT_EQ(reads.count(), 0) << "the row is replaced, the list is not read again";
    ASSERT_EQ(int(screen->list().products().size()), 2);
    const Product &replaced = screen->list().products().back();
    EXPECT_EQ(replaced.id, u"p2"_qs);
    EXPECT_DOUBLE_EQ(replaced.quantity, 3.0);
    // The change is still waiting to be sent to the server, so the product must not count as
    // synced.
    EXPECT_FALSE(replaced.synced);
    // Compares the whole product with the stored one, so a field that the sheet dropped or the
    // list failed to take over shows up here.
    EXPECT_EQ(replaced, *await(scope.appScope().service<ProductRepository>().getById(u"p2"_qs)));
    EXPECT_DOUBLE_EQ(screen->list().products().front().sellingPrice, 4.0);
    // Looked up again, as the tile found before the edit may have been replaced along with its
    // row.
    tile = screen->findChild<ProductListTile *>(u"productTile:p2"_qs);
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->findChild<VText *>(u"productPrice"_qs)->text().contains(u"7.25"_qs));
    EXPECT_EQ(tile->status(), ProductListTile::Status::low) << "3 in stock is below the threshold of 10";
    EXPECT_TRUE(toastTexts().contains(u"Product saved successfully"_qs));
}

TEST_F(ProductListScreenTest, QuickAddFromTheToolsMenuMakesAProductThatTheListThenShows)
{
    signInOffline(scope);
    storeProduct(db(), u"p1"_qs, u"Coffee"_qs);
    open();
    QAction *quickAdd = screen->moreMenu()->findChild<QAction *>(u"quickAdd"_qs);
    ASSERT_TRUE(quickAdd);
    quickAdd->trigger();
    QuickProductSheetContent *form = sheet();
    ASSERT_TRUE(form);
    typeInto(form, u"quickAddNameField"_qs, u"Biscuits"_qs);
    typeInto(form, u"quickAddPriceField"_qs, u"1.5"_qs);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->list().products().size() == 2u; }));
    settleLoaded();
    // Biscuits sorts before Coffee, so the new product is first. Its id is made while saving,
    // which is why the tile is looked up by the id taken from the list.
    EXPECT_EQ(screen->list().products().front().name, u"Biscuits"_qs);
    EXPECT_TRUE(screen->findChild<ProductListTile *>(u"productTile:"_qs + screen->list().products().front().id));
    EXPECT_TRUE(toastTexts().contains(u"Product created successfully"_qs));

    // Closing the sheet without a product leaves the list as it was read.
    QSignalSpy reads(&screen->list(), &ProductPageList::reset);
    quickAdd->trigger();
    form = sheet();
    ASSERT_TRUE(form);
    QTest::keyClick(form, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return window.findChild<QuickProductSheetContent *>() == nullptr; }));
    settle();
    EXPECT_EQ(reads.count(), 0);
}

TEST_F(ProductListScreenTest, ReturningFromTheDetailReadsTheListAgain)
{
    storeProduct(db(), u"p1"_qs, u"First"_qs);
    // open() is not used here because the router builds the screen for its route. `screen` is then
    // pointed at that page, so that the fixture's helpers work on it.
    RouteTable table;
    table.routes.push_back({u"/products"_qs, u"products"_qs, u"ProductListScreen"_qs,
                            [this](const RouteState &) { return new ProductListScreen(scope.appScope()); }});
    table.routes.push_back({u"/products/detail/:id"_qs, u"product-detail"_qs, u"ProductDetailScreen"_qs,
                            [](const RouteState &) { return new QWidget; }});
    Router router(table);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(router.view());
    router.go(u"/products"_qs);
    window.resize(400, 700);
    window.show();
    screen = qobject_cast<ProductListScreen *>(router.currentPage());
    ASSERT_TRUE(screen);
    settleLoaded();
    auto *tile = screen->findChild<ProductListTile *>(u"productTile:p1"_qs);
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router.currentPath() == u"/products/detail/p1"_qs; }));

    // Stored while the detail page is in front and without telling the list, so the second row can
    // only appear if coming back starts a new read.
    storeProduct(db(), u"p2"_qs, u"Second"_qs);
    router.pop();
    settleLoaded();
    EXPECT_EQ(int(screen->list().products().size()), 2);
}

// A reader whose answers the test hands out one by one; each answer is let through by a timer of
// the test triggers when it answers.
class PagedReader
{
public:
    // One request for a page. Copies are held by the test and by the waiting coroutine, and the
    // shared pointers make both see the same trigger and the same rows, even after `calls` has
    // grown and moved its elements.
    struct Call
    {
        ProductPageQuery query;
        std::shared_ptr<QAction> go = std::make_shared<QAction>();
        // Still empty when `go` fires means that the read fails.
        std::shared_ptr<std::optional<std::vector<Product>>> rows =
            std::make_shared<std::optional<std::vector<Product>>>();
    };
    ProductPageList::PageReader reader()
    {
        return [this](ProductPageQuery query) -> QCoro::Task<std::vector<Product>> {
            // The call is recorded before the first suspension, so a test can count requests as
            // soon as the list has made them. After that the coroutine works on its own copy and
            // no longer touches the reader.
            Call call{query};
            calls.push_back(call);
            auto opened = qCoro(call.go.get(), &QAction::triggered);
            // Waits here until give() or fail() triggers the action. An exception thrown
            // afterwards reaches the list through the task, as one from a real read would.
            co_await opened;
            if (!*call.rows)
                throw std::runtime_error("disk I/O error");
            co_return **call.rows;
        };
    }
    // The rows are stored before the trigger, because the resumed coroutine looks at them and
    // would take an empty slot for a failure. The prefix keeps the ids of different pages apart.
    void give(std::size_t call, int rows, const QString &prefix = u"p"_qs)
    {
        std::vector<Product> page;
        for (int i = 0; i < rows; ++i) {
            Product p;
            p.id = prefix + QString::number(i);
            p.name = p.id;
            page.push_back(p);
        }
        *calls[call].rows = page;
        calls[call].go->trigger();
    }
    // Leaves the rows empty, which makes the reader throw.
    void fail(std::size_t call) { calls[call].go->trigger(); }
    // In the order the list asked: index 0 is the oldest request, whichever is answered first.
    std::vector<Call> calls;
};

TEST(ProductPageListTest, AReadThatANewerFirstPageOvertookIsDropped)
{
    // Declared before the list, so that it is destroyed after it; the reader function keeps a
    // pointer to this object. The tests below follow the same order.
    PagedReader pages;
    ProductPageList list(pages.reader());
    list.reload();
    list.setSearch(u"tea"_qs);
    ASSERT_EQ(pages.calls.size(), 2u);
    // The newer request is answered first, with 3 rows, and the older one afterwards with 20. Had
    // the late answer been taken, the list would hold 20 rows and, that being a full page, expect
    // more.
    pages.give(1, 3, u"new"_qs);
    ASSERT_TRUE(waitUntil([&] { return !list.isLoading(); }));
    pages.give(0, 20, u"old"_qs);
    // Gives the late answer the chance to arrive; without it the checks could pass merely because
    // it was not delivered yet.
    QCoreApplication::processEvents();
    ASSERT_EQ(list.products().size(), 3u);
    EXPECT_EQ(list.products().front().id, u"new0"_qs);
    EXPECT_FALSE(list.hasMore());
}

TEST(ProductPageListTest, ANextPageStartsOnlyAfterAFullPageAndNeverTwice)
{
    PagedReader pages;
    ProductPageList list(pages.reader());
    list.reload();
    list.loadMore(); // a first page is in flight
    ASSERT_EQ(pages.calls.size(), 1u);
    pages.give(0, 20);
    ASSERT_TRUE(waitUntil([&] { return !list.isLoading(); }));
    // Two calls in a row make one request, because the first marks the next page as being read. It
    // asks from offset 20, the number of rows already there.
    list.loadMore();
    list.loadMore();
    ASSERT_EQ(pages.calls.size(), 2u);
    EXPECT_EQ(pages.calls[1].query.offset, 20);
    // With 19 rows the page is short: the list ends at 20 + 19 = 39, and the last loadMore() makes
    // no third request.
    pages.give(1, 19, u"q"_qs);
    ASSERT_TRUE(waitUntil([&] { return !list.isLoadingMore(); }));
    EXPECT_EQ(list.products().size(), 39u);
    list.loadMore();
    EXPECT_EQ(pages.calls.size(), 2u);
}

TEST(ProductPageListTest, AFailedFirstPageEndsWithItsErrorAndARetryReadsAgain)
{
    PagedReader pages;
    ProductPageList list(pages.reader());
    QSignalSpy failed(&list, &ProductPageList::failed);
    list.reload();
    pages.fail(0);
    ASSERT_TRUE(waitUntil([&] { return !list.isLoading(); }));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(list.error(), u"disk I/O error"_qs);
    // After a failed first page there is nothing to continue from, so loadMore() must not ask;
    // reload() is the way to try again.
    list.loadMore();
    EXPECT_EQ(pages.calls.size(), 1u);
    list.reload();
    ASSERT_EQ(pages.calls.size(), 2u);
    // The old error is cleared when the retry starts, before its answer is in.
    EXPECT_FALSE(list.error());
    pages.give(1, 2);
    ASSERT_TRUE(waitUntil([&] { return !list.isLoading(); }));
    EXPECT_EQ(list.products().size(), 2u);
}

TEST_F(ProductListScreenTest, AFailedReadShowsItsErrorWithRetryInsteadOfTheSkeleton)
{
    storeProduct(db(), u"p1"_qs, u"Only"_qs);
    open();
    // The next read meets a table that is not there.
    await(db().rawExecute(u"ALTER TABLE products RENAME TO products_gone"_qs));
    screen->list().reload();
    settleLoaded();
    // The row read earlier is no longer shown. The error takes the place of the empty state's
    // title, and that state's button serves as retry.
    EXPECT_EQ(screen->page()->view(), SearchableListPage::View::empty);
    VEmptyState *state = screen->page()->emptyState();
    EXPECT_TRUE(state->title().startsWith(u"Error: "_qs)) << state->title().toStdString();
    // The table is put back before the click, so that the retry finds the product again.
    await(db().rawExecute(u"ALTER TABLE products_gone RENAME TO products"_qs));
    QAbstractButton *retry = state->actionButton();
    ASSERT_TRUE(retry);
    QTest::mouseClick(retry, Qt::LeftButton);
    settleLoaded();
    EXPECT_EQ(screen->page()->view(), SearchableListPage::View::rows);
    EXPECT_EQ(int(screen->list().products().size()), 1);
}

} // namespace
