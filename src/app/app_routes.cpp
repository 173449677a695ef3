/*
 * Binds the application's paths to functions that build their screens, and makes the router that
 * uses them. The table has two groups: routes outside the shell, which open without a sign-in, and
 * routes inside it, which the guard checks for a signed-in user and, where the path calls for one,
 * a permission. Changes of sign-in or profile make the router refresh, so a page already open can
 * be judged again. Builders, guard and connections hold the scope by reference, so the scope must
 * outlive the router and its screens.
 */
#include "app/app_routes.h"

#include "app/catalogue/catalogue_routes.h"
#include "app/dashboard/dashboard_routes.h"
#include "app/ledger/ledger_routes.h"
#include "app/purchase/purchase_routes.h"
#include "app/reports/report_routes.h"

#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/l10n/app_localizations.h"
#include "core/router/route_message_page.h"
#include "features/auth/ui/screens/login_screen.h"
#include "features/auth/ui/screens/register_screen.h"
#include "features/contacts/ui/screens/add_edit_contact_screen.h"
#include "features/contacts/ui/screens/contact_detail_screen.h"
#include "features/contacts/ui/screens/contact_export_screen.h"
#include "features/contacts/ui/screens/contact_import_screen.h"
#include "features/contacts/ui/screens/contact_list_screen.h"
#include "features/hr/ui/screens/attendance_screen.h"
#include "features/hr/ui/screens/hr_screen.h"
#include "features/currency/ui/screens/currency_screen.h"
#include "features/more/ui/screens/more_screen.h"
#include "features/onboarding/ui/screens/language_picker_screen.h"
#include "features/onboarding/ui/screens/onboarding_screen.h"
#include "features/orders/providers/order_list_state.h"
#include "features/orders/ui/screens/order_detail_screen.h"
#include "features/orders/ui/screens/order_list_screen.h"
#include "features/orders/ui/screens/refund_screen.h"
#include "features/pos/ui/screens/pos_screen.h"
#include "features/returns/ui/screens/create_return_screen.h"
#include "features/returns/ui/screens/return_detail_screen.h"
#include "features/returns/ui/screens/return_list_screen.h"
#include "features/scanner/ui/screens/scanner_screen.h"
#include "features/settings/ui/screens/print_settings_screen.h"
#include "features/settings/ui/screens/settings_screen.h"
#include "features/settings/ui/screens/sync_debug_screen.h"
#include "features/settings/ui/screens/sync_log_screen.h"
#include "features/reconcile/ui/screens/reconciliation_screen.h"
#include "features/splash/ui/screens/splash_screen.h"
#include "features/stock/ui/screens/opening_inventory_screen.h"
#include "features/stock/ui/screens/stock_list_screen.h"
#include "features/stock_take/ui/screens/stock_take_count_screen.h"
#include "features/stock_take/ui/screens/stock_take_create_screen.h"
#include "features/stock_take/ui/screens/stock_take_report_screen.h"
#include "features/stock_take/ui/screens/stock_take_screen.h"
#include "features/tax/ui/screens/tax_screen.h"
#include "features/users/ui/users_screen.h"
#include "features/hr/ui/screens/payroll_detail_screen.h"
#include "features/hr/ui/screens/payroll_screen.h"
#include "features/hr/ui/screens/payslip_screen.h"
#include "features/hr/ui/screens/salary_config_screen.h"
#include "features/fixed_assets/ui/screens/fixed_assets_screen.h"
#include "features/partners/ui/screens/partners_screen.h"
#include "shared/layouts/app_modules.h"
#include "shared/layouts/main_shell.h"
#include "shared/widgets/v_form_scaffold.h"

namespace {
// Makes one row of the table from plain literals, which are read as Latin-1 and so should stay
// ASCII. The name may be empty, as it is for /purchase-invoices/new; the screen name is kept in
// the row whether or not a builder is given.
Route route(const char *pattern, const char *name, const char *screen, RouteBuilder builder = {})
{
    const QString screenName = QString::fromLatin1(screen);
    // A row without a builder still opens: it shows the placeholder page for its screen name. The
    // lambda holds its own copy of that name, so it does not depend on this call's locals.
    if (!builder)
        builder = [screenName](const RouteState &) { return AppRoutes::placeholderPage(screenName); };
    return {QString::fromLatin1(pattern), QString::fromLatin1(name), screenName, std::move(builder)};
}

// A feature's screen, built by its area from the scope and the route.
RouteBuilder areaScreen(AppScope &scope, QWidget *(*build)(AppScope &, const RouteState &))
{
    // Only the scope reference and the function pointer are stored; the route state arrives anew
    // at each opening. That lets one function serve several rows, as accountForm does for
    // /accounts/add and /accounts/edit/:id, telling them apart by the state it receives.
    return [&scope, build](const RouteState &state) { return build(scope, state); };
}

// Sales and purchase returns share one list screen class, so the kind fixed here is what separates
// /returns/sales from /returns/purchase. The route state is ignored.
RouteBuilder returnList(AppScope &scope, ReturnKind kind)
{
    return [&scope, kind](const RouteState &) -> QWidget * { return new ReturnListScreen(scope, kind); };
}

// Like returnList, but the screen also needs the document's id. It is read from the route when the
// page is opened, so the pattern must contain a parameter spelled exactly :id.
RouteBuilder returnDetail(AppScope &scope, ReturnKind kind)
{
    return [&scope, kind](const RouteState &state) -> QWidget * {
        return new ReturnDetailScreen(scope, kind, state.param(u"id"_qs));
    };
}

// The form takes its source document from the extra value only when that is a map whose entry
// of that name is a text; anything else opens an empty form.
RouteBuilder returnForm(AppScope &scope, ReturnKind kind, const char *sourceKey)
{
    // Converted once and copied into the builder, which runs long after this function has
    // returned.
    const QString key = QString::fromLatin1(sourceKey);
    return [&scope, kind, key](const RouteState &state) -> QWidget * {
        // Stays empty unless both type checks pass. With the key order_id, an extra map holding
        // order_id as the text "42" yields "42", but the number 42 is ignored. A text that is
        // present but empty still counts as a source id.
        std::optional<QString> sourceId;
        if (state.extra.typeId() == QMetaType::QVariantMap) {
            // A missing entry comes back as an invalid QVariant, whose type is not QString, so it
            // needs no separate check.
            const QVariant entry = state.extra.toMap().value(key);
            if (entry.typeId() == QMetaType::QString)
                sourceId = entry.toString();
        }
        return new CreateReturnScreen(scope, kind, sourceId);
    };
}

// Screens of the start road announce where they lead; the router that shows them goes there.
void goFrom(QWidget *screen, const QString &path)
{
    // The router is looked up when the signal fires, not when the screen is built, because a
    // builder returns its screen before the router has placed it. If no router is found, the
    // request is dropped and the screen stays as it is.
    if (Router *router = Router::of(screen))
        router->go(path);
}
} // namespace

// Has the shape of a route builder, with the state unused, so that the guard can hand over its
// address as the page to show. Both languages are given to the page together, English first and
// Arabic second; keep that order in each pair.
QWidget *AppRoutes::notPermittedPage(const RouteState &)
{
    auto *page =
        new RouteMessagePage({u"Not permitted"_qs, u"غير مسموح"_qs},
                             {u"Your role does not permit this page. Ask an administrator to grant you access."_qs,
                              u"لا يسمح دورك بفتح هذه الصفحة. اطلب من المسؤول منحك الصلاحية."_qs});
    page->setObjectName(u"notPermittedPage"_qs);
    // The page is created first because the bar is built for it and then handed back as its top
    // row. The two names belong to the bar's parts and differ from those of the placeholder page,
    // so the two pages can be told apart.
    page->setTopRow(buildScreenBar(page, QString(), u"notPermittedBack"_qs, u"notPermittedBarTitle"_qs).row);
    return page;
}

QWidget *AppRoutes::placeholderPage(const QString &screen)
{
    // Both languages are looked up by code, whatever language is in use, because the page takes
    // its texts as pairs.
    const auto english = AppLocalizations::lookup(u"en"_qs).upcomingPage(screen);
    const auto arabic = AppLocalizations::lookup(u"ar"_qs).upcomingPage(screen);
    RouteMessagePage::Text title{u"Not available yet"_qs, u"غير متاحة بعد"_qs};
    RouteMessagePage::Text message{u"This page is not available yet."_qs, u"هذه الصفحة غير متاحة بعد."_qs};
    if (english && arabic) {
        title = {english->title, arabic->title};
        message = {english->message, arabic->message};
    }
    auto *page = new RouteMessagePage(std::move(title), std::move(message));
    page->setObjectName(u"placeholderPage"_qs);
    // Records which screen was asked for, since the object name is the same on all placeholder
    // pages.
    page->setProperty("screen", screen);
    page->setTopRow(buildScreenBar(page, QString(), u"placeholderBack"_qs, u"placeholderBarTitle"_qs).row);
    return page;
}

// Returns the check the router applies to a matched route. The order matters: the shell test comes
// first, then the sign-in, then the permission, so someone who is signed out is sent to sign in
// and is not told that their role forbids the page.
RouteGuard AppRoutes::guard(AppScope &scope)
{
    return [&scope](const RouteMatch &match) {
        // Lets the splash, language, onboarding, login, register and scanner routes through
        // unchecked. The sign-in page has to stay outside the shell: inside it, a signed-out user
        // would be redirected to a page that redirects again.
        if (!match.inShell)
            return GuardDecision::allow();
        if (!scope.authNotifier().state().isSignedIn())
            return GuardDecision::redirect(AppModules::signInPath);
        // The permission is looked up by the actual path, not by the route's pattern or name. A
        // path with no permission attached is open to anyone signed in, so a new restricted page
        // needs an entry in AppModules as well as a row in the table.
        const auto permission = AppModules::permissionFor(match.state.path);
        // A missing permission substitutes a page, where a missing sign-in above gives a new path.
        // When the profile changes, the refresh set up in makeRouter brings the check back here.
        if (permission && !scope.currentUserProfile().state().hasPermission(*permission))
            return GuardDecision::replace(&AppRoutes::notPermittedPage);
        return GuardDecision::allow();
    };
}

// Joins the table and the guard into a router and ties it to the two sources the guard reads, the
// sign-in state and the user's profile. Without these connections a sign-out or a changed role
// would take effect only at the next navigation.
std::unique_ptr<Router> AppRoutes::makeRouter(AppScope &scope, QObject *parent)
{
    auto router = std::make_unique<Router>(table(scope), guard(scope), parent);
    // The connections need a plain pointer, which stays valid when the unique_ptr is moved out to
    // the caller.
    Router *r = router.get();
    // The router is also the context object, so Qt drops the connection when the router is
    // destroyed and the lambda cannot run with a dangling pointer.
    QObject::connect(&scope.authNotifier(), &AuthNotifier::changed, r, [r, &scope] {
        // While the saved sign-in is still being read nobody is sent away.
        if (!scope.authNotifier().state().loading)
            r->refresh();
    });
    // Permissions come from the profile, which can change separately from the sign-in. This
    // refresh has no loading test, unlike the one above.
    QObject::connect(&scope.currentUserProfile(), &CurrentUserProfileNotifier::changed, r, &Router::refresh);
    return router;
}

// Lists the routes in two groups, and the group decides the checks: rows in t.routes pass the
// guard freely, rows in t.shell.routes do not. No screen is built here. Each builder runs when its
// route is opened, and until then holds little more than the scope reference.
RouteTable AppRoutes::table(AppScope &scope)
{
    RouteTable t;
    t.parentOf = &AppModules::parentOf;
    t.routes = {
        route("/", "splash", "SplashScreen",
              [&scope](const RouteState &) -> QWidget * {
                  auto *splash = new SplashScreen(scope);
                  // The splash is both sender and context, so the connection ends with it. The
                  // same pattern is used for the other start screens: each only announces a
                  // result, and the path it leads to is chosen here.
                  QObject::connect(splash, &SplashScreen::routeDecided, splash, [splash](const QString &path) {
                      // The splash names the first-start road by its own short path.
                      goFrom(splash, path == SplashScreen::languagePath ? languagePickerPath : path);
                  });
                  return splash;
              }),
        route("/onboarding", "onboarding", "OnboardingScreen",
              [&scope](const RouteState &) -> QWidget * {
                  auto *onboarding = new OnboardingScreen(scope);
                  // Onboarding is the last step of the first-start road, which runs from splash to
                  // language picker to onboarding to sign-in.
                  QObject::connect(onboarding, &OnboardingScreen::finished, onboarding,
                                   [onboarding] { goFrom(onboarding, AppModules::signInPath); });
                  return onboarding;
              }),
        route("/language-picker", "language-picker", "LanguagePickerScreen",
              [&scope](const RouteState &) -> QWidget * {
                  auto *picker = new LanguagePickerScreen(scope);
                  // The handler uses only the fact that a language was chosen; whatever the choice
                  // changes must be done by the picker itself, since nothing here stores it.
                  QObject::connect(picker, &LanguagePickerScreen::languageChosen, picker,
                                   [picker] { goFrom(picker, onboardingPath); });
                  return picker;
              }),
        route("/login", "login", "LoginScreen",
              [&scope](const RouteState &) -> QWidget * {
                  auto *login = new LoginScreen(scope);
                  // The dashboard is inside the shell, so this move goes through the guard. The
                  // sign-in state must already be set when signedIn is emitted, or the guard sends
                  // the user straight back to sign in.
                  QObject::connect(login, &LoginScreen::signedIn, login, [login] { goFrom(login, u"/dashboard"_qs); });
                  QObject::connect(login, &LoginScreen::registerRequested, login,
                                   [login] { goFrom(login, u"/register"_qs); });
                  return login;
              }),
        route("/register", "register", "RegisterScreen",
              [&scope](const RouteState &) -> QWidget * {
                  auto *registration = new RegisterScreen(scope);
                  // Only the way back to sign-in is wired here; no other signal of this screen
                  // leads anywhere from this table.
                  QObject::connect(registration, &RegisterScreen::loginRequested, registration,
                                   [registration] { goFrom(registration, AppModules::signInPath); });
                  return registration;
              }),
        route("/scanner", "scanner", "ScannerScreen",
              [](const RouteState &state) -> QWidget * {
                  // The mode comes from the query part of the address, as in /scanner?mode=...,
                  // and not from a path parameter, so one row covers all modes. This builder needs
                  // no scope.
                  return new ScannerScreen(scanModeFromName(state.query(u"mode"_qs)));
              }),
    };
    // Builds the frame around the shell routes and receives the widget that holds their pages.
    // Links between the shell and a feature belong here, which keeps MainShell free of feature
    // headers.
    t.shell.builder = [&scope](Router &router, QWidget *pages) -> QWidget * {
        auto *shell = new MainShell(scope, router, pages);
        // The shell knows no feature: the orders feature's count reaches its badge from here.
        OrderListState &orders = scope.service<OrderListState>();
        // The current count is pushed once by hand because the signal below reports only later
        // changes; without this line the badge would not show orders that were already pending.
        shell->setPendingOrders(orders.pendingOrdersCount());
        // The shell is the receiver, so the link to the longer-lived order state is cut when the
        // shell is destroyed.
        QObject::connect(&orders, &OrderListState::pendingOrdersCountChanged, shell, &MainShell::setPendingOrders);
        return shell;
    };
    // Where a fixed path also fits a sibling pattern, the fixed row is listed first: /vouchers/new
    // stands before /vouchers/:id, and /returns/sales/create before /returns/sales/:id. Keep that
    // order when adding rows, because a router that takes the first match would otherwise read
    // "new" as an id.
    t.shell.routes = {
        route("/dashboard", "dashboard", "DashboardScreen", areaScreen(scope, &DashboardRoutes::dashboard)),
        route("/orders", "orders", "OrderListScreen",
              [&scope](const RouteState &) -> QWidget * { return new OrderListScreen(scope); }),
        route("/orders/:id", "order-details", "OrderDetailScreen",
              [&scope](const RouteState &state) -> QWidget * {
                  // The name asked for must match the one in the pattern; a mismatch compiles and
                  // shows only when the page is opened. For /orders/42 the screen receives "42",
                  // always as text.
                  return new OrderDetailScreen(scope, state.param(u"id"_qs));
              }),
        route(
            "/orders/:id/refund", "refund", "RefundScreen",
            [&scope](const RouteState &state) -> QWidget * { return new RefundScreen(scope, state.param(u"id"_qs)); }),
        route("/pos", "pos", "PosScreen", [&scope](const RouteState &) -> QWidget * { return new PosScreen(scope); }),
        route("/accounts", "accounts", "AccountListScreen", areaScreen(scope, &LedgerRoutes::accountList)),
        route("/accounts/add", "account-add", "AddEditAccountScreen", areaScreen(scope, &LedgerRoutes::accountForm)),
        route("/accounts/edit/:id", "account-edit", "AddEditAccountScreen",
              areaScreen(scope, &LedgerRoutes::accountForm)),
        route("/accounts/detail/:id", "account-detail", "AccountDetailScreen",
              areaScreen(scope, &LedgerRoutes::accountDetail)),
        route("/accounts/:id/statement", "account-statement", "AccountStatementScreen",
              areaScreen(scope, &LedgerRoutes::accountStatement)),
        route("/products", "products", "ProductListScreen", areaScreen(scope, &CatalogueRoutes::productList)),
        route("/products/add", "product-add", "AddEditProductScreen", areaScreen(scope, &CatalogueRoutes::productForm)),
        route("/products/detail/:id", "product-detail", "ProductDetailScreen",
              areaScreen(scope, &CatalogueRoutes::productDetail)),
        route("/products/edit/:id", "product-edit", "AddEditProductScreen",
              areaScreen(scope, &CatalogueRoutes::productForm)),
        route("/products/import", "product-import", "ProductImportScreen",
              areaScreen(scope, &CatalogueRoutes::productImport)),
        route("/products/export", "product-export", "ProductExportScreen",
              areaScreen(scope, &CatalogueRoutes::productExport)),
        route("/products/quick-entry", "product-quick-entry", "QuickProductEntryScreen",
              areaScreen(scope, &CatalogueRoutes::productQuickEntry)),
        route("/products/quick-edit", "product-quick-edit", "QuickProductEditScreen",
              areaScreen(scope, &CatalogueRoutes::productQuickEdit)),
        route("/contacts", "contacts", "ContactListScreen",
              [&scope](const RouteState &) -> QWidget * { return new ContactListScreen(scope); }),
        route("/contacts/import", "contact-import", "ContactImportScreen",
              [&scope](const RouteState &) -> QWidget * { return new ContactImportScreen(scope); }),
        route("/contacts/export", "contact-export", "ContactExportScreen",
              [&scope](const RouteState &) -> QWidget * { return new ContactExportScreen(scope); }),
        route("/contacts/detail/:id", "contact-detail", "ContactDetailScreen",
              [&scope](const RouteState &state) -> QWidget * {
                  return new ContactDetailScreen(scope, state.param(u"id"_qs));
              }),
        route("/contacts/add", "contact-add", "AddEditContactScreen",
              [&scope](const RouteState &) -> QWidget * { return new AddEditContactScreen(scope, std::nullopt); }),
        route("/contacts/edit/:id", "contact-edit", "AddEditContactScreen",
              [&scope](const RouteState &state) -> QWidget * {
                  // The same screen serves adding and editing: /contacts/add passes no id, while
                  // this row passes the one in the path. An optional id is therefore what switches
                  // the form to editing.
                  return new AddEditContactScreen(scope, state.param(u"id"_qs));
              }),
        route("/vouchers", "vouchers", "VoucherListScreen", areaScreen(scope, &LedgerRoutes::voucherList)),
        route("/vouchers/new", "journal-entry", "JournalEntryFormScreen",
              areaScreen(scope, &LedgerRoutes::journalEntry)),
        route("/vouchers/quick-receipt", "quick-receipt", "QuickReceiptScreen",
              areaScreen(scope, &LedgerRoutes::quickReceipt)),
        route("/vouchers/quick-payment", "quick-payment", "QuickPaymentScreen",
              areaScreen(scope, &LedgerRoutes::quickPayment)),
        route("/vouchers/:id", "voucher-detail", "VoucherDetailScreen",
              areaScreen(scope, &LedgerRoutes::voucherDetail)),
        route("/purchase", "purchase", "PurchaseListScreen", areaScreen(scope, &PurchaseRoutes::hub)),
        route("/purchase-orders", "purchase-orders", "PurchaseOrderListScreen",
              areaScreen(scope, &PurchaseRoutes::purchaseOrderList)),
        route("/purchase-orders/new", "purchase-order-new", "PurchaseOrderFormScreen",
              areaScreen(scope, &PurchaseRoutes::purchaseOrderForm)),
        route("/purchase-invoices", "purchase-invoice-list", "PurchaseInvoiceListScreen",
              areaScreen(scope, &PurchaseRoutes::purchaseInvoiceList)),
        route("/purchase-invoices/new", "", "DirectPurchaseInvoiceScreen",
              areaScreen(scope, &PurchaseRoutes::directPurchaseInvoice)),
        route("/purchase-invoices/:id", "purchase-invoice-detail", "PurchaseInvoiceDetailScreen",
              areaScreen(scope, &PurchaseRoutes::purchaseInvoiceDetail)),
        route("/purchase-orders/:id/invoice", "purchase-invoice", "PurchaseInvoiceScreen",
              areaScreen(scope, &PurchaseRoutes::purchaseInvoice)),
        route("/purchase-orders/:id", "purchase-order-detail", "PurchaseOrderDetailScreen",
              areaScreen(scope, &PurchaseRoutes::purchaseOrderDetail)),
        route("/purchase-orders/edit/:id", "purchase-order-edit", "PurchaseOrderFormScreen",
              areaScreen(scope, &PurchaseRoutes::purchaseOrderForm)),
        route("/purchase-orders/:id/grn/new", "", "GrnFormScreen", areaScreen(scope, &PurchaseRoutes::grnForm)),
        route("/supplier-payment", "supplier-payment", "SupplierPaymentScreen",
              areaScreen(scope, &PurchaseRoutes::supplierPayment)),
        route("/supplier-payments", "supplier-payment-list", "SupplierPaymentListScreen",
              areaScreen(scope, &PurchaseRoutes::supplierPaymentList)),
        route("/supplier-dues", "supplier-dues", "SupplierDuesScreen",
              areaScreen(scope, &PurchaseRoutes::supplierDues)),
        route("/supplier-dues/:id", "supplier-due-detail", "SupplierDueDetailScreen",
              areaScreen(scope, &PurchaseRoutes::supplierDueDetail)),
        route("/reports", "reports", "ReportsScreen", areaScreen(scope, &ReportRoutes::reports)),
        route("/reports/trial-balance", "trial-balance", "TrialBalanceScreen",
              areaScreen(scope, &ReportRoutes::trialBalance)),
        route("/reports/profit-loss", "profit-loss", "ProfitLossScreen", areaScreen(scope, &ReportRoutes::profitLoss)),
        route("/reports/balance-sheet", "balance-sheet", "BalanceSheetScreen",
              areaScreen(scope, &ReportRoutes::balanceSheet)),
        route("/reports/aging", "aging-report", "AgingReportScreen", areaScreen(scope, &ReportRoutes::agingReport)),
        route("/reports/daily-sales", "daily-sales", "DailySalesScreen", areaScreen(scope, &ReportRoutes::dailySales)),
        route("/reports/inventory", "inventory-report", "InventoryReportScreen", areaScreen(scope, &ReportRoutes::inventory)),
        route("/reports/sales-performance", "sales-performance", "SalesPerformanceScreen", areaScreen(scope, &ReportRoutes::salesPerformance)),
        route("/reports/purchased-goods", "purchased-goods", "PurchasedGoodsScreen", areaScreen(scope, &ReportRoutes::purchasedGoods)),
        route("/reports/sold-goods", "sold-goods", "SoldGoodsScreen", areaScreen(scope, &ReportRoutes::soldGoods)),
        route("/stock-take", "stock-take", "StockTakeScreen",
              [&scope](const RouteState &) -> QWidget * { return new StockTakeScreen(scope); }),
        route("/stock-take/new", "stock-take-new", "StockTakeCreateScreen",
              [&scope](const RouteState &) -> QWidget * { return new StockTakeCreateScreen(scope); }),
        route("/stock-take/:id/count", "stock-take-count", "StockTakeCountScreen",
              [&scope](const RouteState &state) -> QWidget * {
                  // The id sits in the middle of this path, so /stock-take/7/count and
                  // /stock-take/7/report both yield "7" and the last segment picks the screen.
                  return new StockTakeCountScreen(scope, state.param(u"id"_qs));
              }),
        route("/stock-take/:id/report", "stock-take-report", "StockTakeReportScreen",
              [&scope](const RouteState &state) -> QWidget * {
                  return new StockTakeReportScreen(scope, state.param(u"id"_qs));
              }),
        route("/opening-inventory", "opening-inventory", "OpeningInventoryScreen",
              [&scope](const RouteState &) -> QWidget * { return new OpeningInventoryScreen(scope); }),
        route("/hr", "hr", "HrScreen", [](const RouteState &) -> QWidget * { return new HrScreen; }),
        route("/hr/salaries", "hr-salaries", "SalaryConfigScreen",
              [&scope](const RouteState &) -> QWidget * { return new SalaryConfigScreen(scope); }),
        route("/hr/attendance", "hr-attendance", "AttendanceScreen",
              [&scope](const RouteState &) -> QWidget * { return new AttendanceScreen(scope); }),
        route("/hr/payroll", "hr-payroll", "PayrollScreen",
              [&scope](const RouteState &) -> QWidget * { return new PayrollScreen(scope); }),
        route("/hr/payroll/:id", "hr-payroll-detail", "PayrollDetailScreen",
              [&scope](const RouteState &state) -> QWidget * {
                  return new PayrollDetailScreen(scope, state.param(u"id"_qs));
              }),
        route("/hr/payslip/:payrollId/:contactId", "hr-payslip", "PayslipScreen",
              [&scope](const RouteState &state) -> QWidget * {
                  // Both parameters are texts, so swapping them would still compile. For
                  // /hr/payslip/7/12 the payroll id is "7" and the contact id "12", in the order
                  // the screen takes them.
                  return new PayslipScreen(scope, state.param(u"payrollId"_qs), state.param(u"contactId"_qs));
              }),
        route("/fixed-assets", "fixed-assets", "FixedAssetsScreen",
              [&scope](const RouteState &) -> QWidget * { return new FixedAssetsScreen(scope); }),
        route("/service-items", "service-items", "ServiceItemListScreen",
              areaScreen(scope, &CatalogueRoutes::serviceItemList)),
        route("/service-items/add", "service-item-add", "AddEditServiceItemScreen",
              areaScreen(scope, &CatalogueRoutes::serviceItemForm)),
        route("/service-items/edit/:id", "service-item-edit", "AddEditServiceItemScreen",
              areaScreen(scope, &CatalogueRoutes::serviceItemForm)),
        route("/partners", "partners", "PartnersScreen",
              [&scope](const RouteState &) -> QWidget * { return new PartnersScreen(scope); }),
        route("/currency", "currency", "CurrencyScreen",
              [&scope](const RouteState &) -> QWidget * { return new CurrencyScreen(scope); }),
        route("/tax", "tax", "TaxScreen", [&scope](const RouteState &) -> QWidget * { return new TaxScreen(scope); }),
        route("/users", "users", "UsersScreen",
              [&scope](const RouteState &) -> QWidget * { return new UsersScreen(scope); }),
        route("/settings", "settings", "SettingsScreen",
              [&scope](const RouteState &) -> QWidget * { return new SettingsScreen(scope); }),
        route("/settings/print", "print-settings", "PrintSettingsScreen",
              [&scope](const RouteState &) -> QWidget * { return new PrintSettingsScreen(scope); }),
        route("/settings/reconcile", "reconcile", "ReconciliationScreen",
              [&scope](const RouteState &) -> QWidget * { return new ReconciliationScreen(scope); }),
        route("/categories", "categories", "CategoryListScreen", areaScreen(scope, &CatalogueRoutes::categoryList)),
        route("/categories/add", "category-add", "AddEditCategoryScreen",
              areaScreen(scope, &CatalogueRoutes::categoryForm)),
        route("/categories/edit/:id", "category-edit", "AddEditCategoryScreen",
              areaScreen(scope, &CatalogueRoutes::categoryForm)),
        route("/brands", "brands", "BrandListScreen", areaScreen(scope, &CatalogueRoutes::brandList)),
        route("/units", "units", "UnitListScreen", areaScreen(scope, &CatalogueRoutes::unitList)),
        route("/stock", "stock", "StockListScreen",
              [&scope](const RouteState &) -> QWidget * { return new StockListScreen(scope); }),
        route("/returns/sales", "sales-returns", "SalesReturnListScreen", returnList(scope, ReturnKind::sales)),
        route("/returns/sales/create", "sales-return-create", "CreateSalesReturnScreen",
              returnForm(scope, ReturnKind::sales, "order_id")),
        route("/returns/sales/:id", "sales-return-detail", "SalesReturnDetailScreen",
              returnDetail(scope, ReturnKind::sales)),
        route("/returns/purchase", "purchase-returns", "PurchaseReturnListScreen",
              returnList(scope, ReturnKind::purchase)),
        route("/returns/purchase/create", "purchase-return-create", "CreatePurchaseReturnScreen",
              returnForm(scope, ReturnKind::purchase, "purchase_invoice_id")),
        route("/returns/purchase/:id", "purchase-return-detail", "PurchaseReturnDetailScreen",
              returnDetail(scope, ReturnKind::purchase)),
        route("/more", "more", "MoreScreen",
              [&scope](const RouteState &) -> QWidget * { return new MoreScreen(scope); }),
        route("/settings/sync-log", "sync-log", "SyncLogScreen",
              [&scope](const RouteState &) -> QWidget * { return new SyncLogScreen(scope); }),
        route("/settings/debug", "sync-debug", "SyncDebugScreen",
              [&scope](const RouteState &) -> QWidget * { return new SyncDebugScreen(scope); }),
    };
    return t;
}
