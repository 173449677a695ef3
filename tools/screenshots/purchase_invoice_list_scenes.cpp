/*
 * Builds the pictures of the purchase invoice list and of what opens over it: the filter sheet,
 * the create options and the order picker. Each scene pairs a step that seeds the database and
 * opens the shell with a step that drives the opened window. The first must seed before it opens
 * the route, and it leaves the application scope on the shell as a property for the second. The
 * driving step waits for the list through invoiceListReady, then opens and scrolls whatever the
 * picture needs.
 */
#include "purchase_seed.h"
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "features/purchase_invoices/data/purchase_invoices_filter_state.h"
#include "features/purchase_invoices/providers/purchase_invoice_list_model.h"
#include "features/purchase_invoices/ui/screens/purchase_invoice_list_screen.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_filter_page.h"
#include "features/purchase_invoices/ui/widgets/purchase_order_picker.h"
#include "shared/filters/saved_filters_repository.h"
#include "shared/widgets/list_view_mode.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace {

// Tests the condition before each round of events and gives up after the limit without telling the
// caller, so whoever needs the result must look again afterwards.
void settleInvoiceList(const std::function<bool()> &condition, int limit = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Lets events run for a little over ms. The extra 100 is a backstop that the condition normally
// beats, so a pause of 700 ends just after 700 and not at 800.
void pauseInvoiceList(int ms)
{
    QElapsedTimer timer;
    timer.start();
    settleInvoiceList([&] { return timer.elapsed() > ms; }, ms + 100);
}

// The rows go in under one transaction and the tables are marked changed after that call, so
// whoever reacts to the mark reads finished rows. Waiting at the end keeps the shell from opening
// on a half-filled database.
void seedInvoiceList(SceneContext &context)
{
    seedCatalogue(context.scope);
    const bool arabic = context.language == QStringLiteral("ar");
    auto seeding = context.scope.appDatabase().run([arabic](SqlConnection &c) {
        c.transaction([&] { seedPurchaseInvoiceList(c, arabic); });
        c.markTablesChanged({QStringLiteral("contacts"), QStringLiteral("purchase_invoices"),
                             QStringLiteral("purchase_invoice_items"), QStringLiteral("purchase_orders"),
                             QStringLiteral("purchase_order_items")});
    });
    QCoro::waitFor(seeding);
}

// What the buyer narrows the list to in the pictures: invoices from 100 up, highest first.
PurchaseInvoicesFilterState shownInvoiceFilter()
{
    // The first preset and the filter applied to the screen both come from here, which keeps the
    // two equal. The range has no upper end.
    return PurchaseInvoicesFilterState::empty().copyWith(
        {.sort = AmountSort::desc, .amountRange = AmountRange(100, std::nullopt)});
}

// Each create is waited for before the next one begins and before the local repository goes out of
// scope.
void seedInvoicePresets(SceneContext &context)
{
    SavedFiltersRepository presets(context.scope.appDatabase());
    const bool arabic = context.language == QStringLiteral("ar");
    auto first = presets.create(QStringLiteral("purchase_invoices"),
                                arabic ? QStringLiteral("الفواتير الكبيرة") : QStringLiteral("Large invoices"),
                                shownInvoiceFilter().toJson(), std::nullopt, std::nullopt, 1);
    QCoro::waitFor(first);
    auto second = presets.create(QStringLiteral("purchase_invoices"),
                                 arabic ? QStringLiteral("مدفوعة جزئياً") : QStringLiteral("Partly paid"),
                                 PurchaseInvoicesFilterState::empty().copyWith({.status = u"partial_paid"_qs}).toJson(),
                                 std::nullopt, std::nullopt, 1);
    QCoro::waitFor(second);
}

// Returns null when no list screen turns up in time. A screen still loading when the second wait
// runs out is returned all the same, so a non-null result doesn't prove that the rows are in.
PurchaseInvoiceListScreen *invoiceListReady(QWidget &window, bool withFilter)
{
    settleInvoiceList([&] { return window.findChild<PurchaseInvoiceListScreen *>() != nullptr; });
    auto *screen = window.findChild<PurchaseInvoiceListScreen *>();
    if (!screen)
        return nullptr;
    // Applied before the second wait, so that the wait covers the filtered rows.
    if (withFilter)
        screen->applyFilter(shownInvoiceFilter());
    settleInvoiceList([&] {
        if (screen->view() == PurchaseInvoiceListScreen::View::loading)
            return false;
        PurchaseInvoiceListModel *model = screen->model();
        // At most ten rows are checked, for the invoice and for its supplier's name: a list of 25
        // tests rows 0 to 9, a list of 4 tests rows 0 to 3, and an empty list counts as ready.
        for (int row = 0; row < std::min(model->rowCount(), 10); ++row)
            if (!model->invoiceAt(row) || !model->supplierNameAt(row))
                return false;
        return true;
    });
    return screen;
}

QWidget *invoiceListShell(SceneContext &context, ListViewMode mode)
{
    seedInvoiceList(context);
    seedInvoicePresets(context);
    context.scope.service<ListViewModeStore>().setMode(QStringLiteral("purchase_invoices"), mode);
    QWidget *shell = shellAt(context, QStringLiteral("/purchase-invoices"));
    // The driving step receives just the window, so the scope's address travels with it as an
    // untyped pointer. The scope must outlive the shell, and a reader must cast it back to
    // AppScope.
    shell->setProperty("scope", QVariant::fromValue(static_cast<void *>(&context.scope)));
    return shell;
}

Scene invoiceListScene(const char *name, ListViewMode mode)
{
    return {QString::fromLatin1(name), [mode](SceneContext &context) { return invoiceListShell(context, mode); },
            [](QWidget &window) { invoiceListReady(window, true); }};
}

// The sheet over the list with a filter set in most sections and the product section open;
// scrolled, the section's ranges, stock and lookups.
Scene invoiceFilterScene(const char *name, bool scrolled)
{
    return {QString::fromLatin1(name),
            [](SceneContext &context) { return invoiceListShell(context, ListViewMode::list); },
            [scrolled](QWidget &window) {
                PurchaseInvoiceListScreen *screen = invoiceListReady(window, false);
                if (!screen)
                    return;
                const PurchaseInvoicesFilterState busy =
                    PurchaseInvoicesFilterState::empty().copyWith({.status = u"partial_paid"_qs,
                                                                   .supplierIds = QStringList{u"sup-gulf-fragrance"_qs},
                                                                   .productIds = QStringList{u"p-musk"_qs, u"p-oud"_qs},
                                                                   .productSellingPrice = AmountRange(20, std::nullopt),
                                                                   .stockFlag = StockFlag::low,
                                                                   .productPickSort = ProductPickSort::mostUsed,
                                                                   .amountRange = AmountRange(250, 5000)});
                AppScope &scope = *static_cast<AppScope *>(window.property("scope").value<void *>());
                PurchaseInvoiceFilterPage *page = PurchaseInvoiceFilterPage::open(screen, scope, busy);
                // A toggle flips the section, so this counts on the product section being closed
                // when the sheet opens.
                page->toggle(PurchaseInvoiceFilterPage::Section::product);
                pauseInvoiceList(700);
                if (!scrolled)
                    return;
                auto *scroll = page->findChild<QScrollArea *>(u"purchaseInvoiceFilterScroll"_qs);
                auto *range = page->findChild<QWidget *>(u"sellRange"_qs);
                if (scroll && range) {
                    // Measured in the coordinates of the scrolled content. In a long enough sheet
                    // a range at y 900 sets the bar to 840 and shows 60 pixels below the top edge;
                    // at y 40 the value would be -20, which the bar holds at its minimum.
                    const QPoint at = range->mapTo(scroll->widget(), QPoint(0, 0));
                    scroll->verticalScrollBar()->setValue(at.y() - 60);
                }
                pauseInvoiceList(200);
            }};
}

Scene createOptionsScene()
{
    return {QStringLiteral("purchase-invoice-create-options"),
            [](SceneContext &context) { return invoiceListShell(context, ListViewMode::list); },
            [](QWidget &window) {
                PurchaseInvoiceListScreen *screen = invoiceListReady(window, false);
                if (!screen)
                    return;
                screen->showCreateOptions();
                pauseInvoiceList(500);
            }};
}

Scene orderPickerScene()
{
    return {QStringLiteral("purchase-order-picker"),
            [](SceneContext &context) { return invoiceListShell(context, ListViewMode::list); },
            [](QWidget &window) {
                PurchaseInvoiceListScreen *screen = invoiceListReady(window, false);
                if (!screen)
                    return;
                (void)screen->showSelectPurchaseOrder();
                // Unlike the list's check, an empty picker counts as not ready. The picker is
                // looked up on each round because it may not exist yet, and a supplier text of
                // three dots keeps the wait going until a name replaces it or the time is up.
                settleInvoiceList([&] {
                    auto *picker = window.findChild<PurchaseOrderPicker *>();
                    if (!picker || picker->rowCount() == 0)
                        return false;
                    for (int row = 0; row < picker->rowCount(); ++row)
                        if (picker->supplierText(picker->orderAt(row)) == u"...")
                            return false;
                    return true;
                });
                pauseInvoiceList(500);
            }};
}

} // namespace

// The purchase invoice list in its layouts with a filter's chips and presets, its filter sheet
// with the product section open, the create options and the purchase order picker.
void registerPurchaseInvoiceListScenes(SceneRegistry &registry)
{
    registry.add(invoiceListScene("purchase-invoice-list", ListViewMode::list));
    registry.add(invoiceListScene("purchase-invoice-list-grid2", ListViewMode::grid2));
    registry.add(invoiceListScene("purchase-invoice-list-compact", ListViewMode::compact));
    registry.add(invoiceFilterScene("purchase-invoice-filter", false));
    registry.add(invoiceFilterScene("purchase-invoice-filter-product", true));
    registry.add(createOptionsScene());
    registry.add(orderPickerScene());
}
