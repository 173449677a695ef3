/*
 * Drives the purchase invoice list inside a real router and window, over the database of a
 * TestScope. The fixture signs in; a test then seeds rows and calls open() in the order it needs,
 * since rows written later must reach an open list too. Helpers look the screen up through the
 * window, and anything that depends on a database read is polled with waitUntil, because the
 * answer comes after the call that asked for it. The preset name test at the end needs no window
 * and compares plain text.
 */
#include "features/purchase_invoices/ui/screens/purchase_invoice_list_screen.h"

#include "app/app_routes.h"
#include "catalogue_writes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "features/orders/ui/widgets/orders_swipe.h"
#include "features/purchase_invoices/providers/purchase_invoice_list_model.h"
#include "features/purchase_invoices/purchase_invoice_rows.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_create_options.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_filter_labels.h"
#include "features/purchase_invoices/ui/widgets/purchase_order_picker.h"
#include "features/purchase_orders/purchase_order_rows.h"
#include "profiles.h"
#include "shared/filters/ui/filter_button.h"
#include "shared/filters/ui/saved_filters_strip.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_snack_bar.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QListView>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

// The purchase invoice list as its user meets it through the router: the empty view's two
// forms, the filter button's badge, the preset names, the swipe to a purchase return, and the
// two roads to a new invoice.

namespace {

using namespace PurchaseInvoiceRows;

// Members are destroyed from the last to the first: the router, then the window that shows its
// view, then the scope with the database. Keep this order, so that no screen outlives the scope it
// works on.
struct PurchaseInvoiceListScreenTest : ::testing::Test
{
    TestScope scope;
    QWidget window;
    std::unique_ptr<Router> router;

    PurchaseInvoiceListScreenTest()
    {
        signInOffline(scope);
        // Role 1 may open every screen.
        scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
    }

    // Creation times rise from "paid" to "returned" and the list shows the newest first, so the
    // tests expect the reverse of the order written here. One transaction covers the contact and
    // the invoices.
    void seed()
    {
        await(scope.database().run([](SqlConnection &c) {
            c.transaction([&] {
                addPiContact(c, u"s-noor"_qs, u"Al Noor Trading"_qs);
                addPiInvoice(c, {.id = u"paid"_qs,
                                 .number = u"PI-0001"_qs,
                                 .supplierId = u"s-noor"_qs,
                                 .status = u"paid"_qs,
                                 .total = 500,
                                 .paid = 500,
                                 .createdAt = 1'780'000'100});
                addPiInvoice(c, {.id = u"partly-returned"_qs,
                                 .number = u"PI-0002"_qs,
                                 .supplierId = u"s-noor"_qs,
                                 .total = 300,
                                 .returnStatus = u"partial"_qs,
                                 .createdAt = 1'780'000'200});
                addPiInvoice(c, {.id = u"returned"_qs,
                                 .number = u"PI-0003"_qs,
                                 .total = 90,
                                 .returnStatus = u"full"_qs,
                                 .createdAt = 1'780'000'300});
            });
        }));
    }
    // Call it once per test, as it makes the router and the window's layout. It returns when the
    // screen has left its loading view, which may mean rows, the empty view or an error, so a test
    // still has to wait for the one it expects.
    void open()
    {
        router = AppRoutes::makeRouter(scope.appScope());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window.setLayoutDirection(Qt::LeftToRight);
        window.resize(900, 900);
        window.show();
        router->go(QStringLiteral("/purchase-invoices"));
        ASSERT_TRUE(
            waitUntil([&] { return screen() && screen()->view() != PurchaseInvoiceListScreen::View::loading; }));
    }
    // Searched for on each call, and null until the route has built the screen. The helpers below
    // use the result directly, so open() has to come first.
    PurchaseInvoiceListScreen *screen() { return window.findChild<PurchaseInvoiceListScreen *>(); }
    PurchaseInvoiceListModel *model() { return screen()->model(); }
    // The ids in row order. The list is empty when the screen shows something other than rows, and
    // also when a row's invoice is not loaded yet, so a half-loaded list cannot pass for a
    // complete one.
    QStringList shown()
    {
        QStringList ids;
        if (screen()->view() != PurchaseInvoiceListScreen::View::rows)
            return ids;
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (!model()->invoiceAt(row))
                return {};
            ids << model()->invoiceAt(row)->id;
        }
        return ids;
    }
    // Pass at least one id: an empty list would also match a screen that is still loading or shows
    // an error. showsEmpty() is the check for a list without rows.
    bool shows(const QStringList &ids)
    {
        return waitUntil([&] { return shown() == ids; });
    }
    // The title is compared as well as the view, because the empty view has two forms and the
    // view's kind is the same for both.
    bool showsEmpty(const QString &title)
    {
        return waitUntil([&] {
            return screen()->view() == PurchaseInvoiceListScreen::View::empty &&
                   screen()->emptyState()->title() == title;
        });
    }
    void setMode(ListViewMode mode)
    {
        // Goes through the action a user would choose, then handles the pending events so that the
        // caller sees the new layout.
        QAction *action = screen()->viewModeAction()->actionFor(mode);
        ASSERT_TRUE(action);
        action->trigger();
        QCoreApplication::processEvents();
    }
    // Drags the row's card from its end side towards the start by `share` of its width.
    void drag(int row, double share)
    {
        QListView *list = screen()->listView();
        // The row's invoice may still be loading, and the gesture needs to meet a card with its
        // data.
        ASSERT_TRUE(waitUntil([&] { return model()->invoiceAt(row) != nullptr; }));
        const QRect cell = list->visualRect(model()->index(row));
        ASSERT_FALSE(cell.isEmpty());
        const QPoint from(cell.right() - 20, cell.center().y());
        // The window runs left to right, so the end side is the right one. In a cell 800 wide a
        // share of 0.6 moves the pointer 480 pixels to the left, starting just inside the right
        // edge; the height stays the same, which keeps the gesture horizontal.
        const QPoint to(from.x() - int(cell.width() * share), from.y());
        QWidget *viewport = list->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 8; ++step) {
            // Multiplying before dividing keeps the whole-number rounding from adding up: for a
            // distance of 480 the steps fall at 60, 120 and so on, and the eighth lands exactly on
            // the release point.
            const QPoint at(from.x() + (to.x() - from.x()) * step / 8, from.y());
            // The move has no button of its own but reports the left one as held, which is what
            // makes it part of a drag.
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    }
    VConfirmDialog *dialog() { return window.findChild<VConfirmDialog *>(); }
    // Gives -1 if no loaded row has the id, so wait with shows() before asking.
    int rowOf(const QString &id)
    {
        for (int row = 0; row < model()->rowCount(); ++row)
            if (model()->invoiceAt(row) && model()->invoiceAt(row)->id == id)
                return row;
        return -1;
    }
};

TEST_F(PurchaseInvoiceListScreenTest, TheEmptyViewOffersCreateWithoutAFilterAndClearFiltersWithOne)
{
    open();
    ASSERT_TRUE(showsEmpty(u"No data available"_qs));
    EXPECT_EQ(screen()->emptyState()->actionLabel(), u"Create Invoice"_qs);
    EXPECT_EQ(screen()->filterAction()->activeCount(), 0);

    // The pick order alone is no filter: no badge, no save offered, the first form.
    screen()->applyFilter(
        PurchaseInvoicesFilterState::empty().copyWith({.productPickSort = ProductPickSort::mostUsed}));
    EXPECT_EQ(screen()->filterAction()->activeCount(), 0);
    EXPECT_EQ(screen()->savedFiltersStrip()->findChild<QWidget *>(u"saveFilterChip"_qs), nullptr);
    ASSERT_TRUE(showsEmpty(u"No data available"_qs));

    // The rows are written while the screen is open and nothing is pressed or reloaded afterwards:
    // the list has to pick them up by itself, even with the pick order still set.
    seed();
    ASSERT_TRUE(shows({u"returned"_qs, u"partly-returned"_qs, u"paid"_qs}));
    screen()->applyFilter(PurchaseInvoicesFilterState::empty().copyWith(
        {.status = u"draft"_qs, .dateRange = DateRange(DateTime::fromUnixSeconds(1), std::nullopt)}));
    // Status and date count as one criterion each, and a range with a start but no end is still a
    // set date.
    EXPECT_EQ(screen()->filterAction()->activeCount(), 2);
    EXPECT_TRUE(waitUntil(
        [&] { return screen()->savedFiltersStrip()->findChild<QWidget *>(u"saveFilterChip"_qs) != nullptr; }));
    ASSERT_TRUE(showsEmpty(u"No matching results"_qs));
    EXPECT_EQ(screen()->emptyState()->actionLabel(), u"Clear filters"_qs);
    // The same button that offered to create an invoice now clears the filter. The filter is empty
    // at once, while the rows come back after a new read and are waited for.
    QTest::mouseClick(screen()->emptyState()->actionButton(), Qt::LeftButton);
    EXPECT_TRUE(screen()->filter().isEmpty());
    EXPECT_TRUE(shows({u"returned"_qs, u"partly-returned"_qs, u"paid"_qs}));
}

TEST_F(PurchaseInvoiceListScreenTest, AListThatCannotBeReadShowsTheErrorNotTheEmptyView)
{
    seed();
    open();
    ASSERT_TRUE(shows({u"returned"_qs, u"partly-returned"_qs, u"paid"_qs}));
    // With the table renamed, the next read fails. The filter applied below causes that read;
    // without it the rows already loaded would simply stay.
    await(scope.database().rawExecute(u"ALTER TABLE purchase_invoices RENAME TO purchase_invoices_gone"_qs));
    screen()->applyFilter(PurchaseInvoicesFilterState::empty().copyWith({.status = u"paid"_qs}));
    ASSERT_TRUE(waitUntil([&] { return screen()->view() == PurchaseInvoiceListScreen::View::error; }));
    EXPECT_FALSE(screen()->emptyState()->isVisible());

    await(scope.database().rawExecute(u"ALTER TABLE purchase_invoices_gone RENAME TO purchase_invoices"_qs));
    // The table has its name back before the retry. Only the paid invoice may show, which proves
    // that the retry reads with the filter set before the failure and not with an empty one.
    QTest::mouseClick(screen()->states()->retryButton(), Qt::LeftButton);
    EXPECT_TRUE(shows({u"paid"_qs}));
}

TEST_F(PurchaseInvoiceListScreenTest, SwipingAPartlyReturnedInvoiceAsksThenOpensItsReturnAndAFullOneIsRefused)
{
    seed();
    open();
    ASSERT_TRUE(shows({u"returned"_qs, u"partly-returned"_qs, u"paid"_qs}));

    // A fully returned invoice is refused after the swipe: an error message appears, no dialog
    // opens and -1 says that no row is being swiped any more. The same list then takes the next
    // drag.
    drag(rowOf(u"returned"_qs), 0.6);
    ASSERT_TRUE(waitUntil([&] { return VSnackBar::shown(screen()) != nullptr; }));
    EXPECT_EQ(VSnackBar::shown(screen())->text(), u"تم ارتجاع هذه الفاتورة بالكامل — لا يمكن إنشاء مرتجع جديد"_qs);
    EXPECT_EQ(VSnackBar::shown(screen())->kind(), VSnackBarKind::error);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(screen()->swipe()->swipingRow(), -1);

    drag(rowOf(u"partly-returned"_qs), 0.6);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->title(), u"Purchase Returns"_qs);
    EXPECT_EQ(dialog()->message(), u"تحويل الفاتورة #PI-0002 إلى مرتجع مشتريات؟"_qs);
    // The swipe alone only asks. The route changes after the confirm button is pressed.
    QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() == u"/returns/purchase/create"_qs; }))
        << s(router->currentPath());
    // The path is the same for every invoice, so the id travels in the route's extra map. The key
    // here has to match the one the list writes.
    EXPECT_EQ(router->currentState()->extra.toMap().value(u"purchase_invoice_id"_qs).toString(), u"partly-returned"_qs);
}

TEST_F(PurchaseInvoiceListScreenTest, OnlyTheListLayoutSwipes)
{
    seed();
    open();
    ASSERT_TRUE(shows({u"returned"_qs, u"partly-returned"_qs, u"paid"_qs}));
    EXPECT_TRUE(screen()->canSwipe(0));
    // The row's own answer and the swipe handler's switch are both checked in each layout. Going
    // back to the list afterwards shows that swiping returns and is not lost for good.
    for (const ListViewMode mode : {ListViewMode::grid2, ListViewMode::grid3, ListViewMode::compact}) {
        setMode(mode);
        EXPECT_FALSE(screen()->canSwipe(0)) << int(mode);
        EXPECT_FALSE(screen()->swipe()->isEnabled()) << int(mode);
    }
    setMode(ListViewMode::list);
    EXPECT_TRUE(screen()->canSwipe(0));
}

TEST_F(PurchaseInvoiceListScreenTest, TheCreateOptionsLeadToADirectInvoiceOrThroughTheOrderPicker)
{
    await(scope.database().run([](SqlConnection &c) {
        PurchaseOrderRows::addPoSupplier(c, u"s-noor"_qs, u"Al Noor Trading"_qs);
        PurchaseOrderRows::addPurchaseOrder(c, {.id = u"po-approved"_qs,
                                                .number = u"PO-0001"_qs,
                                                .supplierId = u"s-noor"_qs,
                                                .date = 100,
                                                .status = u"approved"_qs});
        // Newer than the approved order, yet expected in row 1 of the picker: the status decides
        // the order before the date does.
        PurchaseOrderRows::addPurchaseOrder(c, {.id = u"po-partial"_qs,
                                                .number = u"PO-0002"_qs,
                                                .supplierId = u"s-noor"_qs,
                                                .date = 200,
                                                .status = u"partial"_qs});
    }));
    open();
    // Both lambdas search again on each call and give null once the widget is gone, so they serve
    // to wait for closing as well as for opening.
    auto options = [&] { return window.findChild<PurchaseInvoiceCreateOptions *>(); };
    auto picker = [&] { return window.findChild<PurchaseOrderPicker *>(); };

    QTest::mouseClick(screen()->createButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return options() != nullptr; }));
    QTest::mouseClick(options()->directRow(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() == u"/purchase-invoices/new"_qs; }))
        << s(router->currentPath());
    router->pop();
    // The options have to be gone as well, or the next search could find the old ones and click a
    // row that is on its way out.
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() == u"/purchase-invoices"_qs && !options(); }));

    // An approved order opens the invoice from it; any other its detail.
    struct Case
    {
        int row;
        const char *path;
    };
    for (const Case c : {Case{0, "/purchase-orders/po-approved/invoice"}, Case{1, "/purchase-orders/po-partial"}}) {
        screen()->showCreateOptions();
        ASSERT_TRUE(waitUntil([&] { return options() != nullptr; }));
        QTest::mouseClick(options()->fromOrderRow(), Qt::LeftButton);
        // The picker exists before its orders have been read, so wait for both rows before picking
        // one by its number.
        ASSERT_TRUE(waitUntil([&] { return picker() && picker()->rowCount() == 2; }));
        EXPECT_EQ(picker()->orderAt(0).id, u"po-approved"_qs);
        picker()->pickRow(c.row);
        ASSERT_TRUE(waitUntil([&] { return router->currentPath() == QString::fromLatin1(c.path); }))
            << s(router->currentPath());
        router->pop();
        ASSERT_TRUE(waitUntil([&] { return router->currentPath() == u"/purchase-invoices"_qs && !picker(); }));
    }
}

TEST(PurchaseInvoicePresetName, NamesTheSetPartsInOrder)
{
    using PiPresetChanges = PurchaseInvoicesFilterState::Changes;
    // The changes are applied to an empty filter. An empty name means that the set criteria give
    // nothing to suggest.
    struct Case
    {
        PiPresetChanges changes;
        const char *english;
        const char *arabic;
    };
    const DateRange someDays = DateRange::forDays(QDate(2026, 3, 1), QDate(2026, 3, 5));
    // Category ids, a text of blanks only, a sort and a stock flag add no word. The last case sets
    // the number before the amount, but the name puts the amount first: the words have a fixed
    // order of their own, separate from that of the fields.
    const Case cases[] = {
        {{}, "", ""},
        {{.status = u"approved"_qs, .dateRange = someDays}, "approved · period", "approved · فترة"},
        {{.categoryIds = QStringList{u"c"_qs}}, "", ""},
        {{.supplierName = TextFilter(TextMatchMode::contains, u"  "_qs), .sort = AmountSort::desc}, "", ""},
        {{.supplierIds = QStringList{u"s"_qs},
          .productName = TextFilter(TextMatchMode::contains, u"rice"_qs),
          .stockFlag = StockFlag::low,
          .invoiceNumber = TextFilter(TextMatchMode::startsWith, u"PI"_qs),
          .amountRange = AmountRange(10, std::nullopt)},
         "supplier · product · amount · number",
         "مورّد · مادة · مبلغ · رقم"},
    };
    for (const Case &c : cases) {
        const PurchaseInvoicesFilterState state = PurchaseInvoicesFilterState::empty().copyWith(c.changes);
        // The second argument picks the language, with true for Arabic.
        EXPECT_EQ(s(PurchaseInvoiceFilterLabels::presetName(state, false)), c.english);
        EXPECT_EQ(s(PurchaseInvoiceFilterLabels::presetName(state, true)), c.arabic);
    }
}

} // namespace
