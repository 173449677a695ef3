#pragma once

class AppScope;
class QWidget;
struct RouteState;

// The ledger's screens as the route table opens them.
namespace LedgerRoutes {
// "/accounts", "/accounts/add", "/accounts/edit/:id", "/accounts/detail/:id"
QWidget *accountList(AppScope &scope, const RouteState &state);
QWidget *accountForm(AppScope &scope, const RouteState &state);
QWidget *accountDetail(AppScope &scope, const RouteState &state);
// "/accounts/:id/statement"; a text attached to the navigation is its title
QWidget *accountStatement(AppScope &scope, const RouteState &state);
// "/vouchers", "/vouchers/:id"
QWidget *voucherList(AppScope &scope, const RouteState &state);
QWidget *voucherDetail(AppScope &scope, const RouteState &state);
// "/vouchers/new"
QWidget *journalEntry(AppScope &scope, const RouteState &state);
// "/vouchers/quick-receipt", "/vouchers/quick-payment"; a map attached to the navigation may
// name the contact ("contactId", "contactName")
QWidget *quickReceipt(AppScope &scope, const RouteState &state);
QWidget *quickPayment(AppScope &scope, const RouteState &state);
} // namespace LedgerRoutes
