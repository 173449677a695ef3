#include "app/ledger/ledger_routes.h"

#include "app/app_routes.h"

#include "core/router/router.h"
#include <QWidget>

QWidget *LedgerRoutes::quickReceipt(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("QuickReceiptScreen"));
}

QWidget *LedgerRoutes::quickPayment(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("QuickPaymentScreen"));
}
