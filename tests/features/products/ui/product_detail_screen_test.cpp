/*
 * Covers the product detail screen from its text helpers up to the live widget tree. The plain
 * tests call static formatting functions and small widgets directly, with no database. The fixture
 * tests write rows first, open the screen in a window, and then poll for named widgets, because
 * the content appears only after the screen has loaded its data. Values are read back through
 * object names, so those names are part of what the tests rely on. The last tests cover live
 * updates, variants and the activity tabs.
 */
#include "features/products/ui/screens/product_detail_screen.h"

#include "contacts_table.h"
#include "core/db/app_database.h"
#include "features/products/ui/widgets/detail_row.h"
#include "features/products/ui/widgets/metric_card.h"
#include "features/products/ui/widgets/product_activity_tabs.h"
#include "features/products/ui/widgets/stock_badge.h"
#include "features/products/ui/widgets/table_row.h"
#include "features/products/ui/widgets/tinted_pill.h"
#include "features/products/ui/widgets/variant_tile.h"
#include "orders_table.h"
#include "shared/widgets/v_text.h"
#include "stock_takes_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QTabBar>
#include <QVBoxLayout>

namespace {

TEST(ProductDetailFiguresTest, MarginQuantityRateAndDiscountTexts)
{
    struct Margin
    {
        double selling, purchase;
        QString text;
        bool loss;
    };
    // The margin is taken on the selling price: (100 − 120) / 100 is −20%, and (3 − 1) / 3 rounds
    // to 66.7%. A selling price of 0 gives 0.0% instead of a division by zero, and does not count
    // as a loss even though the purchase price is 50.
    for (const Margin &m : std::vector<Margin>{{0, 50, u"0.0%"_qs, false},
                                               {100, 120, u"-20.0%"_qs, true},
                                               {100, 75, u"25.0%"_qs, false},
                                               {3, 1, u"66.7%"_qs, false}}) {
        const double margin = ProductDetailScreen::marginOf(m.selling, m.purchase);
        EXPECT_EQ(ProductDetailScreen::marginText(margin), m.text) << m.selling << "/" << m.purchase;
        EXPECT_EQ(margin < 0, m.loss) << m.selling << "/" << m.purchase;
    }
    // A whole quantity is shown without decimals; one with a fraction gets two.
    EXPECT_EQ(ProductDetailScreen::quantityFigure(12), u"12"_qs);
    EXPECT_EQ(ProductDetailScreen::quantityFigure(12.5), u"12.50"_qs);
    EXPECT_EQ(ProductDetailScreen::rateText(15), u"15.0%"_qs);
    // The type decides the form: a flat discount is an amount with two decimals, a percent one has
    // a single decimal and the sign.
    EXPECT_EQ(ProductDetailScreen::discountText(u"flat"_qs, 5), u"5.00"_qs);
    EXPECT_EQ(ProductDetailScreen::discountText(u"percent"_qs, 5), u"5.0%"_qs);
}

TEST(ProductDetailPiecesTest, StockBadgeAndVariantChipKeepTheirOwnLimits)
{
    struct Badge
    {
        double quantity;
        qint64 reorderLevel;
        QString text;
    };
    // A reorder level of 0 falls back to a limit of 5, and the limit itself is still low: 5 is
    // low, 6 is not. A level that is set takes over, so 12 is low against 20. A quantity of 0
    // reads as out of stock and not as low.
    for (const Badge &b : std::vector<Badge>{{5, 0, u"5 · Low Stock"_qs},
                                             {6, 0, u"6 · In Stock"_qs},
                                             {2.5, 10, u"2.5 · Low Stock"_qs},
                                             {0, 0, u"0 · Out of Stock"_qs},
                                             {12, 20, u"12 · Low Stock"_qs}})
        EXPECT_EQ(StockBadge::textFor(b.quantity, b.reorderLevel, false), b.text) << b.quantity;
    // The last argument switches the wording to Arabic.
    EXPECT_EQ(StockBadge::textFor(6, 0, true), u"6 · متوفر"_qs);

    using V = VariantTile::Stock;
    EXPECT_EQ(VariantTile::stockOf(3, 0), V::in); // no default limit, unlike the badge
    // The limit is inclusive here too: 3 against a level of 3 is low.
    EXPECT_EQ(VariantTile::stockOf(3, 3), V::low);
    EXPECT_EQ(VariantTile::stockOf(-1, 0), V::out);
    EXPECT_EQ(VariantTile::quantityText(-1), u"-1"_qs);
    // The fraction is cut and not rounded, so 2.7 shows as 2.
    EXPECT_EQ(VariantTile::quantityText(2.7), u"2"_qs);

    // Cutting goes towards zero: −2.7 becomes −2, where rounding down would give −3.
    EXPECT_EQ(ProductActivityTabs::wholeNumber(-2.7), u"-2"_qs);
    // No difference still carries a plus sign, so the column reads alike for gains and for exact
    // counts.
    EXPECT_EQ(ProductActivityTabs::varianceText(0), u"+0"_qs);
    EXPECT_EQ(ProductActivityTabs::varianceText(-3), u"-3"_qs);
    EXPECT_EQ(ProductActivityTabs::varianceText(2), u"+2"_qs);
}

TEST(ProductDetailPiecesTest, AMetricCardShowsTheSecondValueInsteadOfItsCaption)
{
    // The second value wins when both are given, the caption stands in when there is none, and
    // with neither the footnote is empty.
    MetricCard both(u"L"_qs, u"V"_qs, u"caption"_qs, Qt::red, u"second"_qs);
    EXPECT_EQ(both.footnote(), u"second"_qs);
    MetricCard caption(u"L"_qs, u"V"_qs, u"caption"_qs, Qt::red);
    EXPECT_EQ(caption.footnote(), u"caption"_qs);
    MetricCard none(u"L"_qs, u"V"_qs, QString(), Qt::red);
    EXPECT_EQ(none.footnote(), QString());
}

class ProductDetailScreenTest : public ::testing::Test
{
protected:
    // Call this once per test and after the starting rows are written. Until then screen is null,
    // and named() and detailValue() would go through that null pointer.
    void open(const QString &id)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is the parent and so deletes the screen; the fixture only keeps a pointer to
        // it.
        screen = new ProductDetailScreen(scope.appScope(), id, &window);
        layout->addWidget(screen);
        window.resize(400, 900);
        window.show();
    }
    // Searches the whole tree below the screen by type and object name. A null result means the
    // widget is not there, which several tests use as their check.
    template <class W> W *named(const QString &name) { return screen->findChild<W *>(name); }
    QString detailValue(const QString &name)
    {
        auto *row = named<DetailRow>(name);
        // The placeholder lets a polling condition run before the row has been built, and shows up
        // in a failure message as a missing row.
        return row ? row->value() : u"<none>"_qs;
    }
    AppDatabase &db() { return scope.database(); }

    // Declared before the window, so the window and the screen in it are destroyed first, while
    // the scope they were given still exists.
    TestScope scope;
    QWidget window;
    ProductDetailScreen *screen = nullptr;
};

TEST_F(ProductDetailScreenTest, AnIdWithoutARowSaysThereIsNoData)
{
    open(u"missing"_qs);
    ASSERT_TRUE(waitUntil([&] { return named<VText>(u"productDetailMissing"_qs) != nullptr; }));
    EXPECT_EQ(named<VText>(u"productDetailMissing"_qs)->text(), u"No data available"_qs);
}

TEST_F(ProductDetailScreenTest, ShowsTheFiguresDetailsAndLookedUpNames)
{
    ProductsCompanion product = ProductsCompanion::insert(u"p1"_qs, u"Tea"_qs, 100);
    // Above the selling price of 100, which makes the margin (100 − 120) / 100 = −20% and turns
    // its card to the danger colour.
    product.purchasePrice = 120.0;
    product.quantity = 12.5;
    product.tax = 15.0;
    product.discount = 5.0;
    product.discountType = u"percent"_qs;
    product.supplierId = std::optional<QString>(u"s1"_qs);
    // No category with this id is inserted, unlike the supplier, whose contact is written below.
    product.categoryId = std::optional<QString>(u"gone"_qs);
    // Present but empty, which is not the same as having no code at all.
    product.code = std::optional<QString>(u""_qs);
    await(db().insert(product));
    await(db().insert(ContactsCompanion::insert(u"s1"_qs, u"Nile Traders"_qs)));
    open(u"p1"_qs);
    ASSERT_TRUE(waitUntil([&] { return named<MetricCard>(u"profitMarginCard"_qs) != nullptr; }));
    EXPECT_EQ(named<MetricCard>(u"profitMarginCard"_qs)->value(), u"-20.0%"_qs);
    EXPECT_EQ(named<MetricCard>(u"profitMarginCard"_qs)->color(), QColor(AppColors::danger));
    EXPECT_EQ(named<MetricCard>(u"stockQuantityCard"_qs)->value(), u"12.50"_qs);
    // The stock's value at cost: 12.5 × 120.
    EXPECT_EQ(named<MetricCard>(u"stockQuantityCard"_qs)->footnote(), u"1,500.00"_qs);
    EXPECT_EQ(detailValue(u"taxRow"_qs), u"15.0%"_qs);
    EXPECT_EQ(detailValue(u"discountRow"_qs), u"5.0%"_qs);
    // An empty code still gives its chip; no variants gives the button instead of the card.
    EXPECT_TRUE(named<TintedPill>(u"productDetailCode"_qs));
    EXPECT_TRUE(named<QWidget>(u"manageVariantsButton"_qs));
    EXPECT_FALSE(named<QWidget>(u"variantsSection"_qs));
    // The supplier's name is waited for on its own, since finding the margin card does not prove
    // that the lookup has finished.
    ASSERT_TRUE(waitUntil([&] { return detailValue(u"supplierRow"_qs) == u"Nile Traders"_qs; }));
    // A category that is not there stays a dash.
    EXPECT_EQ(detailValue(u"categoryRow"_qs), u"—"_qs);
}

TEST_F(ProductDetailScreenTest, ShowsWhatTheRowHoldsAfterAWriteMadeElsewhere)
{
    ProductsCompanion product = ProductsCompanion::insert(u"p1"_qs, u"Tea"_qs, 100);
    product.discount = 5.0;
    product.discountType = u"percent"_qs;
    await(db().insert(product));
    open(u"p1"_qs);
    // Seeing the first value before the update matters: it proves that the later text comes from a
    // change to an open screen and not from the first load.
    ASSERT_TRUE(waitUntil([&] { return detailValue(u"discountRow"_qs) == u"5.0%"_qs; }));

    // As the edit screen or a pull writes it, while the detail stays open.
    ProductsCompanion edited;
    edited.discount = 2.5;
    edited.discountType = u"flat"_qs;
    await(db().update(edited, u"id = ?"_qs, {u"p1"_qs}));
    EXPECT_TRUE(waitUntil([&] { return detailValue(u"discountRow"_qs) == u"2.50"_qs; }))
        << detailValue(u"discountRow"_qs).toStdString();
}

TEST_F(ProductDetailScreenTest, AProductWithVariantsListsTheActiveOnesInTheirOrder)
{
    ProductsCompanion product = ProductsCompanion::insert(u"p1"_qs, u"Shirt"_qs, 10);
    product.hasVariants = true;
    await(db().insert(product));
    struct Row
    {
        QString id;
        qint64 order;
        bool active;
    };
    // Inserted against their sort order, so a list in order of insertion would show v2 first. The
    // inactive v0 has the lowest order and would lead the list if it were not filtered out.
    for (const Row &r : std::vector<Row>{{u"v2"_qs, 2, true}, {u"v1"_qs, 1, true}, {u"v0"_qs, 0, false}}) {
        ProductVariantsCompanion variant = ProductVariantsCompanion::insert(r.id, u"p1"_qs, r.id);
        variant.sortOrder = r.order;
        variant.active = r.active;
        await(db().insert(variant));
    }
    open(u"p1"_qs);
    ASSERT_TRUE(waitUntil([&] { return !screen->findChildren<VariantTile *>().isEmpty(); }));
    QStringList shown;
    // The children are found in the order they were added to their parent, so the names collected
    // here follow the order of the tiles.
    for (VariantTile *tile : screen->findChildren<VariantTile *>())
        shown << tile->objectName();
    EXPECT_EQ(shown, (QStringList{u"variantTile:v1"_qs, u"variantTile:v2"_qs}));
    EXPECT_FALSE(named<QWidget>(u"manageVariantsButton"_qs));
}

TEST_F(ProductDetailScreenTest, TheActivityTabsSumTheLinesAndColourTheVariance)
{
    await(db().insert(ProductsCompanion::insert(u"p1"_qs, u"Tea"_qs, 10)));
    await(db().insert(OrdersCompanion::insert(u"o1"_qs, 10)));
    OrderItemsCompanion first = OrderItemsCompanion::insert(u"i1"_qs, u"o1"_qs, u"p1"_qs, u"Tea"_qs, 1.5, 2.5);
    // Taking this off would bring the revenue down from 6.75 to 5.75, so the summary shows whether
    // it was left out.
    first.discount = 1.0;
    await(db().insert(first));
    await(db().insert(OrderItemsCompanion::insert(u"i2"_qs, u"o1"_qs, u"p1"_qs, u"Tea"_qs, 1.5, 2.0)));
    await(db().insert(StockTakesCompanion::insert(u"t1"_qs, u"ST-1"_qs, DateTime::now())));
    StockTakeItemsCompanion even = StockTakeItemsCompanion::insert(u"l1"_qs, u"t1"_qs, u"p1"_qs, u"Tea"_qs, 10);
    // Counted as expected, giving a variance of 0; the line below is counted 3 short.
    even.countedQuantity = 10.0;
    await(db().insert(even));
    StockTakeItemsCompanion short_ = StockTakeItemsCompanion::insert(u"l2"_qs, u"t1"_qs, u"p1"_qs, u"Tea"_qs, 10);
    short_.countedQuantity = 7.0;
    await(db().insert(short_));
    open(u"p1"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<ProductActivityTabs *>() != nullptr; }));
    auto *tabs = screen->findChild<ProductActivityTabs *>();
    // Each tab is waited for separately, because the presence of one tab's content says nothing
    // about the others.
    ASSERT_TRUE(waitUntil([&] { return tabs->tabPage(0)->findChild<VText *>(u"summaryStart"_qs) != nullptr; }));
    // 1.5 + 1.5 sold is 3; revenue 1.5 × 2.5 + 1.5 × 2, the discount left out.
    EXPECT_EQ(tabs->tabPage(0)->findChild<VText *>(u"summaryStart"_qs)->text(), u"Total Sold: 3"_qs);
    EXPECT_EQ(tabs->tabPage(0)->findChild<VText *>(u"summaryEnd"_qs)->text(), u"Total Revenue: 6.75"_qs);
    // No purchase was written for this product, so the second tab shows its empty message.
    ASSERT_TRUE(waitUntil([&] { return tabs->tabPage(1)->findChild<VText *>(u"activityEmpty"_qs) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return !tabs->tabPage(2)->findChildren<TableRow *>().isEmpty(); }));
    const QList<TableRow *> takes = tabs->tabPage(2)->findChildren<TableRow *>();
    ASSERT_EQ(takes.size(), 2);
    // The first cell is left out of the comparison. The other three are the expected quantity, the
    // counted one and the variance.
    EXPECT_EQ(takes[0]->cells().mid(1), (QStringList{u"10"_qs, u"10"_qs, u"+0"_qs}));
    // An exact count carries no colour of its own; the short one below is coloured.
    EXPECT_FALSE(takes[0]->color());
    EXPECT_EQ(takes[1]->cells().mid(1), (QStringList{u"10"_qs, u"7"_qs, u"-3"_qs}));
    EXPECT_EQ(takes[1]->color(), QColor(0xB4, 0x50, 0x3B));
}

} // namespace
