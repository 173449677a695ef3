/*
 * Builds one account's statement in two separate ways that end in the same result type. The local
 * path turns calendar days into unix seconds, then in one transaction sums what was booked before
 * the period and walks the lines inside it with a running balance. The server path swaps the local
 * account id for the stored server id, sends the request and reads the JSON strictly, so a reply
 * of the wrong shape ends in StatementReplyException and not in a half-filled statement. Both
 * local queries share one FROM and WHERE text, which keeps the opening balance and the listed
 * lines on the same set of vouchers.
 */
#include "features/accounts/data/account_statement_repository.h"

#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/pull/pull_readers.h"
#include "core/utils/local_days.h"
#include "core/utils/strict_members.h"
#include "features/vouchers/data/counted_vouchers.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <cmath>

using json = nlohmann::ordered_json;

namespace {

// SQLite types each value on its own, so an amount can arrive as a real or as an integer; both are
// read. A null or a text counts as 0.
double realOf(const SqlValue &value)
{
    if (const auto *real = std::get_if<double>(&value))
        return *real;
    if (const auto *integer = std::get_if<qint64>(&value))
        return double(*integer);
    return 0;
}

// An integer is returned without a detour through double. A real loses its fraction, and a null or
// a text gives 0, which is the epoch.
qint64 secondsOf(const SqlValue &value)
{
    if (const auto *integer = std::get_if<qint64>(&value))
        return *integer;
    return qint64(realOf(value));
}

// A null becomes an empty string, so a caller can test for a missing text with isEmpty().
QString textOf(const SqlValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    return isNull(value) ? QString() : sqlValueText(value);
}

// Also handed to the StrictMembers readers, so a member they refuse ends in the same exception
// type as the checks made here. It never returns, which is why a pointer or an optional can be
// used straight after its check.
[[noreturn]] void malformed(const std::string &what)
{
    throw StatementReplyException("account statement reply: " + what);
}

StatementEntry readEntry(const json &element)
{
    if (!element.is_object())
        malformed("an entry is not an object");
    const json *date = StrictMembers::present(element, "date");
    if (!date)
        malformed("an entry has no date");
    // Checked before get<std::string>(), which would otherwise throw the JSON library's own type
    // error instead of StatementReplyException.
    if (!date->is_string())
        malformed("an entry's date is not a text");
    const std::optional<DateTime> when = PullReaders::parseDate(QString::fromStdString(date->get<std::string>()));
    if (!when)
        malformed("an entry's date is not a date");
    StatementEntry entry;
    entry.date = *when;
    entry.voucherNumber = StrictMembers::text(element, "voucher_number", malformed);
    entry.description = StrictMembers::text(element, "description", malformed);
    entry.debit = StrictMembers::number(element, "debit", malformed);
    entry.credit = StrictMembers::number(element, "credit", malformed);
    // The server's own running figure; it is not worked out again from debit and credit as the
    // local statement does.
    entry.balance = StrictMembers::number(element, "balance", malformed);
    entry.voucherType = StrictMembers::text(element, "voucher_type", malformed);
    return entry;
}

// The reply read strictly: a member of another type, an entry that is not an object or has no
// readable date, or a reply without a "data" object throws.
AccountStatementResult readServerStatement(const json &reply)
{
    if (!reply.is_object())
        malformed("the body is not an object");
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object())
        malformed("no data object");
    AccountStatementResult result;
    if (const json *account = StrictMembers::present(*data, "account")) {
        if (!account->is_object())
            malformed("account is not an object");
        result.accountName = StrictMembers::text(*account, "name", malformed);
        result.accountCode = StrictMembers::text(*account, "code", malformed);
        result.accountType = StrictMembers::text(*account, "type", malformed);
        result.accountNature = StrictMembers::text(*account, "nature", malformed);
    }
    if (const json *entries = StrictMembers::present(*data, "entries")) {
        if (!entries->is_array())
            malformed("entries is not a list");
        result.entries.reserve(entries->size());
        // One unreadable entry throws out of the loop and refuses the whole reply, so no statement
        // is returned with a line missing.
        for (const json &element : *entries)
            result.entries.push_back(readEntry(element));
    }
    result.openingBalance = StrictMembers::number(*data, "opening_balance", malformed);
    result.closingBalance = StrictMembers::number(*data, "closing_balance", malformed);
    result.totalDebit = StrictMembers::number(*data, "total_debit", malformed);
    result.totalCredit = StrictMembers::number(*data, "total_credit", malformed);
    return result;
}

// The account's lines of the vouchers a statement counts.
QString bookedLines()
{
    // The text already holds its WHERE, so callers put a column list before it and add conditions
    // with AND. The account id is its first placeholder and must be bound first. The filter gets
    // the alias v because it has to name the vouchers table as this join does.
    return u" FROM voucher_items i INNER JOIN vouchers v ON v.id = i.voucher_id WHERE i.account_id = ? AND "_qs +
           CountedVouchers::statements().where(u"v");
}

} // namespace

// getStatementLocal reads these columns by position, 0 to 6, so a change of their order has to be
// made there too.
QString AccountStatementRepository::localStatementSql(bool withStart, bool withEnd)
{
    QString sql =
        u"SELECT v.voucher_date, v.voucher_number, i.description, v.description, i.debit, i.credit, v.type"_qs +
        bookedLines();
    if (withStart)
        sql += u" AND v.voucher_date >= ?"_qs;
    // The end is exclusive and is the midnight after the last day. With 31 March as the last day,
    // a voucher at 23:59:59 is listed and one at 00:00 on 1 April is not.
    if (withEnd)
        sql += u" AND v.voucher_date < ?"_qs;
    // Lines of one instant keep the order they were written in.
    return sql + u" ORDER BY v.voucher_date, i.rowid"_qs;
}

QString AccountStatementRepository::openingBalanceSql()
{
    // total() gives 0 over no rows where sum() would give null. The result is debit minus credit
    // whatever the account's nature: 100 debited and 250 credited give -150.
    return u"SELECT total(i.debit) - total(i.credit)"_qs + bookedLines() + u" AND v.voucher_date < ?"_qs;
}

QCoro::Task<AccountStatementResult> AccountStatementRepository::getStatementLocal(QString accountId,
                                                                                  std::optional<DateTime> from,
                                                                                  std::optional<DateTime> to)
{
    std::optional<qint64> firstSecond;
    std::optional<qint64> endSecond;
    if (from)
        firstSecond = LocalDays::startOfDay(*from).toUnixSeconds();
    if (to)
        endSecond = LocalDays::nextMidnight(LocalDays::calendarDay(*to)).toUnixSeconds();

    auto read = m_scope.appDatabase().run([accountId, firstSecond, endSecond](SqlConnection &c) {
        AccountStatementResult result;
        // Both reads see one state of the file, so the opening and the rows agree.
        return c.transaction([&] {
            // Without a first day the rows begin at the account's earliest line, so nothing comes
            // before them and the opening balance stays 0.
            if (firstSecond) {
                const std::optional<SqlRow> before = c.selectFirst(openingBalanceSql(), {accountId, *firstSecond});
                result.openingBalance = before ? realOf(before->at(0)) : 0;
            }
            // Bound in the order localStatementSql writes its placeholders: account, start, end.
            // Each flag and its value come from the same optional, so the two cannot disagree in
            // number.
            SqlArgs args{accountId};
            if (firstSecond)
                args.push_back(*firstSecond);
            if (endSecond)
                args.push_back(*endSecond);
            // Carried from row to row: an opening of 100, a debit of 50 and a credit of 30 give
            // rows of 150 and 120, and a closing balance of 120. With no rows the closing balance
            // equals the opening one.
            double balance = result.openingBalance;
            c.forEachRow(localStatementSql(firstSecond.has_value(), endSecond.has_value()), args,
                         [&](const SqlRow &row) {
                             StatementEntry entry;
                             entry.date = DateTime::fromUnixSeconds(secondsOf(row.at(0)));
                             entry.voucherNumber = textOf(row.at(1));
                             entry.description = textOf(row.at(2));
                             // The line's own text comes first; the voucher's description stands
                             // in when that is null or empty.
                             if (entry.description.isEmpty())
                                 entry.description = textOf(row.at(3));
                             entry.debit = realOf(row.at(4));
                             entry.credit = realOf(row.at(5));
                             entry.voucherType = textOf(row.at(6));
                             balance += entry.debit - entry.credit;
                             entry.balance = balance;
                             result.totalDebit += entry.debit;
                             result.totalCredit += entry.credit;
                             result.entries.push_back(std::move(entry));
                         });
            result.closingBalance = balance;
            return result;
        });
    });
    co_return co_await read;
}

QCoro::Task<QString> AccountStatementRepository::resolveAccountServerId(QString accountId)
{
    auto found = m_scope.appDatabase().run([accountId](SqlConnection &c) {
        const std::optional<SqlRow> row =
            c.selectFirst(QStringLiteral("SELECT server_id FROM accounts WHERE id = ?"), {accountId});
        const QString serverId = row ? textOf(row->at(0)) : QString();
        // No such row, a null and an empty server id all end here as an empty text, and the given
        // id is then used in the request.
        return serverId.isEmpty() ? accountId : serverId;
    });
    co_return co_await found;
}

QCoro::Task<AccountStatementResult> AccountStatementRepository::getStatementFromApi(QString accountId,
                                                                                    std::optional<DateTime> from,
                                                                                    std::optional<DateTime> to)
{
    auto resolving = resolveAccountServerId(accountId);
    const QString id = co_await resolving;
    // Checked and encoded: a stored server id is outside input too.
    const QString path = Endpoints::withDays(Endpoints::accountStatement(id), from, to);
    // The shared pointer lives in the coroutine's frame, so the client stays alive while the reply
    // is awaited.
    std::shared_ptr<HttpClient> client = m_scope.tenantHttpClient();
    auto asked = client->send(HttpRequest::get(path));
    const HttpResponse response = co_await asked;
    const std::optional<json> body = response.json();
    if (!body)
        malformed("the body is not JSON");
    co_return readServerStatement(*body);
}
