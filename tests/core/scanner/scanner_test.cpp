/*
 * Checks how an optional text parameter is turned into a scan mode, and how a scanned barcode
 * leads to a product through a repository backed by a scoped test database.
 */
#include "core/scanner/scan_mode.h"
#include "core/scanner/scanner_service.h"
#include "features/pos/data/pos_repository.h"

#include "core/db/app_database.h"
#include "test_scope.h"

#include <gtest/gtest.h>

TEST(ScanMode, theRoutesModeParameterPicksTheMemberOfThatExactName)
{
    // Matching is exact and case-sensitive: absent, empty, differently cased or prefixed text
    // falls back to pos.
    struct Case
    {
        std::optional<QString> parameter;
        ScanMode mode;
    } const cases[] = {
        {u"productSearch"_qs, ScanMode::productSearch},
        {u"stockTake"_qs, ScanMode::stockTake},
        {u"pos"_qs, ScanMode::pos},
        {std::nullopt, ScanMode::pos},
        {u""_qs, ScanMode::pos},
        {u"ProductSearch"_qs, ScanMode::pos},
        {u"ScanMode.stockTake"_qs, ScanMode::pos},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scanModeFromName(c.parameter), c.mode) << c.parameter.value_or(u"<none>"_qs).toStdString();
    // This prefixed text does not read back: scanModeFromName takes the bare name, as the round
    // trip below does.
    EXPECT_EQ(scanModeText(ScanMode::productSearch), u"ScanMode.productSearch"_qs);
    EXPECT_EQ(scanModeFromName(scanModeName(ScanMode::stockTake)), ScanMode::stockTake);
}

TEST(ScannerService, aScannedBarcodeGivesTheProductOfItsVariant)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    await(db.insert(ProductsCompanion::insert(u"shirt"_qs, u"Shirt"_qs, 25)));
    ProductVariantsCompanion variant = ProductVariantsCompanion::insert(u"shirt-m"_qs, u"shirt"_qs, u"M"_qs);
    // The barcode sits on the variant, so a match has to go from shirt-m to its product, shirt.
    variant.barcode = u"6291000000024"_qs;
    await(db.insert(variant));

    ScannerService scanner(scope.appScope().service<PosRepository>());
    const std::optional<Product> found = await(scanner.findProduct(u"6291000000024"_qs));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, u"shirt"_qs);
    EXPECT_FALSE(await(scanner.findProduct(u"0000"_qs)).has_value());
}
