/*
 * Puts accounts and vouchers straight into the test database and scripts a server reply that
 * closes the connection, so that a test can set the scene for a statement without going through
 * the app's own forms. Accounts come first and vouchers after them, tied together only by the id
 * strings that the caller passes. Both insert helpers wait for their write, so the rows can be
 * read as soon as the call returns.
 */
#pragma once

#include "core/db/app_database.h"
#include "tenant_server.h"
#include "test_scope.h"

#include "accounts_table.h"
#include "vouchers_table.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>
#include <vector>

// Accounts and booked vouchers written straight into the tables, for the reads of the ledger.
namespace StatementRows {

struct Line
{
    Line(QString account, double debitAmount, double creditAmount, std::optional<QString> text = {})
        : accountId(std::move(account)), debit(debitAmount), credit(creditAmount), description(std::move(text))
    {
    }
    QString accountId;
    double debit = 0;
    double credit = 0;
    std::optional<QString> description;
};

// A server that hangs up without answering, from now on: the network layer sends a GET again
// once by itself when a kept-alive connection closes, so a single drop would go unseen.
inline ScriptedReply droppedConnection(const QString &path)
{
    ScriptedReply reply;
    reply.path = path;
    reply.kind = ScriptedReply::Kind::closeConnection;
    reply.times = -1;
    return reply;
}

// With noon as the default hour, the instant keeps its calendar date in UTC too, for zones less
// than twelve hours away from it.
inline DateTime localTime(int y, int m, int d, int hour = 12, int minute = 0)
{
    return DateTime::fromMSecs(QDateTime(QDate(y, m, d), QTime(hour, minute), Qt::LocalTime).toMSecsSinceEpoch());
}

// Code and name are derived from the id: "cash" becomes "C-cash" and "Account cash". The type
// follows the nature, where "debit" gives an asset and anything else a liability.
inline void account(TestScope &scope, const QString &id, const QString &nature = u"debit"_qs,
                    std::optional<QString> serverId = {}, std::optional<QString> parentId = {})
{
    AccountsCompanion row = AccountsCompanion::insert(id, u"C-"_qs + id, u"Account "_qs + id,
                                                      nature == u"debit" ? u"asset"_qs : u"liability"_qs, nature);
    row.serverId = serverId;
    row.parentId = parentId;
    await(scope.database().insert(row));
}

// Without a number, one is made from type and id, so "v1" becomes "JV-v1". Debits and credits are
// not compared here, so a one-sided voucher can be stored as well.
inline void voucher(TestScope &scope, const QString &id, const QString &status, DateTime date,
                    const std::vector<Line> &lines, std::optional<QString> description = {},
                    const QString &type = u"JV"_qs, std::optional<QString> number = {})
{
    VouchersCompanion row = VouchersCompanion::insert(id, number.value_or(type + u"-"_qs + id), type, date);
    row.status = status;
    row.description = description;
    // Row, lines and id are captured by value, so the work does not lean on the caller's
    // variables. The header goes in before the items that carry its id, all within one
    // transaction.
    await(scope.database().run([row, lines, id](SqlConnection &c) {
        c.transaction([&] {
            c.insert(row);
            int n = 0;
            for (const Line &line : lines) {
                // Items are numbered from 1 in the order given: two lines of "v1" become "v1-1"
                // and "v1-2".
                VoucherItemsCompanion item = VoucherItemsCompanion::insert(
                    id + u"-"_qs + QString::number(++n), id, line.accountId, u"Account "_qs + line.accountId);
                item.debit = line.debit;
                item.credit = line.credit;
                item.description = line.description;
                c.insert(item);
            }
        });
    }));
}

} // namespace StatementRows
