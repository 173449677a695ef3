/*
 * Fills the same ProfitLossData by two paths: from the local books, where LedgerSums gives the
 * sums per account and the amounts and totals are worked out here, or from a server reply, whose
 * lines and totals are copied.
 */
#include "features/reports/data/profit_loss_repository.h"

#include "features/reports/data/ledger_sums.h"
#include "features/reports/data/report_names.h"

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// The shown name falls back to the Arabic one, while nameAr is passed on as well. A row with no
// amount stays in the list with 0; an amount of another kind throws.
std::vector<ProfitLossEntry> replyEntries(const json &data, const char *key)
{
    std::vector<ProfitLossEntry> entries;
    for (const json *element : LedgerSums::replyObjects(data, key)) {
        const ReportAccountName names = parseLocalizedName(*element);
        entries.push_back(ProfitLossEntry{LedgerSums::replyCode(*element), names.shown(), names.nameAr,
                                          LedgerSums::replyNumber(*element, "amount")});
    }
    return entries;
}

} // namespace

QCoro::Task<ProfitLossData> ProfitLossRepository::getProfitLoss(std::optional<DateTime> from,
                                                                std::optional<DateTime> to)
{
    auto reading = LedgerSums::read(m_scope, LedgerSums::Query{{u"revenue"_qs, u"expense"_qs}, from,
                                                               LedgerSums::endAfterDay(to),
                                                               LedgerSums::Order::byTypeThenCode});
    const std::vector<LedgerSums::AccountSum> sums = co_await reading;
    ProfitLossData data;
    for (const LedgerSums::AccountSum &sum : sums) {
        // The query asks for two types only, so a row that is not revenue is an expense.
        const bool revenue = sum.type == u"revenue";
        // Revenue with 500 credit and 120 debit gives 380; an expense with 200 debit and 250
        // credit gives -50 and lowers the total expenses. The amount joins its total before the
        // entry is moved into its list.
        ProfitLossEntry entry{sum.code, sum.name, sum.nameAr, revenue ? sum.credit - sum.debit : sum.debit - sum.credit};
        (revenue ? data.totalRevenue : data.totalExpenses) += entry.amount;
        (revenue ? data.revenues : data.expenses).push_back(std::move(entry));
    }
    // With the two amounts above the net is 380 - (-50) = 430.
    data.netProfit = data.totalRevenue - data.totalExpenses;
    co_return data;
}

ProfitLossData ProfitLossRepository::parseServerResponse(const json &data)
{
    ProfitLossData result;
    result.revenues = replyEntries(data, "revenue_accounts");
    result.expenses = replyEntries(data, "expense_accounts");
    result.totalRevenue = LedgerSums::replyNumber(data, "total_revenue");
    result.totalExpenses = LedgerSums::replyNumber(data, "total_expenses");
    result.netProfit = LedgerSums::replyNumber(data, "net_profit");
    return result;
}
