/*
 * Builds the statement screen from the account id in the path and an optional title from the
 * navigation.
 */
#include "app/ledger/ledger_routes.h"

#include "core/router/router.h"
#include "features/accounts/ui/screens/account_statement_screen.h"

#include <QWidget>

QWidget *LedgerRoutes::accountStatement(AppScope &scope, const RouteState &state)
{
    const QVariant &extra = state.extra;
    std::optional<QString> title;
    // Only a QString counts as a title; another type leaves it nullopt.
    if (extra.typeId() == QMetaType::QString)
        title = extra.toString();
    return new AccountStatementScreen(scope, state.param(QStringLiteral("id")), title);
}
