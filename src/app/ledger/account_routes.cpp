/*
 * Builds the account screens: the list needs only the scope, while the form and the detail screen
 * also take the id from the route.
 */
#include "app/ledger/ledger_routes.h"

#include "core/router/router.h"
#include "features/accounts/ui/screens/account_detail_screen.h"
#include "features/accounts/ui/screens/account_list_screen.h"
#include "features/accounts/ui/screens/add_edit_account_screen.h"

QWidget *LedgerRoutes::accountList(AppScope &scope, const RouteState &)
{
    return new AccountListScreen(scope);
}

QWidget *LedgerRoutes::accountForm(AppScope &scope, const RouteState &state)
{
    // An empty id becomes nullopt, so the form can tell adding from editing without comparing
    // texts.
    const QString id = state.param(QStringLiteral("id"));
    return new AddEditAccountScreen(scope, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

QWidget *LedgerRoutes::accountDetail(AppScope &scope, const RouteState &state)
{
    return new AccountDetailScreen(scope, state.param(QStringLiteral("id")));
}
