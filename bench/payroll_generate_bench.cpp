// Payroll generation on a device signed in where nothing answers, its engine paused, holding
// three years of a 500-employee shop: 550,000 attendance rows and 36 payrolls of 500 lines.
// PayrollRepository::generatePayroll of this month (15,000 attendance rows in range), from the
// call to its commit with the queued generation, against the bare select of the month's rows
// plus the same 500 lines inserted by hand in one bare SQLite transaction on the same
// connection, alternating. Target: a generation under 1 s.
#include "bench_stats.h"
#include "offline_bench_scope.h"

#include "core/db/app_database.h"
#include "core/utils/local_days.h"
#include "features/hr/data/payroll_repository.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QUuid>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

// Compares generating a month's payroll with the least SQLite work that reads and writes similar
// rows. seed fills the tables and returns the month to pay, and main turns that month into the
// time window the bare select uses. Both sides remove what they wrote after each run, so later
// runs meet tables of the same size. The bare side also reports how many attendance rows it read,
// which is printed with the medians. A missed target shows only in the output, as the program
// returns 0 either way.
constexpr int kEmployees = 500;
// 1100 days for 500 employees make the 550,000 attendance rows.
constexpr int kDays = 1100;
constexpr int kPastPayrolls = 36;
constexpr int kRuns = 8;

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

double ms(double ns)
{
    return ns / 1e6;
}

void exec(sqlite3 *db, const char *sql)
{
    // Meant for statements without results: no row callback is passed, and an error ends the
    // program.
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s failed: %s", sql, sqlite3_errmsg(db));
}

// The month being paid: this month, its first 30 days of attendance in range (the days run to
// the 30th, ahead of today, so every employee's month is full whatever today's date).
struct Month
{
    // Counted from 1 to 12, as QDate does.
    int month;
    int year;
};

// Fills employees, salaries, attendance and past payrolls in a single transaction, and returns the
// current month as the one to generate.
Month seed(OfflineBenchScope &b)
{
    const QDate today = QDate::currentDate();
    const QDate current(today.year(), today.month(), 1);
    // Places the last seeded day 29 days after the 1st: 30 - 1100 starts 1070 days before it, and
    // d = 1099 lands on the 30th. In February the last days fall in March.
    const QDate first = current.addDays(30 - kDays);
    auto seeded = b.db().transaction([first, current](SqlConnection &c) {
        static const char *statuses[] = {"present", "present", "present", "late", "absent", "half_day", "leave"};
        std::vector<QString> contacts;
        for (int e = 0; e < kEmployees; ++e) {
            const QString id = uuid();
            // Kept in employee order, so attendance and payroll lines can refer to the contacts by
            // index.
            contacts.push_back(id);
            c.execute(u"INSERT INTO contacts (id, server_id, name, is_employee) VALUES (?, ?, ?, 1)"_qs,
                      {id, QString::number(1000 + e), u"Employee %1"_qs.arg(e, 3, 10, QLatin1Char('0'))});
            // The base salary differs by employee, from 3000 to 3499, while allowances and
            // deductions are the same for all.
            c.execute(u"INSERT INTO employee_salaries (id, contact_id, base_salary, allowances, deductions) VALUES "
                      u"(?, ?, ?, 250, 50)"_qs,
                      {uuid(), id, 3000.0 + e});
        }
        for (int d = 0; d < kDays; ++d) {
            // Computed once per day and shared by the day's 500 rows. It is local midnight in Unix
            // seconds, the unit in which the bare select gets its bounds.
            const qint64 day = LocalDays::midnight(first.addDays(d)).toUnixSeconds();
            for (int e = 0; e < kEmployees; ++e)
                c.execute(u"INSERT INTO attendances (id, contact_id, date, status, hours_worked) VALUES (?, ?, ?, ?, 8)"_qs,
                          {uuid(), contacts[std::size_t(e)], day,
                           QString::fromLatin1(statuses[(d + e) % 7])});
        }
        // Starts at 1, the month before the current one, so the month to be generated has no
        // payroll yet. 36 payrolls of 500 lines add 18,000 rows to payroll_items.
        for (int p = 1; p <= kPastPayrolls; ++p) {
            const QDate month = current.addMonths(-p);
            const QString payroll = uuid();
            c.execute(u"INSERT INTO payrolls (id, reference, month, year, status, total_amount) VALUES "
                      u"(?, ?, ?, ?, 'paid', 0)"_qs,
                      {payroll, u"PAY-%1"_qs.arg(month.toString(u"yyyy-MM"_qs)), qint64(month.month()), qint64(month.year())});
            for (int e = 0; e < kEmployees; ++e)
                c.execute(u"INSERT INTO payroll_items (id, payroll_id, contact_id, base_salary, net_salary, status) "
                          u"VALUES (?, ?, ?, 3000, 3000, 'paid')"_qs,
                          {uuid(), payroll, contacts[std::size_t(e)]});
        }
    });
    // Waits for the commit, so the timed runs find the full tables.
    QCoro::waitFor(seeded);
    return {current.month(), current.year()};
}

// The bare work: the month's rows read, and 500 lines written in one transaction.
void bare(sqlite3 *db, qint64 from, qint64 to, int *rowsRead)
{
    // Both statements are prepared anew in each call and finalized at its end, so compiling them
    // is part of the bare time.
    sqlite3_stmt *select = nullptr;
    sqlite3_stmt *insert = nullptr;
    // The range is half-open: a row dated exactly at the end belongs to the next month and is left
    // out. The inserted lines carry the payroll id 'bare', which the cleanup at the end uses to
    // find them.
    if (sqlite3_prepare_v2(db, "SELECT contact_id, status FROM attendances WHERE date >= ? AND date < ?", -1, &select,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "INSERT INTO payroll_items (id, payroll_id, contact_id, base_salary, allowances, deductions, "
                           "days_worked, days_absent, net_salary, status, synced) VALUES (?, 'bare', ?, 3000, 250, 50, "
                           "20, 3, 2900, 'pending', 0)",
                           -1, &insert, nullptr) != SQLITE_OK)
        qFatal("prepare failed: %s", sqlite3_errmsg(db));
    // Holds the select and the inserts in one transaction, so the 500 lines share a single commit
    // rather than one each.
    exec(db, "BEGIN IMMEDIATE");
    sqlite3_bind_int64(select, 1, from);
    sqlite3_bind_int64(select, 2, to);
    int rows = 0;
    // Stepping is enough to make SQLite find each row; the columns themselves are not fetched.
    while (sqlite3_step(select) == SQLITE_ROW)
        ++rows;
    *rowsRead = rows;
    for (int e = 0; e < kEmployees; ++e) {
        const QByteArray id = uuid().toUtf8();
        const QByteArray contact = uuid().toUtf8();
        sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, contact.constData(), int(contact.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            qFatal("bare insert failed: %s", sqlite3_errmsg(db));
        // An INSERT must be reset before it can be bound again for the next employee.
        sqlite3_reset(insert);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(select);
    sqlite3_finalize(insert);
    // Removes this run's lines and leaves the seeded ones, whose payroll ids are UUIDs.
    exec(db, "DELETE FROM payroll_items WHERE payroll_id = 'bare'");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchScope b;
    const Month month = seed(b);
    PayrollRepository &payrolls = b.scope->service<PayrollRepository>();
    // The bounds come from the repository's own month window, so the bare select is not working
    // from a separate idea of where a month starts and ends.
    const AttendanceWindow window = AttendanceRepository::monthWindow(month.month, month.year);
    const qint64 from = window.start.toUnixSeconds();
    const qint64 to = window.end.toUnixSeconds();
    int inRange = 0;
    std::printf("payroll generation: %d employees, %d attendance rows over %d days, %d past payrolls of %d lines\n",
                kEmployees, kEmployees * kDays, kDays, kPastPayrolls, kEmployees);

    const auto timeGenerate = [&] {
        QElapsedTimer t;
        t.start();
        const QString id = must(payrolls.generatePayroll(month.month, month.year));
        // The clock is read before the cleanup, so the deletes below are not counted.
        const qint64 elapsed = t.nsecsElapsed();
        // Each run starts from the same tables.
        QCoro::waitFor(b.db().rawExecute(u"DELETE FROM payroll_items WHERE payroll_id = ?"_qs, {id}));
        // The payroll goes after its lines, so no line is left pointing at a missing payroll.
        QCoro::waitFor(b.db().rawExecute(u"DELETE FROM payrolls WHERE id = ?"_qs, {id}));
        // Empties the whole queue, so queued generations do not pile up from run to run.
        QCoro::waitFor(b.db().rawExecute(u"DELETE FROM sync_queue"_qs));
        return elapsed;
    };
    const auto timeBare = [&] {
        QElapsedTimer t;
        t.start();
        // from, to and inRange are captured by reference, which holds because waitFor does not
        // return until the callback has finished.
        QCoro::waitFor(b.db().run([&](SqlConnection &c) { bare(c.handle(), from, to, &inRange); }));
        return t.nsecsElapsed();
    };
    std::vector<qint64> generations, bares;
    // Fills both sample lists; inRange is also set along the way, so the month's row count can be
    // printed only after this call.
    alternate(1, kRuns, timeGenerate, timeBare, generations, bares);
    const double generateMs = ms(median(generations));
    const double bareMs = ms(median(bares));
    std::printf("    month %04d-%02d: %d attendance rows in range\n", month.year, month.month, inRange);
    std::printf("    generatePayroll with its queued change: median %.1f ms (worst %.1f ms) over %d runs\n", generateMs,
                ms(double(*std::max_element(generations.begin(), generations.end()))), kRuns);
    // The ratio compares medians, so a single slow run on either side hardly moves it; the worst
    // generation is printed separately above.
    std::printf("    bare select of the month's rows and %d bare line inserts: median %.1f ms, ratio %.2f\n", kEmployees,
                bareMs, generateMs / bareMs);
    std::printf("    target: under 1 s: %s\n", generateMs < 1000.0 ? "met" : "MISSED");
    return 0;
}
