/*
 * Builds the till's cart beside a blank backdrop and registers its pictures. Each scene starts
 * from till(), which seeds the catalogue, loads a currency, fills or clears the cart and only then
 * creates the panel over the same scope. The steps that follow find a line by its row, so the
 * order in which ringUp() adds products matters: milk is row 0 and bread is row 1. Waiting is
 * bounded, so each step that goes on to use a tile checks it for null.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/currency/data/currency_repository.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/ui/widgets/cart_item_tile.h"
#include "features/pos/ui/widgets/cart_line_edit_dialog.h"
#include "features/pos/ui/widgets/cart_panel.h"
#include "features/pos/ui/widgets/cart_unit_chip.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_text_field.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace {

// Tests the condition before each turn of the loop, so it returns at once when it already holds.
// It gives up after three seconds without reporting it; callers look again at what they waited
// for.
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The rest of the till beside the cart, left blank: the pictures are of the cart.
class Backdrop : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
    }
};

// Blocks until the product is read. An unknown id gives a default Product rather than an error,
// and the cart calls after it would then work with that empty product.
Product productOf(AppScope &scope, const char *id)
{
    auto reading = scope.service<ProductRepository>().getById(QString::fromUtf8(id));
    return QCoro::waitFor(reading).value_or(Product{});
}

// A sale being rung up: milk with a discount per litre, bread that is sold by the piece or by
// the box, a perfume in one of its sizes and a fraction of a kilo of dates.
void ringUp(AppScope &scope)
{
    // The flag is written before any product is read, because the cart is handed copies: a bread
    // read earlier would still carry the old value.
    auto enabling = scope.appDatabase().rawExecute(
        QStringLiteral("UPDATE products SET multi_unit_enabled = 1 WHERE id IN ('p-bread', 'p-dates')"));
    QCoro::waitFor(enabling);
    CartNotifier &cart = scope.service<CartNotifier>();
    // Starting from an empty cart keeps the row numbers fixed for the scenes.
    cart.clear();
    Product milk = productOf(scope, "p-milk");
    cart.addProduct(milk);
    cart.updateQuantity(milk.id, 2);
    cart.updateItemDiscount(milk.id, 0.5);
    const Product bread = productOf(scope, "p-bread");
    cart.addProduct(bread);
    cart.updateQuantity(bread.id, 3);
    const Product oud = productOf(scope, "p-oud");
    auto variants = scope.service<ProductVariantRepository>().getByProduct(oud.id);
    const std::vector<ProductVariant> sizes = QCoro::waitFor(variants);
    // The perfume goes in as one of its variants, with the product passed along. Without any
    // variant the line is left out, since front() needs a non-empty vector.
    if (!sizes.empty())
        cart.addVariant(sizes.front(), oud);
    const Product dates = productOf(scope, "p-dates");
    cart.addProduct(dates);
    cart.updateQuantity(dates.id, 1.5);
}

// Returns a new host without a parent, so the caller has to take it over; the panel belongs to the
// host.
QWidget *till(SceneContext &context, bool filled)
{
    seedCatalogue(context.scope);
    using json = nlohmann::ordered_json;
    // The currency is loaded before the panel is created, so the amounts can be drawn with it from
    // the start.
    context.scope.service<CurrencyRepository>()->loadFromServer(
        {json{{"id", 1}, {"code", "SAR"}, {"symbol", "ر.س"}, {"is_default", true}}});
    if (filled)
        ringUp(context.scope);
    else
        context.scope.service<CartNotifier>().clear();
    auto *host = new Backdrop;
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *panel = new CartPanel(context.scope, host);
    // On a wide window the cart is the till's side column.
    if (context.size.width() >= 600) {
        // The stretch takes what the fixed panel leaves: a host 1000 wide gives 600 to the
        // backdrop and 400 to the cart. Below 600 neither is set and the panel has the whole row.
        row->addStretch(1);
        panel->setFixedWidth(400);
    }
    row->addWidget(panel);
    return host;
}

// Waits for the tile of a row, and for row 1, the bread, also for its unit chip. After the time
// limit the result may be null or a tile still without its chip.
CartItemTile *readyTile(QWidget &root, int row)
{
    CartItemTile *tile = nullptr;
    settleUntil([&] {
        // Panel and tile are looked up afresh on each pass, so no pointer from an earlier pass is
        // relied on.
        auto *panel = root.findChild<CartPanel *>();
        tile = panel ? panel->tileAt(row) : nullptr;
        return tile && (row != 1 || tile->findChild<CartUnitChip *>());
    });
    return tile;
}

} // namespace

// The cart of the till: a sale with a discounted line and a line sold in units, the empty cart,
// and the three editors of a line.
void registerCartScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("cart-panel"), [](SceneContext &context) { return till(context, true); },
                  [](QWidget &root) { readyTile(root, 1); }});
    registry.add({QStringLiteral("cart-empty"), [](SceneContext &context) { return till(context, false); }});
    registry.add({QStringLiteral("cart-line-edit"), [](SceneContext &context) { return till(context, true); },
                  [](QWidget &root) {
                      CartItemTile *tile = readyTile(root, 1);
                      if (!tile)
                          return;
                      VConfirmDialog *dialog = tile->showEditDialog();
                      if (auto *form = dialog ? dialog->findChild<CartLineEditDialog *>() : nullptr) {
                          // A total typed in: the quantity follows it.
                          QLineEdit *total = form->totalField()->lineEdit();
                          // Selecting everything first makes insert() replace the total; otherwise
                          // 10 would be added to the figure already in the field.
                          total->selectAll();
                          total->insert(QStringLiteral("10"));
                      }
                  }});
    registry.add({QStringLiteral("cart-discount"), [](SceneContext &context) { return till(context, true); },
                  [](QWidget &root) {
                      // Only the wait matters here. The panel is needed as well as the tile, so
                      // both are fetched again below.
                      readyTile(root, 0);
                      auto *panel = root.findChild<CartPanel *>();
                      CartItemTile *tile = panel ? panel->tileAt(0) : nullptr;
                      if (tile)
                          panel->showItemDiscountDialog(tile->line());
                  }});
    registry.add({QStringLiteral("cart-unit-sheet"), [](SceneContext &context) { return till(context, true); },
                  [](QWidget &root) {
                      CartItemTile *tile = readyTile(root, 1);
                      if (auto *chip = tile ? tile->findChild<CartUnitChip *>() : nullptr)
                          chip->showUnitPicker();
                  }});
}
