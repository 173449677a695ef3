/*
 * Registers scenes of the product list, as rows, as a grid and with a category chip clicked, and
 * of one product's detail page. Setup writes its data and view mode before building the shell, so
 * the page reads them on its first load. The detail scenes add sales, a purchase and a stock count
 * for p-oud through seedActivity. Steps after showing look widgets up by object name and do
 * nothing if these are absent.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "orders_table.h"
#include "purchase_orders_table.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/v_chip.h"
#include "stock_takes_table.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QTabBar>

namespace {
// A few sales, a purchase and a stock count of the perfume, for its activity tabs.
void seedActivity(AppScope &scope)
{
    // Inserts go through one transaction. The order ids o-0 to o-3 are repeated in the item rows,
    // and that is what ties an item to its order. Ids are fixed, so this is meant to run once per
    // database.
    auto seeded = scope.appDatabase().transaction([](SqlConnection &c) {
        const DateTime now = DateTime::now();
        for (int i = 0; i < 4; ++i) {
            // Totals agree with the item rows, which sell i + 1 pieces at 245: for i = 0 that is
            // 245 one day ago, for i = 3 it is 4 x 245 = 980 four days ago. A day is 86400
            // seconds.
            OrdersCompanion order = OrdersCompanion::insert(QStringLiteral("o-%1").arg(i), 245.0 * (i + 1));
            order.createdAt = now.addSecs(-86400 * (i + 1));
            c.insert(order);
            c.insert(OrderItemsCompanion::insert(QStringLiteral("oi-%1").arg(i), QStringLiteral("o-%1").arg(i),
                                                 QStringLiteral("p-oud"), QStringLiteral("Oud"), double(i + 1), 245.0));
        }
        PurchaseOrdersCompanion po = PurchaseOrdersCompanion::insert(QStringLiteral("po-1"), QStringLiteral("PO-0001"),
                                                                     QStringLiteral("sup-1"), now.addSecs(-86400 * 9));
        c.insert(po);
        // The line total is passed in, not worked out: 12 x 150 = 1800.
        c.insert(PurchaseOrderItemsCompanion::insert(QStringLiteral("poi-1"), QStringLiteral("po-1"),
                                                     QStringLiteral("p-oud"), 12.0, 150.0, 1800.0));
        c.insert(StockTakesCompanion::insert(QStringLiteral("st-1"), QStringLiteral("ST-0001"), now));
        StockTakeItemsCompanion line = StockTakeItemsCompanion::insert(
            QStringLiteral("sti-1"), QStringLiteral("st-1"), QStringLiteral("p-oud"), QStringLiteral("Oud"), 11.0);
        // Set apart from insert, and different from the 11 passed there, so the count shows a
        // difference of 2.
        line.countedQuantity = 9.0;
        c.insert(line);
    });
    // Blocks until the transaction is done, so the rows exist before the page is built.
    QCoro::waitFor(seeded);
}

// Sends deferred deletions after each pass, so widgets replaced by a rebuild are gone from the
// picture and from later lookups by name.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
} // namespace

// The product list as rows, as a grid and with a category's sub-categories open, and the
// detail of a product with variants and activity.
void registerProductListScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("product-list"), [](SceneContext &context) {
                      seedCatalogue(context.scope);
                      return shellAt(context, QStringLiteral("/products"));
                  }});
    registry.add({QStringLiteral("product-list-grid"), [](SceneContext &context) {
                      seedCatalogue(context.scope);
                      // Chosen before the shell is built, so the list starts out as a grid.
                      context.scope.service<ListViewModeStore>().setMode(QStringLiteral("products"),
                                                                         ListViewMode::grid2);
                      return shellAt(context, QStringLiteral("/products"));
                  }});
    registry.add({QStringLiteral("product-list-chips"),
                  [](SceneContext &context) {
                      seedCatalogue(context.scope);
                      return shellAt(context, QStringLiteral("/products"));
                  },
                  [](QWidget &window) {
                      settle();
                      // The chip is created from the loaded categories, hence the settling before
                      // the lookup. The one after the click lets the sub-categories appear.
                      if (auto *chip = window.findChild<VChip *>(QStringLiteral("topChip:cat-food")))
                          chip->click();
                      settle();
                  }});
    registry.add({QStringLiteral("product-detail"), [](SceneContext &context) {
                      seedCatalogue(context.scope);
                      seedActivity(context.scope);
                      return shellAt(context, QStringLiteral("/products/detail/p-oud"));
                  }});
    registry.add({QStringLiteral("product-detail-stock"),
                  [](SceneContext &context) {
                      seedCatalogue(context.scope);
                      seedActivity(context.scope);
                      return shellAt(context, QStringLiteral("/products/detail/p-oud"));
                  },
                  [](QWidget &window) {
                      settle();
                      auto *tabs = window.findChild<QTabBar *>(QStringLiteral("activityTabBar"));
                      auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("productDetailScroll"));
                      if (tabs && scroll) {
                          // Tabs count from zero, so this is the third. Scrolling to the bar's
                          // parent, not the bar, brings the section around the tabs into view,
                          // with no margin.
                          tabs->setCurrentIndex(2);
                          scroll->ensureWidgetVisible(tabs->parentWidget(), 0, 0);
                      }
                      settle();
                  }});
}
