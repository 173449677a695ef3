#include "app/ledger/ledger_routes.h"

#include "app/app_routes.h"

#include "core/router/router.h"
#include <QWidget>

QWidget *LedgerRoutes::journalEntry(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("JournalEntryFormScreen"));
}
