/*
 * Drives the purchase order list screen against a real test database: rows are written first, the
 * screen is opened and left to load, and then the filter, the chips and a later insert change what
 * it lists. Loading happens in the background, so each step waits for the view or the model to
 * reach the expected state before reading from it.
 */
#include "features/purchase_orders/ui/screens/purchase_order_list_screen.h"

#include "features/purchase_orders/providers/purchase_order_list_model.h"
#include "features/purchase_orders/purchase_order_rows.h"
#include "features/purchase_orders/ui/widgets/purchase_order_active_chips.h"
#include "features/purchase_orders/ui/widgets/purchase_order_card_delegate.h"
#include "shared/filters/ui/filter_button.h"
#include "shared/widgets/v_empty_state.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QToolButton>

namespace {

using namespace PurchaseOrderRows;

// The screen is declared after the scope and so destroyed before it, while the services it uses
// still exist.
struct PurchaseOrderListScreenTest : ::testing::Test
{
    TestScope scope;
    std::unique_ptr<PurchaseOrderListScreen> screen;

    // Call seed() first if the list should have rows from the start. A failed ASSERT here leaves
    // only this helper, not the calling test.
    void open()
    {
        screen = std::make_unique<PurchaseOrderListScreen>(scope.appScope());
        screen->setLayoutDirection(Qt::LeftToRight);
        screen->resize(420, 800);
        screen->show();
        ASSERT_TRUE(waitUntil([&] { return screen->view() != PurchaseOrderListScreen::View::loading; }));
    }
    // Order b is the newer one, stays a draft by default and names a supplier that has no contact
    // row, so it tests both the sorting and the missing name.
    void seed()
    {
        await(scope.database().run([](SqlConnection &c) {
            addPoSupplier(c, u"s-noor"_qs, u"Al Noor Trading"_qs);
            addPurchaseOrder(c, {.id = u"a"_qs,
                                 .number = u"PO-0001"_qs,
                                 .supplierId = u"s-noor"_qs,
                                 .date = 100,
                                 .status = u"approved"_qs});
            addPurchaseOrder(c, {.id = u"b"_qs, .number = u"PO-0002"_qs, .supplierId = u"s-missing"_qs, .date = 200});
        }));
    }
};

// An empty list has two causes, and the title has to tell them apart: no orders at all, or a
// filter that matches none.
TEST_F(PurchaseOrderListScreenTest, NoOrdersAtAllAndNoMatchingOrdersSayDifferentThings)
{
    open();
    EXPECT_EQ(screen->view(), PurchaseOrderListScreen::View::empty);
    EXPECT_EQ(s(screen->emptyState()->title()), "No purchase orders found");
    EXPECT_EQ(screen->filterAction()->activeCount(), 0);

    screen->applyFilter(PurchaseOrdersFilterState::empty().copyWith(
        {.status = u"approved"_qs, .supplierIds = QStringList{u"s-noor"_qs}}));
    // The status counts as one active filter and the supplier list as another.
    EXPECT_EQ(screen->filterAction()->activeCount(), 2);
    ASSERT_TRUE(waitUntil([&] { return screen->view() == PurchaseOrderListScreen::View::empty; }));
    EXPECT_EQ(s(screen->emptyState()->title()), "No matching results");
}

TEST_F(PurchaseOrderListScreenTest, TheOrdersShowNewestFirstWithTheirSuppliersAndFollowTheChips)
{
    seed();
    open();
    ASSERT_EQ(screen->view(), PurchaseOrderListScreen::View::rows);
    PurchaseOrderListModel *model = screen->model();
    // Waits for the count and for a first row that is loaded, because the next line dereferences
    // orderAt(0).
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 2 && model->orderAt(0); }));
    EXPECT_EQ(model->orderAt(0)->id, u"b"_qs);
    // A supplier id without a contact has no name: the card shows the id.
    EXPECT_FALSE(model->supplierNameAt(0));
    EXPECT_EQ(model->supplierNameAt(1), u"Al Noor Trading"_qs);

    screen->applyFilter(PurchaseOrdersFilterState::empty().copyWith({.status = u"approved"_qs}));
    // Only a is approved, so b drops out and a moves up to row 0.
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 1 && model->orderAt(0); }));
    EXPECT_EQ(model->orderAt(0)->id, u"a"_qs);
    // The status chip's remove hands the list the filter without it.
    auto *remove = screen->activeChips()->findChild<QAbstractButton *>(u"activeChipRemove_status"_qs);
    ASSERT_TRUE(remove);
    remove->click();
    EXPECT_TRUE(screen->filter().isEmpty());
    // Clearing the chip brings the draft b back.
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 2; }));

    // A new order shows up on its own.
    await(scope.database().run([](SqlConnection &c) {
        // Date 300 is later than 100 and 200, so the new order must take row 0.
        addPurchaseOrder(c, {.id = u"c"_qs, .number = u"PO-0003"_qs, .supplierId = u"s-noor"_qs, .date = 300});
        c.markTablesChanged({u"purchase_orders"_qs});
    }));
    ASSERT_TRUE(
        waitUntil([&] { return model->rowCount() == 3 && model->orderAt(0) && model->orderAt(0)->id == u"c"; }));
}

} // namespace
