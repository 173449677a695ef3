/*
 * Builds the scenes of the cashier screen. Every builder goes through till(), which seeds the
 * catalogue, opens the shell at the till's route and then sets currency, cart and category filter
 * through services of the scope. The second function of each scene calls readyTill to wait for
 * products in the grid, and where needed taps a product or opens a sheet or the scanner. Screen
 * and builder share no variables: they meet in the scope's services and in the widget tree, which
 * is searched by type.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "features/currency/data/currency_repository.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_providers.h"
#include "features/pos/ui/screens/pos_screen.h"
#include "features/pos/ui/widgets/product_grid.h"
#include "features/pos/ui/widgets/variant_selection_dialog.h"
#include "features/products/data/product_repository.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_toast.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Tests the condition before handling events, so a condition that already holds costs no time.
// After three seconds it gives up without a sign, so callers must cope with a condition that is
// still false.
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Blocks until the repository has answered. An id that is not found yields a default Product, not
// an error.
Product productOf(AppScope &scope, const char *id)
{
    auto reading = scope.service<ProductRepository>().getById(QString::fromUtf8(id));
    return QCoro::waitFor(reading).value_or(Product{});
}

// The till of a small shop in the middle of a sale: milk with a discount per litre and bread
// sold by the box, the food category open on its subcategories.
QWidget *till(SceneContext &context, bool ringUp = true, const char *category = "cat-food")
{
    AppScope &scope = context.scope;
    seedCatalogue(scope);
    QWidget *shell = shellAt(context, QStringLiteral("/pos"));
    using json = nlohmann::ordered_json;
    scope.service<CurrencyRepository>()->loadFromServer(
        {json{{"id", 1}, {"code", "SAR"}, {"symbol", "ر.س"}, {"is_default", true}}});
    // Has to finish before bread is read further down, because the cart is given the Product as
    // read at that moment.
    auto enabling = scope.appDatabase().rawExecute(
        QStringLiteral("UPDATE products SET multi_unit_enabled = 1 WHERE id = 'p-bread'"));
    QCoro::waitFor(enabling);
    CartNotifier &cart = scope.service<CartNotifier>();
    // Empties whatever the scope's cart held, which also gives the scenes that pass ringUp as
    // false their empty cart.
    cart.clear();
    if (ringUp) {
        const Product milk = productOf(scope, "p-milk");
        // The product goes in first, since the calls after it address the cart line by product id.
        cart.addProduct(milk);
        cart.updateQuantity(milk.id, 2);
        cart.updateItemDiscount(milk.id, 0.5);
        const Product bread = productOf(scope, "p-bread");
        cart.addProduct(bread);
        cart.updateQuantity(bread.id, 2);
        cart.updateUnit(bread.id, QStringLiteral("unit-box"), QStringLiteral("box"), 12);
    }
    PosCatalogueFilter &filter = scope.service<PosCatalogueFilter>();
    // Search text and subcategory are cleared as well, so that no earlier filter narrows the
    // category chosen here.
    filter.setSearchQuery(QString());
    filter.setSelectedSubcategory(std::nullopt);
    filter.setSelectedCategory(QString::fromUtf8(category));
    return shell;
}

// Searches again on each pass, as the screen may appear only while events are handled. The result
// is null if no screen turned up in time, and it can also be a screen whose grid is still empty.
PosScreen *readyTill(QWidget &root)
{
    PosScreen *screen = nullptr;
    settleUntil([&] {
        screen = root.findChild<PosScreen *>();
        return screen && screen->grid()->model()->rowCount() > 0;
    });
    return screen;
}

// Taps the card of a product the grid shows, as the cashier would.
void tapProduct(PosScreen &screen, const QString &id)
{
    // Rows for which productAt gives null are passed over. If no row has the id, nothing is
    // tapped.
    for (int row = 0; row < screen.grid()->model()->rowCount(); ++row)
        if (const Product *p = screen.grid()->productAt(row); p && p->id == id) {
            // Calls the screen's handler directly, without a mouse event. Returning at once means
            // neither p nor the row count is used after the tap, which may change the grid.
            screen.onProductTap(*p);
            return;
        }
}

} // namespace

// The cashier screen with both category rows and a cart being filled (beside the grid on a wide
// window, and on a laptop's), the cart's sheet on a narrow one, the variant sheet, the toast after an add and the
// scanner screen.
void registerTillScenes(SceneRegistry &registry)
{
    // The pointer from readyTill is dropped, as only its wait matters here.
    registry.add({QStringLiteral("till"), [](SceneContext &context) { return till(context); },
                  [](QWidget &root) { readyTill(root); }});
    registry.add({QStringLiteral("till-laptop"),
                  [](SceneContext &context) { return till(context); },
                  [](QWidget &root) { readyTill(root); },
                  {laptopSize}});
    registry.add({QStringLiteral("till-cart-sheet"), [](SceneContext &context) { return till(context); },
                  [](QWidget &root) {
                      PosScreen *screen = readyTill(root);
                      // In the tablet layout no sheet is opened.
                      if (screen && !screen->isTabletLayout())
                          screen->openCartSheet();
                      // A missing sheet counts as settled, so the tablet layout does not sit out
                      // the three seconds. With a sheet present, the wait runs until its entrance
                      // reaches 1.0.
                      settleUntil([&] {
                          auto *host = root.findChild<VSheet *>();
                          return !host || host->entranceProgress() >= 1.0;
                      });
                  }});
    // The perfume comes in three sizes, the sample sold out.
    registry.add({QStringLiteral("till-variant-sheet"),
                  [](SceneContext &context) { return till(context, false, "cat-care"); },
                  [](QWidget &root) {
                      if (PosScreen *screen = readyTill(root))
                          tapProduct(*screen, QStringLiteral("p-oud"));
                      // Here a missing sheet keeps the wait going, unlike in the cart scene.
                      // Content and host are checked separately: the variants must be loaded and
                      // the sheet around them fully in place.
                      settleUntil([&] {
                          auto *sheet = root.findChild<VariantSelectionSheet *>();
                          auto *host = root.findChild<VSheet *>();
                          return sheet && sheet->isLoaded() && host && host->entranceProgress() >= 1.0;
                      });
                  }});
    registry.add({QStringLiteral("till-added-toast"), [](SceneContext &context) { return till(context); },
                  [](QWidget &root) {
                      // The croissant has to be among the rows of the food category that till()
                      // selects by default, or no tap takes place.
                      if (PosScreen *screen = readyTill(root))
                          tapProduct(*screen, QStringLiteral("p-croissant"));
                      // Waits for the toast to exist and to finish its entrance, so it is not
                      // shown half way in. Without a toast the scene goes on after three seconds.
                      settleUntil([&] {
                          auto *toast = root.findChild<VToast *>();
                          return toast && toast->entranceProgress() >= 1.0;
                      });
                  }});
    registry.add({QStringLiteral("scanner"), [](SceneContext &context) { return till(context, false); },
                  [](QWidget &root) {
                      // The grid is awaited first, so the scanner is opened from a till that has
                      // finished loading.
                      if (PosScreen *screen = readyTill(root))
                          screen->onScanBarcode();
                  }});
}
