/*
 * Works out a contact's statement afresh from the stored vouchers on each request. answer()
 * matches the path and checks the method and id, then statementOf() filters the vouchers, turns
 * each into a signed change and splits them at the "from" day. The balances are added up only
 * after sorting, as each depends on the rows before it. Nothing is written to the store.
 */
#include "contact_statement_routes.h"

#include "change_log.h"
#include "push_store.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

// A member that is missing, null or not a number counts as 0, so an incomplete voucher does not
// make the statement throw.
double memberNumber(const json &object, const char *name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

// A missing, null or non-string member reads as empty, where a plain get would throw on the wrong
// type.
std::string text(const json &object, const char *name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A voucher's contact is the contact's id, as a number or as its digits.
bool namesContact(const json &voucher, qint64 contactId)
{
    const auto it = voucher.find("contact_id");
    if (it == voucher.end())
        return false;
    if (it->is_number_integer())
        return it->get<qint64>() == contactId;
    return it->is_string() && it->get<std::string>() == std::to_string(contactId);
}

// What a voucher does to what the contact owes, by its type.
std::string effectOf(const std::string &voucherType)
{
    const QString type = QString::fromStdString(voucherType).toUpper();
    // Tested before the payments, because a type can match both: "PAYMENT_REFUND" contains "PAY"
    // but is a refund. Whatever matches neither test, an empty type included, is an invoice.
    if (type.contains(u"RETURN") || type.contains(u"REFUND"))
        return "refund";
    if (type == u"RV" || type == u"PV" || type == u"CV" || type.contains(u"PAY"))
        return "payment";
    return "invoice";
}

// A numeric "amount" wins, even when it is 0. Otherwise the debits of the items are summed: debits
// of 70 and 30 give 100. Credits are left out, since in a balanced voucher they repeat the same
// total.
double amountOf(const json &voucher)
{
    if (voucher.contains("amount") && voucher.at("amount").is_number())
        return voucher.at("amount").get<double>();
    double debits = 0;
    const auto items = voucher.find("voucher_items");
    if (items != voucher.end() && items->is_array()) {
        for (const json &item : *items)
            debits += item.is_object() ? memberNumber(item, "debit") : 0.0;
    }
    return debits;
}

ServerReply statementOf(const PushStore &store, qint64 contactId, const QString &query)
{
    if (!store.record(u"contact"_qs, contactId))
        return {404, json{{"message", "Contact not found"}}};
    // Both bounds are empty when absent, which switches their check off, and both days themselves
    // are included.
    const std::string from = ChangeLog::queryValue(query, u"from"_qs).toStdString();
    const std::string to = ChangeLog::queryValue(query, u"to"_qs).toStdString();
    struct Row
    {
        std::string day;
        json entry;
        double change;
    };
    std::vector<Row> rows;
    double opening = 0;
    for (const json &voucher : store.records(u"vouchers"_qs)) {
        if (!ContactStatementRoutes::countsInStatements(voucher) || !namesContact(voucher, contactId))
            continue;
        // Keeps the day of a longer time, "2026-03-05T10:00" becoming "2026-03-05"; in this form
        // the order of the texts is the order of the dates. A voucher without a date has an empty
        // day, which sorts before all others and falls into the opening balance when "from" is
        // given.
        const std::string day = text(voucher, "voucher_date").substr(0, 10);
        const std::string effect = effectOf(text(voucher, "type"));
        const double amount = amountOf(voucher);
        // Positive raises what the contact owes; payments and refunds lower it.
        const double change = effect == "invoice" ? amount : -amount;
        // Earlier vouchers go into the opening balance alone, without an entry and without a share
        // in the two totals.
        if (!from.empty() && day < from) {
            opening += change;
            continue;
        }
        if (!to.empty() && day > to)
            continue;
        rows.push_back({day,
                        json{{"date", day},
                             {"voucher_id", voucher.value("id", json())},
                             {"voucher_number", text(voucher, "voucher_no")},
                             {"description", text(voucher, "description")},
                             {"voucher_type", text(voucher, "type")},
                             {"effect", effect},
                             {"effect_amount", amount},
                             {"balance", 0.0}},
                        change});
    }
    // Stable, so vouchers of the same day keep the store's order and their running balances do not
    // change between requests.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.day < b.day; });
    json entries = json::array();
    double balance = opening;
    double owed = 0;
    double paid = 0;
    for (Row &row : rows) {
        // From an opening 100, an invoice of 50 and a payment of 30 give balances of 150 and 120,
        // with 50 owed and 30 paid. The totals go by the sign of the change, not the effect, so
        // closing is always opening plus owed minus paid, rounding aside.
        balance += row.change;
        (row.change >= 0 ? owed : paid) += std::abs(row.change);
        // Replaces the 0.0 put in when the row was made, which keeps the member's place in the
        // ordered object.
        row.entry["balance"] = balance;
        entries.push_back(std::move(row.entry));
    }
    return {200, json{{"data",
                       {{"entries", std::move(entries)},
                        {"opening_balance", opening},
                        {"closing_balance", balance},
                        {"total_owed", owed},
                        {"total_paid", paid}}}}};
}

} // namespace

std::optional<ServerReply> ContactStatementRoutes::answer(const QByteArray &method, const QString &path,
                                                          const QString &query, const PushStore &store)
{
    static const QRegularExpression route(u"^/contacts/([^/]+)/statement\\z"_qs);
    const QRegularExpressionMatch m = route.match(path);
    if (!m.hasMatch())
        return std::nullopt;
    if (method != "GET")
        return ServerApi::methodNotAllowed();
    // A device asks by its own id while the contact has no server id: no contact has that id here.
    if (!ServerApi::isDecimalId(m.captured(1)))
        return ServerReply{404, json{{"message", "Contact not found"}}};
    return statementOf(store, m.captured(1).toLongLong(), query);
}

QString ContactStatementRoutes::scriptPath(const QString &contactId)
{
    // Carries the "/api/v1" prefix, which the path matched in answer() does not have.
    return u"/api/v1/contacts/"_qs + contactId + u"/statement"_qs;
}

bool ContactStatementRoutes::countsInStatements(const json &voucher)
{
    // Compared exactly, in lower case; a voucher without a status reads as empty and does not
    // count.
    const std::string status = text(voucher, "status");
    if (status != "approved" && status != "posted")
        return false;
    for (const char *link : {"reverse_of_id", "reversed_by_voucher_id", "reversed_at"}) {
        const auto it = voucher.find(link);
        // A link that is present but null is the same as none: "reversed_at": null still counts,
        // while any other value in one of the three leaves the voucher out.
        if (it != voucher.end() && !it->is_null())
            return false;
    }
    return true;
}
