#include "features/contacts/ui/widgets/contact_export_sheet.h"

QCoro::Task<void> showContactExportSheet(AppScope &, QWidget *, ContactBalanceSummary, Contact,
                                         std::optional<StatementPeriod>, std::vector<StatementEntry>)
{
    co_return;
}
