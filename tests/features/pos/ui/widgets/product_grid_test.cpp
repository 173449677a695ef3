/*
 * Tests the product grid through its widget and the product card through its static functions. The
 * grid tests build the category and product providers from one TestScope, hand the products to the
 * grid, show it and pump events until the model or the current page has caught up with the
 * database. They then check the geometry at several widths, or the page shown as products are
 * absent, arrive or fail to load. The card test needs neither widget nor database: it passes plain
 * Product values and compares the results.
 */
#include "features/pos/ui/widgets/product_grid.h"

#include "features/pos/providers/pos_providers.h"
#include "features/pos/ui/widgets/pos_product_card.h"

#include "db_probe.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QLabel>
#include <QListView>
#include <QStackedLayout>

TEST(ProductGrid, theColumnsFollowTheGridsOwnWidth)
{
    struct Case
    {
        qreal width;
        int columns;
    } const cases[] = {{320, 2}, {599.4, 2}, {600, 3}, {899.9, 3}, {900, 4}, {1600, 4}};
    // The lower bound belongs to the wider band and fractions are not rounded: 899.9 still gives 3
    // columns, where rounding to 900 would give 4.
    for (const Case &c : cases)
        EXPECT_EQ(ProductGrid::columnsForWidth(c.width), c.columns) << c.width;

    TestScope scope;
    for (int i = 0; i < 30; ++i)
        execute(scope.database(), u"INSERT INTO products (id, name, selling_price, quantity) VALUES (?, ?, 1, 1)"_qs,
                {u"p%1"_qs.arg(i), u"Product %1"_qs.arg(i, 2, 10, QLatin1Char('0'))});
    PosCategories categories(scope.appScope(), nullptr);
    PosProducts products(scope.appScope(), categories, nullptr);
    ProductGrid grid(scope.appScope(), products, {});
    grid.resize(599, 700);
    grid.show();
    // Both conditions are needed: the rows come in after show(), and the rectangles read below
    // mean something only once the first card is laid out.
    ASSERT_TRUE(waitUntil([&] { return grid.model()->rowCount() == 30 && grid.cardRect(0).isValid(); }));
    // A phone's 400 leaves an even room, which two cells must share without wrapping.
    for (const auto &[width, columns] : {std::pair{599, 2}, {400, 2}, {401, 2}, {600, 3}, {899, 3}, {900, 4}}) {
        grid.resize(width, 700);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.columnCount(), columns) << width;
        // A row of cards, 10 apart, each 0.72 as wide as high.
        const QRect first = grid.cardRect(0);
        const QRect next = grid.cardRect(1);
        EXPECT_EQ(first.top(), next.top()) << width;
        // The absolute value accepts a neighbour on either side of the first card, so this check
        // does not depend on the layout direction.
        EXPECT_EQ(std::abs(next.left() - first.left()) - first.width(), ProductGrid::spacing) << width;
        // QRect::bottom() is top + height - 1, hence the extra 1: a card at 10 with height 100 has
        // bottom 109, and a next row at 120 gives 120 - 109 - 1 = 10.
        EXPECT_EQ(grid.cardRect(columns).top() - first.bottom() - 1, ProductGrid::spacing) << width;
        EXPECT_NEAR(qreal(first.width()) / first.height(), ProductGrid::cellAspectRatio, 0.01) << width;
        // The grid's margin around the cards.
        const QPoint corner = grid.listView()->viewport()->mapTo(&grid, first.topLeft());
        EXPECT_NEAR(corner.x(), ProductGrid::margin, 1) << width;
        EXPECT_NEAR(corner.y(), ProductGrid::margin, 1) << width;
    }
}

TEST(ProductGrid, itSaysWhenNothingMatchesAndListsAgainWhenProductsCome)
{
    TestScope scope;
    PosCategories categories(scope.appScope(), nullptr);
    PosProducts products(scope.appScope(), categories, nullptr);
    ProductGrid grid(scope.appScope(), products, {});
    grid.resize(420, 700);
    grid.show();
    // The cast is unchecked, so the grid's own layout has to remain a QStackedLayout; the object
    // name of its current widget tells which page is up.
    auto *pages = static_cast<QStackedLayout *>(grid.layout());
    // A skeleton until the first list has come.
    if (!products.isLoaded()) {
        EXPECT_EQ(pages->currentWidget()->objectName(), u"productGridLoading"_qs);
    }
    ASSERT_TRUE(waitUntil([&] { return pages->currentWidget()->objectName() == u"productGridEmpty"; }));
    execute(scope.database(), u"INSERT INTO products (id, name, selling_price, quantity) VALUES ('a', 'Tea', 1, 1)"_qs);
    // The row was inserted with plain SQL, so the change to the table is announced here to make
    // the list read again.
    scope.database().markTablesChanged({u"products"_qs});
    ASSERT_TRUE(waitUntil([&] { return pages->currentWidget()->objectName() == u"productGridCards"; }));
    EXPECT_EQ(grid.model()->rowCount(), 1);

    // A failed read shows its error in place of the grid.
    execute(scope.database(), u"DROP TABLE products"_qs);
    // A new search query forces another read, which now meets the dropped table.
    scope.appScope().service<PosCatalogueFilter>().setSearchQuery(u"t"_qs);
    ASSERT_TRUE(waitUntil([&] { return pages->currentWidget()->objectName() == u"productGridError"; }));
    auto *error = grid.findChild<QLabel *>(u"productGridError"_qs);
    EXPECT_TRUE(error->text().startsWith(u"Error: "_qs)) << error->text().toStdString();
    // The prefix "Error: " is 7 characters long, so a longer text proves that some detail follows
    // it.
    EXPECT_GT(error->text().size(), 7);
}

TEST(PosProductCard, aProductWithVariantsIsInStockAndOneWithoutStockIsFadedAndSoldOut)
{
    struct Case
    {
        const char *what;
        bool hasVariants;
        double quantity;
        bool inStock;
        const char *price;
    } const cases[] = {
        {"variants, nothing of its own", true, 0, true, "1,234.50"},
        {"no variants, none left", false, 0, false, "نفد"},
        {"no variants, below zero", false, -2, false, "نفد"},
        {"no variants, a fraction left", false, 0.25, true, "1,234.50"},
    };
    // A product counts as in stock when it has variants or its quantity is above zero, so 0.25 is
    // enough and -2 is not. Out of stock, the sold-out word takes the place of the price.
    for (const Case &c : cases) {
        Product p;
        p.id = u"p"_qs;
        p.name = u"Kettle"_qs;
        p.nameAr = u"غلاية"_qs;
        p.sellingPrice = 1234.5;
        p.hasVariants = c.hasVariants;
        p.quantity = c.quantity;
        const PosProductCard::Look look = PosProductCard::lookOf(p, false, u"SAR"_qs);
        EXPECT_EQ(look.inStock, c.inStock) << c.what;
        EXPECT_EQ(look.price, QString::fromUtf8(c.price)) << c.what;
        EXPECT_DOUBLE_EQ(look.opacity, c.inStock ? 1.0 : 0.55) << c.what;
        EXPECT_EQ(look.variantsBadge, c.hasVariants) << c.what;
        EXPECT_EQ(look.currencySymbol, u"SAR"_qs);
    }

    // The Arabic name is used only when it is asked for and filled in; one never set and one set
    // to a null string both fall back to the other name.
    Product named;
    named.name = u"Kettle"_qs;
    EXPECT_EQ(PosProductCard::nameFor(named, true), u"Kettle"_qs);
    named.nameAr = QString();
    EXPECT_EQ(PosProductCard::nameFor(named, true), u"Kettle"_qs);
    named.nameAr = u"غلاية"_qs;
    EXPECT_EQ(PosProductCard::nameFor(named, true), u"غلاية"_qs);
    EXPECT_EQ(PosProductCard::nameFor(named, false), u"Kettle"_qs);
}
