#pragma once

#include "accounts_table.h"
#include "core/db/date_time.h"
#include "features/vouchers/data/voucher_item_input.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class AccountRepository;
class VoucherRepository;

// The accounts a quick receipt or payment offers as its cash side, each the active account of
// its role or none (the screen then leaves the choice to the user).
struct QuickVoucherAccounts
{
    std::optional<Account> cash;      // "main_cash"
    std::optional<Account> bank;      // "bank"
    std::optional<Account> pettyCash; // "petty_cash"
};

// Read afresh each time a quick screen opens, so an account given a role since is offered.
QCoro::Task<QuickVoucherAccounts> readQuickVoucherAccounts(AccountRepository &accounts);

struct QuickVoucherAccount
{
    QString id;
    // As the screen showed it; stored on the line.
    QString name;
};

// One amount between the cash side (source) and the account it comes from or goes to.
struct QuickVoucher
{
    QString type; // "RV" receives into the source, anything else ("PV") pays out of it
    DateTime date;
    double amount = 0;
    QuickVoucherAccount source;
    QuickVoucherAccount counterpart;
    std::optional<QString> narration;
    std::optional<QString> contactId;
    bool autoApprove = false;
};

// The two lines, the debit first: a receipt debits the source, a payment the counterpart.
std::vector<VoucherItemInput> quickVoucherLines(const QuickVoucher &voucher);

// What a quick voucher asks of the books: the draft's creation, as VoucherRepository::create,
// and its approval.
struct QuickVoucherBooks
{
    std::function<QCoro::Task<QString>(std::optional<QString> description, std::vector<VoucherItemInput> lines,
                                       QString type, DateTime date, std::optional<QString> contactId)>
        create;
    std::function<QCoro::Task<void>(QString id)> approve;

    static QuickVoucherBooks of(VoucherRepository &repository);
};

// The draft was written but its approval failed: the caller must not draft it again, and can
// send the user to the draft, where the approval can be tried once more. what() is the text of
// the approval's own failure, which rethrowOriginal() throws again as it was.
class QuickVoucherApprovalFailed : public std::runtime_error
{
public:
    QuickVoucherApprovalFailed(QString draftId, std::exception_ptr original, const std::string &what);
    const QString &draftId() const { return m_draftId; }
    [[noreturn]] void rethrowOriginal() const { std::rethrow_exception(m_original); }

private:
    QString m_draftId;
    std::exception_ptr m_original;
};

// Drafts the voucher and, when asked, approves it. Returns its local id. An amount that is not
// a positive number throws VoucherValidationException "Amount must be greater than 0" before
// anything is numbered or written; a failure of the draft passes through unchanged; a failed
// approval throws QuickVoucherApprovalFailed with the draft's id, the voucher left a draft.
QCoro::Task<QString> createQuickVoucher(QuickVoucherBooks books, QuickVoucher voucher);
QCoro::Task<QString> createQuickVoucher(VoucherRepository &repository, QuickVoucher voucher);
