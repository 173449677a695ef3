/*
 * Computes the trial balance, the profit and loss and the balance sheet afresh on each request,
 * reading the store and writing nothing to it. A request goes from answer, which picks the report
 * by path, to movedAccounts, which sums the debits and credits of the counted voucher lines per
 * leaf account. Each report then turns those two sums into one signed balance, by the account's
 * nature or type, and adds up its totals. The small readers give empty text or 0 for a missing or
 * mistyped member, so an absent amount adds nothing.
 */
#include "ledger_report_routes.h"

#include "change_log.h"
#include "push_store.h"

#include <QDateTime>
#include <QSet>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

std::string textOf(const json &object, const char *name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double numberOf(const json &object, const char *name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Reads an id stored as a whole number or as decimal text; 0 stands for no id, and is also what
// unreadable text gives.
qint64 idOf(const json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end())
        return 0;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>()).toLongLong();
    return 0;
}

bool counts(const json &voucher)
{
    if (textOf(voucher, "status") != "approved")
        return false;
    // A link that is present but null counts as unset; any other value drops the voucher. Leaving
    // out both the reversal and the voucher it reverses means the pair moves no account.
    for (const char *link : {"reverse_of_id", "reversed_by_voucher_id", "reversed_at"}) {
        const auto it = voucher.find(link);
        if (it != voucher.end() && !it->is_null())
            return false;
    }
    return true;
}

// The account stays null while the sums gather by id and is filled in only for those that become
// rows.
struct Moved
{
    json account;
    double debit = 0;
    double credit = 0;
};

// Each leaf account's counted lines dated from `from` to `to` (either empty: open), by code.
std::vector<Moved> movedAccounts(const PushStore &store, const std::string &from, const std::string &to)
{
    const std::vector<json> accounts = store.records(u"account"_qs);
    // An account that another names as its parent gets no row, even when voucher lines post to it
    // directly.
    QSet<qint64> parents;
    for (const json &account : accounts)
        if (const qint64 parent = idOf(account, "parent_id"))
            parents.insert(parent);
    std::map<qint64, Moved> moved;
    for (const json &voucher : store.records(u"vouchers"_qs)) {
        if (!counts(voucher))
            continue;
        // Text comparison puts yyyy-MM-dd days in calendar order, and the cut to ten characters
        // keeps a voucher stamped 2025-03-31T18:00 within a "to" of 2025-03-31. A voucher without
        // a date sorts before every day, so a "from" drops it while a lone "to" keeps it.
        const std::string day = textOf(voucher, "voucher_date").substr(0, 10);
        if ((!from.empty() && day < from) || (!to.empty() && day > to))
            continue;
        const auto items = voucher.find("voucher_items");
        if (items == voucher.end() || !items->is_array())
            continue;
        for (const json &item : *items) {
            if (!item.is_object())
                continue;
            // Indexing creates a zeroed entry on an account's first line. Lines naming an unknown
            // account are summed too but reach no report, because the rows are drawn from the
            // account records.
            Moved &sum = moved[idOf(item, "account_id")];
            sum.debit += numberOf(item, "debit");
            sum.credit += numberOf(item, "credit");
        }
    }
    std::vector<Moved> rows;
    for (const json &account : accounts) {
        const qint64 id = idOf(account, "id");
        const auto found = moved.find(id);
        // An account debited 100 and credited 100 stays, with a balance of 0; only one with no
        // positive sum on either side is dropped.
        if (parents.contains(id) || found == moved.end() || (found->second.debit <= 0 && found->second.credit <= 0))
            continue;
        found->second.account = account;
        rows.push_back(found->second);
    }
    // Codes compare as text, so "1000" comes before "200"; equal codes keep the store's order.
    std::stable_sort(rows.begin(), rows.end(), [](const Moved &a, const Moved &b) {
        return textOf(a.account, "code") < textOf(b.account, "code");
    });
    return rows;
}

json named(const Moved &row)
{
    const json &account = row.account;
    return json{{"account_id", account.value("id", json())},
                {"account_code", textOf(account, "code")},
                {"account_name", account.value("name", json())},
                {"account_type", textOf(account, "type")}};
}

json withTime(json data)
{
    return json{{"data", std::move(data)},
                {"computed_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()}};
}

ServerReply trialBalance(const PushStore &store, const std::string &from, const std::string &to)
{
    json entries = json::array();
    double debits = 0;
    double credits = 0;
    for (const Moved &row : movedAccounts(store, from, to)) {
        const bool debitNature = textOf(row.account, "nature") == "debit";
        const double natural = debitNature ? row.debit - row.credit : row.credit - row.debit;
        // A negative natural balance moves to the opposite column as a positive amount. A
        // debit-nature account with 100 debited and 150 credited has a natural balance of -50, so
        // it shows 50 under credit_balance.
        const bool debitSide = debitNature == (natural >= 0);
        json entry = named(row);
        entry["debit_balance"] = debitSide ? std::abs(natural) : 0.0;
        entry["credit_balance"] = debitSide ? 0.0 : std::abs(natural);
        debits += entry["debit_balance"].get<double>();
        credits += entry["credit_balance"].get<double>();
        entries.push_back(std::move(entry));
    }
    // The totals are floating-point sums, so a difference below 0.01 still passes as balanced.
    return {200, withTime(json{{"entries", std::move(entries)},
                               {"total_debit", debits},
                               {"total_credit", credits},
                               {"is_balanced", std::abs(debits - credits) < 0.01}})};
}

ServerReply profitLoss(const PushStore &store, const std::string &from, const std::string &to)
{
    json revenues = json::array();
    json expenses = json::array();
    double revenue = 0;
    double expense = 0;
    for (const Moved &row : movedAccounts(store, from, to)) {
        const std::string type = textOf(row.account, "type");
        if (type != "revenue" && type != "expense")
            continue;
        json entry = named(row);
        // Each type is measured on the side that raises it: an expense debited 500 and credited 50
        // gives 450. More on the other side gives a negative amount, which lowers the total.
        const double amount = type == "revenue" ? row.credit - row.debit : row.debit - row.credit;
        entry["amount"] = amount;
        (type == "revenue" ? revenue : expense) += amount;
        (type == "revenue" ? revenues : expenses).push_back(std::move(entry));
    }
    return {200, withTime(json{{"revenue_accounts", std::move(revenues)},
                               {"expense_accounts", std::move(expenses)},
                               {"total_revenue", revenue},
                               {"total_expenses", expense},
                               {"net_profit", revenue - expense}})};
}

ServerReply balanceSheet(const PushStore &store, const std::string &asOf)
{
    json sections = {{"asset", json::array()}, {"liability", json::array()}, {"equity", json::array()}};
    std::map<std::string, double> totals;
    // No first day is passed, so balances build up from the earliest voucher through asOf.
    for (const Moved &row : movedAccounts(store, {}, asOf)) {
        const std::string type = textOf(row.account, "type");
        const double balance = type == "asset" || type == "expense" ? row.debit - row.credit : row.credit - row.debit;
        totals[type] += balance;
        // Revenue and expense accounts have no section of their own, but their totals are still
        // needed for the net profit below.
        if (sections.contains(type)) {
            json entry = named(row);
            entry["balance"] = balance;
            sections[type].push_back(std::move(entry));
        }
    }
    // The profit not yet booked to equity is added to it, or the sheet could not balance. With
    // assets 1000, liabilities 300, equity accounts 500, revenue 400 and expenses 200, net is 200,
    // equity becomes 700, and 1000 - 300 - 700 leaves 0.
    const double net = totals["revenue"] - totals["expense"];
    const double equity = totals["equity"] + net;
    return {200, withTime(json{{"asset_accounts", std::move(sections["asset"])},
                               {"liability_accounts", std::move(sections["liability"])},
                               {"equity_accounts", std::move(sections["equity"])},
                               {"total_assets", totals["asset"]},
                               {"total_liabilities", totals["liability"]},
                               {"total_equity", equity},
                               {"net_profit", net},
                               {"is_balanced", std::abs(totals["asset"] - totals["liability"] - equity) < 0.01}})};
}

} // namespace

std::optional<ServerReply> LedgerReportRoutes::answer(const QByteArray &method, const QString &path,
                                                      const QString &query, const PushStore &store)
{
    // The path is tested before the method, so a foreign path yields nothing whatever its method,
    // and only a known report refuses a method other than GET.
    const bool known =
        path == u"/report/trial-balance" || path == u"/report/profit-loss-v2" || path == u"/report/balance-sheet";
    if (!known)
        return std::nullopt;
    if (method != "GET")
        return ServerApi::methodNotAllowed();
    const std::string from = ChangeLog::queryValue(query, u"from"_qs).toStdString();
    const std::string to = ChangeLog::queryValue(query, u"to"_qs).toStdString();
    if (path == u"/report/trial-balance")
        return trialBalance(store, from, to);
    if (path == u"/report/profit-loss-v2")
        return profitLoss(store, from, to);
    // Reached for whichever known path has no branch above, so a path added to the list needs its
    // own branch before this line.
    return balanceSheet(store, ChangeLog::queryValue(query, u"as_of"_qs).toStdString());
}
