#include "app/ledger/ledger_routes.h"

#include "app/app_routes.h"

#include "core/router/router.h"
#include <QWidget>

QWidget *LedgerRoutes::voucherList(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("VoucherListScreen"));
}

QWidget *LedgerRoutes::voucherDetail(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("VoucherDetailScreen"));
}
