/*
 * Applies voucher lines to account balances, one read and one write per line, on the caller's
 * connection. change gives the signed movement of a line and post multiplies it by the direction,
 * so the same lines posted with +1 and then -1 cancel out, rounding aside.
 */
#include "features/vouchers/data/voucher_posting.h"

#include "accounts_table.h"
#include "core/db/sql_connection.h"

#include <QDebug>

double VoucherPosting::change(const QString &nature, double debit, double credit)
{
    // A debit of 100 gives +100 on a debit account and -100 on a credit one.
    return nature == u"debit" ? debit - credit : credit - debit;
}

void VoucherPosting::post(SqlConnection &c, const std::vector<VoucherItem> &lines, int direction, CashWarning warning)
{
    for (const VoucherItem &line : lines) {
        if (line.debit == 0 && line.credit == 0)
            continue;
        // Read afresh for each line: two lines of +10 and +20 on an account at 50 must give 60,
        // then 80, which a balance read once beforehand would miss.
        const std::optional<Account> account =
            c.selectSingle<AccountsTable>(QStringLiteral("id = ?"), {line.accountId});
        if (!account)
            continue;
        const double moved = direction * change(account->nature, line.debit, line.credit);
        const double balance = account->currentBalance + moved;
        if (account->code.startsWith(u"111") && balance < -0.001) {
            if (warning == CashWarning::sale)
                qWarning().noquote() << u"VoucherRepo: WARNING cash account %1 would go negative: %2 "
                                        u"(skipping balance check for POS)"_qs.arg(account->code)
                                            .arg(balance);
            else if (warning == CashWarning::approval)
                qWarning().noquote() << u"VoucherRepo: local balance shows negative for %1 (local=%2, change=%3) "
                                        u"— proceeding; server is authoritative."_qs.arg(account->code)
                                            .arg(account->currentBalance)
                                            .arg(moved);
        }
        AccountsCompanion write;
        write.currentBalance = balance;
        write.synced = false;
        c.update(write, QStringLiteral("id = ?"), {account->id});
    }
}
