/*
 * Pulls salary terms, payroll runs with their lines, and attendance from the HR endpoints into
 * local tables. Each pull fills the contacts map if it is empty, takes a shared read-only copy of
 * it, describes the work in a DocumentPull::Declaration and hands that to runLoggingHttp, which
 * turns a failed request into a logged, empty outcome. The adjust callbacks tie server employee
 * ids to local contacts, so contacts have to be known before new rows can be placed. Salaries and
 * payroll keep a cursor and block it for an unknown employee; attendance has no cursor.
 */
#include "core/api/http_error.h"
#include "core/db/app_database.h"
#include "core/db/date_time.h"
#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/people_pulls.h"
#include "core/sync/pull/pull_id_maps_loader.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/sync_timestamps.h"

#include <QDate>
#include <QDebug>

#include <memory>

using namespace PullFields;

namespace {

using json = DocumentPull::json;
using Contacts = std::shared_ptr<const QHash<QString, QString>>;

// The employee's local contact, read from the first of keys that names a contact known here.
std::optional<QString> employeeOf(const Contacts &contacts, const json &record,
                                  std::initializer_list<const char *> keys)
{
    // A key that is absent, or that names a contact not known here, is passed over and does not
    // end the search: with admin_id 7 unknown and contact_id 9 known, the keys admin_id,
    // contact_id give the contact of 9.
    for (const char *key : keys)
        if (const std::optional<QString> serverId = referenceId(record, key))
            if (const auto it = contacts->constFind(*serverId); it != contacts->constEnd())
                return *it;
    return std::nullopt;
}

// Puts the employee's contact into row. Without one a stored row keeps its own contact, and a
// record new here has no one to belong to: false.
bool placeEmployee(SqlConnection &c, const QString &table, const Contacts &contacts, const json &record, Row &row)
{
    if (const std::optional<QString> employee = employeeOf(contacts, record, {"admin_id"})) {
        row.set("contact_id", *employee);
        return true;
    }
    // No contact_id is put into row on this path, so the stored one is not replaced. row must
    // already hold server_id, and table goes into the SQL as it is, so callers pass a fixed table
    // name.
    return c.selectFirst(u"SELECT 1 FROM "_qs + table + u" WHERE server_id = ? LIMIT 1"_qs, {row.text("server_id")})
        .has_value();
}

QString adminIdText(const json &record)
{
    return referenceId(record, "admin_id").value_or(u"null"_qs);
}

// Runs an HR pull: a failed request is logged with words and the pull completes; whatever else
// fails reaches the caller.
QCoro::Task<EntityPull::Outcome> runLoggingHttp(PullContext &ctx, const DocumentPull::Declaration &d,
                                                PullCursor::Clock clock, QString words)
{
    std::optional<QString> failed;
    try {
        // d is held by reference while this coroutine may be suspended, so the caller has to keep
        // the declaration alive until the task is done; the three pulls do so by awaiting it in
        // the frame that owns d.
        QCoro::Task<EntityPull::Outcome> pulled = DocumentPull::run(ctx, d, std::move(clock));
        // Awaited inside the try, because the HttpError is rethrown at the co_await; a task handed
        // out unawaited would carry it past the catch below.
        co_return co_await pulled;
    } catch (const HttpError &error) {
        failed = QString::fromStdString(error.what());
    }
    qWarning().noquote() << u"DataSync: "_qs + words + u" sync failed: "_qs + *failed;
    // The plain empty outcome returned below does not show that anything failed, so this optional
    // callback is how the context hears of it.
    if (ctx.caughtFailure)
        ctx.caughtFailure(*failed);
    co_return EntityPull::Outcome{};
}

// Serves the log lines of the pulls: read before the run, it shows the cursor that a blocked run
// keeps.
QString storedCursor(PullContext &ctx, const QString &key)
{
    return SyncTimestamps::get(ctx.preferences, key).value_or(u"null"_qs);
}

} // namespace

QCoro::Task<EntityPull::Outcome> PeoplePulls::salaries(PullContext &ctx, PullCursor::Clock clock)
{
    QCoro::Task<void> filling = PullIdMapsLoader::fillIfEmpty(ctx.db, u"contacts"_qs, ctx.maps.contacts);
    co_await filling;
    // The callbacks hold this copy, so each record of the run is matched against the same
    // contacts, whatever happens to ctx.maps.contacts meanwhile.
    const Contacts contacts = std::make_shared<const QHash<QString, QString>>(ctx.maps.contacts);
    // Taken once, so the rows written by this run carry the same updated_at.
    const qint64 now = DateTime::now().toUnixSeconds();
    const QString cursorBefore = storedCursor(ctx, u"salaries"_qs);

    DocumentPull::Declaration d;
    d.entity = u"salaries"_qs;
    d.mapper = u"syncSalaries"_qs;
    d.words = u"salaries"_qs;
    d.logDelta = true;
    d.endpoint = u"/hr/salary/list"_qs;
    d.listKey = "salaries";
    d.pageSize = 500;
    d.cursor = EntityPull::Cursor::newestChangeTime;
    d.changeKeys = {"updated_at", "created_at"};
    d.deviceTimeWhenEmpty = true;
    d.emptyListingCounts = false;
    d.table = u"employee_salaries"_qs;
    d.fields = {real("base_salary", {"basic_salary", "base_salary"}), real("allowances", {"allowances"}),
                real("deductions", {"deductions"}), text("payment_frequency", {"payment_frequency"}, u"monthly"_qs),
                fixed("updated_at", now)};
    d.savepointPerRecord = true;
    // Shared with adjust, so that a block made while a record is handled is seen through the
    // declaration too.
    d.notes = std::make_shared<PullRunNotes>();
    d.adjust = [contacts, notes = d.notes](SqlConnection &c, const json &record, Row &row) {
        // Only the exact text inactive switches a salary off: a missing status, or on_leave, gives
        // active 1.
        const std::optional<QString> status = PullReaders::str(record, "status");
        row.set("active", qint64(status && *status == u"inactive"_qs ? 0 : 1));
        if (placeEmployee(c, u"employee_salaries"_qs, contacts, record, row))
            return true;
        // Comes again once its employee has arrived: the cursor stays for it.
        notes->block();
        qInfo().noquote() << u"DataSync.syncSalaries: skip "_qs + row.text("server_id") + u" — admin/contact "_qs +
                                 adminIdText(record) + u" not yet synced"_qs;
        return false;
    };

    QCoro::Task<EntityPull::Outcome> pulling = runLoggingHttp(ctx, d, std::move(clock), u"salary"_qs);
    const EntityPull::Outcome outcome = co_await pulling;
    if (outcome.received > 0 && outcome.written == 0)
        qInfo().noquote() << u"DataSync: salaries — no rows processed, keeping cursor at "_qs + cursorBefore +
                                 u" so FK-blocked items retry on next sync"_qs;
    co_return outcome;
}

QCoro::Task<EntityPull::Outcome> PeoplePulls::payroll(PullContext &ctx, PullCursor::Clock clock)
{
    QCoro::Task<void> filling = PullIdMapsLoader::fillIfEmpty(ctx.db, u"contacts"_qs, ctx.maps.contacts);
    co_await filling;
    const Contacts contacts = std::make_shared<const QHash<QString, QString>>(ctx.maps.contacts);
    const QString cursorBefore = storedCursor(ctx, u"payroll"_qs);

    DocumentPull::Declaration d;
    d.entity = u"payroll"_qs;
    d.mapper = u"syncPayroll"_qs;
    d.words = u"payrolls"_qs;
    d.logDelta = true;
    d.endpoint = u"/hr/payroll/list"_qs;
    d.listKey = "payrolls";
    d.pageSize = 500;
    d.cursor = EntityPull::Cursor::newestChangeTime;
    d.changeKeys = {"updated_at", "created_at"};
    d.deviceTimeWhenEmpty = true;
    d.table = u"payrolls"_qs;
    d.fields = {text("reference", {"reference", "reference_number"}), integer("month", {"month"}, qint64(1)),
                integer("year", {"year"}, qint64(QDate::currentDate().year())), text("status", {"status"}, u"draft"_qs),
                real("total_amount", {"total_amount", "total"})};
    d.savepointPerRecord = true;
    d.notes = std::make_shared<PullRunNotes>();
    d.adjust = [](SqlConnection &, const json &record, Row &row) {
        // A payroll without a reference goes by its server id: server id 42 gives the reference
        // 42.
        if (row.text("reference").isEmpty())
            row.set("reference", row.text("server_id"));
        // Replaces the field's own reading only when the server sent a real: month 3.0 or 3.9
        // becomes 3, while a plain 3 gives nothing from truncatedWhole and stays as it was read.
        for (const char *key : {"month", "year"})
            if (const std::optional<qint64> whole = truncatedWhole(record, key))
                row.set(key, *whole);
        return true;
    };

    DocumentPull::Lines lines;
    lines.keys = {"items", "payroll_items"};
    lines.table = u"payroll_items"_qs;
    lines.documentColumn = "payroll_id";
    lines.mode = DocumentPull::LineMode::matchUpdate;
    lines.fields = {real("base_salary", {"basic_salary", "base_salary"}),
                    real("allowances", {"allowances"}),
                    real("deductions", {"deductions"}),
                    integer("days_worked", {"days_worked"}),
                    integer("days_absent", {"days_absent"}),
                    real("net_salary", {"net_salary"}),
                    text("status", {"status"}, u"pending"_qs),
                    fixed("synced", qint64(1))};
    lines.adjust = [contacts, notes = d.notes](const json &line, Row &row) {
        // Both keys are looked up as server ids: contact_id in the line is not a local id,
        // although the row column of the same name holds one.
        const std::optional<QString> employee = employeeOf(contacts, line, {"admin_id", "contact_id"});
        if (!employee) {
            // The payroll is written; the line waits for its employee and keeps the cursor.
            notes->block();
            return false;
        }
        row.set("contact_id", *employee);
        // server_id is put into the row in both cases; a line sent without an id gets an empty
        // value there instead of leaving the column out.
        const std::optional<QString> serverId = PullReaders::idText(line);
        row.set("server_id", serverId ? SqlValue(*serverId) : SqlValue());
        for (const char *key : {"days_worked", "days_absent"})
            if (const std::optional<qint64> whole = truncatedWhole(line, key))
                row.set(key, *whole);
        return true;
    };
    // One line per employee in a payroll: the stored one is updated, whatever id the server
    // gives it now.
    lines.match = [](SqlConnection &c, const QString &payrollId, const json &,
                     const Row &row) -> std::optional<QString> {
        // Depends on lines.adjust having put contact_id into row. Should several stored lines fit,
        // the one with the lowest rowid is taken, so repeated pulls update the same line.
        const std::optional<SqlRow> stored = c.selectFirst(
            u"SELECT id FROM payroll_items WHERE payroll_id = ? AND contact_id = ? ORDER BY rowid LIMIT 1"_qs,
            {payrollId, row.text("contact_id")});
        if (!stored)
            return std::nullopt;
        return sqlValueText(stored->at(0));
    };
    // Copies lines, so its fields and callbacks have to be complete before this point.
    d.lines = {lines};

    QCoro::Task<EntityPull::Outcome> pulling = runLoggingHttp(ctx, d, std::move(clock), u"payroll"_qs);
    const EntityPull::Outcome outcome = co_await pulling;
    if (outcome.blocked > 0)
        qInfo().noquote() << u"DataSync: payroll — "_qs + QString::number(outcome.blocked) +
                                 u" child items were skipped (contact FK not yet synced); keeping cursor at "_qs +
                                 cursorBefore + u" so next sync retries them"_qs;
    co_return outcome;
}

QCoro::Task<EntityPull::Outcome> PeoplePulls::attendance(PullContext &ctx, PullCursor::Clock clock)
{
    QCoro::Task<void> filling = PullIdMapsLoader::fillIfEmpty(ctx.db, u"contacts"_qs, ctx.maps.contacts);
    co_await filling;
    const Contacts contacts = std::make_shared<const QHash<QString, QString>>(ctx.maps.contacts);
    const qint64 now = DateTime::now().toUnixSeconds();

    DocumentPull::Declaration d;
    d.entity = u"attendance"_qs;
    d.mapper = u"syncAttendance"_qs;
    d.words = u"attendance records"_qs;
    d.endpoint = u"/hr/attendance/list"_qs;
    d.listKey = "attendance";
    d.pageSize = 500;
    d.cursor = EntityPull::Cursor::none;
    d.table = u"attendances"_qs;
    d.fields = {
        date("date", {"date"}, now),      text("status", {"status"}, u"present"_qs), text("check_in", {"check_in"}),
        text("check_out", {"check_out"}), real("hours_worked", {"hours_worked"}),    text("notes", {"notes"})};
    d.savepointPerRecord = true;
    // Without a cursor, a record whose employee is not here yet simply comes again next time.
    d.adjust = [contacts](SqlConnection &c, const json &record, Row &row) {
        // Unlike in salaries, a skipped record is neither logged nor blocked here.
        return placeEmployee(c, u"attendances"_qs, contacts, record, row);
    };

    QCoro::Task<EntityPull::Outcome> pulling = runLoggingHttp(ctx, d, std::move(clock), u"attendance"_qs);
    co_return co_await pulling;
}
