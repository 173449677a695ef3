/*
 * Shows the stock screens over the seeded catalogue. listScene carries the shared part: it seeds,
 * sets the low-only switch, opens the shell at the stock route and, once the list has loaded, runs
 * an optional step that opens a card or a sheet, after which it waits again. The switch is set in
 * each list scene, false included, so none depends on what an earlier one left. Opening inventory
 * has a screen and model of its own and is registered without that helper.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "features/stock/providers/opening_inventory_model.h"
#include "features/stock/providers/stock_list_model.h"
#include "features/stock/providers/stock_list_state.h"
#include "features/stock/ui/screens/opening_inventory_screen.h"
#include "features/stock/ui/screens/stock_list_screen.h"
#include "features/stock/ui/widgets/stock_adjustment_sheet.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QWidget>

#include <functional>

namespace {

// Waits for the condition, up to ms milliseconds. A condition that is always false turns it into a
// fixed pause, the form used below to let an opened card or sheet fill in.
void settleUntil(const std::function<bool()> &condition, int ms = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

StockListScreen *listOf(QWidget &window)
{
    StockListScreen *screen = window.findChild<StockListScreen *>();
    // A missing screen can never meet this condition, so null comes back only after the full wait.
    settleUntil([&] { return screen && screen->view() != StockListScreen::View::loading; });
    // The summary's figures and an opened card's variants.
    settleUntil([] { return false; }, 300);
    return screen;
}

Scene listScene(const char *name, bool lowOnly, std::function<void(StockListScreen &)> then = {})
{
    return {QString::fromLatin1(name),
            [lowOnly](SceneContext &context) {
                seedCatalogue(context.scope);
                context.scope.service<StockListState>().setLowOnly(lowOnly);
                return shellAt(context, QStringLiteral("/stock"));
            },
            [then](QWidget &window) {
                StockListScreen *screen = listOf(window);
                if (screen && then) {
                    then(*screen);
                    settleUntil([] { return false; }, 400);
                }
            }};
}

// Finds a product by id, so the scenes do not depend on the order of the list. The result is -1
// when the model does not hold it, and the callers then leave the list as it is.
int rowNamed(const StockListModel &model, const QString &id)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.productAt(row)->id == id)
            return row;
    return -1;
}

} // namespace

// The stock list (both tabs, the variants of a product opened), the adjustment sheet refusing a
// decrease below zero, and opening inventory with pending cards and its save bar.
void registerStockScenes(SceneRegistry &registry)
{
    registry.add(listScene("stock-list", false));
    registry.add(listScene("stock-list-low", true));
    registry.add(listScene("stock-list-variants", false, [](StockListScreen &screen) {
        const int row = rowNamed(*screen.model(), QStringLiteral("p-oud"));
        if (row >= 0) {
            screen.activate(row);
            screen.listView()->scrollTo(screen.model()->index(row));
        }
    }));
    registry.add(listScene("stock-adjust-refusal", false, [](StockListScreen &screen) {
        const int row = rowNamed(*screen.model(), QStringLiteral("p-labneh"));
        if (row < 0)
            return;
        screen.activate(row);
        // Activating the row brings up the sheet, which gets a moment before it is looked for
        // under the window.
        settleUntil([] { return false; }, 400);
        auto *sheet = screen.window()->findChild<StockAdjustmentSheet *>();
        if (!sheet)
            return;
        // Direction and quantity are both set before submit, so that the sheet judges a decrease
        // of 5.
        sheet->decreaseButton()->click();
        sheet->quantityField()->controller()->setText(QStringLiteral("5"));
        sheet->submit();
        settleUntil([sheet] { return !sheet->isSubmitting(); });
    }));
    registry.add({QStringLiteral("opening-inventory"),
                  [](SceneContext &context) {
                      seedCatalogue(context.scope);
                      return shellAt(context, QStringLiteral("/opening-inventory"));
                  },
                  [](QWidget &window) {
                      auto *screen = window.findChild<OpeningInventoryScreen *>();
                      settleUntil([&] { return screen && screen->view() != OpeningInventoryScreen::View::loading; });
                      if (!screen)
                          return;
                      // Quantities go in as text, as if typed, and 12.5 puts a fraction in the
                      // picture.
                      screen->model()->report(QStringLiteral("p-labneh"), QStringLiteral("24"));
                      screen->model()->report(QStringLiteral("p-feta"), QStringLiteral("12.5"));
                      settleUntil([] { return false; }, 300);
                  }});
}
