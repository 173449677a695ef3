// The local statement of one account among 100,000 voucher lines, 10,000 of them on it
// (AccountStatementRepository::getStatementLocal, rows built into entries with their running
// balances), against the same statements stepped through bare SQLite on the same connection.
// Measured and baseline runs alternate, so both see the machine in the same state. Printed twice:
// on the schema as it is, then with an index on voucher_items(account_id) made here.
#include "bench_statements.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/local_days.h"
#include "features/accounts/data/account_statement_repository.h"
#include "ledger_bench_data.h"
#include "offline_bench_scope.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kVouchers = 50000; // two lines each
// Each fifth voucher debits the account under test, so 50,000 / 5 puts 10,000 lines on it, one per
// voucher, as the credit side goes to another account.
constexpr int kOnAccountEvery = 5;
// Odd, so the median is a time really measured: index 4 of the nine sorted rounds.
constexpr int kRounds = 9;
constexpr qint64 kFirstDay = 1735689600; // 2025-01-01
const QString kAccount = u"acc-target"_qs;

using Bench = OfflineBenchScope;

void seed(Bench &b)
{
    auto seeded = b.db().transaction([](SqlConnection &c) {
        // The codes run from 1000 to 1019, a padded to three digits after the 1, and so stay clear
        // of the 1110 given to the account under test.
        for (int a = 0; a < 20; ++a)
            c.execute(u"INSERT INTO accounts (id, code, name, type, nature) VALUES (?, ?, ?, 'asset', 'debit')"_qs,
                      {u"acc-%1"_qs.arg(a), u"1%1"_qs.arg(a, 3, 10, QLatin1Char('0')), u"Account %1"_qs.arg(a)});
        c.execute(u"INSERT INTO accounts (id, code, name, type, nature) VALUES (?, '1110', 'Main cash', 'asset', "
                  "'debit')"_qs,
                  {kAccount});
        LedgerBenchSeed::Plan plan;
        plan.vouchers = kVouchers;
        plan.statuses = {"approved", "approved", "posted", "draft", "cancelled"};
        // Over two years and written out of order, so the sort has work to do.
        plan.spread = {kFirstDay, 1260, 7919};
        plan.shape = [](int v, LedgerBenchSeed::Voucher &voucher) {
            // A quarter is exact in binary, and so are sums of such amounts at this size. That
            // lets run() compare the two closing balances with plain equality. Voucher 905, for
            // example, carries 5.25.
            const double amount = double(v % 900) + 0.25;
            voucher.number = u"JV-%1"_qs.arg(v, 6, 10, QLatin1Char('0'));
            voucher.type = u"JV"_qs;
            voucher.description = u"Voucher %1"_qs.arg(v);
            voucher.total = amount;
            const bool onAccount = v % kOnAccountEvery == 0;
            // The account's own vouchers are all approved.
            if (onAccount)
                voucher.status = u"approved"_qs;
            // The other vouchers rotate over the 20 side accounts. The credit below is shifted by
            // 7, so no voucher debits and credits the same account: 13 debits acc-13 and credits
            // acc-0, while 10 debits the account under test and credits acc-17.
            const QString debited = onAccount ? kAccount : u"acc-%1"_qs.arg(v % 20);
            voucher.lines = {
                {voucher.id + u"-1"_qs, debited, u"Debited"_qs, amount, 0,
                 v % 3 ? SqlValue(u"Line %1"_qs.arg(v)) : SqlValue()},
                {voucher.id + u"-2"_qs, u"acc-%1"_qs.arg((v + 7) % 20), u"Credited"_qs, 0, amount, SqlValue()},
            };
        };
        LedgerBenchSeed::seed(c, plan);
    });
    QCoro::waitFor(seeded);
}

// Keeps the decoded texts from being optimised away.
volatile qint64 textChars = 0;

// Steps the statement through SQLite's own API, reading every column as the typed reads do
// (texts decoded into QString), and adds up the running balance as the statement does.
qint64 bareStatement(SqlConnection &c, const QString &sql, const SqlArgs &args, double *closing)
{
    // Prepared afresh on each call, so the bare time includes compiling the SQL as well as
    // stepping through it.
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(c.handle(), text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("prepare failed: %s", sqlite3_errmsg(c.handle()));
    BenchStatements::bindAll(stmt, args);
    qint64 rows = 0;
    qint64 seen = 0;
    // closing works both ways: it brings in the opening balance and takes back the balance after
    // the last row.
    double balance = *closing;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int col = 0; col < columns; ++col) {
            if (sqlite3_column_type(stmt, col) == SQLITE_TEXT)
                seen += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                                          sqlite3_column_bytes(stmt, col))
                            .size();
        }
        // Columns are taken by position, counted from 0, so this line depends on the column order
        // of localStatementSql(). A change to that select list must be carried over here, or the
        // closing balances in run() stop matching.
        balance += sqlite3_column_double(stmt, 4) - sqlite3_column_double(stmt, 5);
        ++rows;
    }
    sqlite3_finalize(stmt);
    textChars = textChars + seen;
    *closing = balance;
    return rows;
}

// One period to measure, in Unix seconds. An empty start or end leaves that side open, and run()
// widens the given ones to whole local days.
struct Bounds
{
    const char *name;
    std::optional<qint64> start;
    std::optional<qint64> end;
};

// Nanoseconds per round, with the same index in both lists belonging to the same round.
struct Figures
{
    std::vector<qint64> measured;
    std::vector<qint64> bare;
};

// Takes a copy, so the caller's rounds keep their order. The list must not be empty, as the middle
// element is read unchecked.
qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Figures run(Bench &b, const Bounds &bounds)
{
    AccountStatementRepository &repository = b.scope->service<AccountStatementRepository>();
    const std::optional<DateTime> from =
        bounds.start ? std::optional(DateTime::fromUnixSeconds(*bounds.start)) : std::nullopt;
    const std::optional<DateTime> to =
        bounds.end ? std::optional(DateTime::fromUnixSeconds(*bounds.end)) : std::nullopt;
    // The repository's own bounds, so both sides read the same rows.
    SqlArgs args{kAccount};
    // Values are appended in the order of the statement's placeholders: account, then start if
    // given, then end if given. The same two tests choose the SQL text below, so the number of
    // values and placeholders move together.
    std::optional<qint64> startSecond, endSecond;
    if (from) {
        startSecond = LocalDays::startOfDay(*from).toUnixSeconds();
        args.push_back(*startSecond);
    }
    if (to) {
        // The end day counts in full: the bound is the midnight that follows it, not the moment
        // passed in.
        endSecond = LocalDays::nextMidnight(LocalDays::calendarDay(*to)).toUnixSeconds();
        args.push_back(*endSecond);
    }
    const QString sql = AccountStatementRepository::localStatementSql(bool(from), bool(to));
    const auto bare = [&](qint64 *rows, double *closing) {
        // The clock covers the whole trip through the database's run(), including the opening
        // balance query, because the repository's time is also taken from call to finished result.
        QElapsedTimer t;
        t.start();
        *rows = QCoro::waitFor(b.db().run([&](SqlConnection &c) {
            double balance = 0;
            // With a start date, the balance carried in from earlier lines comes from a query of
            // its own. Without one, the statement starts from 0.
            if (startSecond) {
                sqlite3_stmt *stmt = nullptr;
                const QByteArray text = AccountStatementRepository::openingBalanceSql().toUtf8();
                sqlite3_prepare_v2(c.handle(), text.constData(), int(text.size()), &stmt, nullptr);
                BenchStatements::bindAll(stmt, {kAccount, *startSecond});
                if (sqlite3_step(stmt) == SQLITE_ROW)
                    balance = sqlite3_column_double(stmt, 0);
                sqlite3_finalize(stmt);
            }
            const qint64 n = bareStatement(c, sql, args, &balance);
            *closing = balance;
            return n;
        }));
        return t.nsecsElapsed();
    };
    Figures f;
    qint64 rows = 0;
    double closing = 0;
    // Warm-up: the file's pages in the cache, statements prepared.
    bare(&rows, &closing);
    QCoro::waitFor(repository.getStatementLocal(kAccount, from, to));
    for (int round = 0; round < kRounds; ++round) {
        f.bare.push_back(bare(&rows, &closing));
        QElapsedTimer t;
        t.start();
        const AccountStatementResult result = QCoro::waitFor(repository.getStatementLocal(kAccount, from, to));
        // The time is taken before the check below, so comparing the results is not part of it.
        f.measured.push_back(t.nsecsElapsed());
        // Both sides must agree on row count and closing balance in each round, otherwise their
        // times would not describe the same work. An empty statement also stops the run, since its
        // ratio would mean nothing.
        if (qint64(result.entries.size()) != rows || rows == 0 || result.closingBalance != closing)
            qFatal("the statement has %d rows closing at %f, the bare statement %lld closing at %f",
                   int(result.entries.size()), result.closingBalance, rows, closing);
    }
    // The ratio is that of the two medians, not a median of per-round ratios.
    std::printf("  %s: %lld rows, median %.2f ms against bare %.2f ms: ratio %.2f (target under 50 ms, at most "
                "1.50)\n",
                bounds.name, rows, double(median(f.measured)) / 1e6, double(median(f.bare)) / 1e6,
                double(median(f.measured)) / double(median(f.bare)));
    return f;
}

void runAll(Bench &b)
{
    // The first case has no opening balance to compute, the second does. Day 366 after the first
    // is 2 January 2026 and day 730 is 1 January 2027, before run() rounds them to local days.
    const Bounds cases[] = {
        {"all time", std::nullopt, std::nullopt},
        {"second year (opening from the first)", kFirstDay + 366 * 86400, kFirstDay + 730 * 86400},
    };
    for (const Bounds &bounds : cases)
        run(b, bounds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Messages below critical get no text, which keeps the printed figures readable while the
    // qFatal checks still explain themselves.
    qSetMessagePattern(u"%{if-critical}%{message}%{endif}%{if-fatal}%{message}%{endif}"_qs);
    Bench b;
    QElapsedTimer t;
    t.start();
    seed(b);
    // COUNT(*) yields a row even for an empty table, so the result can be dereferenced directly.
    const qint64 lines = QCoro::waitFor(b.db().run(
        [](SqlConnection &c) { return c.selectFirst(u"SELECT COUNT(*) AS n FROM voucher_items"_qs)->integer(u"n"); }));
    std::printf("seeded %lld voucher lines, %d on the account, in %lld ms\n", lines, kVouchers / kOnAccountEvery,
                t.elapsed());

    std::printf("schema as it is:\n");
    runAll(b);
    // The index stays in place once made, so the figures for the plain schema have to be taken
    // before this step.
    QCoro::waitFor(b.db().rawExecute(u"CREATE INDEX bench_voucher_items_account ON voucher_items(account_id)"_qs));
    // Gathers the statistics by which SQLite's planner weighs the new index. The second set of
    // figures thus reflects the index and fresh statistics together.
    QCoro::waitFor(b.db().rawExecute(u"ANALYZE"_qs));
    std::printf("with CREATE INDEX ON voucher_items(account_id):\n");
    runAll(b);
    return 0;
}
