/*
 * Works out the receivables and payables aging and the daily sales from the stored records at each
 * request, keeping nothing between calls. The path picks the report, and only then is the method
 * checked. Fields are read leniently, so a missing or mistyped amount counts as zero and an
 * unreadable date drops the record. Sums stay unrounded in maps ordered by contact or day and are
 * rounded to cents only as the reply is written.
 */
#include "sales_report_routes.h"

#include "change_log.h"
#include "contact_statement_routes.h"
#include "push_store.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using json = nlohmann::ordered_json;

namespace {
namespace sales_report {

double numberOf(const json &object, const char *key)
{
    const json &value = ServerApi::member(object, key);
    return value.is_number() ? value.get<double>() : 0.0;
}

double cents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// The local day of a stored date: a day as it is, a moment by where it falls here.
QDate dayOf(const json &value)
{
    if (!value.is_string())
        return {};
    const QString text = QString::fromStdString(value.get<std::string>());
    // Ten characters are read as a bare date with no time zone step, so the day cannot shift.
    if (text.size() == 10)
        return QDate::fromString(text, Qt::ISODate);
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    // A moment at 23:30 UTC belongs to the next day on a server two hours ahead. Text that is no
    // date gives an invalid QDate, which the callers test for before using it.
    return moment.isValid() ? moment.toLocalTime().date() : QDate();
}

std::string nameOf(const json &contact)
{
    const json &name = ServerApi::member(contact, "name");
    if (name.is_object())
        return name.value("en", std::string());
    return name.is_string() ? name.get<std::string>() : std::string();
}

json computedNow()
{
    return ChangeLog::timeText(QDateTime::currentDateTimeUtc()).toStdString();
}

ServerReply aging(const PushStore &store, bool receivables, const QDate &today)
{
    const char *role = receivables ? "accounts_receivable" : "accounts_payable";
    // The first account with the role wins. With none, the voucher loop below runs over an empty
    // list and the report comes out with no rows and zero totals.
    std::optional<qint64> account;
    for (const json &a : store.records(u"account"_qs)) {
        if (ServerApi::stringMember(a, "default_for") == QLatin1String(role)) {
            account = a.at("id").get<qint64>();
            break;
        }
    }
    struct Owed
    {
        double buckets[4] = {0, 0, 0, 0};
        double total = 0;
    };
    std::map<qint64, Owed> owed;
    // A payable grows on the credit side, so a supplier's credit of 100 becomes -1 * (0 - 100) =
    // 100 and both reports treat a positive sum as money owed.
    const double sign = receivables ? 1.0 : -1.0;
    for (const json &voucher : account ? store.records(u"vouchers"_qs) : std::vector<json>()) {
        if (ServerApi::stringMember(voucher, "status") != u"approved" ||
            !ContactStatementRoutes::countsInStatements(voucher))
            continue;
        const std::optional<qint64> contact = ServerApi::idOf(ServerApi::member(voucher, "contact_id"));
        const QDate day = dayOf(ServerApi::member(voucher, "voucher_date"));
        const json &lines = ServerApi::member(voucher, "voucher_items");
        if (!contact || !day.isValid() || !lines.is_array())
            continue;
        // 30 days is still the first bucket and 31 the second, 90 the third and 91 the last. A
        // voucher dated after today has a negative age and lands in the first.
        const qint64 age = day.daysTo(today);
        const int bucket = age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3;
        for (const json &line : lines) {
            if (ServerApi::idOf(ServerApi::member(line, "account_id")) != account)
                continue;
            // A payment reduces the bucket of its own voucher day, not that of the debt it
            // settles: 100 owed for 70 days and 40 paid 5 days ago give 61_90 = 100, current = -40
            // and total = 60.
            const double amount = sign * (numberOf(line, "debit") - numberOf(line, "credit"));
            owed[*contact].buckets[bucket] += amount;
            owed[*contact].total += amount;
        }
    }
    std::vector<json> rows;
    double totals[5] = {0, 0, 0, 0, 0};
    for (const auto &[id, sums] : owed) {
        const std::optional<json> contact = store.record(u"contact"_qs, id);
        const std::string kind = contact ? ServerApi::stringMember(*contact, "type").toStdString() : std::string();
        // A contact that is not in the store has an empty kind and is dropped here, so contact
        // holds a value wherever it is dereferenced below.
        if (sums.total <= 0.01 || kind != (receivables ? "customer" : "supplier"))
            continue;
        rows.push_back({{"contact_id", id},
                        {"name", nameOf(*contact)},
                        {"current", cents(sums.buckets[0])},
                        {"31_60", cents(sums.buckets[1])},
                        {"61_90", cents(sums.buckets[2])},
                        {"90_plus", cents(sums.buckets[3])},
                        {"total", cents(sums.total)}});
        // Adding the unrounded sums means the grand totals can differ by a cent from the rows:
        // three rows of 10.004 show 10.00 each but total 30.01.
        for (int b = 0; b < 4; ++b)
            totals[b] += sums.buckets[b];
        totals[4] += sums.total;
    }
    // Contacts with equal totals stay in ascending id order, the order of the map, because the
    // sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const json &a, const json &b) {
        return a.at("total").get<double>() > b.at("total").get<double>();
    });
    json list = json::array();
    for (json &row : rows)
        list.push_back(std::move(row));
    return {200, json{{"data",
                       {{"aging", std::move(list)},
                        {"grand_totals",
                         {{"current", cents(totals[0])},
                          {"31_60", cents(totals[1])},
                          {"61_90", cents(totals[2])},
                          {"90_plus", cents(totals[3])},
                          {"total", cents(totals[4])}}}}},
                      {"computed_at", computedNow()}}};
}

ServerReply dailySales(const PushStore &store, const QString &query)
{
    const QString fromText = ChangeLog::queryValue(query, u"from"_qs);
    const QString toText = ChangeLog::queryValue(query, u"to"_qs);
    const QDate from = QDate::fromString(fromText, Qt::ISODate);
    const QDate to = QDate::fromString(toText, Qt::ISODate);
    // An empty bound is allowed and leaves that side open; only text that fails to parse is
    // refused. When both are bad the error names "from".
    if ((!fromText.isEmpty() && !from.isValid()) || (!toText.isEmpty() && !to.isValid()))
        return ServerApi::fieldError(fromText.isEmpty() || from.isValid() ? "to" : "from",
                                     "The date must be in the form yyyy-mm-dd.");
    const auto within = [&](const QDate &day) {
        return day.isValid() && (!from.isValid() || day >= from) && (!to.isValid() || day <= to);
    };
    struct Day
    {
        double revenue = 0;
        qint64 sales = 0;
    };
    std::map<QDate, Day> days;
    for (const json &order : store.records(u"order"_qs)) {
        const QDate day = dayOf(ServerApi::member(order, "order_date"));
        if (!within(day) || ServerApi::stringMember(order, "order_status") == u"cancelled")
            continue;
        days[day].revenue += numberOf(order, "order_amount");
        days[day].sales += 1;
    }
    // A return counts on the day it was returned, not the day of its sale, and leaves the sales
    // count alone: a day with only a return of 25 shows -25 and 0 sales.
    for (const json &ret : store.records(u"sales-return"_qs)) {
        const QDate day = dayOf(ServerApi::member(ret, "return_date"));
        if (!within(day) || ServerApi::stringMember(ret, "status") != u"approved")
            continue;
        days[day].revenue -= numberOf(ret, "total_amount");
    }
    json daily = json::array();
    double revenue = 0;
    qint64 sales = 0;
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        daily.push_back({{"sale_date", it->first.toString(Qt::ISODate).toStdString()},
                         {"net_revenue", cents(it->second.revenue)},
                         {"voucher_count", it->second.sales}});
        revenue += it->second.revenue;
        sales += it->second.sales;
    }
    return {200, json{{"data",
                       {{"daily", std::move(daily)},
                        {"totals", {{"net_revenue", cents(revenue)}, {"voucher_count", sales}}}}},
                      {"computed_at", computedNow()}}};
}

} // namespace sales_report
} // namespace

std::optional<ServerReply> SalesReportRoutes::answer(const QByteArray &method, const QString &path,
                                                     const QString &query, const PushStore &store, const QDate &today)
{
    const bool receivables = path == u"/report/aging-receivables";
    const bool payables = path == u"/report/aging-payables";
    const bool daily = path == u"/report/daily-sales";
    if (!receivables && !payables && !daily)
        return std::nullopt;
    if (method != "GET")
        return ServerApi::methodNotAllowed();
    if (daily)
        return sales_report::dailySales(store, query);
    return sales_report::aging(store, receivables, today);
}
