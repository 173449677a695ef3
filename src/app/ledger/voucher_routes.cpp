/*
 * Builds the voucher list, which takes nothing from the route, and the detail screen, which takes
 * its voucher's id from the path.
 */
#include "app/ledger/ledger_routes.h"

#include "core/router/router.h"
#include "features/vouchers/ui/screens/voucher_detail_screen.h"
#include "features/vouchers/ui/screens/voucher_list_screen.h"

#include <QWidget>

QWidget *LedgerRoutes::voucherList(AppScope &scope, const RouteState &)
{
    return new VoucherListScreen(scope);
}

QWidget *LedgerRoutes::voucherDetail(AppScope &scope, const RouteState &state)
{
    // The id is passed on unchecked, even when empty.
    return new VoucherDetailScreen(scope, state.param(QStringLiteral("id")));
}
