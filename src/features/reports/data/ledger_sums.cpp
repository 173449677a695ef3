/*
 * Builds and runs one select of debit and credit sums per account over the local vouchers, and
 * holds the small readers that the ledger reports use on a server reply. The select's text and its
 * bound values are made in two places that must agree, since the date bounds are bare
 * placeholders. A reply value of the wrong kind ends in one exception type, whichever reader meets
 * it.
 */
#include "features/reports/data/ledger_sums.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_value.h"
#include "core/utils/local_days.h"
#include "core/utils/strict_members.h"
#include "features/vouchers/data/counted_vouchers.h"

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// Also handed to StrictMembers::number as its failure callback, so a bad number and a bad list
// raise the same exception.
[[noreturn]] void refuseReply(const std::string &what)
{
    throw LedgerReportReplyException("ledger report reply: " + what);
}

} // namespace

QString LedgerSums::sql(const Query &query)
{
    QString dates;
    if (query.from)
        dates += u" AND v.voucher_date >= ?"_qs;
    if (query.endBefore)
        dates += u" AND v.voucher_date < ?"_qs;
    QString types;
    if (!query.types.isEmpty()) {
        QStringList quoted;
        for (const QString &type : query.types)
            quoted << u'\'' + type + u'\'';
        // Two types give " AND a.type IN ('revenue', 'expense')"; with none the clause is left
        // out, because an empty list would match no account.
        types = u" AND a.type IN ("_qs + quoted.join(u", "_qs) + u')';
    }
    // Types sort as text, so "expense" rows come before "revenue" rows.
    const QString order =
        query.order == Order::byCode ? u"a.code ASC"_qs : u"a.type ASC, a.code ASC"_qs;
    // The last filter tests the two sums and not their difference: an account with 50 debit and 50
    // credit still comes back, with a net of 0. COALESCE turns the NULL that SUM gives for
    // all-NULL amounts into 0.
    return u"SELECT a.code AS account_code, a.name AS account_name, a.name_ar AS account_name_ar, "
           "a.type AS account_type, a.nature AS account_nature, s.debit AS voucher_debit, "
           "s.credit AS voucher_credit FROM ("
           "SELECT vi.account_id AS account_id, COALESCE(SUM(vi.debit), 0) AS debit, "
           "COALESCE(SUM(vi.credit), 0) AS credit FROM voucher_items vi "
           "JOIN vouchers v ON v.id = vi.voucher_id WHERE "_qs +
           CountedVouchers::reports().where(u"v") + dates +
           u" GROUP BY vi.account_id) s JOIN accounts a ON a.id = s.account_id WHERE a.is_parent = 0"_qs + types +
           u" AND (s.debit > 0 OR s.credit > 0) ORDER BY "_qs + order;
}

QCoro::Task<std::vector<LedgerSums::AccountSum>> LedgerSums::read(AppScope &scope, Query query)
{
    // The values are pushed in the order sql() writes its placeholders, under the same two
    // conditions; changing one side alone would bind a date to the wrong bound.
    SqlArgs args;
    if (query.from)
        args.push_back(query.from->toUnixSeconds());
    if (query.endBefore)
        args.push_back(query.endBefore->toUnixSeconds());
    auto reading = scope.appDatabase().rawSelect(sql(query), std::move(args));
    const SqlRows rows = co_await reading;
    std::vector<AccountSum> sums;
    sums.reserve(rows.size());
    for (const SqlRow &row : rows) {
        AccountSum sum;
        sum.code = row.text(u"account_code");
        sum.name = row.text(u"account_name");
        // A NULL name stays unset, which keeps it apart from an empty one.
        if (!isNull(row.value(u"account_name_ar")))
            sum.nameAr = row.text(u"account_name_ar");
        sum.type = row.text(u"account_type");
        sum.nature = row.text(u"account_nature");
        sum.debit = row.real(u"voucher_debit");
        sum.credit = row.real(u"voucher_credit");
        sums.push_back(std::move(sum));
    }
    co_return sums;
}

std::optional<DateTime> LedgerSums::endAfterDay(const std::optional<DateTime> &to)
{
    if (!to)
        return std::nullopt;
    // The day is taken after the change to local time. An end of 31 March 09:15 local gives 1
    // April 00:00, which the select compares with "<".
    return LocalDays::nextMidnight(LocalDays::calendarDay(to->toLocal()));
}

double LedgerSums::replyNumber(const json &object, const char *key)
{
    return StrictMembers::number(object, key, refuseReply);
}

std::vector<const json *> LedgerSums::replyObjects(const json &object, const char *key)
{
    std::vector<const json *> objects;
    const json *list = StrictMembers::present(object, key);
    if (!list)
        return objects;
    if (!list->is_array())
        refuseReply(std::string(key) + " is not a list");
    // The pointers lead into the caller's document, so they hold only while it lives unchanged.
    for (const json &element : *list)
        if (element.is_object())
            objects.push_back(&element);
    return objects;
}

QString LedgerSums::replyCode(const json &object)
{
    const json *code = StrictMembers::present(object, "account_code");
    if (!code)
        return QString();
    if (code->is_string())
        return QString::fromStdString(code->get<std::string>());
    // A code sent as the number 1010 becomes "1010". Texts are handled above because dump() would
    // put quotes around them.
    return QString::fromStdString(code->dump());
}
