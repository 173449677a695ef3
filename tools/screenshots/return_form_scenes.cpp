/*
 * Registers pictures of the return forms and of the sheets and dialog opened over them. Each scene
 * seeds what it needs, pushes the form over its list through the router, and then fills, scrolls
 * or opens something once the form reports itself opened. Seeding comes first so that the order or
 * invoice named in the route's extra is there to load. The waits are bounded, and a form that is
 * not found leaves the window as it stands.
 */
#include "order_seed.h"
#include "scene_registry.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/router/router.h"
#include "features/returns/ui/screens/create_return_screen.h"
#include "features/returns/ui/widgets/return_order_picker_sheet.h"
#include "features/returns/ui/widgets/return_quantity_dialog.h"
#include "products_table.h"
#include "purchase_seed.h"
#include "shared/widgets/v_segmented_control.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QUuid>
#include <QVariantMap>
#include <QWidget>

#include <functional>

namespace {

// Waits until `condition` holds and `atLeastMs` have passed, but about three seconds at most, even
// if a longer minimum is asked for. With a condition that is true from the start it is a plain
// pause: 300 gives about 300 ms in which events still run.
void settleUntil(const std::function<bool()> &condition, int atLeastMs = 0)
{
    QElapsedTimer timer;
    timer.start();
    while ((!condition() || timer.elapsed() < atLeastMs) && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The return form of `path` pushed over its list, with `extra` as the order list or the invoice
// detail open it.
QWidget *formAt(SceneContext &context, const QString &path, const QVariant &extra = {})
{
    // Dropping the last part of the path gives the list: /returns/sales/create opens on
    // /returns/sales. Without a router in the window only that list is shown.
    QWidget *window = shellAt(context, path.section(u'/', 0, -2));
    if (Router *router = window->findChild<Router *>())
        router->push(path, extra);
    return window;
}

// Finds the visible form, the last one if there are several, and waits for it to be opened. After
// a timeout the result can be null, or a form that is visible but not yet opened, so callers check
// for null only.
CreateReturnScreen *openedForm(QWidget &window)
{
    CreateReturnScreen *form = nullptr;
    settleUntil([&] {
        // Cleared on each pass, so a form that has since been hidden or destroyed is not kept from
        // an earlier one.
        form = nullptr;
        for (CreateReturnScreen *open : window.findChildren<CreateReturnScreen *>())
            if (open->isVisible())
                form = open;
        return form && form->isOpened();
    });
    return form;
}

// Scrolled to its end, where the total and the two buttons are.
void settleAtEnd(QWidget &window)
{
    CreateReturnScreen *form = openedForm(window);
    // The scroll bar's maximum is right only once the content is laid out; read too early, it
    // would stop short of the end.
    settleUntil([] { return true; }, 300);
    if (!form)
        return;
    if (auto *scroll = form->findChild<QScrollArea *>())
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settleUntil([] { return true; }, 100);
}

// A supplier's approved purchase invoice of three catalogue products, bought at cost.
QString seedPurchaseInvoice(AppScope &scope)
{
    // The products have to be in the table already, which is why the scene calls seedOrders first.
    // With fewer than three active ones the invoice gets fewer lines, and with none it is empty
    // with a total of zero.
    AppDatabase &db = scope.appDatabase();
    const QString supplier = newId();
    const QString invoice = newId();
    auto seeding = db.run([supplier, invoice](SqlConnection &c) {
        ContactsCompanion contact = ContactsCompanion::insert(supplier, QStringLiteral("شركة النيل للتوريدات"));
        contact.isSupplier = true;
        contact.phone = QStringLiteral("0223456789");
        c.insert(contact);
        const std::vector<Product> products = c.select<ProductsTable>(QStringLiteral("active = 1"), {}, {}, 3);
        PurchaseSeed seed;
        seed.id = invoice;
        seed.number = QStringLiteral("PI-2026-0042");
        seed.supplierId = supplier;
        seed.invoiceDate = DateTime::now().addSecs(-3 * 24 * 3600);
        double quantity = 12;
        for (const Product &product : products) {
            // A product without a purchase price is costed at 60% of its selling price. The
            // quantity halves from line to line, 12, 6 and 3, so a first product sold at 20 with
            // no purchase price costs 12 and adds 12 * 12 = 144 to the total.
            const double cost = product.purchasePrice > 0 ? product.purchasePrice : product.sellingPrice * 0.6;
            seed.lines.push_back({newId(), product.id, quantity, cost, quantity * cost});
            seed.total += quantity * cost;
            quantity /= 2;
        }
        seed.subtotal = seed.total;
        seed.write(c);
        c.markTablesChanged({QStringLiteral("contacts"), QStringLiteral("purchase_invoices"),
                             QStringLiteral("purchase_invoice_items")});
    });
    // Blocks until the invoice is written, since the caller opens a form on the returned id at
    // once.
    QCoro::waitFor(seeding);
    return invoice;
}

void fillReason(QWidget &window)
{
    CreateReturnScreen *form = openedForm(window);
    if (!form)
        return;
    form->reasonField()->controller()->setText(QStringLiteral("Damaged packaging"));
    // Serves both the sales and the purchase form; the refund method is set only where the form
    // has segments for it.
    if (VSegmentedControl *refund = form->refundSegments(); refund)
        form->setRefundMethod(QStringLiteral("bank"));
    settleUntil([] { return true; }, 300);
}

// Runs `open` on the form once it is there, then pauses 600 ms so that the sheet or dialog is in
// place before the picture or any further step.
template <class Open> void openOver(QWidget &window, Open open)
{
    CreateReturnScreen *form = openedForm(window);
    if (!form)
        return;
    open(*form);
    settleUntil([] { return true; }, 600);
}

} // namespace

// The return forms, empty and loaded from their documents, and the sheets and dialog they pick
// with.
void registerReturnFormScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("sales-return-form-empty"),
                  [](SceneContext &context) { return formAt(context, QStringLiteral("/returns/sales/create")); },
                  settleAtEnd});
    registry.add({QStringLiteral("sales-return-form-from-order"),
                  [](SceneContext &context) {
                      const SeededOrders orders = seedOrders(context.scope);
                      return formAt(context, QStringLiteral("/returns/sales/create"),
                                    QVariantMap{{QStringLiteral("order_id"), orders.completed}});
                  },
                  fillReason});
    registry.add({QStringLiteral("purchase-return-form-from-invoice"),
                  [](SceneContext &context) {
                      seedOrders(context.scope);
                      const QString invoice = seedPurchaseInvoice(context.scope);
                      return formAt(context, QStringLiteral("/returns/purchase/create"),
                                    QVariantMap{{QStringLiteral("purchase_invoice_id"), invoice}});
                  },
                  fillReason});
    registry.add({QStringLiteral("return-product-picker"),
                  [](SceneContext &context) {
                      seedOrders(context.scope);
                      return formAt(context, QStringLiteral("/returns/sales/create"));
                  },
                  [](QWidget &window) { openOver(window, [](CreateReturnScreen &form) { form.addItem(); }); }});
    registry.add({QStringLiteral("return-quantity-dialog"),
                  [](SceneContext &context) {
                      seedOrders(context.scope);
                      return formAt(context, QStringLiteral("/returns/sales/create"));
                  },
                  [](QWidget &window) {
                      openOver(window, [](CreateReturnScreen &form) {
                          // Made up on the spot and not stored, so the dialog's figures do not
                          // depend on the seeded catalogue. The dialog's answer is not used.
                          Product tea;
                          tea.id = newId();
                          tea.name = QStringLiteral("شاي أخضر بالنعناع");
                          tea.sellingPrice = 18.5;
                          tea.purchasePrice = 11;
                          tea.tax = 2.78;
                          tea.quantity = 24;
                          ReturnQuantityDialog::ask(&form, tea, ReturnKind::sales);
                      });
                  }});
    registry.add({QStringLiteral("return-order-picker"),
                  [](SceneContext &context) {
                      seedOrders(context.scope);
                      return formAt(context, QStringLiteral("/returns/sales/create"));
                  },
                  [](QWidget &window) {
                      openOver(window, [](CreateReturnScreen &form) { form.loadFromOrder(); });
                      // The rows returned in full and in part in sight.
                      auto *picker = window.findChild<ReturnOrderPickerSheet *>();
                      // The picker is looked up only after openOver's pause; if it did not open,
                      // the picture shows the form alone.
                      if (!picker)
                          return;
                      for (int row = 0; row < picker->rowCount(); ++row) {
                          // A badge marks an order that already has returns. The first such row is
                          // brought to the top and the search ends there; with no badge in the
                          // list, it stays unscrolled.
                          if (!ReturnOrderPickerSheet::badgeText(picker->orderAt(row)).isEmpty()) {
                              picker->list()->scrollTo(picker->list()->model()->index(row, 0),
                                                       QAbstractItemView::PositionAtTop);
                              break;
                          }
                      }
                      settleUntil([] { return true; }, 200);
                  }});
    // Unlike the other picker scenes, this one seeds no orders or contacts of its own before the
    // form opens.
    registry.add({QStringLiteral("return-contact-picker-empty"),
                  [](SceneContext &context) { return formAt(context, QStringLiteral("/returns/purchase/create")); },
                  [](QWidget &window) { openOver(window, [](CreateReturnScreen &form) { form.pickParty(); }); }});
}
