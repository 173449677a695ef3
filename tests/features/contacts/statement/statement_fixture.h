/*
 * Inserts contact and voucher rows through a TestScope's database and waits for each insert, so a
 * test can read them as soon as the helper returns. Line and Voucher are plain aggregates with
 * defaults, which lets a test name just the fields it cares about.
 */
#pragma once

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"
#include "core/utils/connectivity_monitor.h"
#include "table_rows.h"
#include "test_scope.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// Contacts and vouchers written straight into a test's database, the way the ledger and the
// contact register leave them.
namespace StatementFixture {

// A missing description is stored as NULL, which is not the same as an empty one.
struct Line
{
    double debit = 0;
    double credit = 0;
    std::optional<QString> description{};
};

// Gives seconds, not milliseconds, counted from local time. The default of noon keeps a bare date
// well away from the day's edges.
inline qint64 at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch();
}

// server_id is written as NULL when not given, while updated_at is left out of the insert
// altogether.
inline void contact(TestScope &scope, const QString &id, std::optional<QString> serverId = {},
                    std::optional<qint64> updatedAt = {})
{
    std::vector<std::pair<QString, SqlValue>> values{{u"id"_qs, id}, {u"name"_qs, u"Contact "_qs + id}};
    values.emplace_back(u"server_id"_qs, serverId ? SqlValue(*serverId) : SqlValue());
    if (updatedAt)
        values.emplace_back(u"updated_at"_qs, *updatedAt);
    await(scope.database().run([values](SqlConnection &c) { TableRows::insertRow(c, u"contacts"_qs, values); }));
}

// Designated initialisers must follow the order of declaration, so moving a field here breaks the
// tests that name it.
struct Voucher
{
    QString id;
    QString contactId;
    QString type = u"JV"_qs;
    qint64 date = at(2026, 3, 10);
    std::optional<QString> description{};
    std::vector<Line> lines{};
    QString status = u"approved"_qs;
};

inline void voucher(TestScope &scope, const Voucher &v)
{
    await(scope.database().run([v](SqlConnection &c) {
        // The voucher and its lines go in together, so that a reader can't find the voucher with
        // part of its lines.
        c.transaction([&] {
            TableRows::insertRow(c, u"vouchers"_qs,
                                 {{u"id"_qs, v.id},
                                  {u"voucher_number"_qs, v.id.toUpper()},
                                  {u"type"_qs, v.type},
                                  {u"status"_qs, v.status},
                                  {u"contact_id"_qs, v.contactId},
                                  {u"description"_qs, v.description ? SqlValue(*v.description) : SqlValue()},
                                  {u"voucher_date"_qs, v.date}});
            int n = 0;
            for (const Line &line : v.lines) {
                // Lines are inserted in the order given, with ids such as v1-1 and v1-2; a test
                // about the first of two receivables lines depends on it.
                TableRows::insertRow(
                    c, u"voucher_items"_qs,
                    {{u"id"_qs, v.id + u"-"_qs + QString::number(++n)},
                     {u"voucher_id"_qs, v.id},
                     {u"debit"_qs, line.debit},
                     {u"credit"_qs, line.credit},
                     {u"description"_qs, line.description ? SqlValue(*line.description) : SqlValue()}});
            }
        });
    }));
}

} // namespace StatementFixture
