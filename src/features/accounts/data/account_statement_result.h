#pragma once

#include "features/contacts/data/statement_entry.h"

#include <QString>

#include <vector>

// What the statement screen shows of one account. The account's texts come only with the
// server's statement; a default-made result is the empty statement.
struct AccountStatementResult
{
    std::vector<StatementEntry> entries;
    double openingBalance = 0;
    double closingBalance = 0;
    double totalDebit = 0;
    double totalCredit = 0;
    QString accountName;
    QString accountCode;
    QString accountType;
    QString accountNature;
    // The statement is empty because the server could not be asked or did not answer in shape,
    // not because it has no lines: the screen says so and offers to ask again.
    bool serverFailed = false;
};
