#include "features/stock/ui/screens/stock_list_screen.h"

#include "core/theme/app_theme.h"

#include "features/stock/providers/stock_list_model.h"
#include "features/stock/providers/stock_summary_state.h"
#include "features/stock/ui/widgets/stock_adjustment_sheet.h"
#include "features/stock/ui/widgets/stock_band_colors.h"
#include "features/stock/ui/widgets/stock_summary_card.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "stock_screen_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>

#include <functional>

// The stock list as a shop uses it: its figures, its tabs and search, a product's adjustment
// in the sheet with each refusal, and a product with variants opening into them.

namespace {

struct StockListShop : StockScreenShop
{
    using StockScreenShop::StockScreenShop;

    StockListScreen *openList(QSize size = {900, 1000})
    {
        open(u"/stock"_qs, size);
        StockListScreen *list = visible<StockListScreen>();
        waitUntil([&] { return list && list->view() != StockListScreen::View::loading; });
        waitUntil([&] { return !list->summaryCard(0)->figure().isEmpty(); });
        return list;
    }
    StockAdjustmentSheet *sheet() { return visible<StockAdjustmentSheet>(); }
};

QStringList namesOn(const StockListScreen &list)
{
    QStringList names;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        names << list.model()->productAt(row)->name;
    return names;
}

StockAdjustmentSheet *openSheetFor(StockListShop &shop, StockListScreen &list, const QString &name)
{
    for (int row = 0; row < list.model()->rowCount(); ++row)
        if (list.model()->productAt(row)->name == name)
            list.activate(row);
    waitUntil([&] { return shop.sheet() != nullptr; });
    return shop.sheet();
}

void fill(StockAdjustmentSheet &sheet, const QString &quantity, bool increase, const QString &note = {})
{
    if (!increase)
        StockListShop::tap(sheet.decreaseButton());
    sheet.quantityField()->controller()->setText(quantity);
    sheet.noteField()->controller()->setText(note);
}

} // namespace

TEST(StockListScreen, theFiguresAndTheTabsFollowTheThresholdAndTheLowTabIgnoresTheSearch)
{
    StockListShop shop;
    shop.add({.name = u"Tea"_qs, .quantity = 25, .purchasePrice = 4});
    shop.add({.name = u"Rice"_qs, .quantity = 10, .purchasePrice = 2});
    shop.add({.name = u"Salt"_qs, .quantity = -1, .purchasePrice = 3});
    StockListScreen *list = shop.openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title()->text(), u"Stock Management");
    EXPECT_EQ(list->summaryCard(0)->figure(), u"3");
    EXPECT_EQ(list->summaryCard(1)->figure(), u"117");
    EXPECT_EQ(list->summaryCard(2)->figure(), u"2");
    EXPECT_EQ(list->summaryCard(2)->color(), StockBandColors::bad(Brightness::Light));
    EXPECT_EQ(namesOn(*list), (QStringList{u"Rice"_qs, u"Salt"_qs, u"Tea"_qs}));

    shop.state().setSearch(u"tea"_qs);
    ASSERT_TRUE(waitUntil([&] { return namesOn(*list) == QStringList{u"Tea"_qs}; }));
    shop.tap(list->lowTab());
    EXPECT_TRUE(list->lowTab()->isSelected());
    EXPECT_FALSE(list->allTab()->isSelected());
    ASSERT_TRUE(waitUntil([&] { return namesOn(*list) == QStringList{u"Salt"_qs, u"Rice"_qs}; }));

    shop.threshold().setThreshold(0);
    ASSERT_TRUE(waitUntil([&] { return namesOn(*list) == QStringList{u"Salt"_qs}; }));
    ASSERT_TRUE(waitUntil([&] { return list->summaryCard(2)->figure() == u"1"; }));
    shop.tap(list->allTab());
    EXPECT_FALSE(shop.state().lowOnly());
}

TEST(StockListScreen, aSearchKeptFromAnEarlierVisitShowsInAnOpenFieldAndClosingItClearsIt)
{
    StockListShop shop;
    shop.add({.name = u"Tea"_qs});
    shop.add({.name = u"Rice"_qs});
    shop.state().setSearch(u"ric"_qs);
    StockListScreen *list = shop.openList();
    EXPECT_TRUE(list->isSearchOpen());
    EXPECT_TRUE(list->searchField()->isVisible());
    EXPECT_EQ(list->searchField()->text(), u"ric");
    EXPECT_EQ(namesOn(*list), QStringList{u"Rice"_qs});
    shop.tap(list->searchButton());
    EXPECT_FALSE(list->isSearchOpen());
    EXPECT_EQ(shop.state().search(), u"");
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 2; }));
}

// Three cards side by side at phone width still name their figures whole, on two lines where
// one is too short, in both languages.
TEST(StockListScreen, theFiguresKeepTheirLabelsWholeAtPhoneWidth)
{
    for (const char *language : {"en", "ar"}) {
        StockListShop shop(QString::fromLatin1(language));
        StockListScreen *list = shop.openList({400, 800});
        for (int i = 0; i < 3; ++i) {
            StockSummaryCard *card = list->summaryCard(i);
            const QStringList lines = card->labelLines();
            EXPECT_EQ(lines.join(u' '), card->label()) << language << " " << i;
            EXPECT_LE(lines.size(), 2) << language << " " << i;
            const QFontMetricsF metrics(AppTheme::of(card).textTheme.bodySmall.font());
            for (const QString &line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), card->width() - 12) << language << " " << line.toStdString();
        }
    }
}

TEST(StockListScreen, anEmptyShopShowsZeroFiguresAndNoData)
{
    StockListShop shop;
    StockListScreen *list = shop.openList();
    EXPECT_EQ(list->view(), StockListScreen::View::empty);
    EXPECT_EQ(list->summaryCard(0)->figure(), u"0");
    EXPECT_EQ(list->summaryCard(1)->figure(), u"0");
    EXPECT_EQ(list->summaryCard(2)->figure(), u"0");
    EXPECT_EQ(list->summaryCard(2)->color(), StockBandColors::good(Brightness::Light));
}

TEST(StockListScreen, theSheetRefusesWithAMessageAndStaysOpenWritingNothing)
{
    const struct
    {
        const char *name;
        const char *quantity;
        bool increase;
        bool deleteFirst;
        const char *message;
    } cases[] = {
        {"below zero", "5", false, false, "Cannot decrease stock below zero"},
        {"too large", "1001", true, false,
         "This adjustment is too large: at most 1000 units, and at most 100 times the current stock, at once"},
        {"twenty digits", "99999999999999999999", true, false,
         "This adjustment is too large: at most 1000 units, and at most 100 times the current stock, at once"},
        {"deleted meanwhile", "1", true, true, "Product not found"},
        {"an empty amount does nothing", "", true, false, ""},
        {"zero does nothing", "0", true, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StockListShop shop;
        const QString tea = shop.add({.name = u"Tea"_qs, .quantity = 3, .serverId = u"4"_qs});
        StockListScreen *list = shop.openList();
        StockAdjustmentSheet *sheet = openSheetFor(shop, *list, u"Tea"_qs);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->quantityField()->text(), u"1") << "the amount starts at 1";
        fill(*sheet, QString::fromLatin1(c.quantity), c.increase);
        if (c.deleteFirst)
            execute(shop.scope.database(), u"DELETE FROM products WHERE id = ?"_qs, {tea});
        shop.tap(sheet->saveButton());
        waitUntil([&] { return !sheet->isSubmitting(); });
        QCoreApplication::processEvents();
        EXPECT_EQ(shop.snackText(), QString::fromLatin1(c.message));
        ASSERT_EQ(shop.sheet(), sheet) << "the sheet stays open";
        EXPECT_FALSE(sheet->saveButton()->isLoading());
        EXPECT_EQ(shop.queued(), 0);
        if (!c.deleteFirst) {
            EXPECT_DOUBLE_EQ(shop.stock(tea), 3);
        }
        VSheet::closeHolding(sheet);
        StockListShop::settle();
    }
}

TEST(StockListScreen, aSavedAdjustmentClosesTheSheetAndTheCardAndFiguresShowIt)
{
    StockListShop shop;
    const QString tea = shop.add({.name = u"Tea"_qs, .quantity = 3, .purchasePrice = 10, .serverId = u"4"_qs});
    StockListScreen *list = shop.openList();
    EXPECT_EQ(list->summaryCard(1)->figure(), u"30");
    StockAdjustmentSheet *sheet = openSheetFor(shop, *list, u"Tea"_qs);
    fill(*sheet, u"4"_qs, true, u"   "_qs);
    sheet->reasonBox()->setCurrentIndex(2);
    EXPECT_EQ(sheet->reason(), StockAdjustmentReason::damage);
    shop.tap(sheet->saveButton());
    ASSERT_TRUE(waitUntil([&] { return shop.sheet() == nullptr; }));
    EXPECT_EQ(shop.snackText(), u"Stock adjusted successfully");
    EXPECT_DOUBLE_EQ(shop.stock(tea), 7);
    ASSERT_TRUE(waitUntil([&] { return list->summaryCard(1)->figure() == u"70"; }));
    ASSERT_TRUE(waitUntil([&] { return list->model()->productAt(0)->quantity == 7; }));
    const auto queue = queuedChanges(shop.scope);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().payload, u"{\"product_id\":4,\"quantity_delta\":4.0,\"reason\":\"damage\"}")
        << "a note of spaces is no note";
}

TEST(StockListScreen, aProductWithVariantsOpensIntoThemInsteadOfTheSheet)
{
    StockListShop shop;
    const QString shirt = shop.add({.name = u"Shirt"_qs, .quantity = 9, .hasVariants = true});
    shop.addVariant(shirt, u"Large"_qs, 5, 5, 2);
    shop.addVariant(shirt, u"Small"_qs, 3, 0, 1);
    StockListScreen *list = shop.openList();
    list->activate(0);
    ASSERT_TRUE(waitUntil([&] { return list->model()->variantsOf(shirt).has_value(); }));
    EXPECT_EQ(shop.sheet(), nullptr);
    const auto variants = *list->model()->variantsOf(shirt);
    ASSERT_EQ(variants.size(), 2u);
    EXPECT_EQ(variants[0].name, u"Small");
    EXPECT_EQ(variants[1].name, u"Large");
    list->activate(0);
    EXPECT_FALSE(list->model()->isExpanded(shirt));
}

TEST(StockListScreen, aChangeOfAProductUpdatesItsRowInPlace)
{
    StockListShop shop;
    const QString tea = shop.add({.name = u"Tea"_qs, .quantity = 3});
    shop.add({.name = u"Rice"_qs, .quantity = 3});
    StockListScreen *list = shop.openList();
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(list->model(), &QAbstractItemModel::dataChanged);
    execute(shop.scope.database(), u"UPDATE products SET quantity = 8 WHERE id = ?"_qs, {tea});
    shop.scope.database().markTablesChanged({u"products"_qs});
    ASSERT_TRUE(waitUntil([&] { return list->model()->productAt(1)->quantity == 8; }));
    EXPECT_EQ(resets.size(), 0);
    EXPECT_GE(changed.size(), 1);
}

TEST(StockListScreen, theFiguresFollowProductsChangedElsewhereKeepingTheShownOnesWhileTheyAreReadAgain)
{
    StockListShop shop;
    const QString tea = shop.add({.name = u"Tea"_qs, .quantity = 25, .purchasePrice = 4});
    StockListScreen *list = shop.openList();
    ASSERT_EQ(list->summaryCard(1)->figure(), u"100");
    auto &summary = shop.scope.appScope().service<StockSummaryState>();
    bool blanked = false;
    QObject::connect(&summary, &StockSummaryState::changed, list,
                     [&] { blanked = blanked || summary.status() != StockSummaryState::Status::ready; });
    const struct
    {
        const char *write;
        std::function<void()> made;
        QStringList figures;
    } cases[] = {
        {"a product added",
         [&] { shop.add({.name = u"Rice"_qs, .quantity = 5, .purchasePrice = 2}); },
         {u"2"_qs, u"110"_qs, u"1"_qs}},
        {"a quantity written by raw SQL",
         [&] {
             execute(shop.scope.database(), u"UPDATE products SET quantity = 1 WHERE id = ?"_qs, {tea});
             shop.scope.database().markTablesChanged({u"products"_qs});
         },
         {u"2"_qs, u"14"_qs, u"2"_qs}},
        {"a product hidden",
         [&] {
             execute(shop.scope.database(), u"UPDATE products SET active = 0 WHERE id = ?"_qs, {tea});
             shop.scope.database().markTablesChanged({u"products"_qs});
         },
         {u"1"_qs, u"10"_qs, u"1"_qs}},
    };
    const auto shown = [&] {
        return QStringList{list->summaryCard(0)->figure(), list->summaryCard(1)->figure(),
                           list->summaryCard(2)->figure()};
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.write);
        c.made();
        EXPECT_TRUE(waitUntil([&] { return shown() == c.figures; })) << shown().join(u' ').toStdString();
    }
    EXPECT_FALSE(blanked) << "the figures shown went while they were read again";
}
