#pragma once

#include "core/utils/cached_value.h"
#include "features/accounts/data/account_statement_result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class AppScope;

// One account's statement as its screen shows it, in the period of AccountStatementDateRange:
// the local statement, else (no local line in the period) the server's, else (the server did not
// give one) the empty statement. Only a failure of the local read is an error. Read when made,
// again when the period changes or on refresh(); it does not follow later writes.
class AccountStatementProvider : public QObject
{
    Q_OBJECT

public:
    struct State
    {
        bool loading = true;
        std::optional<QString> error;
        AccountStatementResult result;
    };

    AccountStatementProvider(AppScope &scope, QString accountId, QObject *parent = nullptr);

    const QString &accountId() const { return m_accountId; }
    const State &state() const { return m_state; }
    // Reads the statement anew (the error state's retry).
    void refresh();

signals:
    void changed();

private:
    QCoro::Task<AccountStatementResult> load();

    AppScope &m_scope;
    QString m_accountId;
    State m_state;
    CachedValue<AccountStatementResult> m_statement;
};
