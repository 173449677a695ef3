#include "app/purchase/purchase_routes.h"

#include "core/router/router.h"
#include "features/purchase_orders/ui/screens/purchase_list_screen.h"
#include "features/purchase_orders/ui/screens/purchase_order_list_screen.h"

#include <QWidget>

QWidget *PurchaseRoutes::hub(AppScope &, const RouteState &)
{
    return new PurchaseListScreen;
}

QWidget *PurchaseRoutes::purchaseOrderList(AppScope &scope, const RouteState &)
{
    return new PurchaseOrderListScreen(scope);
}
