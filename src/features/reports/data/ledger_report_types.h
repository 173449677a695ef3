#pragma once

#include <QString>

#include <optional>
#include <vector>

// The figures of the three ledger reports, the same whether the device computed them or the
// server sent them.

// An account's balance on the side where it falls: at most one of debit and credit is above 0.
struct TrialBalanceEntry
{
    QString accountCode;
    QString accountName;
    std::optional<QString> accountNameAr;
    double debit = 0;
    double credit = 0;
};

struct TrialBalanceData
{
    std::vector<TrialBalanceEntry> entries;
    double totalDebit = 0;
    double totalCredit = 0;
    bool isBalanced = true;
};

struct ProfitLossEntry
{
    QString accountCode;
    QString accountName;
    std::optional<QString> accountNameAr;
    double amount = 0;
};

struct ProfitLossData
{
    std::vector<ProfitLossEntry> revenues;
    std::vector<ProfitLossEntry> expenses;
    double totalRevenue = 0;
    double totalExpenses = 0;
    // Negative for a loss.
    double netProfit = 0;
};

// An account's balance in its section's natural sign.
struct BalanceSheetEntry
{
    QString accountCode;
    QString accountName;
    std::optional<QString> accountNameAr;
    double balance = 0;
};

struct BalanceSheetData
{
    std::vector<BalanceSheetEntry> assets;
    std::vector<BalanceSheetEntry> liabilities;
    std::vector<BalanceSheetEntry> equity;
    double totalAssets = 0;
    double totalLiabilities = 0;
    // The equity lines and the net profit.
    double totalEquity = 0;
    double netProfit = 0;
    bool isBalanced = true;
};

// Two totals are the same when they differ by less than this.
inline constexpr double kReportBalanceTolerance = 0.01;
