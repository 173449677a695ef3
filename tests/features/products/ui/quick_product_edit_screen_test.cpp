/*
 * Drives the bulk product editing screen against a temporary database and checks what reaches the
 * grid, the products table and the sync queue. Rows are put straight into the database, the screen
 * loads them on request, cells are changed through the model or a real cell editor, and a save is
 * judged by its toast, the stored products and the queued changes. The fixture's scope, window and
 * screen pointer are shared by the helpers, and a test must open the screen before it uses a
 * helper that looks inside it. Loads and saves end asynchronously, so the press helpers wait for
 * the screen's flags before anything is compared.
 */
#include "features/products/ui/screens/quick_product_edit_screen.h"

#include "catalogue_writes.h"
#include "features/brands/catalogue_screen_driving.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/router/router.h"
#include "core/storage/preferences.h"
#include "features/products/data/product_repository.h"
#include "features/products/ui/grid/product_edit_model.h"
#include "features/products/ui/grid/product_grid_view.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_toast.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace CatalogueScreenDriving;

namespace {

// The screen over a window, on a signed-in shop where nothing answers and the engine is paused.
class QuickProductEditScreenTest : public ::testing::Test
{
protected:
    void SetUp() override { signInOffline(scope); }
    // The layout direction belongs to the whole application, so a test that switches to
    // right-to-left would pass it on to later tests. Resetting here also covers a test that
    // returned early on a failed ASSERT.
    void TearDown() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    AppDatabase &db() { return scope.database(); }
    ProductRepository &products() { return scope.appScope().service<ProductRepository>(); }

    // Inserts through the database rather than ProductRepository, so a test starts with rows
    // already in the table and no product edit has been made. A missing code is stored as none,
    // not as an empty text.
    void store(const QString &id, const QString &name, double price, double quantity,
               std::optional<QString> code = std::nullopt)
    {
        auto row = ProductsCompanion::insert(id, name, price);
        row.quantity = quantity;
        row.code = code;
        await(db().insert(row));
    }
    // Reads the product back from the repository, so a check sees what was written and not what
    // the grid shows. The product must exist, because the result is unwrapped without a test.
    Product stored(const QString &id) { return await(products().getById(id)).value(); }

    // Call this once per test: it installs a layout on the fixture's window, and a Qt widget
    // accepts only one. The size matters to tests that need the rows to overflow the view.
    void open(QSize size = {1280, 800})
    {
        screen = new QuickProductEditScreen(scope.appScope());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the screen to the layout makes the window its parent and owner, so the raw
        // pointer in the fixture must not be deleted except by a test that also clears it.
        layout->addWidget(screen);
        window.resize(size);
        window.show();
        settle();
    }
    // The screen pushed over the product list, as the tools menu opens it.
    std::unique_ptr<Router> openOverTheList()
    {
        RouteTable table;
        table.routes.push_back(
            {u"/products"_qs, u"products"_qs, u"ProductListScreen"_qs, [](const RouteState &) { return new QWidget; }});
        // The page is built when the route is pushed, not here, so the lambda captures the fixture
        // and reads its scope at that moment.
        table.routes.push_back({u"/products/quick-edit"_qs, u"product-quick-edit"_qs, u"QuickProductEditScreen"_qs,
                                [this](const RouteState &) { return new QuickProductEditScreen(scope.appScope()); }});
        auto router = std::make_unique<Router>(table);
        (new QVBoxLayout(&window))->addWidget(router->view());
        window.resize(1280, 800);
        window.show();
        // The list goes in first, so that the edit screen has a page beneath it to return to.
        // Without it the tests of leaving would have no path to check.
        router->go(u"/products"_qs);
        router->push(u"/products/quick-edit"_qs);
        settle();
        // The cast gives null when the page on top is not the edit screen, which is why callers
        // assert on the pointer before using it. The caller must also hold on to the returned
        // router while it works with the page.
        screen = qobject_cast<QuickProductEditScreen *>(router->currentPage());
        return router;
    }
    // Finds a child of the screen by object name and type. A missing control is recorded with
    // EXPECT, since ASSERT cannot be used in a function that returns a value, and the null pointer
    // still goes back to the caller.
    template <class T> T *control(const char *name)
    {
        T *found = screen->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Suits only a load that starts without a question. With modified rows the screen asks first,
    // so those tests press the button themselves and answer the dialog. A failed ASSERT here ends
    // this helper, not the calling test.
    void pressLoad()
    {
        press(control<VButton>("quickEditLoadButton"));
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        settle();
    }
    void pressSave()
    {
        press(control<VButton>("quickEditSaveButton"));
        // A save without failures is followed by a new read of the first page, so waiting for the
        // saving flag alone could compare rows that are about to be replaced.
        ASSERT_TRUE(waitUntil([&] { return !screen->isSaving() && !screen->isLoading(); }));
        settle();
    }
    void pressChip(const QString &key)
    {
        auto *chip = screen->findChild<QAbstractButton *>(u"stockChip:"_qs + key);
        ASSERT_TRUE(chip) << key.toStdString();
        press(chip);
    }
    // Gives the names in the model's row order, so comparing the whole list checks the sort order
    // as well as which products are shown.
    QStringList rowNames()
    {
        QStringList names;
        ProductEditModel &model = screen->model();
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.data(model.indexOf(row, u"name")).toString();
        return names;
    }
    // Gives -1 when no row has the name. With equal names it finds the first, so the tests use
    // distinct ones.
    int rowOf(const QString &name) { return int(rowNames().indexOf(name)); }
    // Types into a cell as the grid's editor hands the text to the model.
    void type(const QString &name, const QString &key, const QString &text)
    {
        // The row is looked up by name on each call, because a load may have moved it since the
        // last edit.
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        ASSERT_TRUE(screen->model().setData(screen->model().indexOf(row, key), text));
    }
    // Types into a cell's own editor, key by key, as a user does.
    void typeInCell(const QString &name, const QString &key, const QString &text)
    {
        const QModelIndex cell = screen->model().indexOf(rowOf(name), key);
        ASSERT_TRUE(cell.isValid()) << name.toStdString();
        // The cell is made current before editing starts, as a click or the arrow keys would do,
        // and the editor that opens is then taken from the grid.
        screen->grid()->setCurrentIndex(cell);
        screen->grid()->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(screen->grid()->openEditor());
        ASSERT_TRUE(editor) << key.toStdString();
        // Selecting everything makes the first key replace the old value. Otherwise 11.5 would be
        // added to the text already in the cell. No Enter follows, so the typed text has to count
        // while the editor is still open.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        settle();
    }
    bool modified(const QString &name) { return screen->model().isModified(rowOf(name)); }
    // Qt lists children in the order they were added, so the last toast found is taken as the
    // newest. Gives null when none is shown.
    VToast *lastToastWidget()
    {
        const auto toasts = window.findChildren<VToast *>();
        return toasts.isEmpty() ? nullptr : toasts.back();
    }
    // Keeps only product updates, so that other queued changes do not disturb the counts. One
    // entry is expected for each product a save has written.
    std::vector<SyncQueueData> updatesQueued()
    {
        std::vector<SyncQueueData> updates;
        for (const SyncQueueData &change : queuedChanges(scope))
            if (change.endpoint == u"/product/update")
                updates.push_back(change);
        return updates;
    }

    // Members are destroyed in reverse order, so the window and the screen inside it go before the
    // scope whose services the screen uses. Keep the scope declared first.
    TestScope scope;
    QWidget window;
    // Not owned here: the window deletes the screen as its child. It stays null until one of the
    // open helpers has run.
    QuickProductEditScreen *screen = nullptr;
};

} // namespace

TEST_F(QuickProductEditScreenTest, opensEmptyAndReadsNothingUntilLoadProducts)
{
    store(u"p1"_qs, u"Tea"_qs, 10, 3);
    open();
    // The area is a stack whose current page tells the state of the screen: the empty state before
    // a load, the grid after one, and the failure page when a read failed.
    auto *area = control<QStackedWidget>("quickEditArea");
    EXPECT_EQ(area->currentWidget()->objectName(), u"quickEditEmpty"_qs);
    EXPECT_EQ(screen->model().rowCount(), 0);
    EXPECT_FALSE(control<QWidget>("quickEditFooter")->isVisible());

    pressChip(u"low_stock"_qs);
    settle();
    EXPECT_EQ(screen->model().rowCount(), 0) << "a filter only changes what the next load reads";
    // The empty state has a load button of its own, and this checks that it starts the same read
    // as the one in the toolbar.
    press(control<VEmptyState>("quickEditEmpty")->actionButton());
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    settle();
    // Tea has a quantity of 3, which the low stock chip pressed above lets through, so this load
    // also shows that the choice was remembered.
    EXPECT_EQ(rowNames(), QStringList{u"Tea"_qs});
    EXPECT_EQ(area->currentWidget()->objectName(), u"quickEditGrid"_qs);
    EXPECT_TRUE(control<QWidget>("quickEditFooter")->isVisible());
    EXPECT_EQ(control<VText>("quickEditFooterCount")->text(), u"1 products"_qs);
    EXPECT_EQ(control<VText>("quickEditEndLine")->text(), u"1 products"_qs);
}

// The chips split the quantities at 0 and 5: in stock is above 5, low stock is above 0 up to and
// including 5, and out of stock is exactly 0. So 5 counts as low, 5.5 as in stock, and -2 appears
// only under All.
TEST_F(QuickProductEditScreenTest, theStockChipsKeepProductsByTheFixedBoundOfFive)
{
    store(u"p1"_qs, u"A five"_qs, 1, 5);
    store(u"p2"_qs, u"B five and a half"_qs, 1, 5.5);
    store(u"p3"_qs, u"C none"_qs, 1, 0);
    store(u"p4"_qs, u"D owed"_qs, 1, -2);
    // The shop's low-stock threshold does not move the chips' bound.
    scope.preferences().setString(u"low_stock_threshold"_qs, u"10"_qs);
    open();
    struct Case
    {
        const char *chip;
        QStringList shown;
    };
    const Case cases[] = {
        {"all", {u"A five"_qs, u"B five and a half"_qs, u"C none"_qs, u"D owed"_qs}},
        {"in_stock", {u"B five and a half"_qs}},
        {"low_stock", {u"A five"_qs}},
        {"out_of_stock", {u"C none"_qs}},
    };
    // One screen goes through the chips in turn, so each load must also replace the rows of the
    // one before it.
    for (const Case &c : cases) {
        pressChip(QString::fromLatin1(c.chip));
        pressLoad();
        EXPECT_EQ(rowNames(), c.shown) << c.chip;
        EXPECT_EQ(screen->stockFilter(), QString::fromLatin1(c.chip));
    }
}

// The filter applies to rows after a page has been read. P01 to P20 give ten matches and P21 to
// P40 ten more, so the load stops after two pages with twenty rows, the last being P39.
TEST_F(QuickProductEditScreenTest, aFilteredLoadReadsOnUntilItHasTwentyRowsAndScrollingReadsTheRest)
{
    // Sixty products by name; the odd ones are out of stock, so each page of 20 holds ten.
    for (int i = 1; i <= 60; ++i)
        store(u"p%1"_qs.arg(i, 2, 10, QChar(u'0')), u"P%1"_qs.arg(i, 2, 10, QChar(u'0')), 1, i % 2 ? 0 : 9);
    // The small window makes twenty rows taller than the view, so there is a scroll bar to move
    // further down.
    open({420, 520});
    pressChip(u"out_of_stock"_qs);
    pressLoad();
    QStringList expected;
    // Numbers are padded to two digits in the names, so sorting by name is also sorting by number.
    // Without the zero, P10 would come before P2.
    for (int i = 1; i <= 39; i += 2)
        expected << u"P%1"_qs.arg(i, 2, 10, QChar(u'0'));
    EXPECT_EQ(rowNames(), expected) << "two pages read to add twenty rows";
    // The offset counts products read from the table, not rows kept by the filter: 40 were read to
    // show 20. Counting shown rows instead would make the next page start too early and repeat
    // products.
    EXPECT_EQ(screen->offset(), 40);
    EXPECT_TRUE(screen->hasMore());
    // The plus sign stands while there may be more to read. Once the end is known, the footer
    // gives the plain count.
    EXPECT_EQ(control<VText>("quickEditFooterCount")->text(), u"20+ products"_qs);

    // Scrolling to the end reads the third page and, having added only ten, the empty fourth.
    QScrollBar *bar = screen->grid()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the rows overflow the view";
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitUntil([&] { return !screen->hasMore() && !screen->isLoadingMore(); }));
    settle();
    EXPECT_EQ(screen->model().rowCount(), 30);
    EXPECT_EQ(rowNames().last(), u"P59"_qs);
    // The empty fourth page adds nothing to the offset, so it ends at the 60 products that exist.
    // That empty page is also what tells the screen there is no more.
    EXPECT_EQ(screen->offset(), 60);
    EXPECT_EQ(control<VText>("quickEditFooterCount")->text(), u"30 products"_qs);
    EXPECT_TRUE(control<VText>("quickEditEndLine")->isVisible());
}

TEST_F(QuickProductEditScreenTest, theSearchAndTheCategoryActAtTheNextLoad)
{
    await(db().insert(CategoriesCompanion::insert(u"cat-drinks"_qs, u"Drinks"_qs)));
    store(u"p1"_qs, u"Black tea"_qs, 10, 3);
    store(u"p2"_qs, u"Green tea"_qs, 10, 3);
    store(u"p3"_qs, u"Coffee"_qs, 10, 3);
    // The store helper has no category, so the two drinks are assigned directly in the table
    // before the screen opens.
    await(db().rawExecute(u"UPDATE products SET category_id = 'cat-drinks' WHERE id IN ('p2', 'p3')"_qs));
    open();
    pressLoad();
    ASSERT_EQ(screen->model().rowCount(), 3);

    auto *category = control<QWidget>("quickEditCategory")->findChild<QComboBox *>();
    // The category list is read separately from the products, so it is awaited by its item count
    // before an entry is chosen by index.
    ASSERT_TRUE(waitUntil([&] { return category->count() == 2; })) << "All and the one category";
    EXPECT_EQ(category->itemText(0), u"All"_qs);
    // Changing the index in code does not emit activated, which Qt keeps for a choice made by the
    // user. The signal is emitted by hand so that the screen learns of the choice.
    category->setCurrentIndex(1);
    emit category->activated(1);
    auto *search = control<VSearchBar>("quickEditSearch");
    typeKeys(search->lineEdit(), u"tea"_qs);
    settle();
    EXPECT_EQ(screen->model().rowCount(), 3) << "the rows on screen stay until the next load";

    pressLoad();
    // Both conditions must hold: the search alone would keep Black tea and Green tea, the category
    // alone Green tea and Coffee, and only Green tea is in both.
    EXPECT_EQ(rowNames(), QStringList{u"Green tea"_qs});
    press(search->clearButton());
    category->setCurrentIndex(0);
    emit category->activated(0);
    pressLoad();
    EXPECT_EQ(rowNames(), (QStringList{u"Black tea"_qs, u"Coffee"_qs, u"Green tea"_qs}));
}

TEST_F(QuickProductEditScreenTest, aFailedReadEndsLoadingWithItsErrorAndRetryReadsAgain)
{
    store(u"p1"_qs, u"Tea"_qs, 10, 3);
    open();
    // With the table renamed, the read fails with a real database error, while the rows are kept
    // for the retry.
    await(db().rawExecute(u"ALTER TABLE products RENAME TO products_away"_qs));
    pressLoad();
    auto *failed = control<VEmptyState>("quickEditFailed");
    EXPECT_EQ(control<QStackedWidget>("quickEditArea")->currentWidget(), failed);
    EXPECT_TRUE(failed->title().startsWith(u"Error: "_qs)) << failed->title().toStdString();
    // The database's own message names the table it could not find, so this shows that the cause
    // of the failure reaches the user.
    EXPECT_TRUE(failed->title().contains(u"products"_qs));
    EXPECT_TRUE(control<VButton>("quickEditLoadButton")->isEnabled()) << "loading has ended";

    // The table has to be back before the retry is pressed, or the second read would fail like the
    // first.
    await(db().rawExecute(u"ALTER TABLE products_away RENAME TO products"_qs));
    press(failed->actionButton());
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    settle();
    EXPECT_EQ(rowNames(), QStringList{u"Tea"_qs});
    EXPECT_FALSE(screen->pageError().has_value());
}

// Three rows edited, the second refused by the database: the snack bar tells both counts on the
// error colour, only the refused row stays modified, and a second save sends only that row.
TEST_F(QuickProductEditScreenTest, aPartlyFailedSaveKeepsOnlyTheFailedRowModified)
{
    struct Case
    {
        Qt::LayoutDirection direction;
        const char *partly;
        const char *rest;
    };
    // The messages follow the layout direction, so the same steps run once for the English texts
    // and once for the Arabic ones.
    for (const Case &c : {Case{Qt::LeftToRight, "2 products updated • 1 Error", "1 products updated"},
                          Case{Qt::RightToLeft, "تم تحديث 2 منتج • 1 خطأ", "تم تحديث 1 منتج"}}) {
        // Each pass has a shop of its own, so the products, the trigger and the queued changes of
        // the first pass cannot affect the counts of the second.
        TestScope shop;
        signInOffline(shop);
        QGuiApplication::setLayoutDirection(c.direction);
        auto row = [&](const char *id, const char *name, double price, const char *code) {
            auto r = ProductsCompanion::insert(QString::fromLatin1(id), QString::fromLatin1(name), price);
            r.quantity = 5.0;
            r.code = QString::fromLatin1(code);
            await(shop.database().insert(r));
        };
        // The names sort as they are inserted, so rows 0 to 3 are Apple, Banana, Cherry and Date,
        // and the edits below can go by row number. Date is never edited and serves as the
        // untouched row.
        row("p-a", "Apple", 10, "A-1");
        row("p-b", "Banana", 12.5, "B-1");
        row("p-c", "Cherry", 12.3456, "C-1");
        row("p-d", "Date", 12.3456, "D-1");
        // The trigger aborts an update of Banana alone, which fails one row in the middle of the
        // save while the rows before and after it can still be written.
        await(shop.database().rawExecute(u"CREATE TRIGGER refuse_b BEFORE UPDATE ON products WHEN OLD.id = 'p-b' "
                                         u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_qs));

        QWidget host;
        auto *edit = new QuickProductEditScreen(shop.appScope());
        (new QVBoxLayout(&host))->addWidget(edit);
        host.resize(1280, 800);
        host.show();
        settle();
        press(edit->findChild<VButton *>(u"quickEditLoadButton"_qs));
        ASSERT_TRUE(waitUntil([&] { return !edit->isLoading(); }));
        ProductEditModel &model = edit->model();
        ASSERT_EQ(model.rowCount(), 4);
        EXPECT_EQ(model.modifiedCount(), 0) << "12.3456 is shown as it is and is not a change";
        model.setData(model.indexOf(0, u"sellingPrice"), u"11"_qs);
        model.setData(model.indexOf(1, u"sellingPrice"), u"13"_qs);
        model.setData(model.indexOf(2, u"code"), QString());
        model.setData(model.indexOf(2, u"quantity"), u"2.5"_qs);
        // Four cells were changed but Cherry has two of them, so the count is of rows, not of
        // cells.
        EXPECT_EQ(model.modifiedCount(), 3);
        EXPECT_EQ(edit->findChild<QWidget *>(u"quickEditFooterModified"_qs)->accessibleName(),
                  c.direction == Qt::LeftToRight ? u"3 modified"_qs : u"3 معدل"_qs);

        press(edit->findChild<VButton *>(u"quickEditSaveButton"_qs));
        ASSERT_TRUE(waitUntil([&] { return !edit->isSaving(); }));
        settle();
        auto toasts = host.findChildren<VToast *>();
        ASSERT_FALSE(toasts.isEmpty());
        // Apple and Cherry were written and Banana was refused, which gives two updates and one
        // error.
        EXPECT_EQ(toasts.back()->message(), QString::fromUtf8(c.partly));
        EXPECT_EQ(toasts.back()->kind(), VToastKind::danger);
        ASSERT_EQ(model.rowCount(), 4) << "the rows stay after a failure";
        EXPECT_FALSE(model.isModified(0));
        EXPECT_TRUE(model.isModified(1));
        EXPECT_FALSE(model.isModified(2));
        EXPECT_EQ(model.modifiedCount(), 1);
        EXPECT_EQ(model.valuesAt(2).code, u"C-1"_qs) << "the blanked code shows the code it kept";

        auto cherry = await(shop.appScope().service<ProductRepository>().getById(u"p-c"_qs));
        EXPECT_EQ(cherry->code, std::optional<QString>(u"C-1"_qs));
        // The blank code did not stop the rest of the row: the quantity was saved while the code
        // kept its stored value.
        EXPECT_EQ(cherry->quantity, 2.5);
        EXPECT_EQ(cherry->sellingPrice, 12.3456) << "an untouched price is not rounded";
        EXPECT_EQ(queuedChanges(shop).size(), 2u) << "the untouched row is not written";

        await(shop.database().rawExecute(u"DROP TRIGGER refuse_b"_qs));
        // The count is taken after the partly failed save, so the difference shows what the second
        // save alone has queued.
        const std::size_t before = queuedChanges(shop).size();
        press(edit->findChild<VButton *>(u"quickEditSaveButton"_qs));
        // Nothing fails this time, so the first page is read again after the save, and that read
        // has to end too before the model is checked.
        ASSERT_TRUE(waitUntil([&] { return !edit->isSaving() && !edit->isLoading(); }));
        settle();
        toasts = host.findChildren<VToast *>();
        EXPECT_EQ(toasts.back()->message(), QString::fromUtf8(c.rest));
        EXPECT_EQ(toasts.back()->kind(), VToastKind::ok);
        const auto queued = queuedChanges(shop);
        ASSERT_EQ(queued.size(), before + 1) << "only the refused row is sent again";
        EXPECT_EQ(queued.back().entityId, u"p-b"_qs);
        EXPECT_EQ(model.modifiedCount(), 0);
        EXPECT_EQ(await(shop.appScope().service<ProductRepository>().getById(u"p-b"_qs))->sellingPrice, 13);
    }
}

TEST_F(QuickProductEditScreenTest, saveWithNothingModifiedSaysSoAndWritesNothing)
{
    // The price has more than two decimals on purpose: if showing it rounded it, the untouched row
    // could look modified and be written.
    store(u"p1"_qs, u"Tea"_qs, 12.3456, 5);
    open();
    pressLoad();
    pressSave();
    EXPECT_EQ(lastToast(&window), u"No rows to save"_qs);
    EXPECT_TRUE(updatesQueued().empty());
}

TEST_F(QuickProductEditScreenTest, aFullSaveWritesEveryModifiedRowAndShowsTheFirstPageAgain)
{
    store(u"p1"_qs, u"Tea"_qs, 10, 5, u"T-1"_qs);
    store(u"p2"_qs, u"Coffee"_qs, 20, 5);
    open();
    pressLoad();
    // These edits go through the real cell editors, where other tests hand the text to the model,
    // so the whole path from key press to modified row is covered.
    typeInCell(u"Tea"_qs, u"sellingPrice"_qs, u"11.5"_qs);
    typeInCell(u"Coffee"_qs, u"quantity"_qs, u"7"_qs);
    EXPECT_EQ(control<QWidget>("quickEditFooterModified")->accessibleName(), u"2 modified"_qs);
    QWidget *badge = control<QWidget>("quickEditModifiedBadge");
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->accessibleName(), u"2"_qs);
    // The delta is the new quantity less the loaded one: 7 - 5 = 2.
    EXPECT_EQ(
        screen->model().data(screen->model().indexOf(rowOf(u"Coffee"_qs), u"quantity"), ProductGridModel::DeltaRole),
        QVariant(2.0));
    pressSave();
    EXPECT_EQ(lastToast(&window), u"2 products updated"_qs);
    EXPECT_EQ(lastToastWidget()->kind(), VToastKind::ok);
    EXPECT_EQ(screen->model().modifiedCount(), 0);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_FALSE(control<QWidget>("quickEditFooterModified")->isVisible());
    // The typed text was 11.5, so the two decimals show that the cell was filled again from the
    // stored price and does not still hold the typing.
    EXPECT_EQ(screen->model().valuesAt(rowOf(u"Tea"_qs)).sellingPrice, u"11.50"_qs) << "read again";
    EXPECT_EQ(stored(u"p1"_qs).sellingPrice, 11.5);
    EXPECT_EQ(stored(u"p1"_qs).code, std::optional<QString>(u"T-1"_qs));
    EXPECT_EQ(stored(u"p2"_qs).quantity, 7);
    EXPECT_EQ(updatesQueued().size(), 2u);
}

TEST_F(QuickProductEditScreenTest, leavingOrLoadingAgainWithModifiedRowsAsksFirst)
{
    store(u"p1"_qs, u"Tea"_qs, 10, 5);
    std::unique_ptr<Router> router = openOverTheList();
    ASSERT_TRUE(screen);
    pressLoad();

    // Waits for the question, answers it and waits until the dialog is gone. The dialog must have
    // left the window before the next question, or the next search could find the old one.
    auto answer = [&](bool confirm) {
        EXPECT_TRUE(waitUntil([&] { return window.findChild<VConfirmDialog *>() != nullptr; }));
        auto *dialog = window.findChild<VConfirmDialog *>();
        // EXPECT does not stop the lambda, so a dialog that never appeared has to be handled here
        // before the pointer is used.
        if (!dialog)
            return;
        EXPECT_EQ(dialog->title(), u"Unsaved changes"_qs);
        press(confirm ? dialog->confirmButton() : dialog->cancelButton());
        EXPECT_TRUE(waitUntil([&] { return window.findChild<VConfirmDialog *>() == nullptr; }));
        settle();
    };

    type(u"Tea"_qs, u"sellingPrice"_qs, u"11"_qs);
    press(control<VButton>("quickEditLoadButton"));
    answer(false);
    EXPECT_TRUE(modified(u"Tea"_qs)) << "kept when the question is declined";
    press(control<VButton>("quickEditLoadButton"));
    answer(true);
    // The row count is part of the condition, so that the wait ends with the loaded row in place
    // and not in a moment when the grid is empty.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->model().rowCount() == 1; }));
    EXPECT_EQ(screen->model().modifiedCount(), 0);
    // The unsaved 11 was given up and the stored price is shown again.
    EXPECT_EQ(screen->model().valuesAt(0).sellingPrice, u"10.00"_qs);

    type(u"Tea"_qs, u"sellingPrice"_qs, u"12"_qs);
    press(control<VIconButton>("quickEditBackButton"));
    answer(false);
    EXPECT_EQ(router->currentPath(), u"/products/quick-edit"_qs);
    // The shell's navigation asks the same question.
    auto navigating = router->goAsked(u"/products"_qs);
    answer(false);
    EXPECT_EQ(router->stackPaths(), (QStringList{u"/products"_qs, u"/products/quick-edit"_qs}));
    // Escape reaches the screen from the grid, when no cell is being edited.
    QTest::keyClick(screen->grid(), Qt::Key_Escape);
    answer(true);
    EXPECT_EQ(router->currentPath(), u"/products"_qs);
    EXPECT_EQ(stored(u"p1"_qs).sellingPrice, 10) << "nothing was written";
}

TEST_F(QuickProductEditScreenTest, leavingWithoutModifiedRowsAsksNothing)
{
    std::unique_ptr<Router> router = openOverTheList();
    ASSERT_TRUE(screen);
    // No product was loaded, so there is nothing to lose and Escape leads straight back to the
    // list.
    QTest::keyClick(screen, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() == u"/products"_qs; }));
    EXPECT_EQ(window.findChild<VConfirmDialog *>(), nullptr);
}

TEST_F(QuickProductEditScreenTest, theStoredColumnChoiceSetsTheGridColumns)
{
    struct Case
    {
        const char *stored;
        QStringList shown;
    };
    // The name and the selling price are shown whatever is stored. Unknown keys are left out, the
    // order is the grid's and not the stored one, and JSON that is not an array gives the starting
    // set.
    const Case cases[] = {
        {"[]", {u"name"_qs, u"sellingPrice"_qs}},
        {"[\"brand\",\"nope\",\"code\"]", {u"name"_qs, u"code"_qs, u"sellingPrice"_qs, u"brand"_qs}},
        {"{\"code\":1}",
         {u"name"_qs, u"code"_qs, u"sellingPrice"_qs, u"purchasePrice"_qs, u"quantity"_qs, u"category"_qs}},
    };
    for (const Case &c : cases) {
        scope.preferences().setString(u"qpd_visible_cols"_qs, QString::fromLatin1(c.stored));
        // The columns are compared right after construction, so the stored choice must already
        // have been applied by then. The preference has to be written before the screen is built.
        auto edit = std::make_unique<QuickProductEditScreen>(scope.appScope());
        QStringList shown;
        for (const ProductGridColumn *column : edit->model().shownColumns())
            shown << column->key;
        EXPECT_EQ(shown, c.shown) << c.stored;
    }
    settle();
}

TEST_F(QuickProductEditScreenTest, theColumnsDialogChoosesTheShownColumnsAndStoresThem)
{
    open();
    press(control<VIconButton>("quickEditColumnsButton"));
    ASSERT_TRUE(waitUntil([&] { return window.findChild<VConfirmDialog *>() != nullptr; }));
    auto *dialog = window.findChild<VConfirmDialog *>();
    // Only Brand stays ticked.
    for (QCheckBox *tick : dialog->findChildren<QCheckBox *>())
        if (tick->isChecked() != (tick->objectName() == u"columnTick_brand"))
            press(tick);
    press(dialog->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return window.findChild<VConfirmDialog *>() == nullptr; }));
    settle();

    QStringList headers;
    // The extra column comes after the product columns and has no place in the comparison, so the
    // loop stops before it.
    for (int column = 0; column < screen->model().extraColumn(); ++column)
        headers << screen->model().headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{u"Product Name"_qs, u"Selling Price"_qs, u"Brand"_qs}));
    // Only the chosen key is stored. The two fixed columns are shown in the grid but are not part
    // of the saved choice.
    EXPECT_EQ(scope.preferences().string(u"qpd_visible_cols"_qs), std::optional<QString>(u"[\"brand\"]"_qs));
}

TEST_F(QuickProductEditScreenTest, aSaveThatEndsAfterTheScreenClosedGoesOnSilently)
{
    store(u"p1"_qs, u"Tea"_qs, 10, 5);
    store(u"p2"_qs, u"Coffee"_qs, 20, 5);
    open();
    pressLoad();
    type(u"Tea"_qs, u"sellingPrice"_qs, u"11"_qs);
    type(u"Coffee"_qs, u"sellingPrice"_qs, u"21"_qs);
    press(control<VButton>("quickEditSaveButton"));
    // Makes sure the save is still under way, since deleting the screen after it had ended would
    // prove nothing.
    ASSERT_TRUE(screen->isSaving());
    delete screen;
    // The window no longer has the screen as a child once it is deleted, and clearing the pointer
    // keeps the fixture from holding a dead address.
    screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return updatesQueued().size() == 2; }));
    settle();
    EXPECT_EQ(stored(u"p1"_qs).sellingPrice, 11);
    EXPECT_EQ(stored(u"p2"_qs).sellingPrice, 21);
    // The window outlives the screen, so a toast raised by the finished save would be found here.
    EXPECT_TRUE(window.findChildren<VToast *>().isEmpty());
}
