// The three ledger reports (trial balance, profit and loss, balance sheet, each through its
// repository) over 100,000 and 1,000,000 voucher lines of three years on 400 leaf accounts, a
// tenth of the vouchers not counted, against the bare select of the counted lines summed per
// account, stepped through SQLite on the same connection. Measured and bare runs alternate.
#include "bench_stats.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/reports/data/balance_sheet_repository.h"
#include "features/reports/data/profit_loss_repository.h"
#include "features/reports/data/trial_balance_repository.h"
#include "features/vouchers/data/counted_vouchers.h"
#include "ledger_bench_data.h"
#include "offline_bench_scope.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace {

// run() expects exactly this many rows from the bare sums, so the seeding has to give every leaf
// account at least one counted line.
constexpr int kAccounts = 400;
constexpr int kRounds = 7;
constexpr qint64 kFirstDay = 1704067200; // 2024-01-01
constexpr qint64 kThreeYears = 3 * 365 * 86400;
// The index ties the seeding together: type p belongs to group-p, its codes start with p + 1, and
// types 0 and 4 (asset and expense) have debit nature, the rest credit.
const char *const kTypes[] = {"asset", "liability", "equity", "revenue", "expense"};

// Writes the groups, the leaf accounts and then the vouchers in one transaction, and blocks until
// it is done. Half as many vouchers as lines are made, because each voucher carries one debit and
// one credit line.
void seed(OfflineBenchScope &b, int lines)
{
    auto seeded = b.db().transaction([lines](SqlConnection &c) {
        for (int p = 0; p < 5; ++p)
            c.execute(u"INSERT INTO accounts (id, code, name, type, nature, is_parent) VALUES (?, ?, ?, ?, ?, 1)"_qs,
                      {u"group-%1"_qs.arg(p), QString::number(p + 1), u"Group %1"_qs.arg(p),
                       QString::fromLatin1(kTypes[p]), p == 0 || p == 4 ? u"debit"_qs : u"credit"_qs});
        for (int a = 0; a < kAccounts; ++a) {
            // Leaves take the types in turn, 80 to each. Account 7 has type 2, so its code is
            // 30007 and its parent group-2.
            const int type = a % 5;
            c.execute(u"INSERT INTO accounts (id, code, name, name_ar, type, nature, parent_id) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)"_qs,
                      {u"acc-%1"_qs.arg(a), u"%1%2"_qs.arg(type + 1).arg(a, 4, 10, QLatin1Char('0')),
                       u"Account %1"_qs.arg(a), u"حساب %1"_qs.arg(a), QString::fromLatin1(kTypes[type]),
                       type == 0 || type == 4 ? u"debit"_qs : u"credit"_qs, u"group-%1"_qs.arg(type)});
        }
        LedgerBenchSeed::Plan plan;
        plan.vouchers = lines / 2;
        // A tenth not counted.
        plan.statuses = {"approved", "approved", "approved", "approved", "draft",
                         "approved", "approved", "approved", "approved", "approved"};
        // 50,000 vouchers are 1892 s apart and 500,000 are 189 s apart; the lower bound keeps the
        // step from reaching zero. 7919 is prime and divides neither count, so every voucher gets
        // its own date, out of order.
        plan.spread = {kFirstDay, std::max<qint64>(1, kThreeYears / plan.vouchers), 7919};
        plan.shape = [](int v, LedgerBenchSeed::Voucher &voucher) {
            // Runs from 0.25 to 899.25: never zero, and quarters add up exactly in a double.
            const double amount = double(v % 900) + 0.25;
            voucher.number = u"JV-%1"_qs.arg(v);
            voucher.type = u"JV"_qs;
            voucher.total = amount;
            // Both lines carry the same amount, so each voucher balances. Voucher 12 debits acc-12
            // and credits acc-87. Drafts have v % 10 == 4, so accounts ending in 4 get no counted
            // debit, but vouchers ending in 3 credit them; that keeps all 400 accounts in the bare
            // sums.
            voucher.lines = {{voucher.id + u"-1"_qs, u"acc-%1"_qs.arg(v % kAccounts), QString(), amount, 0, SqlValue()},
                             {voucher.id + u"-2"_qs, u"acc-%1"_qs.arg((v * 7 + 3) % kAccounts), QString(), 0, amount,
                              SqlValue()}};
        };
        LedgerBenchSeed::seed(c, plan);
    });
    QCoro::waitFor(seeded);
}

// The counted lines summed per account, every row stepped and read.
qint64 bareSums(SqlConnection &c)
{
    const QByteArray sql = (u"SELECT vi.account_id, SUM(vi.debit), SUM(vi.credit) FROM voucher_items vi "
                            "JOIN vouchers v ON v.id = vi.voucher_id WHERE "_qs +
                            CountedVouchers::reports().where(u"v") + u" GROUP BY vi.account_id"_qs)
                               .toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(c.handle(), sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("prepare failed: %s", sqlite3_errmsg(c.handle()));
    qint64 rows = 0;
    double total = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Both sums and the account id are read so that the baseline pays for fetching the values,
        // not only for stepping.
        total += sqlite3_column_double(stmt, 1) + sqlite3_column_double(stmt, 2);
        (void)QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        ++rows;
    }
    sqlite3_finalize(stmt);
    // The total is used here so its reads count for something; a total that is not positive turns
    // the row count negative, which fails the caller's check.
    return total > 0 ? rows : -rows;
}

// Each size gets its own scope and database, dropped on return, so the second size does not add to
// the first one's books.
void run(int lines)
{
    OfflineBenchScope b;
    QElapsedTimer seeding;
    seeding.start();
    seed(b, lines);
    std::printf("%d voucher lines seeded in %.1f s\n", lines, double(seeding.elapsed()) / 1000.0);
    AppScope &scope = *b.scope;
    // The time includes handing the work to the database and waiting for its result, not just the
    // query.
    const auto bare = [&] {
        QElapsedTimer t;
        t.start();
        const qint64 rows = QCoro::waitFor(b.db().run([](SqlConnection &c) { return bareSums(c); }));
        if (rows != kAccounts)
            qFatal("the bare sums have %lld rows", rows);
        return t.nsecsElapsed();
    };
    // Each entry returns how many rows its report holds, so an empty report stops the run instead
    // of passing as a fast one.
    const std::pair<const char *, std::function<size_t()>> reports[] = {
        {"trial balance",
         [&] { return must(scope.service<TrialBalanceRepository>().getTrialBalance({}, {})).entries.size(); }},
        {"profit and loss",
         [&] {
             const ProfitLossData data = must(scope.service<ProfitLossRepository>().getProfitLoss({}, {}));
             return data.revenues.size() + data.expenses.size();
         }},
        {"balance sheet",
         [&] {
             const BalanceSheetData data = must(scope.service<BalanceSheetRepository>().getBalanceSheet({}));
             return data.assets.size() + data.liabilities.size() + data.equity.size();
         }},
    };
    for (const auto &[name, report] : reports) {
        std::vector<qint64> measured;
        std::vector<qint64> baseline;
        alternate(
            1, kRounds,
            [&report = report, name = name] {
                QElapsedTimer t;
                t.start();
                if (report() == 0)
                    qFatal("%s is empty", name);
                return t.nsecsElapsed();
            },
            bare, measured, baseline);
        // Times are in nanoseconds, so 1e6 turns them into milliseconds. The targets are only
        // printed: missing one does not change the exit code.
        std::printf("  %s: median %.2f ms against bare sums %.2f ms: ratio %.2f (target at most 1.30%s)\n", name,
                    median(measured) / 1e6, median(baseline) / 1e6, median(measured) / median(baseline),
                    lines == 100000 ? ", under 300 ms" : "");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Only critical and fatal messages are given any text, which keeps other logging out of the
    // figures while the qFatal checks still say what failed.
    qSetMessagePattern(u"%{if-critical}%{message}%{endif}%{if-fatal}%{message}%{endif}"_qs);
    for (const int lines : {100000, 1000000})
        run(lines);
    return 0;
}
