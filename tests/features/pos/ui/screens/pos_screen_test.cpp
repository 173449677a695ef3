/*
 * Drives the till screen as a cashier would and checks what it shows and what lands in the cart. A
 * test stores rows with SQL, opens the screen in a bare window, then clicks or types and reads the
 * grid, chips, toasts, cart and filter. Lists and sheets fill in the background, so the helpers
 * poll for them before touching a widget. The second fixture adds a signed-in loopback server, to
 * check how choosing a variant finds its missing server id and that the variant is added even when
 * it cannot.
 */
#include "features/pos/ui/screens/pos_screen.h"

#include "app/app_routes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "core/sync/sync_engine.h"
#include "features/pos/providers/pos_providers.h"
#include "features/pos/ui/widgets/cart_panel.h"
#include "features/pos/ui/widgets/category_tabs.h"
#include "features/pos/ui/widgets/product_grid.h"
#include "features/pos/ui/widgets/variant_selection_dialog.h"
#include "features/scanner/ui/screens/scanner_screen.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_toast.h"

#include "db_probe.h"
#include "loopback_server.h"
#include "profiles.h"
#include "push_store.h"
#include "test_scope.h"
#include "wait_until.h"

#include "text_runs.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <set>

namespace {

// Database, filter and cart belong to the scope, which lasts for the whole test, while window and
// screen are replaced by each open(). That split lets a test show what outlives the screen.
class PosScreenTest : public ::testing::Test
{
protected:
    // A second call deletes the previous window and everything in it, so pointers to its grid,
    // tabs or sheets must be fetched again.
    void open(int width)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, 760);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        screen = new PosScreen(scope.appScope(), window.get());
        column->addWidget(screen);
        window->show();
        QCoreApplication::processEvents();
    }

    void sql(const QString &statement) { execute(scope.database(), statement); }
    PosCatalogueFilter &filter() { return scope.appScope().service<PosCatalogueFilter>(); }
    CartNotifier &cart() { return scope.appScope().service<CartNotifier>(); }
    ProductGrid *grid() { return screen->grid(); }

    QString shownNames()
    {
        QStringList names;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            names << grid()->productAt(row)->name;
        return names.join(u", "_qs);
    }
    // Passes as soon as the names match once, in grid order; it does not show that they stay so.
    bool showsEventually(const QString &names)
    {
        return waitUntil([&] { return shownNames() == names; });
    }

    void typeSearch(const QString &text)
    {
        QLineEdit *edit = screen->searchBar()->lineEdit();
        // Each call replaces the text; without this the new letters would be added to the last
        // search.
        edit->clear();
        // QTest types only ASCII keys; other letters go in as an input method would put them.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
    }

    // The assertion inside leaves only this helper: if the card never appears, the failure is
    // recorded and the calling test goes on.
    void tapCard(const QString &name)
    {
        int row = -1;
        ASSERT_TRUE(waitUntil([&] {
            // A row can be in the model before its card is laid out, and a click needs a real
            // rectangle.
            for (int r = 0; r < grid()->model()->rowCount(); ++r)
                if (grid()->productAt(r)->name == name && grid()->cardRect(r).isValid())
                    row = r;
            return row >= 0;
        })) << name.toStdString();
        grid()->listView()->scrollTo(grid()->model()->index(row, 0));
        // The rectangle is asked for again after scrolling, since it moves with the list; it is in
        // viewport coordinates, as the click is.
        QTest::mouseClick(grid()->listView()->viewport(), Qt::LeftButton, {}, grid()->cardRect(row).center());
    }

    // The next toast put up since the last one this test looked at.
    VToast *nextToast()
    {
        VToast *found = nullptr;
        // Older toasts may still be on the window, so a toast counts as new only if no earlier
        // call returned it. Each call hands out one, and a timeout gives null. A test that skips a
        // toast would get it at the next call.
        waitUntil([&] {
            for (VToast *toast : window->findChildren<VToast *>(Qt::FindDirectChildrenOnly))
                if (!seenToasts.contains(toast)) {
                    found = toast;
                    return true;
                }
            return false;
        });
        if (found)
            seenToasts.insert(found);
        return found;
    }
    int toastCount() { return int(window->findChildren<VToast *>(Qt::FindDirectChildrenOnly).size()); }

    VariantSelectionSheet *openedSheet()
    {
        VariantSelectionSheet *sheet = nullptr;
        // Waits for the variants to be read as well, since the tests look up tiles straight
        // afterwards.
        waitUntil([&] {
            sheet = window->findChild<VariantSelectionSheet *>();
            return sheet && sheet->isLoaded();
        });
        return sheet;
    }

    // Declared before window, so it is destroyed after it: the screen is built on this scope and
    // must go first.
    TestScope scope;
    std::unique_ptr<QWidget> window;
    PosScreen *screen = nullptr;
    QSet<VToast *> seenToasts;
};

} // namespace

TEST_F(PosScreenTest, theCartStandsBesideTheGridFrom600WideAndOpensFromTheBarBelow)
{
    // 599 and 600 sit on either side of the switch, and 600 already counts as wide.
    for (int width : {599, 600, 1000}) {
        open(width);
        const bool tablet = width >= 600;
        EXPECT_EQ(screen->isTabletLayout(), tablet) << width;
        EXPECT_EQ(screen->cartPanel() != nullptr, tablet) << width;
        EXPECT_EQ(screen->cartButton()->isVisibleTo(window.get()), !tablet) << width;
        if (tablet) {
            // Six tenths of the body for the grid, the rest after a hairline for the cart.
            EXPECT_NEAR(grid()->width(), (width - 1) * 0.6, 2) << width;
            // At 1000 wide the hairline leaves 999: about 599 for the grid and 400 for the cart.
            // The tolerance takes up rounding.
            EXPECT_NEAR(screen->cartPanel()->width(), (width - 1) * 0.4, 2) << width;
        } else {
            EXPECT_EQ(grid()->columnCount(), 2);
        }
        // The scan button is there in both.
        EXPECT_TRUE(screen->findChild<VIconButton *>(u"posScanButton"_qs)->isVisibleTo(window.get()));
    }

    // The window narrows under the open screen: the cart moves into the bar's sheet.
    open(800);
    ASSERT_TRUE(screen->cartPanel());
    window->resize(420, 760);
    // Delivers the resize to the screen, which changes its layout in answer.
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->isTabletLayout());
    EXPECT_TRUE(screen->cartButton()->isVisibleTo(window.get()));
    QTest::mouseClick(screen->cartButton(), Qt::LeftButton);
    auto *sheet = window->findChild<VSheet *>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->dragRange());
    EXPECT_DOUBLE_EQ(sheet->dragRange()->min, 0.4);
    EXPECT_DOUBLE_EQ(sheet->dragRange()->initial, 0.75);
    EXPECT_DOUBLE_EQ(sheet->dragRange()->max, 0.95);
    EXPECT_TRUE(qobject_cast<CartPanel *>(sheet->content()));
}

TEST_F(PosScreenTest, theCartBadgeShowsTheWholeItemCountWhileTheCartHoldsAnything)
{
    sql(u"INSERT INTO products (id, name, selling_price, quantity) VALUES ('rice', 'Rice', 3, 10), "
        u"('oil', 'Oil', 9, 10)"_qs);
    open(420);
    ASSERT_TRUE(waitUntil([&] { return grid()->model()->rowCount() == 2; }));
    EXPECT_FALSE(screen->cartBadge()->isVisibleTo(window.get()));

    const auto product = [&](int row) { return *grid()->productAt(row); };
    cart().addProduct(product(0));
    cart().addProduct(product(1));
    cart().updateQuantity(u"oil"_qs, 1.5);
    EXPECT_TRUE(screen->cartBadge()->isVisibleTo(window.get()));
    // The sum 2.5 is shown as 2, not 3. No wait is needed: the badge follows the cart within the
    // call.
    EXPECT_EQ(screen->cartBadge()->count(), 2); // 1 + 1.5

    cart().removeItem(u"oil"_qs);
    cart().updateQuantity(u"rice"_qs, 0.5);
    // Half a unit counts as 0, yet the badge stays: it hangs on the cart holding a line, not on
    // the number.
    EXPECT_TRUE(screen->cartBadge()->isVisibleTo(window.get()));
    EXPECT_EQ(screen->cartBadge()->count(), 0);

    cart().clear();
    EXPECT_FALSE(screen->cartBadge()->isVisibleTo(window.get()));
}

TEST_F(PosScreenTest, aSearchDropsTheCategoriesAndListsMatchesAndAClearedFieldListsEverything)
{
    sql(u"INSERT INTO categories (id, name) VALUES ('food', 'Food'), ('tools', 'Tools')"_qs);
    sql(u"INSERT INTO categories (id, name, parent_id) VALUES ('dairy', 'Dairy', 'food')"_qs);
    sql(u"INSERT INTO products (id, name, name_ar, code, category_id, selling_price, quantity) VALUES "
        u"('p1', 'Cheese', 'جبن', 'C-1', 'dairy', 4, 3), ('p2', 'Hammer', NULL, 'TA9', 'tools', 12, 1), "
        u"('p3', 'Bread', 'خبز', NULL, 'food', 1, 9), ('p4', 'Nut Box', NULL, 'X', 'food', 2, 9), "
        u"('p5', 'Olive Oil', NULL, NULL, 'food', 7, 9)"_qs);
    sql(u"INSERT INTO products (id, name, selling_price, quantity, active) VALUES ('p6', 'Cable', 1, 1, 0)"_qs);
    open(1000);
    ASSERT_TRUE(showsEventually(u"Bread, Cheese, Hammer, Nut Box, Olive Oil"_qs));
    // Dairy is chosen so that the search has something to drop: both matches for "a" lie outside
    // it.
    filter().setSelectedCategory(u"food"_qs);
    filter().setSelectedSubcategory(u"dairy"_qs);
    ASSERT_TRUE(showsEventually(u"Cheese"_qs));

    // Name, code or Arabic name, either case; the inactive cable is never listed.
    typeSearch(u"a"_qs);
    EXPECT_TRUE(showsEventually(u"Bread, Hammer"_qs)) << shownNames().toStdString();
    EXPECT_EQ(filter().searchQuery(), u"a"_qs);
    // It is the typing on the screen that clears the category; setSearchQuery alone leaves it
    // chosen, as the PosProducts test shows.
    EXPECT_FALSE(filter().selectedCategory());
    EXPECT_FALSE(filter().selectedSubcategory());
    // Found in the Arabic names of Cheese and Bread. The other products have no Arabic name, and a
    // missing one must simply not match.
    typeSearch(u"ب"_qs);
    EXPECT_TRUE(showsEventually(u"Bread, Cheese"_qs)) << shownNames().toStdString();

    // A lone space is a search of its own: only names holding one.
    typeSearch(u" "_qs);
    EXPECT_TRUE(showsEventually(u"Nut Box, Olive Oil"_qs)) << shownNames().toStdString();
    EXPECT_EQ(filter().searchQuery(), u" "_qs);

    // The clear button reports the empty text at once: everything, no category.
    QTest::mouseClick(screen->searchBar()->clearButton(), Qt::LeftButton);
    EXPECT_EQ(filter().searchQuery(), QString());
    EXPECT_TRUE(showsEventually(u"Bread, Cheese, Hammer, Nut Box, Olive Oil"_qs));
    EXPECT_FALSE(filter().selectedCategory());

    // The search outlives the screen: opened again, the grid is still filtered, the field empty.
    typeSearch(u"ham"_qs);
    ASSERT_TRUE(showsEventually(u"Hammer"_qs));
    // A new screen on the same scope: the query sits in the scope's filter, the text only in the
    // old screen's field.
    open(1000);
    EXPECT_TRUE(screen->searchBar()->text().isEmpty());
    EXPECT_TRUE(showsEventually(u"Hammer"_qs));
}

TEST_F(PosScreenTest, aCategoryShowsItsDescendantsAndASubcategoryOnlyItsOwnProducts)
{
    sql(u"INSERT INTO categories (id, name, name_ar) VALUES ('food', 'Food', 'طعام'), ('tools', 'Tools', NULL)"_qs);
    sql(u"INSERT INTO categories (id, name, parent_id) VALUES ('dairy', 'Dairy', 'food'), "
        u"('cheese', 'Cheeses', 'dairy'), ('bakery', 'Bakery', 'food')"_qs);
    // An inactive child with a product in it: Saw turns up in the full list but not under tools.
    sql(u"INSERT INTO categories (id, name, parent_id, active) VALUES ('gone', 'Gone', 'tools', 0)"_qs);
    sql(u"INSERT INTO products (id, name, category_id, selling_price, quantity) VALUES "
        u"('p1', 'Feta', 'cheese', 4, 3), ('p2', 'Milk', 'dairy', 1, 3), ('p3', 'Bread', 'bakery', 1, 3), "
        u"('p4', 'Rice', 'food', 1, 3), ('p5', 'Hammer', 'tools', 1, 3), ('p6', 'Saw', 'gone', 1, 3)"_qs);
    open(1000);
    CategoryTabs *tabs = screen->tabs();
    // The chips are filled in the background; clicking before food has one would go through a null
    // pointer.
    ASSERT_TRUE(waitUntil([&] { return tabs->rootChip(u"food"_qs) != nullptr; }));
    ASSERT_TRUE(showsEventually(u"Bread, Feta, Hammer, Milk, Rice, Saw"_qs));
    // Only the roots in the first row; "All" marked while nothing is chosen.
    EXPECT_FALSE(tabs->rootChip(u"dairy"_qs));
    EXPECT_TRUE(tabs->rootChip(u"all"_qs)->isSelected());
    EXPECT_FALSE(tabs->childRowShown());

    // Put straight into the filter, so that the chip has a search to drop.
    filter().setSearchQuery(u"x"_qs);
    QTest::mouseClick(tabs->rootChip(u"food"_qs), Qt::LeftButton);
    EXPECT_EQ(filter().searchQuery(), QString()); // the chips drop the search
    // Feta is two levels below food, through dairy and cheese, and still counts; Hammer and Saw
    // belong to tools.
    EXPECT_TRUE(showsEventually(u"Bread, Feta, Milk, Rice"_qs)) << shownNames().toStdString();
    EXPECT_TRUE(tabs->rootChip(u"food"_qs)->isSelected());
    EXPECT_FALSE(tabs->rootChip(u"all"_qs)->isSelected());
    ASSERT_TRUE(tabs->childRowShown());
    EXPECT_TRUE(tabs->childChip(u"all"_qs)->isSelected());
    EXPECT_TRUE(tabs->childChip(u"bakery"_qs));
    EXPECT_FALSE(tabs->childChip(u"cheese"_qs)); // a grandchild is not a tab

    // A subcategory lists what is filed straight under it, not its own subcategories' products.
    QTest::mouseClick(tabs->childChip(u"dairy"_qs), Qt::LeftButton);
    EXPECT_TRUE(showsEventually(u"Milk"_qs)) << shownNames().toStdString();
    EXPECT_TRUE(tabs->childChip(u"dairy"_qs)->isSelected());
    EXPECT_EQ(filter().selectedCategory(), u"food"_qs);
    // The marked subcategory again: back to the whole category.
    QTest::mouseClick(tabs->childChip(u"dairy"_qs), Qt::LeftButton);
    EXPECT_TRUE(showsEventually(u"Bread, Feta, Milk, Rice"_qs));

    // A category whose only child is inactive has no second row and lists its own products.
    QTest::mouseClick(tabs->rootChip(u"tools"_qs), Qt::LeftButton);
    // Saw is left out: it is filed under the inactive child, which the walk down from tools does
    // not reach.
    EXPECT_TRUE(showsEventually(u"Hammer"_qs)) << shownNames().toStdString();
    EXPECT_FALSE(tabs->childRowShown());
    EXPECT_FALSE(filter().selectedSubcategory());

    // The marked chip again clears the category.
    QTest::mouseClick(tabs->rootChip(u"tools"_qs), Qt::LeftButton);
    EXPECT_FALSE(filter().selectedCategory());
    EXPECT_TRUE(showsEventually(u"Bread, Feta, Hammer, Milk, Rice, Saw"_qs));
    EXPECT_FALSE(tabs->childRowShown());
    EXPECT_TRUE(tabs->rootChip(u"all"_qs)->isSelected());
}

TEST_F(PosScreenTest, tappingAProductAddsItUntilItsStockIsInTheCartAndSaysSo)
{
    sql(u"INSERT INTO products (id, name, name_ar, selling_price, quantity) VALUES ('tea', 'Tea', 'شاي', 5, 3)"_qs);
    sql(u"INSERT INTO products (id, name, selling_price, quantity, has_variants) VALUES "
        u"('bare', 'Bare Kit', 5, 9, 1), ('none', 'Nothing Left', 5, 0, 0)"_qs);
    open(1000);
    for (int tap = 1; tap <= 3; ++tap) {
        tapCard(u"Tea"_qs);
        VToast *toast = nextToast();
        ASSERT_TRUE(toast) << tap;
        EXPECT_EQ(toast->message(), u"Added to cart: Tea"_qs);
        EXPECT_EQ(toast->kind(), VToastKind::ok);
        EXPECT_EQ(toast->position(), VToastPosition::topLeft);
        EXPECT_EQ(toast->duration(), std::chrono::milliseconds(1400));
        EXPECT_DOUBLE_EQ(cart().state().items.at(0).quantity, tap);
    }
    // The fourth tap meets a cart that already holds all 3: nothing is added, and the warning
    // gives the stock in brackets.
    tapCard(u"Tea"_qs);
    VToast *full = nextToast();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->message(), u"Tea: Out of Stock (3)"_qs);
    EXPECT_EQ(full->kind(), VToastKind::warn);
    // The confirmation is shortened to 1400 ms, while this warning keeps the default time.
    EXPECT_EQ(full->duration(), VToast::defaultDuration);
    EXPECT_DOUBLE_EQ(cart().state().items.at(0).quantity, 3);

    // A product marked as having variants but with no variant row goes to the cart as it is,
    // which refuses it.
    tapCard(u"Bare Kit"_qs);
    VToast *refused = nextToast();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message(), u"Bare Kit: Out of Stock"_qs);
    EXPECT_EQ(refused->kind(), VToastKind::danger);
    // A faded card still answers the tap.
    tapCard(u"Nothing Left"_qs);
    VToast *empty = nextToast();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->message(), u"Nothing Left: Out of Stock"_qs);
    EXPECT_EQ(cart().state().items.size(), 1u);
}

TEST_F(PosScreenTest, theArabicToastsNameTheProductByItsOwnName)
{
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    sql(u"INSERT INTO products (id, name, name_ar, selling_price, quantity) VALUES ('tea', 'Tea', 'شاي', 5, 1)"_qs);
    open(1000);
    tapCard(u"Tea"_qs);
    VToast *added = nextToast();
    tapCard(u"Tea"_qs);
    VToast *full = nextToast();
    // The setting belongs to the whole application, so it is put back before the first assertion
    // that could leave the test.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    ASSERT_TRUE(added && full);
    EXPECT_EQ(added->message(), u"تمت الإضافة للسلة: Tea"_qs);
    // Tea also has an Arabic name, but the toast uses the name column in either language.
    EXPECT_EQ(full->message(), u"Tea: غير متوفر (1)"_qs);
}

// The till in Arabic: a variant named in Latin letters reads in its own order ("50 ml", not
// "ml 50"), its Arabic name too.
TEST_F(PosScreenTest, theArabicVariantSheetShowsEachNameInItsOwnOrder)
{
    // The destructor puts the direction back even when an assertion leaves the test early;
    // otherwise later tests would run right to left.
    struct RightToLeft
    {
        RightToLeft() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
        ~RightToLeft() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    } arabic;
    sql(u"INSERT INTO products (id, name, selling_price, quantity, has_variants) VALUES ('oud', 'Oud', 20, 0, 1)"_qs);
    sql(u"INSERT INTO product_variants (id, product_id, name, name_ar, selling_price, quantity, sort_order) VALUES "
        u"('v-50', 'oud', '50 ml', 'عطر Oud صغير', 30, 4, 1)"_qs);
    open(1000);
    tapCard(u"Oud"_qs);
    VariantSelectionSheet *sheet = openedSheet();
    ASSERT_TRUE(sheet);
    auto *tile = sheet->findChild<VariantSelectionTile *>(u"variantTile:v-50"_qs);
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->layoutDirection(), Qt::RightToLeft);
    // Painting into a recorder instead of pixels gives the text in the order it stands on screen,
    // left to right.
    TextRunRecorder device;
    tile->render(&device);
    EXPECT_TRUE(device.visual().contains(u"50 ml"_qs)) << device.visual().toStdString();
    // The Arabic line runs from the right: its first word stands rightmost with Oud to its left.
    // Read from left to right that is Oud, a space, then the word with its letters reversed.
    EXPECT_TRUE(device.visual().contains(u"Oud "_qs + TextRunRecorder::mirrored(u"عطر"_qs)))
        << device.visual().toStdString();
}

TEST_F(PosScreenTest, theVariantSheetOffersOnlyVariantsInStockAndClosingItAddsNothing)
{
    // The product's own stock is 0 and the sheet must open all the same: stock is counted on the
    // variants.
    sql(u"INSERT INTO products (id, name, selling_price, quantity, has_variants) VALUES ('shirt', 'Shirt', 20, 0, 1)"_qs);
    // Large is stored first but has sort order 2, so the order seen below cannot come from the
    // insertion.
    sql(u"INSERT INTO product_variants (id, server_id, product_id, name, name_ar, code, barcode, selling_price, "
        u"quantity, sort_order) VALUES ('v-l', '31', 'shirt', 'Large', 'كبير', NULL, '622001', 22.5, 4.7, 2), "
        u"('v-s', '32', 'shirt', 'Small', NULL, 'S-1', NULL, 18, 0, 1)"_qs);
    // Retired has stock, so its absence is owed to the inactive flag alone.
    sql(u"INSERT INTO product_variants (id, product_id, name, selling_price, quantity, active) VALUES "
        u"('v-x', 'shirt', 'Retired', 1, 9, 0)"_qs);
    open(1000);

    tapCard(u"Shirt"_qs);
    VariantSelectionSheet *sheet = openedSheet();
    ASSERT_TRUE(sheet);
    auto *small = sheet->findChild<VariantSelectionTile *>(u"variantTile:v-s"_qs);
    auto *large = sheet->findChild<VariantSelectionTile *>(u"variantTile:v-l"_qs);
    ASSERT_TRUE(small && large);
    EXPECT_FALSE(sheet->findChild<VariantSelectionTile *>(u"variantTile:v-x"_qs));
    // The sheet grew with its list once it was read: both rows stand inside its panel (on a busy
    // machine the growth may take more than one turn of the event loop).
    auto *host = window->findChild<VSheet *>();
    ASSERT_TRUE(host);
    // The result is not checked: the loop after it repeats the comparison and prints the positions
    // on failure.
    waitUntil([&] {
        for (VariantSelectionTile *tile : {small, large})
            if (!host->panel()->geometry().contains(QRect(tile->mapTo(host, QPoint(0, 0)), tile->size())))
                return false;
        return true;
    });
    for (VariantSelectionTile *tile : {small, large}) {
        const QRect shown(tile->mapTo(host, QPoint(0, 0)), tile->size());
        EXPECT_TRUE(host->panel()->geometry().contains(shown))
            << tile->objectName().toStdString() << " at y " << shown.y() << ".." << shown.bottom() << ", panel "
            << host->panel()->geometry().y() << ".." << host->panel()->geometry().bottom();
    }
    // By sort order.
    EXPECT_LT(small->y(), large->y());
    EXPECT_FALSE(small->isTappable());
    EXPECT_EQ(VariantSelectionTile::stockText(small->variant()), u"نفذ / Out"_qs);
    // 4.7 in stock reads as 4: the part of a unit is cut off.
    EXPECT_EQ(VariantSelectionTile::stockText(large->variant()), u"4"_qs);
    EXPECT_EQ(VariantSelectionTile::priceText(large->variant().sellingPrice), u"22.50"_qs);
    EXPECT_EQ(VariantSelectionTile::priceText(1234.5), u"1234.50"_qs);

    // The sold-out row takes no tap: the sheet stays and nothing is added.
    QTest::mouseClick(small, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->findChild<VariantSelectionSheet *>());
    EXPECT_TRUE(cart().state().isEmpty());

    // The QPointer turns null when the sheet is deleted; from then on the plain pointer must not
    // be used until it is set again.
    QPointer<VariantSelectionSheet> closing = sheet;
    QTest::mouseClick(sheet->findChild<VIconButton *>(u"variantSheetClose"_qs), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(cart().state().isEmpty());
    EXPECT_EQ(toastCount(), 0);

    // Chosen: the line is the variant's, under the product's and the variant's names.
    tapCard(u"Shirt"_qs);
    sheet = openedSheet();
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->findChild<VariantSelectionTile *>(u"variantTile:v-l"_qs), Qt::LeftButton);
    VToast *toast = nextToast();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message(), u"Added to cart: Shirt - Large"_qs);
    ASSERT_EQ(cart().state().items.size(), 1u);
    // The key joins product id and variant id, which keeps variants of one product on separate
    // lines.
    EXPECT_EQ(cart().state().items[0].cartKey(), u"shirt_v-l"_qs);
    EXPECT_EQ(cart().state().items[0].variantServerId, u"31"_qs);
}

namespace {

// A till signed in to the loopback server, with a product the server knows (9100) whose variant
// Large the device has no server id for yet.
class PosVariantServerIdTest : public PosScreenTest
{
protected:
    // Syncing is paused before signing in, so that the requests counted and the server ids found
    // in the tests come from choosing a variant, not from a sync in the background.
    PosVariantServerIdTest()
    {
        scope.appScope().syncEngine().pause();
        loopback.signInDemo(scope);
        sql(u"INSERT INTO products (id, server_id, name, selling_price, quantity, has_variants) VALUES "
            u"('shirt', '9100', 'Shirt', 20, 0, 1), ('local', NULL, 'Local Shirt', 20, 0, 1)"_qs);
        // Both rows begin with no server id. The values of synced, version and updated_at are
        // fixed so that a test can tell if the lookup changed them.
        sql(u"INSERT INTO product_variants (id, product_id, name, selling_price, quantity, synced, version, "
            u"updated_at) VALUES ('v-l', 'shirt', 'Large', 22, 5, 0, 3, 1700000000), "
            u"('v-local', 'local', 'Large', 22, 5, 0, 1, 1700000000)"_qs);
    }

    QString storedServerId(const char *variant)
    {
        // A NULL reads as the text 'null', which keeps a row without server id apart from a row
        // that is not there.
        return texts(scope.database(), u"SELECT COALESCE(server_id, 'null') FROM product_variants WHERE id = ?"_qs,
                     {QString::fromUtf8(variant)})
            .value(0);
    }
    // Counts from the start of the test and is never reset, so checks compare running totals.
    int variantLookups()
    {
        int n = 0;
        for (const RecordedRequest &r : loopback.server().requests())
            if (r.path.contains(u"/product-variant/by-product/"_qs))
                ++n;
        return n;
    }
    // Taps the product and chooses its Large variant; the toast that follows.
    VToast *chooseLarge(const QString &product, const char *variant)
    {
        tapCard(product);
        VariantSelectionSheet *sheet = openedSheet();
        if (!sheet)
            return nullptr;
        QTest::mouseClick(sheet->findChild<VariantSelectionTile *>(u"variantTile:"_qs + QString::fromUtf8(variant)),
                          Qt::LeftButton);
        // Tests read the cart and the stored id right after this, without a wait: by the time the
        // toast is up, both are settled.
        return nextToast();
    }

    // Built after the base class's scope, which it is given, and destroyed before it.
    LoopbackServer loopback{scope};
};

} // namespace

TEST_F(PosVariantServerIdTest, aVariantWithoutServerIdGetsTheOneTheServerListsAndKeepsIt)
{
    PushStore &store = loopback.server().pushStore();
    // Small is stored first, so taking the first entry instead of matching the name would give the
    // wrong id.
    store.insert(u"product-variant"_qs, {{"product_id", 9100}, {"name", "Small"}});
    // The product id is text here, a number above; Large is found all the same.
    const qint64 large = store.insert(u"product-variant"_qs, {{"product_id", "9100"}, {"name", "Large"}});
    open(1000);

    VToast *toast = chooseLarge(u"Shirt"_qs, "v-l");
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message(), u"Added to cart: Shirt - Large"_qs);
    ASSERT_EQ(cart().state().items.size(), 1u);
    EXPECT_EQ(cart().state().items[0].variantServerId, QString::number(large));
    EXPECT_EQ(storedServerId("v-l"), QString::number(large));
    // Only the server id was written.
    EXPECT_EQ(texts(scope.database(), u"SELECT synced || '/' || version || '/' || updated_at FROM product_variants "
                                      u"WHERE id = 'v-l'"_qs),
              QStringList{u"0/3/1700000000"_qs});
    EXPECT_EQ(variantLookups(), 1);

    // The next choice of the same variant asks nothing.
    EXPECT_TRUE(chooseLarge(u"Shirt"_qs, "v-l"));
    // Still 1: the first choice stored the id on the variant's row, so there is nothing left to
    // ask.
    EXPECT_EQ(variantLookups(), 1);
    EXPECT_DOUBLE_EQ(cart().state().items[0].quantity, 2);

    // A product the server does not know yet: no request, a line without a variant server id.
    EXPECT_TRUE(chooseLarge(u"Local Shirt"_qs, "v-local"));
    EXPECT_EQ(variantLookups(), 1);
    ASSERT_EQ(cart().state().items.size(), 2u);
    EXPECT_FALSE(cart().state().items[1].variantServerId);
}

TEST_F(PosVariantServerIdTest, aReplyThatNamesNoSuchVariantResolvesNothingAndTheVariantIsStillAdded)
{
    const QString path = u"/api/v1/product-variant/by-product/9100"_qs;
    // The first two offer an id under a name that differs only by letter case or a trailing space,
    // so the match has to be exact. The rest offer no usable entry, or no reply that can be read.
    // None of them may keep the variant out of the cart.
    struct Case
    {
        const char *what;
        int status;
        QByteArray body;
    } const cases[] = {
        {"another case of the name", 200, R"({"variants":[{"id":5,"name":"large"}]})"},
        {"a name with a space more", 200, R"({"variants":[{"id":5,"name":"Large "}]})"},
        {"the first of that name has no id", 200, R"({"variants":[{"name":"Large"}]})"},
        {"elements that are no objects", 200, R"({"variants":["Large",5,null]})"},
        {"no JSON", 200, "<html>Large</html>"},
        {"variants not a list", 200, R"({"variants":{"id":5,"name":"Large"}})"},
        {"a server error", 500, R"({"message":"down"})"},
    };
    open(1000);
    for (const Case &c : cases) {
        cart().clear();
        loopback.server().script(ScriptedReply::raw(path, c.status, c.body));
        VToast *toast = chooseLarge(u"Shirt"_qs, "v-l");
        ASSERT_TRUE(toast) << c.what;
        EXPECT_EQ(toast->message(), u"Added to cart: Shirt - Large"_qs) << c.what;
        ASSERT_EQ(cart().state().items.size(), 1u) << c.what;
        EXPECT_FALSE(cart().state().items[0].variantServerId) << c.what;
        EXPECT_EQ(storedServerId("v-l"), u"null"_qs) << c.what;
    }
    // One lookup for each of the 7 cases: a failed one stores nothing and is not remembered, so
    // the next choice asks again.
    EXPECT_EQ(variantLookups(), int(std::size(cases)));
}

TEST_F(PosVariantServerIdTest, withoutAConnectionTheVariantIsAddedAllTheSame)
{
    open(1000);
    // The server closes the connection instead of answering, so the till meets a network failure
    // and not a reply with a status.
    loopback.server().script([] {
        ScriptedReply dropped = ScriptedReply::raw(u"/api/v1/product-variant/by-product/9100"_qs, 200, {});
        dropped.kind = ScriptedReply::Kind::closeConnection;
        dropped.times = -1;
        return dropped;
    }());
    VToast *toast = chooseLarge(u"Shirt"_qs, "v-l");
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message(), u"Added to cart: Shirt - Large"_qs);
    EXPECT_FALSE(cart().state().items.at(0).variantServerId);
    EXPECT_EQ(storedServerId("v-l"), u"null"_qs);
}

TEST_F(PosVariantServerIdTest, theScanButtonOpensTheScannerForTheTillAndBackReturnsToIt)
{
    AppScope &app = scope.appScope();
    app.currentUserProfile().setProfile(profileWith(1, {}));
    // The page comes from the router here and not from open(), so window and screen stay null and
    // the helpers built on them cannot be used in this test.
    QWidget host;
    host.resize(1000, 760);
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto router = AppRoutes::makeRouter(app);
    column->addWidget(router->view());
    host.show();
    router->go(u"/pos"_qs);
    auto *pos = qobject_cast<PosScreen *>(router->currentPage());
    ASSERT_TRUE(pos);

    QTest::mouseClick(pos->findChild<VIconButton *>(u"posScanButton"_qs), Qt::LeftButton);
    ASSERT_EQ(router->currentPath(), u"/scanner"_qs);
    // The mode travels in the address, and the scanner page takes its own mode from it.
    EXPECT_EQ(router->currentState()->query(u"mode"_qs), u"pos"_qs);
    auto *scanner = qobject_cast<ScannerScreen *>(router->currentPage());
    ASSERT_TRUE(scanner);
    EXPECT_EQ(scanner->mode(), ScanMode::pos);
    // The new page must be shown and laid out before its back button can be clicked.
    QCoreApplication::processEvents();
    auto *back = scanner->findChild<VIconButton *>(u"scannerBack"_qs);
    ASSERT_TRUE(back && back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(router->currentPath(), u"/pos"_qs);
    EXPECT_TRUE(cart().state().isEmpty());
}
