/*
 * Checks how an edited grid row relates to the product stored under it. A row starts as texts made
 * from the product, edits change those texts or choices, and the row counts as modified when what
 * they stand for differs from the stored value. `changes()` turns the row into the update to
 * write, and `takeSaved()` then brings the written values back into the product. Some tests go
 * through `ProductEditModel`, as the grid does, and others use `EditRow` directly.
 */
#include "features/products/ui/grid/product_edit_model.h"

#include "core/utils/local_days.h"
#include "features/products/ui/widgets/product_form_values.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// The baseline the expectations below are measured against. It has no brand set, so choosing any
// brand is a change.
Product stored(double sellingPrice = 12.5, double quantity = 5)
{
    Product p;
    p.id = u"p-1"_qs;
    p.name = u"Tea"_qs;
    p.code = u"C-1"_qs;
    p.sellingPrice = sellingPrice;
    p.purchasePrice = 8;
    p.quantity = quantity;
    p.tax = 15;
    p.discount = 0;
    p.categoryId = u"cat-1"_qs;
    p.expiryDate = LocalDays::midnight(QDate(2027, 3, 7));
    return p;
}

} // namespace

TEST(QuickEditRow, startsWithTextsThatHoldTheStoredValue)
{
    struct Case
    {
        double value;
        const char *money;
        const char *quantity;
    };
    // Money is padded to at least two decimals and a quantity to at least one, but further digits
    // are kept. Rounding 12.3456 to "12.35" would make the text differ from the stored value
    // before anyone typed.
    for (const Case &c : {Case{12.5, "12.50", "12.5"}, Case{12.3456, "12.3456", "12.3456"}, Case{5, "5.00", "5.0"},
                          Case{0, "0.00", "0.0"}, Case{0.1, "0.10", "0.1"}, Case{2.5, "2.50", "2.5"}}) {
        const EditRow row(stored(c.value, c.value));
        EXPECT_EQ(row.values().sellingPrice, QString::fromLatin1(c.money)) << c.value;
        EXPECT_EQ(row.values().quantity, QString::fromLatin1(c.quantity)) << c.value;
        EXPECT_FALSE(row.isDirty()) << "an untouched row is never modified: " << c.value;
    }
}

// Each case types one cell of a row over a product sold at 12.50 with 5 in stock (shown as
// "5.0"), through the model, as the grid's editor does.
TEST(QuickEditRow, typedTextMarksTheRowOnlyWhenItsValueDiffers)
{
    struct Case
    {
        const char *key;
        const char *typed;
        bool modified;
        double delta;
        const char *kept; // what the cell holds after its filter
    };
    // `delta` is the typed quantity minus the stored 5, so "7" gives 2. "2.5.1" loses its second
    // point, becomes 2.51 and gives -2.49. A blank quantity stands for the stored one and gives 0.
    // The code is compared without its outer spaces though the cell keeps them, and a blank code
    // does count as a modification, unlike a blank figure.
    const Case cases[] = {
        {"sellingPrice", "12.5", false, 0, "12.5"},
        {"sellingPrice", "13", true, 0, "13"},
        {"sellingPrice", "", false, 0, ""}, // a cleared price keeps the stored one
        {"sellingPrice", "12.500", false, 0, "12.500"},
        {"purchasePrice", "8.01", true, 0, "8.01"},
        {"quantity", "5.0", false, 0, "5.0"},
        {"quantity", "5", false, 0, "5"},
        {"quantity", "7", true, 2, "7"},
        {"quantity", "2.5", true, -2.5, "2.5"},
        {"quantity", "2.5.1", true, -2.49, "2.51"}, // one point only
        {"quantity", "", false, 0, ""},
        {"tax", "15", false, 0, "15"},
        {"discount", "abc", false, 0, ""},
        {"code", " C-1 ", false, 0, " C-1 "},
        {"code", "", true, 0, ""},
        {"code", "C-2", true, 0, "C-2"},
    };
    for (const Case &c : cases) {
        ProductEditModel model;
        model.append({stored()});
        const QString key = QString::fromLatin1(c.key);
        // Accepted even when the text leaves the value as it was; whether the row is modified is
        // decided separately.
        ASSERT_TRUE(model.setData(model.indexOf(0, key), QString::fromLatin1(c.typed))) << c.key;
        const std::string where = std::string(c.key) + " <- \"" + c.typed + "\"";
        EXPECT_EQ(*model.valuesAt(0).text(key), QString::fromLatin1(c.kept)) << where;
        EXPECT_EQ(model.rowState(0) == ProductGridModel::RowState::modified, c.modified) << where;
        EXPECT_EQ(model.modifiedCount(), c.modified ? 1 : 0) << where;
        // Compared with a tolerance because 2.51 has no exact binary form.
        EXPECT_NEAR(model.quantityDelta(0).value(), c.delta, 1e-9) << where;
    }
}

TEST(QuickEditRow, choicesAndTheExpiryDayCompareWithTheStoredOnes)
{
    struct Case
    {
        const char *key;
        QVariant value;
        bool modified;
    };
    // An empty variant clears the choice, which is a change here because the stored product has
    // both a category and an expiry day. The day is given as a plain date, while the product
    // stores it as local midnight.
    const Case cases[] = {
        {"category", QVariant(u"cat-1"_qs), false},
        {"category", QVariant(u"cat-2"_qs), true},
        {"category", QVariant(), true},
        {"brand", QVariant(u"b-1"_qs), true},
        {"expiryDate", QVariant(QDate(2027, 3, 7)), false},
        {"expiryDate", QVariant(QDate(2027, 3, 8)), true},
        {"expiryDate", QVariant(), true},
    };
    for (const Case &c : cases) {
        ProductEditModel model;
        model.append({stored()});
        ASSERT_TRUE(model.setValue(0, QString::fromLatin1(c.key), c.value));
        EXPECT_EQ(model.modifiedCount(), c.modified ? 1 : 0) << c.key << " " << c.value.toString().toStdString();
    }
}

TEST(QuickEditRow, theModifiedCountFollowsEachEditAndTheMarkNamesTheProduct)
{
    ProductEditModel model;
    Product other = stored();
    other.id = u"p-2"_qs;
    other.name = u"Coffee"_qs;
    model.append({stored(), other});
    // Attached after the rows are appended, so only signals caused by the edits are recorded.
    QSignalSpy counts(&model, &ProductEditModel::modifiedCountChanged);

    model.setValue(0, u"sellingPrice", u"13"_qs);
    model.setValue(0, u"sellingPrice", u"14"_qs); // still one modified row
    model.setValue(1, u"quantity", u"9"_qs);
    model.setValue(0, u"sellingPrice", u"12.50"_qs);
    // Four edits give three signals: 13 raises the count to 1, 14 leaves it there, the quantity
    // raises it to 2, and 12.50 matches the stored price again and brings it back to 1.
    ASSERT_EQ(counts.size(), 3);
    EXPECT_EQ(counts.at(0).at(0).toInt(), 1);
    EXPECT_EQ(counts.at(1).at(0).toInt(), 2);
    EXPECT_EQ(counts.at(2).at(0).toInt(), 1);

    const QModelIndex mark0 = model.index(0, model.extraColumn());
    const QModelIndex mark1 = model.index(1, model.extraColumn());
    // Row 0 is back at its stored price, so its mark has nothing to say.
    EXPECT_FALSE(model.data(mark0, Qt::ToolTipRole).isValid());
    EXPECT_EQ(model.data(mark1, Qt::ToolTipRole).toString(), u"Edit: Coffee"_qs);
    EXPECT_EQ(model.data(mark1, ProductGridModel::RowStateRole).toInt(), int(ProductGridModel::RowState::modified));
}

TEST(QuickEditRow, aSaveSendsWhatTheRowReadsAndKeepsWhatABlankLeaves)
{
    EditRow row(stored(12.3456, 5));
    // A reference into the row, so the edits below change the row itself.
    ProductGridValues &v = row.values();
    v.code.clear();
    v.quantity = u"2.5"_qs;
    v.purchasePrice.clear();
    v.categoryId.reset();
    v.expiryDate.reset();
    const ProductChanges c = row.changes();
    EXPECT_FALSE(c.name) << "the grid does not edit the names, so it leaves them as stored";
    EXPECT_FALSE(c.nameAr);
    EXPECT_EQ(c.sellingPrice, 12.3456) << "an untouched figure is sent as stored, not rounded";
    EXPECT_EQ(c.purchasePrice, 8) << "a blank figure keeps the stored value";
    EXPECT_EQ(c.quantity, 2.5);
    EXPECT_EQ(c.discount, std::optional<double>(0));
    EXPECT_FALSE(c.code.has_value()) << "a blank code keeps the stored code";
    EXPECT_FALSE(c.categoryId.has_value());
    EXPECT_FALSE(c.expiryDate.has_value());
    // An absent date alone would read like the absent name above, meaning leave it as stored, so
    // clearing needs its own flag.
    EXPECT_TRUE(c.clearExpiryDate);

    // Once written, the row shows what is stored and is no longer modified.
    row.takeSaved(c, v);
    EXPECT_FALSE(row.isDirty());
    // The blank code was never written, so the cell is filled again with the stored one.
    EXPECT_EQ(row.values().code, u"C-1"_qs);
    EXPECT_EQ(row.values().quantity, u"2.5"_qs);
    EXPECT_EQ(row.product().quantity, 2.5);
    EXPECT_FALSE(row.product().expiryDate.has_value());
}

TEST(QuickEditRow, anEditMadeWhileTheRowWasSavedStaysModified)
{
    EditRow row(stored());
    row.values().sellingPrice = u"13"_qs;
    // Has to be a copy: `values()` refers to the row's live texts, and the next edit would change
    // a reference along with them.
    const ProductGridValues sent = row.values();
    const ProductChanges c = row.changes();
    row.values().sellingPrice = u"14"_qs; // typed while the write ran
    row.takeSaved(c, sent);
    // The product takes the written 13, while the cell keeps 14 because it no longer matches what
    // was sent. The row is therefore still modified, now measured against 13, and the later edit
    // is left for another save.
    EXPECT_EQ(row.product().sellingPrice, 13);
    EXPECT_EQ(row.values().sellingPrice, u"14"_qs);
    EXPECT_TRUE(row.isDirty());
}
