/*
 * Checks the small rules behind the product list without opening a screen: stock status, quantity
 * text, expiry text, the category tree and the low-stock threshold. The functions for tiles,
 * badges and the tree are called with plain values and compared with tables of expected results.
 * The threshold is the exception, as it is read from the preferences of a test scope.
 */
#include "features/products/providers/product_category_tree.h"
#include "features/products/ui/widgets/expiry_badge.h"
#include "features/products/ui/widgets/product_list_tile.h"
#include "features/stock/providers/low_stock_threshold_notifier.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

TEST(ProductListTileTest, StockStatusFollowsTheReorderLevelElseTheShopThreshold)
{
    using S = ProductListTile::Status;
    struct Case
    {
        double quantity;
        qint64 reorderLevel;
        int threshold;
        S status;
    };
    // A reorder level above zero wins over the shop threshold: 4 with level 3 is in stock although
    // the threshold is 10, and 11 with level 12 is low although the threshold is 3. Level 0 falls
    // back to the threshold. The limit itself counts as low, and zero or less is out whatever the
    // limits are.
    const std::vector<Case> cases{
        {3, 3, 10, S::low}, {4, 3, 10, S::in},   {10, 0, 10, S::low}, {10.5, 0, 10, S::in},
        {0, 0, 10, S::out}, {-2, 5, 10, S::out}, {0.5, 0, 0, S::in},  {11, 12, 3, S::low},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProductListTile::statusOf(c.quantity, c.reorderLevel, c.threshold), c.status)
            << c.quantity << " / " << c.reorderLevel << " / " << c.threshold;
}

TEST(ProductListTileTest, QuantityIsWrittenWithAtLeastOneFractionDigit)
{
    const std::vector<std::pair<double, QString>> cases{
        {12, u"12.0"_qs}, {2.5, u"2.5"_qs}, {0, u"0.0"_qs}, {-1, u"-1.0"_qs}, {0.1, u"0.1"_qs}};
    for (const auto &[quantity, text] : cases)
        EXPECT_EQ(ProductListTile::quantityText(quantity), text) << quantity;
}

TEST(ExpiryBadgeTest, CountsCalendarDaysAndShowsNothingBeyondThirty)
{
    const QDate today(2026, 3, 10);
    struct Case
    {
        QDateTime expiry;
        std::optional<QString> english;
        std::optional<QString> arabic;
    };
    const std::vector<Case> cases{
        // Late in the day still counts as today.
        {QDateTime(today, QTime(23, 59)), u"0 days left"_qs, u"0 يوم متبقي"_qs},
        {QDateTime(today.addDays(-1), QTime(23, 59)), u"Expired"_qs, u"منتهي الصلاحية"_qs},
        {QDateTime(today.addDays(30), QTime(0, 0)), u"30 days left"_qs, u"30 يوم متبقي"_qs},
        {QDateTime(today.addDays(31), QTime(0, 0)), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        // The expiry goes in as milliseconds since the epoch but is counted in dates, so 23:59
        // yesterday is already a day past and reads as expired. Thirty days is the last value with
        // a text; 31 gives none.
        const qint64 days = ExpiryBadge::daysLeft(DateTime::fromMSecs(c.expiry.toMSecsSinceEpoch()), today);
        EXPECT_EQ(ExpiryBadge::textFor(days, false), c.english) << c.expiry.toString().toStdString();
        EXPECT_EQ(ExpiryBadge::textFor(days, true), c.arabic) << c.expiry.toString().toStdString();
    }
}

// The id doubles as the name. Without a parent the category is a root.
Category category(const QString &id, std::optional<QString> parent = {})
{
    Category c;
    c.id = id;
    c.name = id;
    c.parentId = parent;
    return c;
}

TEST(ProductCategoryTreeTest, DescendantsComeDepthFirstInListOrderAndALoopEnds)
{
    // The children of a are b and d, and c hangs below b. Depth first gives b, c, d, where breadth
    // first would give b, d, c. The starting category is not part of its own result, not even in
    // the loop below.
    const std::vector<Category> tree{category(u"a"_qs), category(u"b"_qs, u"a"_qs), category(u"c"_qs, u"b"_qs),
                                     category(u"d"_qs, u"a"_qs), category(u"e"_qs)};
    EXPECT_EQ(ProductCategoryTree::descendantsOf(u"a"_qs, tree), (QStringList{u"b"_qs, u"c"_qs, u"d"_qs}));
    EXPECT_EQ(ProductCategoryTree::descendantsOf(u"e"_qs, tree), QStringList{});

    // Two categories that name each other as parent, as a sync can leave them.
    const std::vector<Category> loop{category(u"x"_qs, u"y"_qs), category(u"y"_qs, u"x"_qs)};
    EXPECT_EQ(ProductCategoryTree::descendantsOf(u"x"_qs, loop), QStringList{u"y"_qs});
}

TEST(ProductCategoryTreeTest, TopLevelIsEveryCategoryWhenNoneHasAParent)
{
    const std::vector<Category> flat{category(u"a"_qs), category(u"b"_qs, u""_qs)};
    EXPECT_EQ(ProductCategoryTree::topLevel(flat).size(), 2u);
    const std::vector<Category> tree{category(u"a"_qs), category(u"b"_qs, u"a"_qs)};
    ASSERT_EQ(ProductCategoryTree::topLevel(tree).size(), 1u);
    EXPECT_EQ(ProductCategoryTree::topLevel(tree).front().id, u"a"_qs);
}

TEST(LowStockThresholdTest, TheStoredWholeNumberElseTen)
{
    // A stored 0 is a real threshold and must not be taken for a missing one. The last text is a
    // whole number but too large for a 32-bit int, so it falls back to 10 as "abc" does.
    const std::vector<std::pair<std::optional<QString>, int>> cases{
        {std::nullopt, 10}, {u"3"_qs, 3}, {u"0"_qs, 0}, {u"abc"_qs, 10}, {u"99999999999"_qs, 10}};
    for (const auto &[stored, expected] : cases) {
        // A fresh scope per case keeps a stored value from reaching the next case.
        TestScope scope;
        if (stored)
            scope.preferences().setString(u"low_stock_threshold"_qs, *stored);
        EXPECT_EQ(LowStockThresholdNotifier(scope.preferences()).value(), expected)
            << (stored ? stored->toStdString() : "none");
    }
}

} // namespace
