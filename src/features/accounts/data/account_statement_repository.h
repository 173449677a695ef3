#pragma once

#include "core/db/date_time.h"
#include "features/accounts/data/account_statement_result.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>
#include <stdexcept>

class AppScope;

// A server statement that does not have the shape we read.
class StatementReplyException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One account's statement: booked from the local vouchers, or as the server reports it. Holds
// no cache; the client is read from the scope at the moment of each request, so a sign-in made
// after the first statement is the one asked.
class AccountStatementRepository
{
public:
    explicit AccountStatementRepository(AppScope &scope) : m_scope(scope) {}

    // The lines of counted vouchers (CountedVouchers::statements) booked on this very account
    // (not its children), oldest first, within the calendar days from and to (both optional,
    // both whole days). The opening balance is what the same lines before the first day add up
    // to, and the running balances go on from it, so a period's closing balance is the account's
    // balance that day.
    // A database failure reaches the caller.
    QCoro::Task<AccountStatementResult> getStatementLocal(QString accountId, std::optional<DateTime> from,
                                                          std::optional<DateTime> to);
    // The server's statement of the account, its figures as they come. Throws on any failure of
    // the request (HttpError) or of the reply's shape (StatementReplyException).
    QCoro::Task<AccountStatementResult> getStatementFromApi(QString accountId, std::optional<DateTime> from,
                                                            std::optional<DateTime> to);

    // The local statement's rows: the account's id, then the start's and the end's unix seconds
    // when they are given. Its columns: date, number, line and voucher description, debit,
    // credit, type.
    static QString localStatementSql(bool withStart, bool withEnd);
    // What the account's booked lines before the start (the second value) add up to.
    static QString openingBalanceSql();

private:
    // The account's server id, else the given id as it is.
    QCoro::Task<QString> resolveAccountServerId(QString accountId);

    AppScope &m_scope;
};
