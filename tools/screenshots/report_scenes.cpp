#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/reports/ui/screens/reports_screen.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

namespace {

// The hub of the nine reports, three across on a desktop and two on a phone.
Scene reportsHubScene()
{
    return {QStringLiteral("reports"),
            [](SceneContext &context) { return shellAt(context, QStringLiteral("/reports")); }};
}

// A ledger report over the scene's own books.
Scene ledgerReportScene(const char *name, const char *path)
{
    return {QString::fromLatin1(name), [path](SceneContext &context) {
                seedLedger(context.scope);
                return shellAt(context, QString::fromLatin1(path));
            }};
}

// The books with a line booked on one side only, as a faulty import leaves them.
Scene unbalancedTrialBalanceScene()
{
    return {QStringLiteral("report_trial_balance_unbalanced"), [](SceneContext &context) {
                seedLedger(context.scope);
                AppDatabase &db = context.scope.appDatabase();
                const qint64 today = QDateTime::currentSecsSinceEpoch();
                QCoro::waitFor(db.rawExecute(
                    u"INSERT INTO vouchers (id, voucher_number, type, status, voucher_date) "
                    "VALUES ('scene-one-sided', 'JV-9001', 'JV', 'approved', ?)"_qs,
                    {today}));
                QCoro::waitFor(db.rawExecute(
                    u"INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit, credit) "
                    "SELECT 'scene-one-sided-1', 'scene-one-sided', id, name, 125.5, 0 FROM accounts "
                    "WHERE is_parent = 0 AND type = 'asset' ORDER BY code LIMIT 1"_qs));
                return shellAt(context, QStringLiteral("/reports/trial-balance"));
            }};
}

// A report whose books cannot be read: the error with Retry.
Scene reportErrorScene()
{
    return {QStringLiteral("report_error"), [](SceneContext &context) {
                seedLedger(context.scope);
                QCoro::waitFor(context.scope.appDatabase().rawExecute(u"DROP TABLE voucher_items"_qs));
                return shellAt(context, QStringLiteral("/reports/balance-sheet"));
            }};
}

} // namespace

void registerReportScenes(SceneRegistry &registry)
{
    registry.add(reportsHubScene());
    registry.add(ledgerReportScene("report_trial_balance", "/reports/trial-balance"));
    registry.add(ledgerReportScene("report_profit_loss", "/reports/profit-loss"));
    registry.add(ledgerReportScene("report_balance_sheet", "/reports/balance-sheet"));
    registry.add(unbalancedTrialBalanceScene());
    registry.add(reportErrorScene());
}
