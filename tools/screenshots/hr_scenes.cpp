/*
 * Registers the screenshot scenes of the human resources hub and the attendance screen. For
 * attendance, a builder writes employees and their records in one transaction, sets the shared
 * selection of day, month and view mode, and only then opens the route. The action runs the event
 * loop until the chosen view has its data. The dates follow the current day, so the pictures
 * change with the calendar.
 */
#include "scene_registry.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/local_days.h"
#include "features/hr/providers/attendance_selection.h"
#include "features/hr/ui/screens/attendance_screen.h"
#include "features/hr/ui/widgets/attendance_month_card.h"
#include "hr_tables.h"
#include "shared/widgets/v_list_states.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDate>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

// Runs events in short passes until the condition holds or 3000 ms have gone by. A timeout is not
// reported, and the scene goes on with what has loaded.
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The padded number stands in the first group as well as the last: 1 gives
// 7e2a0001-51c3-4d8e-9b0f-6a1c3e5d0001. The record ids below cut off the end and rely on the first
// one.
QString employeeId(int n)
{
    return QStringLiteral("7e2a%1-51c3-4d8e-9b0f-6a1c3e5d%2")
        .arg(n, 4, 10, QLatin1Char('0'))
        .arg(n, 4, 10, QLatin1Char('0'));
}

struct Employee
{
    const char *en;
    const char *ar;
};

const Employee kEmployees[] = {
    {"Ahmad Saleh", "أحمد صالح"},  {"Fatima Nour", "فاطمة نور"}, {"Khalid Omar", "خالد عمر"},
    {"Layla Haddad", "ليلى حداد"}, {"Omar Farouk", "عمر فاروق"}, {"Sara Yousef", "سارة يوسف"},
};

// Today's records: every status, one employee checked in and not out, one late without a time,
// one with no record at all.
struct Today
{
    const char *status;
    const char *checkIn;
    const char *checkOut;
    double hours;
};

// Matched to the employees by position, so the sixth has no entry. The hours are written out to
// agree with the times: 08:05 to 17:00 is 8 h 55 min, or 8.92.
const Today kToday[] = {
    {"present", "08:05", "17:00", 8.92}, {"present", "08:20", nullptr, 0},    {"late", nullptr, nullptr, 0},
    {"absent", nullptr, nullptr, 0},     {"half_day", "08:00", "12:30", 4.5},
};

void seedAttendance(AppScope &scope, const QString &language)
{
    const bool arabic = language == u"ar";
    const QDate today = QDate::currentDate();
    auto writing = scope.appDatabase().transaction([&](SqlConnection &c) {
        int n = 0;
        for (const Employee &e : kEmployees) {
            const QString id = employeeId(++n);
            ContactsCompanion contact =
                ContactsCompanion::insert(id, arabic ? QString::fromUtf8(e.ar) : QString::fromUtf8(e.en));
            contact.isEmployee = true;
            contact.serverId = std::optional<QString>(QString::number(100 + n));
            contact.synced = true;
            c.insert(contact);
            // The month so far, each employee on days of their own.
            static const char *const month[] = {"present", "present",  "late",  "present", "absent",
                                                "present", "half_day", "leave", "present", "present"};
            int r = 0;
            // Stops before today, whose records are added separately below. On the first of the
            // month nothing is added here.
            for (QDate day(today.year(), today.month(), 1); day < today; day = day.addDays(1)) {
                // Shifting by three places per employee keeps their months from being alike: on
                // day 1 the first employee gets index 4, absent, and the second index 7, leave.
                const QString status = QString::fromLatin1(month[(day.day() + n * 3) % 10]);
                // The first 30 characters of the employee id still hold its number, so adding a
                // five-digit counter gives every record its own id, again 36 characters long.
                auto row = AttendancesCompanion::insert(
                    QStringLiteral("%1-%2").arg(id.left(30)).arg(++r, 5, 10, QLatin1Char('0')), id,
                    LocalDays::midnight(day), status);
                row.synced = true;
                c.insert(row);
            }
            // An employee beyond the end of the table keeps the month's records but gets none for
            // today.
            if (n > int(std::size(kToday)))
                continue;
            const Today &t = kToday[n - 1];
            auto row = AttendancesCompanion::insert(QStringLiteral("%1-today").arg(id.left(30)), id,
                                                    LocalDays::midnight(today), QString::fromLatin1(t.status));
            // A missing time stays unset instead of becoming an empty string, which keeps "not
            // checked out" distinct from a time.
            if (t.checkIn)
                row.checkIn = std::optional<QString>(QString::fromLatin1(t.checkIn));
            if (t.checkOut)
                row.checkOut = std::optional<QString>(QString::fromLatin1(t.checkOut));
            row.hoursWorked = t.hours;
            row.synced = true;
            c.insert(row);
        }
    });
    // Blocks until the transaction is finished; the lambda refers to locals here, and the screen
    // should find the rows already written.
    QCoro::waitFor(writing);
}

Scene attendanceScene(const char *name, AttendanceViewMode mode)
{
    return {QString::fromLatin1(name),
            [mode](SceneContext &context) {
                seedAttendance(context.scope, context.language);
                // The selection is set before the shell opens, so the screen starts on today and
                // in the wanted mode. The same mode is captured again by the action to know what
                // to wait for.
                AttendanceSelection &chosen = context.scope.service<AttendanceSelection>();
                chosen.setDate(LocalDays::midnight(QDate::currentDate()));
                chosen.setMonth(QDate::currentDate().month());
                chosen.setYear(QDate::currentDate().year());
                chosen.setViewMode(mode);
                return shellAt(context, QStringLiteral("/hr/attendance"));
            },
            [mode](QWidget &window) {
                settleUntil([&] {
                    auto *screen = window.findChild<AttendanceScreen *>();
                    if (!screen)
                        return false;
                    if (mode == AttendanceViewMode::daily)
                        return screen->dailyStates()->view() == VListStates::View::rows;
                    const auto cards = screen->findChildren<AttendanceMonthCard *>();
                    // The check for an empty list is needed because all_of is true when there are
                    // no cards, which would end the wait too early. Every card must have its
                    // summary.
                    return !cards.isEmpty() && std::all_of(cards.begin(), cards.end(), [](AttendanceMonthCard *card) {
                        return card->summary().has_value();
                    });
                });
                // One more pass lets events queued by the last change be handled.
                QCoreApplication::processEvents();
            }};
}

} // namespace

// The human resources hub; the day's attendance with every status and the quick buttons; the
// month's counts under the Arabic month name.
void registerHrScenes(SceneRegistry &registry)
{
    registry.add(
        {QStringLiteral("hr-hub"), [](SceneContext &context) { return shellAt(context, QStringLiteral("/hr")); }});
    registry.add(attendanceScene("attendance-daily", AttendanceViewMode::daily));
    registry.add(attendanceScene("attendance-monthly", AttendanceViewMode::monthly));
}
