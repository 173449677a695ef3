/*
 * Builds a new, unprefilled journal entry form per call; the route state is ignored.
 */
#include "app/ledger/ledger_routes.h"

#include "core/router/router.h"
#include "features/vouchers/ui/screens/journal_entry_form_screen.h"

#include <QWidget>

QWidget *LedgerRoutes::journalEntry(AppScope &scope, const RouteState &)
{
    return new JournalEntryFormScreen(scope);
}
