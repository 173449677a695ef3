#include "scene_registry.h"

#include "order_seed.h"
#include "return_seed.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/date_time.h"
#include "core/utils/local_days.h"
#include "features/reports/providers/aging_report_figures.h"
#include "features/reports/providers/goods_report_figures.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/screens/reports_screen.h"
#include "features/reports/ui/widgets/goods_line_edit_dialog.h"
#include "features/reports/ui/widgets/goods_line_sheet.h"
#include "features/reports/ui/widgets/local_report_frame.h"
#include "features/reports/ui/widgets/pull_from_server_button.h"
#include "features/reports/ui/widgets/report_source_indicator.h"
#include "features/reports/ui/widgets/server_report_frame.h"
#include "shared/widgets/v_icon_button.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QListView>
#include <QTextStream>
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

// Sales on account to the books' customers and purchases on account from its suppliers, from
// today back to four months, some paid in part: every age bucket holds a debt.
void seedAgingBooks(AppScope &scope)
{
    seedLedger(scope);
    const DateTime now = DateTime::now();
    const struct
    {
        const char *contact;
        const char *debit;
        const char *credit;
        int daysBack;
        double amount;
    } lines[] = {
        {"c-huda", "acc-1130", "acc-4100", 3, 1850.0},      {"c-huda", "acc-1130", "acc-4100", 44, 920.5},
        {"c-huda", "acc-1130", "acc-4100", 75, 410.0},      {"c-omar", "acc-1130", "acc-4100", 12, 640.0},
        {"c-omar", "acc-1130", "acc-4100", 118, 2300.0},    {"c-omar", "acc-1111", "acc-1130", 100, 900.0},
        {"c-valley", "acc-1140", "acc-2100", 8, 5400.0},    {"c-valley", "acc-1140", "acc-2100", 52, 3120.0},
        {"c-oudhouse", "acc-1140", "acc-2100", 95, 7750.0}, {"c-oudhouse", "acc-2100", "acc-1111", 60, 2000.0},
    };
    int n = 0;
    for (const auto &line : lines) {
        const QString id = u"v-aging-%1"_qs.arg(++n);
        const qint64 at = LocalDays::stepDays(now, -line.daysBack).addSecs(10 * 3600).toUnixSeconds();
        auto voucher = scope.appDatabase().rawExecute(
            u"INSERT INTO vouchers (id, voucher_number, type, status, contact_id, voucher_date, total_amount, synced) "
            "VALUES (?, ?, 'JV', 'approved', ?, ?, ?, 1)"_qs,
            {id, u"JV-%1"_qs.arg(700 + n), QString::fromLatin1(line.contact), at, line.amount});
        QCoro::waitFor(voucher);
        for (const auto &[account, debit] : {std::pair{line.debit, true}, std::pair{line.credit, false}}) {
            auto item = scope.appDatabase().rawExecute(
                u"INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit, credit) "
                "VALUES (?, ?, ?, '', ?, ?)"_qs,
                {id + (debit ? u"-d"_qs : u"-c"_qs), id, QString::fromLatin1(account), debit ? line.amount : 0.0,
                 debit ? 0.0 : line.amount});
            QCoro::waitFor(item);
        }
    }
}

Scene agingScene(const QString &name, AgingType type)
{
    return {name, [type](SceneContext &context) {
                seedAgingBooks(context.scope);
                // Set once signed in: a new sign-in starts the reports afresh.
                QWidget *shell = shellAt(context, u"/reports/aging"_qs);
                context.scope.service<ReportState>().kept<AgingTypeChoice>().set(type);
                return shell;
            }};
}

// The last three weeks of the shop's sales with their returns, once signed in.
QWidget *dailySalesShell(SceneContext &context)
{
    QWidget *shell = shellAt(context, u"/reports/daily-sales"_qs);
    const QDate today = LocalDays::calendarDay(DateTime::now());
    context.scope.service<ReportState>().dailySalesDates().set(
        DateRangeFilter{LocalDays::midnight(today.addDays(-20)), LocalDays::midnight(today)});
    return shell;
}

Scene dailySalesScene()
{
    return {u"report-daily-sales"_qs, [](SceneContext &context) {
                seedReturns(context.scope);
                return dailySalesShell(context);
            }};
}

// The sales cannot be read (the returns table is gone): the error with its Retry.
Scene dailySalesErrorScene()
{
    return {u"report-daily-sales-error"_qs, [](SceneContext &context) {
                seedReturns(context.scope);
                auto breaking = context.scope.appDatabase().rawExecute(
                    u"ALTER TABLE sales_returns RENAME TO sales_returns_gone"_qs);
                QCoro::waitFor(breaking);
                return dailySalesShell(context);
            }};
}

// Says so on the console when a scene's picture is taken before what it waits for: the picture
// then shows the screen as it stood.
void expect(bool shown, const char *what)
{
    if (!shown)
        QTextStream(stderr) << "the scene was taken before " << what << Qt::endl;
}

// Waits until the report the server computes is on screen (or its error, or the empty state).
ServerReportFrame *fetchedReport(QWidget &shell)
{
    ServerReportFrame *frame = nullptr;
    expect(settleWithin([&] {
               frame = shell.findChild<ServerReportFrame *>();
               return frame && frame->view() != ServerReportFrame::View::loading;
           }),
           "the server's report arrived");
    return frame;
}

// A report the server alone computes, from the demo shop's records on the loopback server.
Scene serverReportScene(const char *name, const char *path)
{
    return {QString::fromLatin1(name),
            [path](SceneContext &context) {
                context.server();
                return shellAt(context, QString::fromLatin1(path));
            },
            [](QWidget &shell) { fetchedReport(shell); }};
}

// The sold goods with a pending line tapped: its sheet, or the edit dialog its entry opens.
Scene soldGoodsLineScene(const char *name, bool edit)
{
    auto scope = std::make_shared<AppScope *>(nullptr);
    return {QString::fromLatin1(name),
            [scope](SceneContext &context) {
                *scope = &context.scope;
                context.server();
                return shellAt(context, u"/reports/sold-goods"_qs);
            },
            [scope, edit](QWidget &shell) {
                ServerReportFrame *frame = fetchedReport(shell);
                auto *list = frame ? frame->findChild<QListView *>() : nullptr;
                const auto &data = (*scope)->service<ReportState>().kept<SoldGoodsFigures>().value();
                if (!list || !data)
                    return expect(false, "the sold goods arrived");
                int row = 0;
                for (std::size_t i = 0; i < data->items.size(); ++i)
                    if (data->items[i].isPending() && data->items[i].canEdit()) {
                        row = int(i);
                        break;
                    }
                emit list->clicked(list->model()->index(row, 0));
                GoodsLineSheet *sheet = nullptr;
                expect(settleWithin([&] { return (sheet = shell.findChild<GoodsLineSheet *>()) != nullptr; }),
                       "the line's sheet opened");
                if (!edit || !sheet)
                    return;
                if (QAbstractButton *entry = sheet->entry(u"soldGoodsEditQuantity"_qs))
                    entry->click();
                expect(settleWithin([&] { return shell.findChild<GoodsLineEditDialog *>() != nullptr; }),
                       "the edit dialog opened");
            }};
}

// The trial balance of the device's books, then the server's own after "pull from server": the
// chip under it says where the figures come from and how fresh they are.
Scene pulledTrialBalanceScene()
{
    return {u"report-trial-balance-server"_qs,
            [](SceneContext &context) {
                seedLedger(context.scope);
                context.server();
                return shellAt(context, u"/reports/trial-balance"_qs);
            },
            [](QWidget &shell) {
                LocalReportFrame *frame = nullptr;
                expect(settleWithin([&] {
                           frame = shell.findChild<LocalReportFrame *>();
                           return frame && frame->view() == LocalReportFrame::View::content;
                       }),
                       "the device's figures were computed");
                if (!frame)
                    return;
                frame->pullButton()->button()->click();
                expect(settleWithin([&] {
                           return frame->sourceIndicator()->source() == ReportSource::server &&
                                  !frame->pullButton()->isLoading();
                       }),
                       "the server's figures arrived");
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
    registry.add(agingScene(u"report-aging-receivables"_qs, AgingType::receivables));
    registry.add(agingScene(u"report-aging-payables"_qs, AgingType::payables));
    registry.add(dailySalesScene());
    registry.add(dailySalesErrorScene());
    registry.add(serverReportScene("report-inventory", "/reports/inventory"));
    registry.add(serverReportScene("report-sold-goods", "/reports/sold-goods"));
    registry.add(serverReportScene("report-purchased-goods", "/reports/purchased-goods"));
    registry.add(serverReportScene("report-sales-performance", "/reports/sales-performance"));
    registry.add(soldGoodsLineScene("report-sold-goods-sheet", false));
    registry.add(soldGoodsLineScene("report-sold-goods-edit", true));
    registry.add(pulledTrialBalanceScene());
}
