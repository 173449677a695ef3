/*
 * Registers the bulk product edit screen in three states: empty, loaded with edits, and with its
 * column dialog open. Each scene seeds the catalogue and opens the shell on the screen's route;
 * the last two then run a step that loads the products, waits for them and edits rows through the
 * model. Event processing is pumped by hand between the steps.
 */
#include "scene_registry.h"

#include "features/products/ui/grid/product_edit_model.h"
#include "features/products/ui/screens/quick_product_edit_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

namespace {
// processEvents leaves deferred deletions pending, so they are sent explicitly; otherwise widgets
// given to deleteLater could linger.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Gives up silently after five seconds, so callers cannot take the condition as met.
void waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QWidget *seededEditGrid(SceneContext &context)
{
    seedCatalogue(context.scope);
    return shellAt(context, QStringLiteral("/products/quick-edit"));
}

// Loads the seeded products and edits a few rows: a price, a stock count up and one down.
void loadAndEdit(QWidget &window)
{
    settle();
    auto *screen = window.findChild<QuickProductEditScreen *>();
    if (!screen)
        return;
    screen->loadProducts();
    waitFor([screen] { return !screen->isLoading(); });
    ProductEditModel &model = screen->model();
    const int rows = model.rowCount();
    if (rows > 1)
        model.setValue(1, u"sellingPrice", QStringLiteral("27.50"));
    if (rows > 2) {
        const double stock = model.rowAt(2)->product().quantity;
        model.setValue(2, u"quantity", QString::number(stock + 12));
    }
    // Stock is clamped at zero: 10 becomes 7.5, but 1.5 becomes 0. A shorter list just skips the
    // edit.
    if (rows > 4) {
        const double stock = model.rowAt(4)->product().quantity;
        model.setValue(4, u"quantity", QString::number(std::max(0.0, stock - 2.5)));
    }
    settle();
}
} // namespace

// The bulk edit grid before anything is loaded, loaded with some rows edited, and its column
// dialog.
void registerQuickEditScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("quick-edit-empty"), seededEditGrid});
    registry.add({QStringLiteral("quick-edit-grid"), seededEditGrid, loadAndEdit});
    registry.add({QStringLiteral("quick-edit-columns"), seededEditGrid, [](QWidget &window) {
                      loadAndEdit(window);
                      if (auto *screen = window.findChild<QuickProductEditScreen *>())
                          screen->showColumnDialog();
                      settle();
                  }});
}
