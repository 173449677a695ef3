/*
 * Builds the purchasing screens, from orders and goods receipts to invoices, supplier payments and
 * dues. Each builder returns a new screen without passing it a parent, so the caller must take it
 * over. Lists and payment entry need only the scope, screens about one record also take the id
 * from the path, and the supplier due screen can take a name from the navigation too.
 */
#include "app/purchase/purchase_routes.h"

#include "core/router/router.h"
#include "features/purchase_invoices/ui/screens/direct_purchase_invoice_screen.h"
#include "features/purchase_invoices/ui/screens/purchase_invoice_detail_screen.h"
#include "features/purchase_invoices/ui/screens/purchase_invoice_list_screen.h"
#include "features/purchase_invoices/ui/screens/purchase_invoice_screen.h"
#include "features/purchase_orders/ui/screens/grn_form_screen.h"
#include "features/purchase_orders/ui/screens/purchase_list_screen.h"
#include "features/purchase_orders/ui/screens/purchase_order_detail_screen.h"
#include "features/purchase_orders/ui/screens/purchase_order_form_screen.h"
#include "features/purchase_orders/ui/screens/purchase_order_list_screen.h"
#include "features/supplier_payments/ui/screens/supplier_due_detail_screen.h"
#include "features/supplier_payments/ui/screens/supplier_dues_screen.h"
#include "features/supplier_payments/ui/screens/supplier_payment_list_screen.h"
#include "features/supplier_payments/ui/screens/supplier_payment_screen.h"

#include <QWidget>

// The hub is built without the scope, so it cannot reach the application's services through its
// constructor.
QWidget *PurchaseRoutes::hub(AppScope &, const RouteState &)
{
    return new PurchaseListScreen;
}

QWidget *PurchaseRoutes::purchaseInvoiceList(AppScope &scope, const RouteState &)
{
    return new PurchaseInvoiceListScreen(scope);
}

QWidget *PurchaseRoutes::purchaseOrderList(AppScope &scope, const RouteState &)
{
    return new PurchaseOrderListScreen(scope);
}

QWidget *PurchaseRoutes::purchaseOrderForm(AppScope &scope, const RouteState &state)
{
    // Adding and editing share this form: an empty id becomes nullopt, while "7" is passed on as
    // the order to edit.
    const QString id = state.param(QStringLiteral("id"));
    return new PurchaseOrderFormScreen(scope, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

QWidget *PurchaseRoutes::purchaseOrderDetail(AppScope &scope, const RouteState &state)
{
    return new PurchaseOrderDetailScreen(scope, state.param(QStringLiteral("id")));
}

// The id here is that of the purchase order in the path, not of a goods receipt.
QWidget *PurchaseRoutes::grnForm(AppScope &scope, const RouteState &state)
{
    return new GrnFormScreen(scope, state.param(QStringLiteral("id")));
}

// This invoice starts from a purchase order, whose id it receives; directPurchaseInvoice is the
// way in without one.
QWidget *PurchaseRoutes::purchaseInvoice(AppScope &scope, const RouteState &state)
{
    return new PurchaseInvoiceScreen(scope, state.param(QStringLiteral("id")));
}

QWidget *PurchaseRoutes::directPurchaseInvoice(AppScope &scope, const RouteState &)
{
    return new DirectPurchaseInvoiceScreen(scope);
}

QWidget *PurchaseRoutes::purchaseInvoiceDetail(AppScope &scope, const RouteState &state)
{
    return new PurchaseInvoiceDetailScreen(scope, state.param(QStringLiteral("id")));
}

QWidget *PurchaseRoutes::supplierPayment(AppScope &scope, const RouteState &)
{
    return new SupplierPaymentScreen(scope);
}

QWidget *PurchaseRoutes::supplierPaymentList(AppScope &scope, const RouteState &)
{
    return new SupplierPaymentListScreen(scope);
}

QWidget *PurchaseRoutes::supplierDues(AppScope &scope, const RouteState &)
{
    return new SupplierDuesScreen(scope);
}

QWidget *PurchaseRoutes::supplierDueDetail(AppScope &scope, const RouteState &state)
{
    const QVariant extra = state.extra;
    std::optional<QString> name;
    // Only a QString is taken as the name. With another type or no extra the screen gets nullopt
    // and has just the id to go by.
    if (extra.typeId() == QMetaType::QString)
        name = extra.toString();
    return new SupplierDueDetailScreen(scope, state.param(QStringLiteral("id")), name);
}
