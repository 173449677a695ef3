#pragma once

#include "core/db/date_time.h"

#include <QString>

#include <optional>

// One row of a statement, an account's or a contact's. The account statement leaves the last
// three absent: its rows open nothing.
struct StatementEntry
{
    DateTime date;
    QString voucherNumber;
    QString description;
    double debit = 0;
    double credit = 0;
    double balance = 0;
    QString voucherType;
    std::optional<QString> voucherId;
    std::optional<QString> effect;
    std::optional<double> effectAmount;
};
