/*
 * Builds a balance sheet in two ways that share only the result type: from the summed lines of the
 * local ledger, or from a server reply. The local way turns each account's sum to the side its
 * type normally stands on, then derives profit, total equity and the balance verdict itself. The
 * server way takes totals, profit and verdict as sent, so a total there can differ from the sum of
 * its rows.
 */
#include "features/reports/data/balance_sheet_repository.h"

#include "core/utils/local_days.h"
#include "features/reports/data/ledger_sums.h"
#include "features/reports/data/report_names.h"

#include <nlohmann/json.hpp>

#include <cmath>

using json = nlohmann::ordered_json;

namespace {

std::vector<BalanceSheetEntry> replySection(const json &data, const char *key)
{
    std::vector<BalanceSheetEntry> entries;
    for (const json *element : LedgerSums::replyObjects(data, key)) {
        const ReportAccountName names = parseLocalizedName(*element);
        entries.push_back(BalanceSheetEntry{LedgerSums::replyCode(*element), names.shown(), names.nameAr,
                                            LedgerSums::replyNumber(*element, "balance")});
    }
    return entries;
}

} // namespace

QCoro::Task<BalanceSheetData> BalanceSheetRepository::getBalanceSheet(std::optional<QDate> asOf)
{
    LedgerSums::Query query{{u"asset"_qs, u"liability"_qs, u"equity"_qs, u"revenue"_qs, u"expense"_qs},
                            std::nullopt, std::nullopt, LedgerSums::Order::byTypeThenCode};
    // The bound is exclusive: as of 31 March it is the midnight that opens 1 April, so vouchers
    // late on the last day still count.
    if (asOf)
        query.endBefore = LocalDays::nextMidnight(*asOf);
    auto reading = LedgerSums::read(m_scope, std::move(query));
    const std::vector<LedgerSums::AccountSum> sums = co_await reading;
    BalanceSheetData data;
    double equity = 0;
    double revenue = 0;
    double expense = 0;
    for (const LedgerSums::AccountSum &sum : sums) {
        // Credit less debit suits liabilities and equity; an asset replaces it below before it is
        // summed or stored.
        BalanceSheetEntry entry{sum.code, sum.name, sum.nameAr, sum.credit - sum.debit};
        if (sum.type == u"asset") {
            entry.balance = sum.debit - sum.credit;
            data.totalAssets += entry.balance;
            data.assets.push_back(std::move(entry));
        } else if (sum.type == u"liability") {
            data.totalLiabilities += entry.balance;
            data.liabilities.push_back(std::move(entry));
        } else if (sum.type == u"equity") {
            equity += entry.balance;
            data.equity.push_back(std::move(entry));
        } else if (sum.type == u"revenue") {
            revenue += sum.credit - sum.debit;
        } else {
            expense += sum.debit - sum.credit;
        }
    }
    data.netProfit = revenue - expense;
    // Profit joins the total but gets no row in the equity list. With assets 1000, liabilities
    // 400, equity accounts 500, revenue 300 and expense 200, profit is 100 and total equity 600,
    // so both sides are 1000.
    data.totalEquity = equity + data.netProfit;
    // Sums of doubles seldom match to the last bit, so a difference below the tolerance still
    // counts as balanced.
    data.isBalanced =
        std::abs(data.totalAssets - (data.totalLiabilities + data.totalEquity)) < kReportBalanceTolerance;
    co_return data;
}

BalanceSheetData BalanceSheetRepository::parseServerResponse(const json &data)
{
    BalanceSheetData result;
    result.assets = replySection(data, "asset_accounts");
    result.liabilities = replySection(data, "liability_accounts");
    result.equity = replySection(data, "equity_accounts");
    result.totalAssets = LedgerSums::replyNumber(data, "total_assets");
    result.totalLiabilities = LedgerSums::replyNumber(data, "total_liabilities");
    result.totalEquity = LedgerSums::replyNumber(data, "total_equity");
    result.netProfit = LedgerSums::replyNumber(data, "net_profit");
    const auto verdict = data.find("is_balanced");
    // The type is checked before get<bool>, which throws on a value that is not a boolean.
    result.isBalanced = verdict != data.end() && verdict->is_boolean() && verdict->get<bool>();
    return result;
}
