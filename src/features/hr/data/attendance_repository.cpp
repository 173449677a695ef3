#include "features/hr/data/attendance_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/table_info.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/json_text.h"
#include "core/utils/local_days.h"
#include "core/utils/new_uuid.h"

#include <QDate>
#include <QDateTime>

#include <nlohmann/json.hpp>

namespace {
using json = nlohmann::ordered_json;

const QString kAttendanceEntity = QStringLiteral("attendance");
const QString kStoreEndpoint = QStringLiteral("/hr/attendance/store");

// Every column of the table under "<alias>.<column>", as a prefixed row mapping reads them.
QString aliasedColumns(const TableInfo &table, const QString &alias)
{
    QStringList list;
    for (const QString &column : table.columnNames())
        list << alias + u'.' + quoteIdentifier(column) + u" AS "_qs + quoteIdentifier(alias + u'.' + column);
    return list.join(u", "_qs);
}

// The start of the day as the server takes it: ISO-8601 local time without a zone.
std::string isoLocal(const DateTime &moment)
{
    return QDateTime::fromMSecsSinceEpoch(moment.toMSecs(), Qt::LocalTime)
        .toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_qs)
        .toStdString();
}

// The employee as the server knows it: the contact's server id (a number when it is a whole
// number), or its local id while it has none or the contact is not here. The push puts the
// server id in place of a local one once the contact has it.
json employeeId(SqlConnection &c, const QString &contactId)
{
    const std::optional<SqlRow> contact = c.selectFirst(u"SELECT server_id FROM contacts WHERE id = ?"_qs, {contactId});
    if (contact) {
        const SqlValue &serverId = contact->value(u"server_id");
        if (!isNull(serverId) && !sqlValueText(serverId).isEmpty())
            return PayloadResolver::serverIdJson(sqlValueText(serverId));
    }
    return jsonString(contactId);
}

struct Recorded
{
    QString contactId;
    AttendanceWindow window;
    QString status;
    std::optional<QString> checkIn;
    std::optional<QString> checkOut;
    std::optional<double> hours;
};

// The change as the server reads it, keys in its order: the record's own id first ("local_id" for
// a creation, "id" for a change), then the employee, the day and what was recorded.
json recordPayload(const char *idKey, const QString &id, const json &adminId, const Recorded &r, double hours)
{
    return json{{idKey, jsonString(id)},
                {"admin_id", adminId},
                {"date", isoLocal(r.window.start)},
                {"status", jsonString(r.status)},
                {"check_in", textOrNull(r.checkIn)},
                {"check_out", textOrNull(r.checkOut)},
                {"hours_worked", hours},
                {"notes", nullptr}};
}

QString insertRecord(SqlConnection &c, SyncQueueDao::Writer &queue, const Recorded &r, const json &adminId)
{
    const QString id = newUuid();
    const double hours = r.hours.value_or(0.0);
    AttendancesCompanion row = AttendancesCompanion::insert(id, r.contactId, r.window.start, r.status);
    row.checkIn = r.checkIn;
    row.checkOut = r.checkOut;
    row.hoursWorked = hours;
    row.notes = std::optional<QString>();
    row.synced = false;
    row.createdAt = DateTime::now();
    c.insert(row);
    queue.enqueue({kStoreEndpoint, id, kAttendanceEntity, QStringLiteral("POST"), QStringLiteral("create"),
                   compactJson(recordPayload("local_id", id, adminId, r, hours))});
    return id;
}

QString updateRecord(SqlConnection &c, SyncQueueDao::Writer &queue, const Recorded &r, const SqlRow &existing,
                     const json &adminId)
{
    const QString id = sqlValueText(existing.value(u"id"));
    const SqlValue &storedHours = existing.value(u"hours_worked");
    const double hours =
        r.hours.value_or(std::holds_alternative<double>(storedHours)   ? std::get<double>(storedHours)
                         : std::holds_alternative<qint64>(storedHours) ? double(std::get<qint64>(storedHours))
                                                                       : 0.0);
    AttendancesCompanion changes;
    changes.status = r.status;
    changes.checkIn = r.checkIn;
    changes.checkOut = r.checkOut;
    if (r.hours)
        changes.hoursWorked = *r.hours;
    changes.notes = std::optional<QString>();
    changes.synced = false;
    c.update(changes, u"id = ?"_qs, {id});
    // Addressed to the server's record; while the server has none, to a placeholder the push
    // fills in once the creation's reply brought the id, so the change never names an id the
    // server does not know.
    const SqlValue &storedServerId = existing.value(u"server_id");
    const bool known = !isNull(storedServerId) && !sqlValueText(storedServerId).isEmpty();
    const QString target = known ? sqlValueText(storedServerId) : id;
    const QString path = kStoreEndpoint + u'/' + (known ? target : u"%LOCAL_"_qs + id + u'%');
    queue.enqueue({path, id, kAttendanceEntity, QStringLiteral("PUT"), QStringLiteral("update"),
                   compactJson(recordPayload("id", target, adminId, r, hours))});
    return id;
}

} // namespace

const QStringList &AttendanceRepository::statuses()
{
    static const QStringList all = {present, absent, late, halfDay, leave};
    return all;
}

AttendanceWindow AttendanceRepository::dayWindow(const DateTime &moment)
{
    const QDate day = LocalDays::calendarDay(moment.toLocal());
    return {LocalDays::midnight(day), LocalDays::nextMidnight(day)};
}

AttendanceWindow AttendanceRepository::monthWindow(int month, int year)
{
    const QDate first(year, month, 1);
    return {LocalDays::midnight(first), LocalDays::midnight(first.addMonths(1))};
}

double AttendanceRepository::hoursWorked(const std::optional<QString> &checkIn, int hour, int minute)
{
    if (!checkIn)
        return 0.0;
    const QStringList parts = checkIn->split(u':');
    if (parts.size() != 2)
        return 0.0;
    const auto whole = [](const QString &text) {
        bool ok = false;
        const int n = text.toInt(&ok);
        return ok ? n : 0;
    };
    const double hours = double(hour - whole(parts[0])) + double(minute - whole(parts[1])) / 60.0;
    return hours < 0 ? 0.0 : hours;
}

QString AttendanceRepository::timeOfDay(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

std::unique_ptr<QueryWatch>
AttendanceRepository::watchByDate(DateTime day, std::function<void(const std::vector<AttendanceWithEmployee> &)> onRows,
                                  std::function<void(const QString &)> onError)
{
    const AttendanceWindow window = dayWindow(day);
    // The employees lead, each finding its day through the (contact_id, date) index: the day's
    // few hundred records out of years of them.
    const QString sql = u"SELECT "_qs + aliasedColumns(AttendancesTable::info(), u"a"_qs) + u", "_qs +
                        aliasedColumns(ContactsTable::info(), u"c"_qs) +
                        u" FROM contacts c CROSS JOIN attendances a ON a.contact_id = c.id"
                        u" WHERE a.date >= ? AND a.date < ? ORDER BY c.name, a.date, a.rowid"_qs;
    const SqlArgs args{window.start.toUnixSeconds(), window.end.toUnixSeconds()};
    return m_scope.appDatabase().watch<std::vector<AttendanceWithEmployee>>(
        {AttendancesTable::sqlName(), ContactsTable::sqlName()},
        [sql, args](SqlConnection &c) {
            std::vector<AttendanceWithEmployee> rows;
            for (const SqlRow &row : c.select(sql, args))
                rows.push_back({AttendancesTable::map(row, u"a"), ContactsTable::map(row, u"c")});
            return rows;
        },
        std::move(onRows), std::move(onError));
}

QCoro::Task<QString> AttendanceRepository::recordAttendance(QString contactId, DateTime day, QString status,
                                                            std::optional<QString> checkIn,
                                                            std::optional<QString> checkOut,
                                                            std::optional<double> hoursWorked)
{
    const Recorded recorded{contactId, dayWindow(day), status, checkIn, checkOut, hoursWorked};
    // The look-up and the write run as one job of the database worker, which runs one job at a
    // time: two taps on the same card find the row the first one wrote.
    auto written = m_scope.syncQueueDao().transaction([recorded](SqlConnection &c, SyncQueueDao::Writer &queue) {
        // A pull may have brought two records of the day; the oldest is the day's record.
        const std::optional<SqlRow> existing = c.selectFirst(
            u"SELECT id, server_id, hours_worked FROM attendances WHERE contact_id = ? AND date >= ? "
            u"AND date < ? ORDER BY created_at, rowid LIMIT 1"_qs,
            {recorded.contactId, recorded.window.start.toUnixSeconds(), recorded.window.end.toUnixSeconds()});
        const json adminId = employeeId(c, recorded.contactId);
        return existing ? updateRecord(c, queue, recorded, *existing, adminId)
                        : insertRecord(c, queue, recorded, adminId);
    });
    co_return co_await written;
}

void AttendanceRepository::count(AttendanceMonthSummary &summary, const QString &status, int n)
{
    if (status == present)
        summary.present += n;
    else if (status == absent)
        summary.absent += n;
    else if (status == late)
        summary.late += n;
    else if (status == halfDay)
        summary.halfDay += n;
    else if (status == leave)
        summary.leave += n;
}

AttendanceMonthSummary AttendanceRepository::monthSummaryIn(SqlConnection &c, const QString &contactId, int month,
                                                            int year)
{
    const AttendanceWindow window = monthWindow(month, year);
    AttendanceMonthSummary summary;
    const SqlRows rows =
        c.select(u"SELECT status, COUNT(*) AS n FROM attendances WHERE contact_id = ? AND date >= ? AND date < ? "
                 u"GROUP BY status"_qs,
                 {contactId, window.start.toUnixSeconds(), window.end.toUnixSeconds()});
    for (const SqlRow &row : rows)
        count(summary, sqlValueText(row.value(u"status")), int(std::get<qint64>(row.value(u"n"))));
    return summary;
}

QHash<QString, AttendanceMonthSummary> AttendanceRepository::monthSummariesIn(SqlConnection &c, int month, int year)
{
    const AttendanceWindow window = monthWindow(month, year);
    QHash<QString, AttendanceMonthSummary> summaries;
    c.forEachRow(u"SELECT contact_id, status, COUNT(*) AS n FROM attendances WHERE date >= ? AND date < ? "
                 u"GROUP BY contact_id, status"_qs,
                 {window.start.toUnixSeconds(), window.end.toUnixSeconds()}, [&summaries](const SqlRow &row) {
                     count(summaries[sqlValueText(row.at(0))], sqlValueText(row.at(1)), int(row.integer(u"n")));
                 });
    return summaries;
}

QCoro::Task<AttendanceMonthSummary> AttendanceRepository::getMonthSummary(QString contactId, int month, int year)
{
    auto counted = m_scope.appDatabase().run(
        [contactId, month, year](SqlConnection &c) { return monthSummaryIn(c, contactId, month, year); });
    co_return co_await counted;
}
