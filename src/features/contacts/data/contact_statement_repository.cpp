/*
 * Builds a contact's statement from the local database or from the server's reply, in both cases
 * as rows with a balance. Locally, a query gives one row per voucher line; getStatement groups
 * these by voucher, rowOf reduces each group to one debit and credit, and the balance is summed in
 * date order. From the server, the contact's id is first exchanged for its server id, then the
 * reply is checked member by member and its balances and totals are taken as sent. The contact's
 * last update is the later of the last pull and the local row's change.
 */
#include "features/contacts/data/contact_statement_repository.h"

#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/lookup_indexes.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/local_days.h"
#include "core/utils/strict_members.h"
#include "features/accounts/data/account_statement_repository.h"
#include "features/contacts/data/statement_description_i18n.h"
#include "features/vouchers/data/counted_vouchers.h"

#include <QHash>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using json = nlohmann::ordered_json;

namespace {

// A whole amount may come back from SQLite as an integer rather than a real, so both are accepted.
// Anything else, null included, gives 0 and leaves a sum unchanged.
double contactReal(const SqlValue &value)
{
    if (const auto *real = std::get_if<double>(&value))
        return *real;
    if (const auto *integer = std::get_if<qint64>(&value))
        return double(*integer);
    return 0;
}

// Keeps null apart from an empty text; rowOf treats the two differently when it chooses a
// description.
std::optional<QString> optionalText(const SqlValue &value)
{
    if (isNull(value))
        return std::nullopt;
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    return sqlValueText(value);
}

// Throwing abandons the whole reply, so one bad entry leaves no partial statement behind.
[[noreturn]] void contactStatementMalformed(const std::string &what)
{
    throw StatementReplyException("contact statement reply: " + what);
}

// The first of two keys the reply holds; the server names its totals either way.
double eitherNumber(const json &object, const char *key, const char *fallback)
{
    // The fallback is read only when the first key is absent. A first key that is present is never
    // passed over, even when its value turns out not to be a number.
    return StrictMembers::present(object, key) ? StrictMembers::number(object, key, malformed)
                                               : StrictMembers::number(object, fallback, malformed);
}

StatementEntry readServerEntry(const json &element)
{
    if (!element.is_object())
        contactStatementMalformed("an entry is not an object");
    // A row cannot be placed or filtered without its date, so a missing, non-text or unreadable
    // one rejects the reply instead of getting a default.
    const json *date = StrictMembers::present(element, "date");
    if (!date || !date->is_string())
        contactStatementMalformed("an entry's date is not a text");
    const std::optional<DateTime> when = PullReaders::parseDate(QString::fromStdString(date->get<std::string>()));
    if (!when)
        contactStatementMalformed("an entry's date is not a date");
    StatementEntry entry;
    entry.date = *when;
    entry.voucherNumber = StrictMembers::text(element, "voucher_number", malformed);
    entry.description = StatementDescriptionI18n::localize(StrictMembers::text(element, "description", malformed));
    const QString effect = StrictMembers::text(element, "effect", malformed);
    const double effectAmount = StrictMembers::number(element, "effect_amount", malformed);
    // A refund books neither side: only its effect amount tells it.
    entry.debit = effect == u"invoice" ? effectAmount : 0;
    // For an effect amount of 50, "invoice" gives debit 50, "payment" gives credit 50 and any
    // other effect leaves both at 0. The balance is therefore read from the server and not derived
    // from the two sides.
    entry.credit = effect == u"payment" ? effectAmount : 0;
    entry.balance = StrictMembers::number(element, "balance", malformed);
    entry.voucherType = StrictMembers::text(element, "voucher_type", malformed);
    entry.effect = effect;
    entry.effectAmount = effectAmount;
    return entry;
}

ContactStatementResult readContactStatement(const json &reply)
{
    if (!reply.is_object())
        contactStatementMalformed("the body is not an object");
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object())
        contactStatementMalformed("no data object");
    ContactStatementResult result;
    // Absent entries give a statement without rows; entries of another type than a list are an
    // error.
    if (const json *entries = StrictMembers::present(*data, "entries")) {
        if (!entries->is_array())
            contactStatementMalformed("entries is not a list");
        result.entries.reserve(entries->size());
        for (const json &element : *entries)
            result.entries.push_back(readServerEntry(element));
    }
    result.closingBalance = StrictMembers::number(*data, "closing_balance", malformed);
    // The totals are the server's own figures. Summing the rows would leave refunds out, as they
    // carry 0 on both sides.
    result.totalOwed = eitherNumber(*data, "total_owed", "total_debit");
    result.totalPaid = eitherNumber(*data, "total_paid", "total_credit");
    return result;
}

struct VoucherLine
{
    double debit = 0;
    double credit = 0;
    std::optional<QString> description;
};

// One voucher of the local statement with its lines in query order.
struct VoucherGroup
{
    QString id;
    QString number;
    QString type;
    std::optional<QString> description;
    // Unix seconds, the unit in which getStatement passes its bounds to the query.
    qint64 date = 0;
    std::vector<VoucherLine> lines;
};

// Descriptions repeat across a contact's vouchers (the till writes a handful of texts), so each
// distinct one is put into Arabic once per statement.
using Localised = QHash<QString, QString>;

// Reduces a voucher to one row. The first line classified as "ar_ap" supplies the debit and credit
// as they stand; without such a line the amount comes from the line totals and the side from the
// voucher type. The balance is left to getStatement, since it depends on the rows before.
StatementEntry rowOf(const VoucherGroup &group, Localised &localised)
{
    StatementEntry entry;
    QString description;
    const auto receivable = std::find_if(group.lines.begin(), group.lines.end(), [](const VoucherLine &line) {
        return StatementDescriptionI18n::classify(line.description) == u"ar_ap";
    });
    if (receivable != group.lines.end()) {
        entry.debit = receivable->debit;
        entry.credit = receivable->credit;
        if (group.description && !group.description->isEmpty())
            description = *group.description;
        else
            description = receivable->description.value_or(QString());
    } else {
        double debits = 0;
        double credits = 0;
        for (const VoucherLine &line : group.lines) {
            debits += line.debit;
            credits += line.credit;
        }
        // Adding both sides would count a balanced voucher twice: lines of debit 100 and credit
        // 100 give an amount of 100. The credits are used only when the debits do not sum to more
        // than 0.
        const double amount = debits > 0 ? debits : credits;
        const QString side = ContactStatementRepository::classifyVoucherType(group.type);
        // The balance is debit minus credit, so an RV of 100 lowers it by 100, while an invoice, a
        // journal or an unknown type of 100 raises it.
        if (side == u"payment" || side == u"refund")
            entry.credit = amount;
        else
            entry.debit = amount;
        // Only a null description is replaced by the type's label here; an empty one stays empty.
        description = group.description ? *group.description : StatementDescriptionI18n::voucherTypeLabel(group.type);
    }
    entry.date = DateTime::fromUnixSeconds(group.date);
    entry.voucherNumber = group.number;
    auto known = localised.constFind(description);
    if (known == localised.constEnd())
        known = localised.insert(description, StatementDescriptionI18n::localize(description));
    entry.description = *known;
    entry.voucherType = group.type;
    entry.voucherId = group.id;
    return entry;
}

} // namespace

// Each flag adds one placeholder, so the caller must bind the contact, then the start if any, then
// the end if any, in that order. The inner join leaves out vouchers that have no lines.
QString ContactStatementRepository::localStatementSql(bool withStart, bool withEnd)
{
    QString sql = u"SELECT v.id, v.voucher_number, v.type, v.description, v.voucher_date,"
                  u" i.debit, i.credit, i.description"
                  u" FROM vouchers v INNER JOIN voucher_items i ON i.voucher_id = v.id"
                  u" WHERE v.contact_id = ? AND "_qs +
                  CountedVouchers::statements().where(u"v");
    if (withStart)
        sql += u" AND v.voucher_date >= ?"_qs;
    // The end is exclusive: getStatement passes the midnight after the last day, which keeps that
    // whole day in without naming its last second.
    if (withEnd)
        sql += u" AND v.voucher_date < ?"_qs;
    // Vouchers of one instant, and the lines of one voucher, in the order they were written, so
    // the receivables line taken is always the same one.
    return sql + u" ORDER BY v.voucher_date, v.rowid, i.rowid"_qs;
}

QCoro::Task<std::vector<StatementEntry>> ContactStatementRepository::getStatement(QString contactId,
                                                                                  std::optional<DateTime> dateFrom,
                                                                                  std::optional<DateTime> dateTo)
{
    // Both ends are widened to whole local days: from 10 March 15:00 to 12 March 09:00 becomes 10
    // March 00:00 up to, but not including, 13 March 00:00. An absent end leaves that side open.
    std::optional<qint64> firstSecond;
    std::optional<qint64> endSecond;
    if (dateFrom)
        firstSecond = LocalDays::startOfDay(*dateFrom).toUnixSeconds();
    if (dateTo)
        endSecond = LocalDays::nextMidnight(LocalDays::calendarDay(*dateTo)).toUnixSeconds();

    // Awaited before the read is started, so the lookup indexes are dealt with by the time the
    // query runs.
    auto indexing = m_indexes.ensure(m_scope.appDatabase());
    co_await indexing;
    auto read = m_scope.appDatabase().run([contactId, firstSecond, endSecond](SqlConnection &c) {
        SqlArgs args{contactId};
        if (firstSecond)
            args.push_back(*firstSecond);
        if (endSecond)
            args.push_back(*endSecond);
        std::vector<VoucherGroup> groups;
        // Maps a voucher id to its position in groups. A position stays valid when the vector
        // grows and moves its elements, which a pointer would not, and the vector keeps the
        // query's order, which a hash does not have.
        QHash<QString, std::size_t> byId;
        c.forEachRow(localStatementSql(firstSecond.has_value(), endSecond.has_value()), args, [&](const SqlRow &row) {
            const QString id = optionalText(row.at(0)).value_or(QString());
            auto found = byId.constFind(id);
            // The voucher's own columns repeat on each of its joined rows, so they are taken from
            // the first one and later rows only add a line.
            if (found == byId.constEnd()) {
                VoucherGroup group;
                group.id = id;
                group.number = optionalText(row.at(1)).value_or(QString());
                group.type = optionalText(row.at(2)).value_or(QString());
                group.description = optionalText(row.at(3));
                group.date = qint64(contactReal(row.at(4)));
                found = byId.insert(id, groups.size());
                groups.push_back(std::move(group));
            }
            groups[*found].lines.push_back({contactReal(row.at(5)), contactReal(row.at(6)), optionalText(row.at(7))});
        });
        return groups;
    });
    const std::vector<VoucherGroup> groups = co_await read;

    std::vector<StatementEntry> entries;
    entries.reserve(groups.size());
    // Starts at 0 on the first row returned, so with a start date it covers the chosen period
    // only. A debit of 100 followed by a credit of 40 gives balances of 100 and 60.
    double balance = 0;
    Localised localised;
    for (const VoucherGroup &group : groups) {
        StatementEntry entry = rowOf(group, localised);
        balance += entry.debit - entry.credit;
        entry.balance = balance;
        entries.push_back(std::move(entry));
    }
    co_return entries;
}

QCoro::Task<ContactBalanceSummary> ContactStatementRepository::getBalance(QString contactId)
{
    // No dates are passed, so the totals cover the same rows as the undated statement and the
    // balance agrees with that statement's last row.
    auto reading = getStatement(contactId);
    const std::vector<StatementEntry> entries = co_await reading;
    ContactBalanceSummary summary;
    for (const StatementEntry &entry : entries) {
        summary.totalDebit += entry.debit;
        summary.totalCredit += entry.credit;
    }
    summary.balance = summary.totalDebit - summary.totalCredit;
    co_return summary;
}

QCoro::Task<std::optional<QDateTime>> ContactStatementRepository::getBalanceLastUpdated(QString contactId)
{
    std::optional<QDateTime> pulled;
    // A missing or unreadable cursor only leaves this source empty; the contact's own row can
    // still give a time.
    if (const std::optional<QString> cursor = SyncTimestamps::get(m_scope.preferences(), u"contacts"_qs)) {
        if (const std::optional<DateTime> at = PullReaders::parseDate(*cursor))
            pulled = QDateTime::fromMSecsSinceEpoch(at->toMSecs(), Qt::LocalTime);
    }
    auto reading = m_scope.appDatabase().run([contactId](SqlConnection &c) -> std::optional<QDateTime> {
        const std::optional<SqlRow> row =
            c.selectFirst(QStringLiteral("SELECT updated_at FROM contacts WHERE id = ?"), {contactId});
        if (!row || isNull(row->at(0)))
            return std::nullopt;
        // The column holds seconds while the cursor is read to the millisecond; as QDateTime
        // values the two compare as instants.
        return QDateTime::fromSecsSinceEpoch(qint64(contactReal(row->at(0))), Qt::LocalTime);
    });
    const std::optional<QDateTime> edited = co_await reading;
    // With one time absent the other stands alone, and with both absent the result is empty. Only
    // when both exist can they be dereferenced for the comparison below.
    if (!pulled || !edited)
        co_return pulled ? pulled : edited;
    co_return std::max(*pulled, *edited);
}

QCoro::Task<QString> ContactStatementRepository::resolveContactServerId(QString contactId)
{
    auto found = m_scope.appDatabase().run([contactId](SqlConnection &c) {
        const std::optional<SqlRow> row =
            c.selectFirst(QStringLiteral("SELECT server_id FROM contacts WHERE id = ?"), {contactId});
        const QString serverId = row ? optionalText(row->at(0)).value_or(QString()) : QString();
        // The given id is used when the contact has no local row or its server id is null or
        // empty, so the caller gets an id to ask with in each case.
        return serverId.isEmpty() ? contactId : serverId;
    });
    co_return co_await found;
}

QCoro::Task<ContactStatementResult>
ContactStatementRepository::getStatementFromApi(QString contactId, std::optional<DateTime> dateFrom,
                                                std::optional<DateTime> dateTo,
                                                std::optional<std::chrono::milliseconds> timeLimit)
{
    auto resolving = resolveContactServerId(contactId);
    const QString id = co_await resolving;
    // Checked and encoded: a stored server id is outside input too.
    const QString path = Endpoints::withDays(Endpoints::contactStatement(id), dateFrom, dateTo);
    HttpRequest request = HttpRequest::get(path);
    request.deadline = timeLimit;
    // Holding the shared pointer across the await keeps the client alive until the response is in,
    // even if the scope lets go of it meanwhile.
    std::shared_ptr<HttpClient> client = m_scope.tenantHttpClient();
    auto asked = client->send(std::move(request));
    const HttpResponse response = co_await asked;
    const std::optional<json> body = response.json();
    // Raises the same exception as a reply of the wrong shape, so callers can handle both alike.
    if (!body)
        contactStatementMalformed("the body is not JSON");
    co_return readContactStatement(*body);
}

// Follows the order of tests in ContactStatementFilterState::classifyType, but looks at the type
// alone. rowOf picks the debit or credit side from this result, so changing only one of the two
// functions could book a row as one kind and filter it as another.
QString ContactStatementRepository::classifyVoucherType(const QString &type)
{
    const QString t = type.toUpper();
    const auto has = [&t](const char16_t *part) { return t.contains(QStringView(part)); };
    // Must stay first: PURCHASE_RETURN also contains PURCHASE and would otherwise be booked as an
    // invoice, on the debit side.
    if (has(u"RETURN") || has(u"REFUND"))
        return u"refund"_qs;
    if (t == u"RV" || t == u"PV" || t == u"CV" || has(u"PAY"))
        return u"payment"_qs;
    // POS_RV gets this far because RV has to match the whole type above, so it is booked as a
    // debit and not as a payment.
    if (has(u"INVOICE") || t == u"SALE" || has(u"SALES") || has(u"POS_RV") || has(u"PURCHASE"))
        return u"invoice"_qs;
    if (t == u"JV" || has(u"JOURNAL"))
        return u"journal"_qs;
    return u"invoice"_qs;
}
