#include "scene_registry.h"

#include "features/orders/ui/screens/order_detail_screen.h"
#include "features/orders/ui/widgets/order_customer_card.h"
#include "features/orders/ui/widgets/order_detail_action_bar.h"
#include "features/orders/ui/widgets/order_status_dialog.h"
#include "order_seed.h"
#include "shared/widgets/v_button.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

namespace {
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The detail once its order and its customer's figures have been read.
void detailReady(QWidget &window)
{
    settleUntil([&] {
        auto *detail = window.findChild<OrderDetailScreen *>();
        if (!detail || detail->view() == OrderDetailScreen::View::loading)
            return false;
        auto *customer = detail->findChild<OrderCustomerCard *>();
        return !customer || customer->isSettled();
    });
}

Scene detailScene(const char *name, QString SeededOrders::*order, std::function<void(QWidget &)> then = {})
{
    return {QString::fromLatin1(name),
            [order](SceneContext &context) {
                const SeededOrders seeded = seedOrders(context.scope);
                return shellAt(context, QStringLiteral("/orders/") + seeded.*order);
            },
            [then](QWidget &window) {
                detailReady(window);
                if (then)
                    then(window);
            }};
}

// The status dialog over the detail of an order that may still move on.
void openStatusDialog(QWidget &window)
{
    auto *detail = window.findChild<OrderDetailScreen *>();
    if (!detail || !detail->actions() || !detail->actions()->changeStatusButton())
        return;
    detail->actions()->changeStatusButton()->click();
    settleUntil([&] { return window.findChild<OrderStatusDialog *>() != nullptr; });
}
} // namespace

// The order detail of a sale paid in part by a known customer (figures, items with profit), of a
// pending order from the online store, and its status dialog.
void registerOrderDetailScenes(SceneRegistry &registry)
{
    registry.add(detailScene("order-detail-partly-paid", &SeededOrders::partlyPaid));
    registry.add(detailScene("order-detail-pending", &SeededOrders::pending));
    registry.add(detailScene("order-detail-status-dialog", &SeededOrders::pending, openStatusDialog));
}
