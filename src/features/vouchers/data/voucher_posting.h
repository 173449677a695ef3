#pragma once

#include "vouchers_table.h"

#include <QString>

#include <vector>

class SqlConnection;

// How a voucher line moves its account's balance: by debit less credit on an account of debit
// nature, by credit less debit on any other. Every ledger operation posts through here.
class VoucherPosting
{
public:
    // What a cash account (code "111…") going below zero logs; the balance is written anyway.
    enum class CashWarning {
        none,
        // A sale's voucher booked on the device.
        sale,
        // An approval: the server holds the true balance.
        approval,
    };

    static double change(const QString &nature, double debit, double credit);

    // Inside the caller's transaction: adds direction (+1 to post, -1 to undo) times each line's
    // change to its account's current_balance and marks the account unsynced. Lines of no amount
    // and lines whose account is gone move nothing.
    static void post(SqlConnection &c, const std::vector<VoucherItem> &lines, int direction,
                     CashWarning warning = CashWarning::none);
};
