/*
 * Produces trial balance data in two ways: by netting the local ledger sums account by account, or
 * by reading a server reply. Local totals and the verdict are derived from the entries, while the
 * server's are taken over without being recomputed.
 */
#include "features/reports/data/trial_balance_repository.h"

#include "features/reports/data/ledger_sums.h"
#include "features/reports/data/report_names.h"

#include <nlohmann/json.hpp>

#include <cmath>

using json = nlohmann::ordered_json;

QCoro::Task<TrialBalanceData> TrialBalanceRepository::getTrialBalance(std::optional<DateTime> from,
                                                                      std::optional<DateTime> to)
{
    auto reading = LedgerSums::read(m_scope, LedgerSums::Query{{}, from, LedgerSums::endAfterDay(to)});
    const std::vector<LedgerSums::AccountSum> sums = co_await reading;
    TrialBalanceData data;
    data.entries.reserve(sums.size());
    for (const LedgerSums::AccountSum &sum : sums) {
        TrialBalanceEntry entry{sum.code, sum.name, sum.nameAr, 0, 0};
        const double natural = sum.nature == u"debit" ? sum.debit - sum.credit : sum.credit - sum.debit;
        // An account shows on its own side unless its balance runs the other way, and zero stays
        // on its own side. A debit account with 100 debit and 130 credit has natural -30, so 30
        // goes to credit; a credit account with 50 debit and 20 credit puts 30 under debit.
        const bool debitSide = (sum.nature == u"debit") == (natural >= 0);
        (debitSide ? entry.debit : entry.credit) = std::abs(natural);
        data.totalDebit += entry.debit;
        data.totalCredit += entry.credit;
        data.entries.push_back(std::move(entry));
    }
    // The totals are sums of doubles, so rounding can part them slightly; an exact comparison
    // could call balanced books unbalanced.
    data.isBalanced = std::abs(data.totalDebit - data.totalCredit) < kReportBalanceTolerance;
    co_return data;
}

TrialBalanceData TrialBalanceRepository::parseServerResponse(const json &data)
{
    TrialBalanceData result;
    for (const json *element : LedgerSums::replyObjects(data, "entries")) {
        const ReportAccountName names = parseLocalizedName(*element);
        result.entries.push_back(TrialBalanceEntry{LedgerSums::replyCode(*element), names.shown(), names.nameAr,
                                                   LedgerSums::replyNumber(*element, "debit_balance"),
                                                   LedgerSums::replyNumber(*element, "credit_balance")});
    }
    result.totalDebit = LedgerSums::replyNumber(data, "total_debit");
    result.totalCredit = LedgerSums::replyNumber(data, "total_credit");
    const auto verdict = data.find("is_balanced");
    // A missing or non-boolean verdict reads as not balanced instead of failing.
    result.isBalanced = verdict != data.end() && verdict->is_boolean() && verdict->get<bool>();
    return result;
}
