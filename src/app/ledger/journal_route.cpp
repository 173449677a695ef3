#include "app/ledger/ledger_routes.h"

#include "app/app_routes.h"

#include <QWidget>
#include "core/router/router.h"

QWidget *LedgerRoutes::journalEntry(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("JournalEntryFormScreen"));
}
