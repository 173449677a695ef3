#pragma once

#include "features/contacts/data/statement_entry.h"

#include <QDateTime>

#include <optional>
#include <vector>

// A contact's balance: total debit less total credit (or the server's closing balance), with
// the two totals it comes from.
struct ContactBalanceSummary
{
    double balance = 0;
    double totalDebit = 0;
    double totalCredit = 0;
};

// The server's statement of one contact, rows in the server's order.
struct ContactStatementResult
{
    std::vector<StatementEntry> entries;
    double closingBalance = 0;
    double totalOwed = 0;
    double totalPaid = 0;
};

// The statement's period: both ends given (local date-times; the whole last day counts), or
// none for the whole history.
struct StatementPeriod
{
    QDateTime start;
    QDateTime end;
    bool operator==(const StatementPeriod &) const = default;
};
