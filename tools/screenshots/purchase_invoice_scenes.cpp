/*
 * Builds the scenes of single purchase invoices: one made from an order, one entered directly, two
 * details and a printed page. invoiceScene joins a route to a step that waits for, fills or
 * scrolls the opened window, and each scene made by it runs the same seeding first, whose fixed
 * ids some of the routes repeat. The printed page takes another way: printedInvoice assembles its
 * record in memory, with the figures of the seeded returned invoice, and gives back PDF bytes. A
 * change to those figures has to be made in both places.
 */
#include "purchase_seed.h"
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "features/pos/data/a4_printer_service.h"
#include "features/purchase_invoices/data/purchase_invoice_detail_actions.h"
#include "features/purchase_invoices/providers/purchase_invoice_receipt.h"
#include "features/purchase_invoices/ui/screens/direct_purchase_invoice_screen.h"
#include "features/purchase_invoices/ui/screens/purchase_invoice_detail_screen.h"
#include "features/purchase_invoices/ui/screens/purchase_invoice_screen.h"
#include "features/purchase_orders/data/purchase_order_records.h"
#include "features/purchase_orders/providers/po_items_notifier.h"
#include "shared/widgets/v_text_controller.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QWidget>

#include <functional>

namespace {
// The routes and the line ids are both built from these, a line's id being its parent's with -0,
// -1 and so on after it. Seeding and registration must therefore keep using the same constants.
const QString invoiceSceneOrderId = u"9b0e2000-0000-4000-8000-000000000001"_qs;
const QString invoiceSceneDraftId = u"9b0e2000-0000-4000-8000-000000000002"_qs;
const QString invoiceSceneReturnedId = u"9b0e2000-0000-4000-8000-000000000003"_qs;

// Returns in the same way whether the condition came true or the time ran out. Given a condition
// that is always false, it serves as a plain pause of limitMs.
void settleInvoiceScene(const std::function<bool()> &condition, int limitMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Counts back from today, so the dates in the pictures move with the day they are taken, while the
// hour is held at 10:00 local time.
DateTime invoiceSceneDaysAgo(int days)
{
    const QDate day = QDate::currentDate().addDays(-days);
    return DateTime::fromMSecs(QDateTime(day, QTime(10, 0)).toMSecsSinceEpoch());
}

// One source for the name in the contact row, the direct form and the printed page, so the three
// agree.
QString invoiceSceneSupplier(bool arabic)
{
    return arabic ? u"الخليج لتجارة العطور"_qs : u"Gulf Fragrance Trading"_qs;
}

// The catalogue, a fragrance supplier named in the interface language, an approved order half
// received with tax on its lines, a draft invoice the server made and an approved one partly paid
// and partly returned, with a variant line.
void seedInvoiceScenes(SceneContext &context)
{
    seedCatalogue(context.scope);
    const bool arabic = context.language == QStringLiteral("ar");
    auto seeding = context.scope.appDatabase().run([arabic](SqlConnection &c) {
        c.transaction([&] {
            // A contact that already holds this id is left as it is, its name included.
            c.execute(
                u"INSERT OR IGNORE INTO contacts (id, server_id, name, is_supplier, synced) VALUES (?, ?, ?, 1, 1)"_qs,
                {u"sup-gulf-fragrance"_qs, u"411"_qs, invoiceSceneSupplier(arabic)});
            PurchaseOrderSeed order;
            order.id = invoiceSceneOrderId;
            order.number = u"PO-0030"_qs;
            order.supplierId = u"sup-gulf-fragrance"_qs;
            order.status = u"approved"_qs;
            order.date = invoiceSceneDaysAgo(3);
            order.serverId = u"5201"_qs;
            // Each line gives id, product, quantity and unit price. The oud comes to 24 × 150 =
            // 3600 and the musk to 20 × 52.5 = 1050; 15 % of these gives the taxes of 540 and
            // 157.5 set below.
            order.lines = {{order.id + u"-0"_qs, u"p-oud"_qs, 24, 150},
                           {order.id + u"-1"_qs, u"p-musk"_qs, 20, 52.5},
                           {order.id + u"-2"_qs, u"p-soap"_qs, 36, 7.25}};
            order.write(c);
            // Twelve of the oud came in so far; tax of 15 % on the perfumes, none on the soap.
            c.execute(u"UPDATE purchase_order_items SET received_quantity = 12, tax = 540 WHERE id = ?"_qs,
                      {order.id + u"-0"_qs});
            c.execute(u"UPDATE purchase_order_items SET tax = 157.5 WHERE id = ?"_qs, {order.id + u"-1"_qs});

            PurchaseSeed draft;
            draft.id = invoiceSceneDraftId;
            draft.number = u"PI-00018"_qs;
            draft.supplierId = u"sup-gulf-fragrance"_qs;
            draft.status = u"draft"_qs;
            draft.invoiceDate = invoiceSceneDaysAgo(1);
            draft.serverId = u"7731"_qs;
            // Here a line also carries its total with tax, and its tax rate: 20 × 52.5 = 1050 plus
            // 157.5 gives 1207.5, while 12.5 × 21 = 262.5 bears no tax. The subtotal leaves tax
            // out, 1050 + 262.5 = 1312.5, and the total adds it, giving 1470.
            draft.lines = {{draft.id + u"-0"_qs, u"p-musk"_qs, 20, 52.5, 1207.5, 15},
                           {draft.id + u"-1"_qs, u"p-dates"_qs, 12.5, 21, 262.5, 0}};
            draft.subtotal = 1312.5;
            draft.taxAmount = 157.5;
            draft.total = 1470;
            draft.write(c);
            // An update needs the row to exist, so the notes come after write.
            c.execute(
                u"UPDATE purchase_invoices SET notes = ? WHERE id = ?"_qs,
                {arabic ? u"التسليم إلى المستودع الرئيسي قبل الظهر"_qs : u"Deliver to the main store before noon"_qs,
                 draft.id});

            PurchaseSeed returned;
            returned.id = invoiceSceneReturnedId;
            returned.number = u"PI-00012"_qs;
            returned.supplierId = u"sup-gulf-fragrance"_qs;
            returned.status = u"approved"_qs;
            returned.invoiceDate = invoiceSceneDaysAgo(9);
            returned.serverId = u"7702"_qs;
            returned.returnStatus = u"partial"_qs;
            returned.returnedAt = invoiceSceneDaysAgo(4);
            // The oud is 6 × 252 = 1512, or 1738.8 with 15 % tax. The soap, 2.75 × 7.25 = 19.9375,
            // is rounded to 19.94.
            returned.lines = {{returned.id + u"-0"_qs, u"p-oud"_qs, 6, 252, 1738.8, 15},
                              {returned.id + u"-1"_qs, u"p-soap"_qs, 2.75, 7.25, 19.94, 0}};
            returned.subtotal = 1531.94;
            returned.taxAmount = 226.8;
            // 1531.94 + 226.8 = 1758.74, less the discount of 25 that is written to the row
            // further down. With 1000 paid, 733.74 stays open.
            returned.total = 1733.74;
            returned.paidAmount = 1000;
            returned.write(c);
            c.execute(u"UPDATE purchase_invoice_items SET variant_id = 'v-oud-100' WHERE id = ?"_qs,
                      {returned.id + u"-0"_qs});
            c.execute(u"UPDATE purchase_invoices SET discount = 25 WHERE id = ?"_qs, {returned.id});
        });
        c.markTablesChanged({u"contacts"_qs, u"products"_qs, u"purchase_orders"_qs, u"purchase_order_items"_qs,
                             u"purchase_invoices"_qs, u"purchase_invoice_items"_qs});
    });
    QCoro::waitFor(seeding);
}

Scene invoiceScene(const char *name, QString path, std::function<void(QWidget &)> prepare)
{
    // The path is captured by value, since the scene is built after this function has returned.
    return {QString::fromLatin1(name),
            [path](SceneContext &context) {
                seedInvoiceScenes(context);
                return shellAt(context, path);
            },
            std::move(prepare)};
}

void fromOrderReady(QWidget &window)
{
    // Waits for the shown view and not just for the screen, so that the amount isn't typed while
    // the page loads. After a timeout it is still typed if the screen exists.
    settleInvoiceScene([&] {
        auto *screen = window.findChild<PurchaseInvoiceScreen *>();
        return screen && screen->view() == PurchaseInvoiceScreen::View::shown;
    });
    if (auto *screen = window.findChild<PurchaseInvoiceScreen *>())
        screen->paidController()->setText(u"1500"_qs);
    QCoreApplication::processEvents();
}

// The entry preview and the pills are at the foot of the page.
void fromOrderScrolled(QWidget &window)
{
    fromOrderReady(window);
    if (auto *scroll = window.findChild<QScrollArea *>(u"purchaseInvoiceScroll"_qs))
        scroll->ensureWidgetVisible(window.findChild<QWidget *>(u"purchaseInvoiceEntryPreview"_qs));
    QCoreApplication::processEvents();
}

void directFilled(QWidget &window)
{
    settleInvoiceScene([&] { return window.findChild<DirectPurchaseInvoiceScreen *>() != nullptr; });
    auto *screen = window.findChild<DirectPurchaseInvoiceScreen *>();
    if (!screen)
        return;
    // This step gets no scene context, so the layout direction stands in for the language.
    screen->setSupplier(u"sup-gulf-fragrance"_qs, invoiceSceneSupplier(screen->isRightToLeft()));
    PurchaseOrderItemInput cartons;
    cartons.productId = u"p-water"_qs;
    cartons.quantity = 10;
    cartons.unitPrice = 8;
    cartons.taxAmount = 12;
    cartons.unitId = u"unit-carton"_qs;
    cartons.unitName = u"carton"_qs;
    cartons.conversionFactor = 12;
    PurchaseOrderItemInput oud;
    oud.productId = u"p-oud"_qs;
    oud.variantId = u"v-oud-50"_qs;
    oud.variantName = u"50 ml"_qs;
    oud.quantity = 4;
    oud.unitPrice = 147;
    // 15 % of 4 × 147 = 588, taken before the discount of 20.
    oud.taxAmount = 88.2;
    oud.discountAmount = 20;
    screen->items().setItems({cartons, oud});
    screen->paidController()->setText(u"400"_qs);
    screen->setPaymentMethod(u"credit"_qs);
    screen->notesController()->setText(screen->isRightToLeft()
                                           ? u"فاتورة المورد INV-88140، التسليم بسيارة المورد"_qs
                                           : u"Supplier invoice INV-88140, delivered by their van"_qs);
    // The condition can't come true, so events run for the full 300 ms.
    settleInvoiceScene([] { return false; }, 300);
}

// The payment and the create button are at the foot of the page.
void directScrolled(QWidget &window)
{
    // Filling comes first, because the lines it sets take up room on the page that is then
    // scrolled.
    directFilled(window);
    if (auto *scroll = window.findChild<QScrollArea *>(u"directPurchaseInvoiceScroll"_qs))
        scroll->ensureWidgetVisible(window.findChild<QWidget *>(u"directPurchaseInvoiceCreate"_qs));
    QCoreApplication::processEvents();
}

void detailReady(QWidget &window)
{
    // A detail can be shown and still be refreshing, so both are tested; otherwise the picture
    // could catch a passing state.
    settleInvoiceScene([&] {
        auto *detail = window.findChild<PurchaseInvoiceDetailScreen *>();
        return detail && detail->view() == PurchaseInvoiceDetailScreen::View::shown && !detail->isRefreshing();
    });
    settleInvoiceScene([] { return false; }, 200);
}

// The printed invoice: the partly returned one, as its detail prints it.
QByteArray printedInvoice(const QString &language)
{
    const bool arabic = language == u"ar";
    PurchaseInvoiceDetail detail;
    detail.invoice.invoiceNumber = u"PI-00012"_qs;
    detail.invoice.invoiceDate = invoiceSceneDaysAgo(9);
    // The same sum as in the seeded invoice: 1531.94 + 226.8 - 25 = 1733.74.
    detail.invoice.subtotal = 1531.94;
    detail.invoice.taxAmount = 226.8;
    detail.invoice.discount = 25;
    detail.invoice.total = 1733.74;
    detail.invoice.paidAmount = 1000;
    detail.supplierName = invoiceSceneSupplier(arabic);
    PurchaseInvoiceDetailLine oud;
    oud.productName = arabic ? u"عطر عود ٥٠ مل"_qs : u"Oud perfume 50 ml"_qs;
    oud.variantName = arabic ? u"١٠٠ مل"_qs : u"100 ml"_qs;
    oud.item.quantity = 6;
    oud.item.unitPrice = 252;
    oud.item.total = 1738.8;
    PurchaseInvoiceDetailLine soap;
    soap.productName = arabic ? u"سائل جلي ٧٥٠ مل"_qs : u"Dish soap 750 ml"_qs;
    soap.item.quantity = 2.75;
    soap.item.unitPrice = 7.25;
    soap.item.total = 19.94;
    detail.lines = {oud, soap};
    A4PrinterService printer;
    return printer.buildPdf(PurchaseInvoiceReceipt::build(
        detail, arabic ? ReceiptLabels::arabic() : ReceiptLabels::english(), arabic, !arabic));
}

} // namespace

// The invoice made from an approved order, the direct invoice with its lines, the detail of a
// draft and of an approved invoice partly returned, and the printed invoice.
void registerPurchaseInvoiceScenes(SceneRegistry &registry)
{
    registry.add(invoiceScene("purchase-invoice-from-order",
                              u"/purchase-orders/"_qs + invoiceSceneOrderId + u"/invoice"_qs, fromOrderReady));
    registry.add(invoiceScene("purchase-invoice-from-order-preview",
                              u"/purchase-orders/"_qs + invoiceSceneOrderId + u"/invoice"_qs, fromOrderScrolled));
    registry.add(invoiceScene("purchase-invoice-direct", u"/purchase-invoices/new"_qs, directFilled));
    registry.add(invoiceScene("purchase-invoice-direct-payment", u"/purchase-invoices/new"_qs, directScrolled));
    registry.add(
        invoiceScene("purchase-invoice-detail-draft", u"/purchase-invoices/"_qs + invoiceSceneDraftId, detailReady));
    registry.add(invoiceScene("purchase-invoice-detail-returned", u"/purchase-invoices/"_qs + invoiceSceneReturnedId,
                              detailReady));
    // A document is registered as a function from language to bytes, with no window to drive.
    registry.addDocument({u"purchase_invoice_print"_qs, printedInvoice});
}
