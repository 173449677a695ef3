/*
 * Checks which units a product can be sold in and how the answers are kept for a scope. Every test
 * begins with piece, box and carton stored. The first two await the static read, while the third
 * uses the scope's service, where optionsFor answers nothing until loaded has fired for that
 * product and then repeats what was read.
 */
#include "features/pos/providers/product_available_units.h"

#include "core/db/app_database.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

void storeUnit(AppDatabase &db, const char *id, const char *name)
{
    await(db.insert(UnitsCompanion::insert(QString::fromUtf8(id), QString::fromUtf8(name))));
}

// The factor is stored as seen from the first unit; read from the second unit's side it becomes 1
// / factor.
void storeConversion(AppDatabase &db, const char *from, const char *to, double factor)
{
    await(db.insert(UnitConversionsCompanion::insert(QString::fromUtf8(from), QString::fromUtf8(to), factor)));
}

void storeProduct(AppDatabase &db, const char *id, const char *unitId, bool multiUnit)
{
    ProductsCompanion row = ProductsCompanion::insert(QString::fromUtf8(id), u"Product"_qs, 10);
    if (unitId)
        row.unitId = QString::fromUtf8(unitId);
    row.multiUnitEnabled = multiUnit;
    await(db.insert(row));
}

// Seventeen significant digits tell any two different doubles apart, so comparing this text
// compares the factors exactly.
QString described(const std::vector<UnitOption> &options)
{
    QStringList parts;
    for (const UnitOption &o : options)
        parts << o.unitName + u"@"_qs + QString::number(o.factor, 'g', 17);
    return parts.join(u", "_qs);
}

class ProductAvailableUnitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        storeUnit(scope.database(), "piece", "piece");
        storeUnit(scope.database(), "box", "box");
        storeUnit(scope.database(), "carton", "carton");
    }

    std::vector<UnitOption> read(const char *productId)
    {
        return await(ProductAvailableUnits::read(scope.appScope(), QString::fromUtf8(productId)));
    }

    TestScope scope;
};

} // namespace

TEST_F(ProductAvailableUnitsTest, theBaseUnitComesFirstThenEachConversionInEitherDirection)
{
    storeProduct(scope.database(), "soap", "piece", true);
    storeConversion(scope.database(), "piece", "box", 12);
    // Stored from the other unit's side: a carton is a quarter of a piece here.
    storeConversion(scope.database(), "carton", "piece", 4);
    // A conversion whose other unit is gone is skipped; one with no factor counts as 1.
    storeConversion(scope.database(), "piece", "gone", 6);
    // Box is now linked twice, and both rows give an option: the first 12, this one 1 in place of
    // the zero, which could not be inverted.
    storeConversion(scope.database(), "box", "piece", 0);

    EXPECT_EQ(described(read("soap")), u"piece@1, box@12, carton@0.25, box@1"_qs);
    const std::vector<UnitOption> options = read("soap");
    ASSERT_EQ(options.size(), 4u);
    EXPECT_EQ(options[0], (UnitOption{1.0, u"piece"_qs, u"piece"_qs}));
    EXPECT_EQ(options[1].unitId, u"box"_qs);
}

TEST_F(ProductAvailableUnitsTest, aProductThatCannotOfferUnitsOffersNone)
{
    storeConversion(scope.database(), "piece", "box", 12);
    storeProduct(scope.database(), "single", "piece", false);
    storeProduct(scope.database(), "unitless", nullptr, true);
    storeProduct(scope.database(), "lost-unit", "vanished", true);
    storeProduct(scope.database(), "lonely", "carton", true);

    // Single fails on its switch alone: its unit and a conversion are both there.
    for (const char *id : {"single", "unitless", "lost-unit", "missing-product"})
        EXPECT_TRUE(read(id).empty()) << id;
    // A base unit with no conversion is one option alone: too few for a choice.
    EXPECT_EQ(described(read("lonely")), u"carton@1"_qs);
}

TEST_F(ProductAvailableUnitsTest, eachProductIsReadOnceForTheScopeAndAFailedReadIsNoOptions)
{
    storeProduct(scope.database(), "soap", "piece", true);
    storeConversion(scope.database(), "piece", "box", 12);
    ProductAvailableUnits &units = scope.appScope().service<ProductAvailableUnits>();
    // Set up before the first optionsFor, so that no signal of its read is missed.
    QSignalSpy loaded(&units, &ProductAvailableUnits::loaded);

    EXPECT_FALSE(units.optionsFor(u"soap"_qs).has_value());
    // Asked again while the read is still under way; the signal count shows whether this started a
    // second one.
    EXPECT_FALSE(units.optionsFor(u"soap"_qs).has_value());
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(loaded.at(0).at(0).toString(), u"soap"_qs);
    EXPECT_EQ(described(units.optionsFor(u"soap"_qs).value()), u"piece@1, box@12"_qs);

    // Later changes do not reach what was read.
    storeConversion(scope.database(), "piece", "carton", 48);
    EXPECT_EQ(described(units.optionsFor(u"soap"_qs).value()), u"piece@1, box@12"_qs);

    // With the table gone, the read for a product not asked for before must fail.
    await(scope.database().rawExecute(u"DROP TABLE products"_qs));
    EXPECT_FALSE(units.optionsFor(u"other"_qs).has_value());
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 2; }));
    EXPECT_EQ(loaded.at(1).at(0).toString(), u"other"_qs);
    // A failed read still ends with a value, an empty list; no value at all means the read has not
    // finished.
    EXPECT_TRUE(units.optionsFor(u"other"_qs).value().empty());
    // One signal for soap and one for other, so the doubled first question led to a single read.
    EXPECT_EQ(loaded.count(), 2);
}
