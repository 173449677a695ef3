// The attendance day view of a shop of 500 employees with three years of attendance (550,000
// records), on a device signed in where nothing answers, its engine paused: a tap on a status
// chip of an employee's card, from the tap to the card showing the stored status (the record
// and its queued change written, the day's watch run again and the cards told), against the
// bare day query the watch runs (the day's records joined with their employees, read on the
// same connection), alternating. Target: a tap under 100 ms.
#include "bench_stats.h"
#include "core/db/app_database.h"
#include "core/utils/local_days.h"
#include "features/hr/data/attendance_repository.h"
#include "features/hr/providers/attendance_selection.h"
#include "features/hr/ui/screens/attendance_screen.h"
#include "features/hr/ui/widgets/attendance_card.h"
#include "features/hr/ui/widgets/attendance_status_chip.h"
#include "offline_bench_scope.h"
#include "shared/widgets/v_list_states.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QUuid>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kEmployees = 500;
constexpr int kDays = 1100;
constexpr int kTaps = 40;

// The 36-character form without braces, as bytes that can be bound to a statement without another
// conversion.
QByteArray uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
}

// Takes nanoseconds, as QElapsedTimer::nsecsElapsed() gives them.
double ms(double ns)
{
    return ns / 1e6;
}

// For statements without parameters or rows. A failure ends the program, so no caller has a result
// to check.
void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("bench seed failed: %s", error);
}

// 500 employees, and for each a record on each of the 1,100 days before today; today's records
// are the taps' to make.
std::vector<QString> seed(AppDatabase &db, const QDate &today)
{
    // The ids are complete before the inserts begin and outlive them, as waitFor() below blocks
    // until the work is done. The lambda's reference to them and the SQLITE_STATIC bindings, which
    // make SQLite keep the pointer instead of a copy, both rest on that.
    std::vector<QByteArray> ids;
    for (int e = 0; e < kEmployees; ++e)
        ids.push_back(uuid());
    auto seeded = db.run([&ids, today](SqlConnection &c) {
        sqlite3 *h = c.handle();
        // One transaction around all the inserts. Left to itself, SQLite would commit each of the
        // 550,000 records separately, and seeding would take far longer.
        exec(h, "BEGIN");
        sqlite3_stmt *contact = nullptr;
        sqlite3_prepare_v2(h,
                           "INSERT INTO contacts (id, name, is_customer, is_supplier, is_employee, is_system, balance, "
                           "version, synced, created_at, updated_at) VALUES (?, ?, 0, 0, 1, 0, 0, 1, 1, 0, 0)",
                           -1, &contact, nullptr);
        for (int e = 0; e < kEmployees; ++e) {
            const QByteArray name = QStringLiteral("Employee %1").arg(e, 3, 10, QLatin1Char('0')).toUtf8();
            sqlite3_bind_text(contact, 1, ids[size_t(e)].constData(), int(ids[size_t(e)].size()), SQLITE_STATIC);
            // The name dies at the end of this pass of the loop, so SQLite is told to take its own
            // copy, unlike the id above.
            sqlite3_bind_text(contact, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(contact) != SQLITE_DONE)
                qFatal("contact insert failed: %s", sqlite3_errmsg(h));
            // A stepped statement has to be reset before new values can be bound to it for the
            // next row.
            sqlite3_reset(contact);
        }
        sqlite3_finalize(contact);
        sqlite3_stmt *record = nullptr;
        sqlite3_prepare_v2(
            h,
            "INSERT INTO attendances (id, server_id, contact_id, date, status, check_in, check_out, "
            "hours_worked, synced, created_at) VALUES (?, ?, ?, ?, 'present', '08:00', '17:00', 9, 1, ?)",
            -1, &record, nullptr);
        // Oldest day first, ending with yesterday at d = 1, so today stays empty.
        for (int d = kDays; d >= 1; --d) {
            // The local midnight of the day, worked out once for its 500 records and stored both
            // as their date and as their creation time.
            const qint64 date = LocalDays::midnight(today.addDays(-d)).toUnixSeconds();
            for (int e = 0; e < kEmployees; ++e) {
                const QByteArray id = uuid();
                // Unique because e stays below kEmployees: day 1 takes 500 to 999, day 2 starts at
                // 1000.
                const QByteArray serverId = QByteArray::number(qint64(d) * kEmployees + e);
                sqlite3_bind_text(record, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(record, 2, serverId.constData(), int(serverId.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(record, 3, ids[size_t(e)].constData(), int(ids[size_t(e)].size()), SQLITE_STATIC);
                sqlite3_bind_int64(record, 4, date);
                sqlite3_bind_int64(record, 5, date);
                if (sqlite3_step(record) != SQLITE_DONE)
                    qFatal("attendance insert failed: %s", sqlite3_errmsg(h));
                sqlite3_reset(record);
            }
        }
        sqlite3_finalize(record);
        exec(h, "COMMIT");
    });
    QCoro::waitFor(seeded);
    // Keeps the seeding order, so index 0 is "Employee 000". The taps in main() pick their cards
    // by this index.
    std::vector<QString> out;
    for (const QByteArray &id : ids)
        out.push_back(QString::fromLatin1(id));
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the QApplication is built, since that is when Qt loads its platform plugin. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OfflineBenchScope b;
    // Read once and used for the seeding, the selected day and the bare query alike, so all three
    // keep to the same day even if the run passes midnight.
    const QDate today = QDate::currentDate();
    QElapsedTimer seeding;
    seeding.start();
    const std::vector<QString> employees = seed(b.db(), today);
    std::printf("seeded %d employees and %d attendance records in %.0f ms\n", kEmployees, kEmployees * kDays,
                ms(double(seeding.nsecsElapsed())));

    // The day is selected before the screen is built, so that the screen finds it in the shared
    // selection when it first loads.
    b.scope->service<AttendanceSelection>().setDate(LocalDays::midnight(today));
    AttendanceScreen screen(*b.scope);
    screen.resize(1280, 900);
    screen.show();
    QElapsedTimer loading;
    loading.start();
    // Events have to be processed for the day's rows to arrive. The wait is limited to 20 seconds.
    while (screen.dailyStates()->view() != VListStates::View::rows && loading.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("the day view opened in %.0f ms\n", double(loading.elapsed()));

    // Noon lies inside the local day even where a clock change moves or skips midnight.
    const AttendanceWindow window =
        AttendanceRepository::dayWindow(DateTime::fromMSecs(QDateTime(today, QTime(12, 0)).toMSecsSinceEpoch()));
    // In SQLite, CROSS JOIN also fixes the join order: contacts form the outer loop and
    // attendances are looked up for each one. The date range includes its start and excludes its
    // end.
    const QString daySql = u"SELECT a.*, c.* FROM contacts c CROSS JOIN attendances a ON a.contact_id = c.id "
                           u"WHERE a.date >= ? AND a.date < ? ORDER BY c.name"_qs;
    const SqlArgs dayArgs{window.start.toUnixSeconds(), window.end.toUnixSeconds()};

    // Counts across all calls of timeTap, so the rotation of cards and statuses runs on from one
    // timed tap to the next.
    int tap = 0;
    const auto timeTap = [&] {
        // The first employees' cards, in turn, each flipped between two statuses.
        AttendanceCard *card = screen.card(employees[size_t(tap % 10)]);
        if (!card)
            qFatal("no card for the employee");
        // Ten taps in a row set one status, the next ten the other: taps 0 to 9 set leave, 10 to
        // 19 absent, 20 to 29 leave again. Tap 13 sets card 3 to absent. Each tap must ask for a
        // status its card does not show yet, or the wait below would end at once and time nothing.
        const QString status = (tap / 10) % 2 ? AttendanceRepository::absent : AttendanceRepository::leave;
        ++tap;
        QElapsedTimer t;
        t.start();
        card->chip(status)->click();
        // The tap counts as shown when the card has a record, that record holds the new status and
        // the chip is drawn as selected. On a card's first tap there may be no record yet, hence
        // the null test first. After 5 seconds the wait gives up, and the time so far becomes the
        // sample.
        while ((!card->record() || card->record()->status != status || !card->chip(status)->isSelected()) &&
               t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return t.nsecsElapsed();
    };
    const auto timeBare = [&] {
        QElapsedTimer t;
        t.start();
        // Waits for the complete result, so the time covers reading the rows and not just starting
        // the query.
        const SqlRows rows = QCoro::waitFor(b.db().rawSelect(daySql, dayArgs));
        (void)rows;
        return t.nsecsElapsed();
    };
    std::vector<qint64> taps, bares;
    alternate(4, kTaps, timeTap, timeBare, taps, bares);
    // Medians keep a single slow tap from deciding the result; the worst tap is printed beside
    // them.
    const double tapMs = ms(median(taps));
    const double bareMs = ms(median(bares));
    std::printf("a status tap to its card updated, %d employees, %d records: median %.1f ms (worst %.1f ms) over %d "
                "taps\n",
                kEmployees, kEmployees * kDays, tapMs, ms(double(*std::max_element(taps.begin(), taps.end()))), kTaps);
    std::printf("the bare day query: median %.1f ms, ratio %.2f\n", bareMs, tapMs / bareMs);
    // Judged on the median, and exactly 100 ms counts as missed. The verdict is only printed: the
    // exit code is 0 either way.
    std::printf("target: under 100 ms: %s\n", tapMs < 100.0 ? "met" : "MISSED");
    return 0;
}
