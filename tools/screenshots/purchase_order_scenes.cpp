/*
 * Builds the scenes of the purchasing hub, the purchase order list and its filter sheet. The list
 * and sheet scenes seed suppliers and orders from tables in the code, then open the list's route;
 * the list scenes also store presets and a layout before opening it. Once the window exists,
 * listReady waits for the screen, applies the filter if asked and waits for the rows. The filter
 * scene goes on from there: it takes the scope that its first step left on the shell, opens the
 * sheet with a state of its own and unfolds three sections.
 */
#include "purchase_seed.h"
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "features/purchase_orders/data/purchase_order_filter_state.h"
#include "features/purchase_orders/providers/purchase_order_list_model.h"
#include "features/purchase_orders/ui/screens/purchase_order_list_screen.h"
#include "features/purchase_orders/ui/widgets/purchase_order_filter_page.h"
#include "shared/filters/saved_filters_repository.h"
#include "shared/widgets/list_view_mode.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace {

// Returns silently after 3 seconds if the condition still fails. The limit is fixed, so a pause
// built on this function has to be shorter than that.
void settlePurchases(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A supplier's id with its name in both languages. The seeding reads the id as Latin-1 but the
// names as UTF-8, which the Arabic needs.
struct ShownSupplier
{
    const char *id;
    const char *en;
    const char *ar;
};

const ShownSupplier shownSuppliers[] = {
    {"sup-gulf-fragrance", "Gulf Fragrance Trading", "الخليج لتجارة العطور"},
    {"sup-riyadh-dairy", "Riyadh Dairy Co.", "شركة ألبان الرياض"},
    {"sup-nakheel-dates", "Nakheel Dates Factory", "مصنع تمور النخيل"},
    {"sup-bright-home", "Bright Home Supplies", "مؤسسة البيت المشرق"},
};

// Local 10:00 on the day that many days before today; a negative count gives a day to come.
DateTime daysBefore(int days)
{
    const QDate day = QDate::currentDate().addDays(-days);
    return DateTime::fromMSecs(QDateTime(day, QTime(10, 0)).toMSecsSinceEpoch());
}

// The shop's purchase orders of the last weeks, one of every status, the suppliers named in the
// interface language; a carton line among them.
void seedPurchaseOrders(SceneContext &context)
{
    seedCatalogue(context.scope);
    const bool arabic = context.language == QStringLiteral("ar");
    auto seeding = context.scope.appDatabase().run([arabic](SqlConnection &c) {
        c.transaction([&] {
            // Counts up in table order, so the four suppliers get 410 to 413, and reordering the
            // table moves the ids.
            int serverId = 410;
            for (const ShownSupplier &supplier : shownSuppliers)
                c.execute(QStringLiteral("INSERT OR IGNORE INTO contacts (id, server_id, name, is_supplier, synced) "
                                         "VALUES (?, ?, ?, 1, 1)"),
                          {QString::fromLatin1(supplier.id), QString::number(serverId++),
                           QString::fromUtf8(arabic ? supplier.ar : supplier.en)});
            // One row of the table below. The supplier must be an id from shownSuppliers, and
            // synced decides whether the order gets a server id.
            struct Order
            {
                const char *number;
                const char *supplier;
                const char *status;
                int daysAgo;
                bool synced;
                std::vector<PurchaseOrderSeed::Line> lines;
            };
            // The line ids are left empty here and filled in by the loop, since they depend on the
            // order's id.
            const std::vector<Order> orders = {
                {"PO-0031",
                 "sup-riyadh-dairy",
                 "draft",
                 0,
                 false,
                 {{{}, u"p-milk"_qs, 48, 4.25}, {{}, u"p-labneh"_qs, 24, 7.5}}},
                {"PO-0030",
                 "sup-gulf-fragrance",
                 "approved",
                 1,
                 true,
                 {{{}, u"p-oud"_qs, 2, 1440, u"unit-carton"_qs, 12}, {{}, u"p-musk"_qs, 20, 32}}},
                {"PO-0029", "sup-nakheel-dates", "partial", 3, true, {{{}, u"p-water"_qs, 60, 9.75}}},
                {"PO-0028", "sup-bright-home", "sent", 5, true, {{{}, u"p-soap"_qs, 36, 6.4}}},
                {"PO-0027",
                 "sup-riyadh-dairy",
                 "received",
                 8,
                 true,
                 {{{}, u"p-milk"_qs, 96, 4.1}, {{}, u"p-feta"_qs, 18, 14}}},
                {"PO-0026", "sup-gulf-fragrance", "cancelled", 12, true, {{{}, u"p-musk"_qs, 10, 33}}},
                {"PO-0025",
                 "sup-bright-home",
                 "received",
                 20,
                 true,
                 {{{}, u"p-soap"_qs, 120, 6.1}, {{}, u"p-orange"_qs, 48, 5.2}}},
            };
            int n = 0;
            for (const Order &order : orders) {
                PurchaseOrderSeed seed;
                // Pads the index to twelve decimal digits, so order 3 gets an id ending in
                // 000000000003. The ids depend on the place in the table and not on the order
                // number.
                seed.id = QStringLiteral("9b0e0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
                seed.number = QString::fromLatin1(order.number);
                seed.supplierId = QString::fromLatin1(order.supplier);
                seed.status = QString::fromLatin1(order.status);
                seed.date = daysBefore(order.daysAgo);
                // A week after the order's date: 20 days ago is expected 13 days ago, and today's
                // order is expected in 7 days, as 0 - 7 = -7 points forward.
                seed.expectedDate = daysBefore(order.daysAgo - 7);
                // The draft at index 0 is the one row without a server id; the others run from
                // 5201 to 5206.
                if (order.synced)
                    seed.serverId = QString::number(5200 + n);
                int line = 0;
                // Each line is copied, because the table is const and the id has to be written:
                // the first line gets the order's id with -0, the second with -1.
                for (PurchaseOrderSeed::Line l : order.lines) {
                    l.id = seed.id + u'-' + QString::number(line++);
                    seed.lines.push_back(l);
                }
                seed.write(c);
                ++n;
            }
        });
        // Comes after the transaction call, so whoever reacts to the mark reads the finished rows.
        c.markTablesChanged(
            {QStringLiteral("contacts"), QStringLiteral("purchase_orders"), QStringLiteral("purchase_order_items")});
    });
    QCoro::waitFor(seeding);
}

// What the buyer narrows the list to in the pictures: approved and received orders from 500 up,
// highest first.
PurchaseOrdersFilterState shownFilter()
{
    // Used for the first preset and for the filter applied to the screen, so the two stay equal.
    // Counting quantity times price, the draft's 204 + 180 = 384 lies below 500, while the water
    // order's 60 × 9.75 = 585 lies above it.
    return PurchaseOrdersFilterState::empty().copyWith(
        {.amountRange = AmountRange(500, std::nullopt), .sort = AmountSort::desc});
}

// Each create is waited for before the next, and before the local repository goes out of scope.
void seedPresets(SceneContext &context)
{
    SavedFiltersRepository presets(context.scope.appDatabase());
    const bool arabic = context.language == QStringLiteral("ar");
    auto first = presets.create(QStringLiteral("purchase_orders"),
                                arabic ? QStringLiteral("الأوامر الكبيرة") : QStringLiteral("Large orders"),
                                shownFilter().toJson(), std::nullopt, std::nullopt, 1);
    QCoro::waitFor(first);
    auto second = presets.create(
        QStringLiteral("purchase_orders"), arabic ? QStringLiteral("مسودات") : QStringLiteral("Drafts"),
        PurchaseOrdersFilterState::empty().copyWith({.status = u"draft"_qs}).toJson(), std::nullopt, std::nullopt, 1);
    QCoro::waitFor(second);
}

// Gives no result, so a caller that needs the screen has to find it again and test it for null.
void listReady(QWidget &window, bool withFilter)
{
    settlePurchases([&] { return window.findChild<PurchaseOrderListScreen *>() != nullptr; });
    auto *screen = window.findChild<PurchaseOrderListScreen *>();
    if (!screen)
        return;
    // The filter goes in before the second wait, so that the rows waited for are the filtered
    // ones.
    if (withFilter)
        screen->applyFilter(shownFilter());
    settlePurchases([&] {
        if (screen->view() == PurchaseOrderListScreen::View::loading)
            return false;
        PurchaseOrderListModel *model = screen->model();
        // At most ten rows are tested, and a list with none counts as ready once it has left the
        // loading view.
        for (int row = 0; row < std::min(model->rowCount(), 10); ++row)
            if (!model->orderAt(row))
                return false;
        return true;
    });
}

// Seeding, presets and layout come before shellAt, so the list opens with them in place. The
// presets are stored for the unfiltered scenes too.
Scene listScene(const char *name, ListViewMode mode, bool withFilter)
{
    return {QString::fromLatin1(name),
            [mode](SceneContext &context) {
                seedPurchaseOrders(context);
                seedPresets(context);
                context.scope.service<ListViewModeStore>().setMode(QStringLiteral("purchase_orders"), mode);
                return shellAt(context, QStringLiteral("/purchase-orders"));
            },
            [withFilter](QWidget &window) { listReady(window, withFilter); }};
}

// The sheet over the list, with a filter of most sections set and three sections open.
Scene filterScene()
{
    return {QStringLiteral("purchase-order-filter"),
            [](SceneContext &context) {
                seedPurchaseOrders(context);
                QWidget *shell = shellAt(context, QStringLiteral("/purchase-orders"));
                shell->setProperty("scope", QVariant::fromValue(static_cast<void *>(&context.scope)));
                return shell;
            },
            [](QWidget &window) {
                listReady(window, false);
                auto *screen = window.findChild<PurchaseOrderListScreen *>();
                if (!screen)
                    return;
                const QDate today = QDate::currentDate();
                // Among the seeded orders PO-0030 fits these terms: approved, one day old, with
                // musk on it, and 2 × 1440 + 20 × 32 = 3520 by quantity times price. The range
                // from 29 days back to today spans 30 days, counting both ends.
                const PurchaseOrdersFilterState busy = PurchaseOrdersFilterState::empty().copyWith(
                    {.status = u"approved"_qs,
                     .dateRange = DateRange::forDays(today.addDays(-29), today),
                     .supplierIds = QStringList{u"sup-gulf-fragrance"_qs},
                     .productName = TextFilter(TextMatchMode::contains, u"musk"_qs),
                     .amountRange = AmountRange(250, 5000),
                     .sort = AmountSort::desc});
                // The window must be the shell opened by the step above, which set this property;
                // the stored pointer is cast back to the type it came from.
                AppScope &scope = *static_cast<AppScope *>(window.property("scope").value<void *>());
                PurchaseOrderFilterPage *page = PurchaseOrderFilterPage::open(screen, scope, busy);
                // Toggling opens a section that starts closed, so this relies on these three being
                // closed in a fresh sheet.
                for (const PurchaseOrderFilterPage::Section section :
                     {PurchaseOrderFilterPage::Section::status, PurchaseOrderFilterPage::Section::date,
                      PurchaseOrderFilterPage::Section::supplier})
                    page->toggle(section);
                // The count and the watched lists answer, and the sheet finishes sliding in.
                QElapsedTimer timer;
                timer.start();
                // A pause of just over 600 ms, well within the 3-second limit.
                settlePurchases([&] { return timer.elapsed() > 600; });
            }};
}

} // namespace

// The purchasing hub; the purchase order list in its four layouts, unfiltered and with a filter's
// chips and presets; and its filter sheet.
void registerPurchaseOrderScenes(SceneRegistry &registry)
{
    // The hub is opened without seeding here, and has no step to run on the window.
    registry.add({QStringLiteral("purchase-hub"),
                  [](SceneContext &context) { return shellAt(context, QStringLiteral("/purchase")); }});
    registry.add(listScene("purchase-order-list", ListViewMode::list, false));
    registry.add(listScene("purchase-order-list-chips", ListViewMode::list, true));
    registry.add(listScene("purchase-order-list-grid2", ListViewMode::grid2, true));
    registry.add(listScene("purchase-order-list-grid3", ListViewMode::grid3, false));
    registry.add(listScene("purchase-order-list-compact", ListViewMode::compact, false));
    registry.add(filterScene());
}
