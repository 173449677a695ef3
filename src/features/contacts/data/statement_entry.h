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

    // What the row stands for, as its card shows it and the statement filter weighs it: the
    // server's effect amount, else the debit when above zero, else the credit.
    double shownAmount() const { return effectAmount ? *effectAmount : debit > 0 ? debit : credit; }
};
