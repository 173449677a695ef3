#pragma once

class AppScope;
class QWidget;
struct RouteState;

// The purchasing screens as the route table opens them.
namespace PurchaseRoutes {
// "/purchase": the hub of the four purchasing registers
QWidget *hub(AppScope &scope, const RouteState &state);
// "/purchase-invoices"
QWidget *purchaseInvoiceList(AppScope &scope, const RouteState &state);
// "/purchase-orders"
QWidget *purchaseOrderList(AppScope &scope, const RouteState &state);
// "/purchase-orders/new", "/purchase-orders/edit/:id"
QWidget *purchaseOrderForm(AppScope &scope, const RouteState &state);
// "/purchase-orders/:id"
QWidget *purchaseOrderDetail(AppScope &scope, const RouteState &state);
// "/purchase-orders/:id/grn/new"
QWidget *grnForm(AppScope &scope, const RouteState &state);
// "/purchase-orders/:id/invoice"
QWidget *purchaseInvoice(AppScope &scope, const RouteState &state);
// "/purchase-invoices/new"
QWidget *directPurchaseInvoice(AppScope &scope, const RouteState &state);
// "/purchase-invoices/:id"
QWidget *purchaseInvoiceDetail(AppScope &scope, const RouteState &state);
// "/supplier-payment"
QWidget *supplierPayment(AppScope &scope, const RouteState &state);
// "/supplier-payments"
QWidget *supplierPaymentList(AppScope &scope, const RouteState &state);
// "/supplier-dues"
QWidget *supplierDues(AppScope &scope, const RouteState &state);
// "/supplier-dues/:id", the supplier's name as the route's extra value
QWidget *supplierDueDetail(AppScope &scope, const RouteState &state);
} // namespace PurchaseRoutes
