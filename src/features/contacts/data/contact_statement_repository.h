#pragma once

#include "core/db/date_time.h"
#include "core/db/lookup_indexes.h"
#include "features/contacts/data/contact_statement_types.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

class AppScope;

// One contact's statement: one row per counted voucher (CountedVouchers::statements) that names
// the contact, from the local vouchers, or the server's statement of the contact. Holds nothing but the scope: the
// tenant client is read at the moment of each request, so the sign-in of that moment is asked.
class ContactStatementRepository
{
public:
    explicit ContactStatementRepository(AppScope &scope) : m_scope(scope) {}

    // The local rows, oldest first, within the whole calendar days of dateFrom and dateTo (each
    // optional). Each voucher gives one row: its receivables or payables line when it has one,
    // else its lines' total on the side its type books; descriptions localised. The running
    // balance starts at 0 on the first row of the period. A database failure reaches the caller.
    QCoro::Task<std::vector<StatementEntry>> getStatement(QString contactId, std::optional<DateTime> dateFrom = {},
                                                          std::optional<DateTime> dateTo = {});
    // The server's statement of the contact, asked by its server id (else by the id given).
    // Throws on any failure: the request's (HttpError, within timeLimit when one is given), a
    // reply of another shape (StatementReplyException), a stored server id that is no plain id.
    QCoro::Task<ContactStatementResult> getStatementFromApi(QString contactId, std::optional<DateTime> dateFrom = {},
                                                            std::optional<DateTime> dateTo = {},
                                                            std::optional<std::chrono::milliseconds> timeLimit = {});
    // The whole local statement summed: debit less credit.
    QCoro::Task<ContactBalanceSummary> getBalance(QString contactId);
    // When the contact's figures were last brought up to date, in local time: the later of the
    // contacts pull cursor and the contact's own update time; none when neither is known.
    QCoro::Task<std::optional<QDateTime>> getBalanceLastUpdated(QString contactId);

    // "refund", "payment", "invoice" or "journal": the side a voucher without a receivables or
    // payables line books its total on.
    static QString classifyVoucherType(const QString &type);

    // The local statement's query: the contact's id, then the first and the end second (unix
    // seconds) when given. Columns: voucher id, number, type, description, date, then the
    // line's debit, credit and description.
    static QString localStatementSql(bool withStart, bool withEnd);

private:
    QCoro::Task<QString> resolveContactServerId(QString contactId);

    AppScope &m_scope;
    // The indexes the statement reads by (vouchers by contact, lines by voucher).
    LookupIndexes m_indexes{u"ContactStatementRepository"_qs};
};
