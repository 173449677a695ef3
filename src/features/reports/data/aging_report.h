#pragma once

#include <QString>

#include <vector>

// Whose debts an aging report lists: the customers' (what they owe the shop) or the suppliers'
// (what the shop owes them).
enum class AgingType { receivables, payables };

// One contact's outstanding amount by the age of the vouchers behind it; positive when the
// contact owes the shop (receivables) or the shop owes the contact (payables).
struct AgingEntry
{
    QString contactName;
    double current = 0;
    double days31To60 = 0;
    double days61To90 = 0;
    double over90 = 0;
    double total = 0;
};

struct AgingReportData
{
    AgingType type = AgingType::receivables;
    std::vector<AgingEntry> entries;
    double currentTotal = 0;
    double days31To60Total = 0;
    double days61To90Total = 0;
    double over90Total = 0;
    double grandTotal = 0;
};
