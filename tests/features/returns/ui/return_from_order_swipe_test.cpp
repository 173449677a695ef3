/*
 * Runs one GUI test from an order row to the database rows that a return leaves behind. The
 * fixture seeds products, a contact and a sale; `swipe` then sends raw mouse events to the list's
 * viewport, and a confirmation dialog leads to the form. The screens load asynchronously, so each
 * stage waits for its screen before touching it. The end state is read straight from the tables
 * rather than from the widgets.
 */
#include "../../orders/ui/order_screen_fixture.h"

#include "core/db/sql_connection.h"
#include "features/orders/providers/order_list_model.h"
#include "features/orders/ui/screens/order_list_screen.h"
#include "features/returns/providers/return_items_notifier.h"
#include "features/returns/ui/screens/create_return_screen.h"
#include "returns_table.h"
#include "shared/widgets/v_button.h"

#include <QListView>
#include <QMouseEvent>

#include <gtest/gtest.h>

// The road a cashier takes to give a customer's goods back: the order list's swipe opens the
// sales-return form with the order, and "Approve Return" records the return, puts the goods back
// on the shelf and marks the order returned.

namespace {

// Drags the row's card from its end side towards the start by `share` of its width.
void swipe(OrderListScreen &screen, int row, double share)
{
    QListView *list = screen.listView();
    const QRect cell = list->visualRect(screen.model()->index(row));
    ASSERT_FALSE(cell.isEmpty());
    // Starts 20 pixels inside the right edge, which is the end side in a left-to-right layout.
    // With a share of 0.6, a 400 pixel wide card is dragged 240 pixels to the left.
    const QPoint from(cell.right() - 20, cell.center().y());
    const QPoint to(from.x() - int(cell.width() * share), from.y());
    QWidget *viewport = list->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 8; ++step) {
        const QPoint at(from.x() + (to.x() - from.x()) * step / 8, from.y());
        // A move changes no button, hence `NoButton`, but the held left button must be in the
        // buttons state for the move to count as a drag.
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
}

} // namespace

TEST(ReturnFromOrderSwipe, TheSwipedOrderBecomesAnApprovedReturnWithItsStockBack)
{
    OrderScreenShop shop;
    const QString tea = shop.addProduct(u"Green Tea"_qs, 10);
    const QString beans = shop.addProduct(u"Coffee Beans"_qs, 4);
    const QString mona = shop.addContact(u"Mona Salem"_qs);
    // The amount matches the lines: 2 × 15 + 1 × 25 = 55. The return's total is checked against
    // the same figure.
    const QString sale = shop.addSale({.amount = 55, .customer = mona, .serverId = u"1042"_qs},
                                      {{.product = tea, .name = u"Green Tea"_qs, .quantity = 2, .price = 15},
                                       {.product = beans, .name = u"Coffee Beans"_qs, .quantity = 1, .price = 25}});
    shop.open(u"/orders"_qs);
    OrderListScreen *list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        list = shop.visible<OrderListScreen>();
        // A row count alone is not enough: the order behind row 0 must be there too before the row
        // is swiped.
        return list && list->model()->rowCount() == 1 && list->model()->orderAt(0);
    }));

    swipe(*list, 0, 0.6);
    ASSERT_TRUE(waitUntil([&] { return shop.dialog() != nullptr; }));
    QTest::mouseClick(shop.dialog()->confirmButton(), Qt::LeftButton);

    CreateReturnScreen *form = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        form = shop.visible<CreateReturnScreen>();
        return form && form->isOpened();
    }));
    EXPECT_EQ(shop.router->currentPath(), u"/returns/sales/create"_qs);
    EXPECT_EQ(form->kind(), ReturnKind::sales);
    ASSERT_TRUE(form->linkedSource());
    EXPECT_EQ(form->linkedSource()->id, sale);
    EXPECT_EQ(form->partyId(), mona);
    // The form's lines live in a service of the app scope, so the test can count them without
    // going through widgets.
    EXPECT_EQ(shop.scope.appScope().service<ReturnItemsNotifier>().items().size(), 2u);

    OrderScreenShop::tap(form->approveButton());
    // Going back to the order list marks the end of the approval; if it never happens, the snack
    // text is printed as the likely reason.
    ASSERT_TRUE(waitUntil([&] { return shop.router->currentPath() == u"/orders"_qs; })) << shop.snackText().toStdString();
    EXPECT_EQ(shop.snackText(), u"Return approved successfully"_qs);

    const auto returns =
        await(shop.scope.database().run([](SqlConnection &c) { return c.select<SalesReturnsTable>(); }));
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0].status, u"approved"_qs);
    EXPECT_EQ(returns[0].orderId, sale);
    EXPECT_EQ(returns[0].contactId, mona);
    EXPECT_DOUBLE_EQ(returns[0].totalAmount, 55);
    const auto stock = await(shop.scope.database().run([tea, beans](SqlConnection &c) {
        return std::pair(c.selectSingle<ProductsTable>(u"id = ?"_qs, {tea})->quantity,
                         c.selectSingle<ProductsTable>(u"id = ?"_qs, {beans})->quantity);
    }));
    // The seeded stock plus the returned quantity: 10 + 2 = 12 for tea and 4 + 1 = 5 for beans.
    EXPECT_DOUBLE_EQ(stock.first, 12);
    EXPECT_DOUBLE_EQ(stock.second, 5);
    // Both lines were returned in their whole quantity, since nothing was edited in the form, so
    // the status is `full` and not `partial`.
    EXPECT_EQ(shop.order(sale)->returnStatus, u"full"_qs);
}
