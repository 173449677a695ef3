/*
 * Books a voucher of two lines from a single amount. quickVoucherLines puts the amount on a debit
 * and a credit, createQuickVoucher saves both as a draft and, if asked, approves it by the id the
 * save returned. It reaches storage only through the two callables of QuickVoucherBooks, which the
 * overload taking a repository binds to that repository.
 */
#include "features/vouchers/providers/quick_voucher_providers.h"

#include "features/accounts/data/account_repository.h"
#include "features/vouchers/data/voucher_exceptions.h"
#include "features/vouchers/data/voucher_repository.h"

#include "core/utils/current_error.h"

#include <cmath>

// The lookups run one after another, and one that throws ends the read with no partial result.
QCoro::Task<QuickVoucherAccounts> readQuickVoucherAccounts(AccountRepository &accounts)
{
    QuickVoucherAccounts found;
    auto cash = accounts.getDefaultAccount(u"main_cash"_qs);
    found.cash = co_await cash;
    auto bank = accounts.getDefaultAccount(u"bank"_qs);
    found.bank = co_await bank;
    auto pettyCash = accounts.getDefaultAccount(u"petty_cash"_qs);
    found.pettyCash = co_await pettyCash;
    co_return found;
}

std::vector<VoucherItemInput> quickVoucherLines(const QuickVoucher &voucher)
{
    // An "RV" of 50 debits the source 50 and credits the counterpart 50; any other type swaps the
    // two accounts.
    const bool receipt = voucher.type == u"RV";
    const QuickVoucherAccount &debited = receipt ? voucher.source : voucher.counterpart;
    const QuickVoucherAccount &credited = receipt ? voucher.counterpart : voucher.source;
    VoucherItemInput debit{debited.id, debited.name, voucher.amount, 0, voucher.narration, std::nullopt};
    VoucherItemInput credit{credited.id, credited.name, 0, voucher.amount, voucher.narration, std::nullopt};
    return {std::move(debit), std::move(credit)};
}

QuickVoucherApprovalFailed::QuickVoucherApprovalFailed(QString draftId, std::exception_ptr original,
                                                       const std::string &what)
    : std::runtime_error(what), m_draftId(std::move(draftId)), m_original(std::move(original))
{
}

// Both callables hold the repository by reference, so it must outlive the books and every task
// started from them.
QuickVoucherBooks QuickVoucherBooks::of(VoucherRepository &repository)
{
    return {[&repository](std::optional<QString> description, std::vector<VoucherItemInput> lines, QString type,
                          DateTime date, std::optional<QString> contactId) {
                return repository.create(std::move(description), std::move(lines), std::move(type), date,
                                         std::move(contactId));
            },
            [&repository](QString id) { return repository.approveVoucher(std::move(id)); }};
}

QCoro::Task<QString> createQuickVoucher(QuickVoucherBooks books, QuickVoucher voucher)
{
    // NaN compares false both ways, so it is refused here as well as 0 and below; infinity
    // would leave balances no later entry can correct.
    if (!(voucher.amount > 0) || !std::isfinite(voucher.amount))
        throw VoucherValidationException(u"Amount must be greater than 0"_qs);
    auto created =
        books.create(voucher.narration, quickVoucherLines(voucher), voucher.type, voucher.date, voucher.contactId);
    const QString id = co_await created;
    if (!voucher.autoApprove)
        co_return id;
    // The draft is already saved here, so an approval error is wrapped with its id instead of
    // passing through bare; the caller can then find the draft rather than create a second one.
    std::exception_ptr failure;
    QString failureText;
    try {
        auto approved = books.approve(id);
        co_await approved;
    } catch (...) {
        // std::current_exception gives the error only while it is being handled, so it is kept
        // here for the throw after the block.
        failure = std::current_exception();
        failureText = currentError();
    }
    if (failure)
        throw QuickVoucherApprovalFailed(id, failure, failureText.toStdString());
    co_return id;
}

QCoro::Task<QString> createQuickVoucher(VoucherRepository &repository, QuickVoucher voucher)
{
    // The books and the voucher are passed by value, so the inner coroutine owns them while it is
    // suspended.
    auto created = createQuickVoucher(QuickVoucherBooks::of(repository), std::move(voucher));
    co_return co_await created;
}
