#pragma once

#include "contacts_table.h"
#include "features/contacts/data/contact_statement_types.h"

#include <QCoroTask>

#include <optional>
#include <vector>

class AppScope;
class QWidget;

// The statement export sheet over the host's window: print, share as PDF, share as a
// spreadsheet, with the one-page choice. Completes when the sheet closes.
QCoro::Task<void> showContactExportSheet(AppScope &scope, QWidget *host, ContactBalanceSummary summary,
                                         Contact contact, std::optional<StatementPeriod> period,
                                         std::vector<StatementEntry> entries);
