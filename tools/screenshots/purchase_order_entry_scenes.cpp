/*
 * Builds the scenes for writing and reading a single purchase order: the form, the line sheet and
 * variant picker that open from it, the detail in two states and the goods received form. Each
 * scene goes through entryScene, which seeds, opens the route and leaves the scope on the shell,
 * then reads that scope back, runs the scene's own step and pauses. The steps look for their
 * widgets in the window and wait for them with settleEntry. If the order form doesn't turn up in
 * time, the steps that work on it return without doing more.
 */
#include "purchase_seed.h"
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "features/products/data/product_repository.h"
#include "features/purchase_orders/data/purchase_order_records.h"
#include "features/purchase_orders/providers/po_items_notifier.h"
#include "features/purchase_orders/ui/screens/grn_form_screen.h"
#include "features/purchase_orders/ui/screens/purchase_order_detail_screen.h"
#include "features/purchase_orders/ui/screens/purchase_order_form_screen.h"
#include "features/purchase_orders/ui/widgets/purchase_order_line_sheet.h"
#include "features/purchase_orders/ui/widgets/purchase_variant_picker.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QComboBox>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

namespace {

// The seeding and the routes share these ids, so the detail and goods received scenes open the
// very orders that were seeded.
const QString entryDraftId = u"9b0e1000-0000-4000-8000-000000000001"_qs;
const QString entryApprovedId = u"9b0e1000-0000-4000-8000-000000000002"_qs;

// A timeout isn't reported, so a caller that goes on to use a widget has to look it up again and
// test it.
void settleEntry(const std::function<bool()> &condition, int limitMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The condition ends the wait just after ms; the limit, 100 later, is a backstop.
void pauseEntry(int ms)
{
    QElapsedTimer timer;
    timer.start();
    settleEntry([&] { return timer.elapsed() > ms; }, ms + 100);
}

// Negative days lie ahead: entryDaysAgo(-7) is a week from today, which is how the expected dates
// are made. The hour is held at 10:00 local time.
DateTime entryDaysAgo(int days)
{
    const QDate day = QDate::currentDate().addDays(-days);
    return DateTime::fromMSecs(QDateTime(day, QTime(10, 0)).toMSecsSinceEpoch());
}

// The catalogue, two suppliers named in the interface language, a draft order and an approved
// one with a carton line; soap is bought by the piece or the box.
void seedEntry(SceneContext &context)
{
    seedCatalogue(context.scope);
    const bool arabic = context.language == QStringLiteral("ar");
    auto seeding = context.scope.appDatabase().run([arabic](SqlConnection &c) {
        c.transaction([&] {
            c.execute(
                u"INSERT OR IGNORE INTO contacts (id, server_id, name, is_supplier, synced) VALUES (?, ?, ?, 1, 1)"_qs,
                {u"sup-riyadh-dairy"_qs, u"410"_qs, arabic ? u"شركة ألبان الرياض"_qs : u"Riyadh Dairy Co."_qs});
            c.execute(
                u"INSERT OR IGNORE INTO contacts (id, server_id, name, is_supplier, synced) VALUES (?, ?, ?, 1, 1)"_qs,
                {u"sup-gulf-fragrance"_qs, u"411"_qs,
                 arabic ? u"الخليج لتجارة العطور"_qs : u"Gulf Fragrance Trading"_qs});
            // openLineSheet picks the soap's second unit, so the product has to be set up for more
            // than one.
            c.execute(u"UPDATE products SET multi_unit_enabled = 1 WHERE id = 'p-soap'"_qs);
            // Status and server id are left at the seed's own defaults here, unlike in the
            // approved order below.
            PurchaseOrderSeed draft;
            draft.id = entryDraftId;
            draft.number = u"PO-0031"_qs;
            draft.supplierId = u"sup-riyadh-dairy"_qs;
            draft.date = entryDaysAgo(0);
            draft.expectedDate = entryDaysAgo(-7);
            draft.lines = {{draft.id + u"-0"_qs, u"p-milk"_qs, 48, 4.25},
                           {draft.id + u"-1"_qs, u"p-labneh"_qs, 24, 7.5}};
            draft.write(c);
            PurchaseOrderSeed approved;
            approved.id = entryApprovedId;
            approved.number = u"PO-0030"_qs;
            approved.supplierId = u"sup-gulf-fragrance"_qs;
            approved.status = u"approved"_qs;
            approved.date = entryDaysAgo(1);
            approved.expectedDate = entryDaysAgo(-6);
            approved.serverId = u"5201"_qs;
            // 2 cartons at 1440, 12 to the carton: 2 × 12 = 24 base units, the figure that the
            // update below puts in unit_quantity, and 2 × 1440 = 2880 for the line.
            approved.lines = {{approved.id + u"-0"_qs, u"p-oud"_qs, 2, 1440, u"unit-carton"_qs, 12},
                              {approved.id + u"-1"_qs, u"p-musk"_qs, 20, 32}};
            approved.write(c);
            // An order line counts its own unit (2 cartons) and keeps the base units beside it, as
            // the repository writes it.
            c.execute(u"UPDATE purchase_order_items SET quantity = 2, unit_quantity = 24 WHERE id = ?"_qs,
                      {approved.id + u"-0"_qs});
        });
        // Marked after the transaction call, so whoever reacts to it finds the finished rows.
        c.markTablesChanged({u"contacts"_qs, u"products"_qs, u"purchase_orders"_qs, u"purchase_order_items"_qs});
    });
    QCoro::waitFor(seeding);
}

// Null when no form appears before the wait runs out, which each caller tests.
PurchaseOrderFormScreen *formIn(QWidget &window)
{
    settleEntry([&] { return window.findChild<PurchaseOrderFormScreen *>() != nullptr; });
    return window.findChild<PurchaseOrderFormScreen *>();
}

std::optional<Product> productOf(AppScope &scope, const QString &id)
{
    // Turns the asynchronous read into a blocking one; waitFor keeps the event loop running until
    // the result is there.
    auto reading = scope.service<ProductRepository>().getById(id);
    return QCoro::waitFor(reading);
}

// The path comes as a function, called when the scene is built and not when it is registered.
Scene entryScene(const char *name, std::function<QString()> path, std::function<void(QWidget &, AppScope &)> prepare)
{
    return {QString::fromLatin1(name),
            [path](SceneContext &context) {
                seedEntry(context);
                QWidget *shell = shellAt(context, path());
                // Read back as an AppScope pointer by the step below, so the type must match and
                // the scope must outlive the shell.
                shell->setProperty("scope", QVariant::fromValue(static_cast<void *>(&context.scope)));
                return shell;
            },
            [prepare](QWidget &window) {
                AppScope &scope = *static_cast<AppScope *>(window.property("scope").value<void *>());
                prepare(window, scope);
                // Shared by the scenes here, so a step needs to wait just for what it opens and
                // not for it to settle.
                pauseEntry(500);
            }};
}

// A new order with its supplier and two lines, one bought by the carton.
void fillForm(QWidget &window, AppScope &)
{
    PurchaseOrderFormScreen *form = formIn(window);
    if (!form)
        return;
    const bool arabic = form->isRightToLeft();
    form->setSupplier(u"sup-gulf-fragrance"_qs, arabic ? u"الخليج لتجارة العطور"_qs : u"Gulf Fragrance Trading"_qs);
    PurchaseOrderItemInput carton;
    carton.productId = u"p-oud"_qs;
    carton.quantity = 2;
    carton.unitPrice = 1440;
    // 15 % of 2 × 1440 = 2880.
    carton.taxAmount = 432;
    carton.unitId = u"unit-carton"_qs;
    carton.unitName = u"carton"_qs;
    carton.conversionFactor = 12;
    PurchaseOrderItemInput musk;
    musk.productId = u"p-musk"_qs;
    musk.quantity = 20;
    musk.unitPrice = 32;
    musk.discountAmount = 40;
    form->items().setItems({carton, musk});
    pauseEntry(300);
}

void openLineSheet(QWidget &window, AppScope &scope)
{
    PurchaseOrderFormScreen *form = formIn(window);
    if (!form)
        return;
    form->addItem(productOf(scope, u"p-soap"_qs));
    // The sheet may exist before its product and units are in, so each is tested, and an empty
    // list of units counts as not ready.
    settleEntry([&] {
        auto *sheet = window.findChild<PurchaseOrderLineSheet *>();
        return sheet && sheet->product() && !sheet->isLoadingUnits() && !sheet->units().empty();
    });
    // Bought by the box, as the picture shows the units with their factors.
    auto *sheet = window.findChild<PurchaseOrderLineSheet *>();
    // The choice below takes index 1, the second unit, so at least two must be there.
    if (!sheet || sheet->unitChoice()->count() < 2)
        return;
    sheet->unitChoice()->setCurrentIndex(1);
    // Qt sends activated when the user picks an entry, not on setCurrentIndex, so it is sent by
    // hand for whatever listens to it.
    emit sheet->unitChoice()->activated(1);
    // Quantity and price are typed after the unit is chosen, so that nothing the choice may fill
    // in replaces them.
    sheet->quantityField()->controller()->setText(u"2"_qs);
    sheet->priceField()->controller()->setText(u"84.00"_qs);
}

void openVariantPicker(QWidget &window, AppScope &scope)
{
    PurchaseOrderFormScreen *form = formIn(window);
    if (!form)
        return;
    // The same call as for the soap, but for the oud the step waits for the variant picker and not
    // the line sheet.
    form->addItem(productOf(scope, u"p-oud"_qs));
    settleEntry([&] { return window.findChild<PurchaseVariantPicker *>() != nullptr; });
}

void detailReady(QWidget &window, AppScope &)
{
    settleEntry([&] {
        auto *detail = window.findChild<PurchaseOrderDetailScreen *>();
        return detail && detail->view() == PurchaseOrderDetailScreen::View::shown;
    });
}

void grnReady(QWidget &window, AppScope &)
{
    // Any view other than loading ends the wait, so its end doesn't prove that the form itself is
    // shown.
    settleEntry([&] {
        auto *form = window.findChild<GrnFormScreen *>();
        return form && form->view() != GrnFormScreen::View::loading;
    });
}

} // namespace

// The purchase order form, its line sheet with a product's units and its variant picker, the
// order's detail as a draft and approved, and the goods received note form.
void registerPurchaseOrderEntryScenes(SceneRegistry &registry)
{
    registry.add(entryScene(
        "purchase-order-form", [] { return u"/purchase-orders/new"_qs; }, fillForm));
    registry.add(entryScene(
        "purchase-order-line-sheet", [] { return u"/purchase-orders/new"_qs; }, openLineSheet));
    registry.add(entryScene(
        "purchase-order-variant-picker", [] { return u"/purchase-orders/new"_qs; }, openVariantPicker));
    registry.add(entryScene(
        "purchase-order-detail-draft", [] { return u"/purchase-orders/"_qs + entryDraftId; }, detailReady));
    registry.add(entryScene(
        "purchase-order-detail-approved", [] { return u"/purchase-orders/"_qs + entryApprovedId; }, detailReady));
    registry.add(entryScene(
        "grn-form", [] { return u"/purchase-orders/"_qs + entryApprovedId + u"/grn/new"_qs; }, grnReady));
}
