/*
 * Covers which columns a product grid shows and what its number cells accept. The parameterised
 * test puts a stored preference in place, loads it into a choice, and saves it straight back, so
 * each case checks both the reading and the rewriting. The remaining tests need no stored data:
 * one compares the order of the chosen keys with the order on screen, the other runs the cell
 * filter over typed text.
 */
#include "features/products/ui/grid/product_grid_column_choice.h"
#include "test_scope.h"

#include <gtest/gtest.h>

namespace {

struct StoredChoice
{
    const char *name;
    // No value means that the preference was never written, which differs from a stored empty
    // list: the first keeps the start set, the second leaves only the required columns.
    std::optional<QString> stored;
    // The required name and selling price lead each of these lists, even where the stored text
    // does not mention them.
    QStringList visible;
    // What the next save writes.
    QString saved;
};

class ProductGridColumnChoiceTest : public ::testing::TestWithParam<StoredChoice>
{
};

const QStringList start = ProductGridColumnChoice::startSet();

TEST_P(ProductGridColumnChoiceTest, readsTheStoredChoiceOrKeepsTheStartSet)
{
    const StoredChoice &c = GetParam();
    TestScope scope;
    if (c.stored)
        scope.preferences().setString(u"qpd_visible_cols"_qs, *c.stored);
    ProductGridColumnChoice choice(ProductGridColumns::edit(), u"qpd_visible_cols"_qs);
    choice.load(scope.preferences());
    EXPECT_EQ(choice.visible(), c.visible);
    // Saving leaves out the required columns, which is why an empty stored list comes back as an
    // empty list.
    choice.save(scope.preferences());
    EXPECT_EQ(scope.preferences().string(u"qpd_visible_cols"_qs).value_or(QString()), c.saved);
}

// Text that does not parse, JSON of the wrong shape and a list with a non-text entry are refused
// as a whole: from a list holding code and 3, not even code is kept. The saved text is then that
// of the start set.
INSTANTIATE_TEST_SUITE_P(
    Stored, ProductGridColumnChoiceTest,
    ::testing::Values(
        StoredChoice{"nothing", std::nullopt, start, u"[\"code\",\"purchasePrice\",\"quantity\",\"category\"]"_qs},
        StoredChoice{"emptyList", u"[]"_qs, {u"name"_qs, u"sellingPrice"_qs}, u"[]"_qs},
        StoredChoice{"brandOnly", u"[\"brand\"]"_qs, {u"name"_qs, u"sellingPrice"_qs, u"brand"_qs}, u"[\"brand\"]"_qs},
        // An unknown key is carried until the next save, which drops it; so is a required one.
        StoredChoice{"unknownKey",
                     u"[\"colour\",\"tax\",\"name\"]"_qs,
                     {u"name"_qs, u"sellingPrice"_qs, u"colour"_qs, u"tax"_qs},
                     u"[\"tax\"]"_qs},
        StoredChoice{"notJson", u"code,tax"_qs, start, u"[\"code\",\"purchasePrice\",\"quantity\",\"category\"]"_qs},
        StoredChoice{"notAList", u"{\"code\":true}"_qs, start,
                     u"[\"code\",\"purchasePrice\",\"quantity\",\"category\"]"_qs},
        StoredChoice{"nonText", u"[\"code\",3]"_qs, start,
                     u"[\"code\",\"purchasePrice\",\"quantity\",\"category\"]"_qs}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProductGridColumnChoice, showsTheChosenColumnsInTableOrderWithTheRequiredFirst)
{
    ProductGridColumnChoice choice(ProductGridColumns::entry(), u"qpe_visible_cols"_qs);
    // Given with a duplicate and with the required selling price last. The visible keys put the
    // required ones first and the others in the order chosen, once each.
    choice.choose({u"expiryDate"_qs, u"nameAr"_qs, u"expiryDate"_qs, u"sellingPrice"_qs});
    EXPECT_EQ(choice.visible(), (QStringList{u"name"_qs, u"sellingPrice"_qs, u"expiryDate"_qs, u"nameAr"_qs}));
    QStringList shown;
    for (const ProductGridColumn *column : choice.shown())
        shown << column->key;
    // Here the table decides: nameAr moves up between the name and the selling price.
    EXPECT_EQ(shown, (QStringList{u"name"_qs, u"nameAr"_qs, u"sellingPrice"_qs, u"expiryDate"_qs}));
}

TEST(ProductGridCells, numberCellsKeepTheirDigitsAndOnePoint)
{
    struct Case
    {
        ProductGridCell cell;
        QString typed;
        QString kept;
    };
    // Signs, letters and spaces are dropped from numbers, and only the first point stays, so 1.2.3
    // becomes 1.23. A whole number loses the point but not the digits after it: 2.5 becomes 25,
    // not 2. Text passes unchanged, outer spaces included.
    const Case cases[] = {
        {ProductGridCell::decimal, u"12.50"_qs, u"12.50"_qs}, {ProductGridCell::decimal, u"1.2.3"_qs, u"1.23"_qs},
        {ProductGridCell::decimal, u"-5 SAR"_qs, u"5"_qs},    {ProductGridCell::decimal, u"٣٥"_qs, u"٣٥"_qs},
        {ProductGridCell::wholeNumber, u"2.5"_qs, u"25"_qs},  {ProductGridCell::text, u" A-1.2 "_qs, u" A-1.2 "_qs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProductGridCells::filter(c.cell, c.typed), c.kept) << c.typed.toStdString();
}

} // namespace
