#include "app/ledger/ledger_routes.h"

#include "app/app_routes.h"

#include "core/router/router.h"
#include <QWidget>

QWidget *LedgerRoutes::accountList(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("AccountListScreen"));
}

QWidget *LedgerRoutes::accountForm(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("AddEditAccountScreen"));
}

QWidget *LedgerRoutes::accountDetail(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("AccountDetailScreen"));
}
