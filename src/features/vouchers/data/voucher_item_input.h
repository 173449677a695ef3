#pragma once

#include <QString>

#include <optional>

// One line handed to a voucher's creation. Lines are not checked one by one: only the totals are.
struct VoucherItemInput
{
    QString accountId;
    // The name shown when the account was chosen; stored on the line.
    QString accountName;
    double debit = 0;
    double credit = 0;
    std::optional<QString> description;
    std::optional<QString> costCenterId;
};
