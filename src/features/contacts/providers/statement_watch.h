#pragma once

#include "core/utils/cached_value.h"
#include "features/contacts/data/contact_statement_types.h"

#include <QCoroTask>

#include <QObject>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AppScope;

// The one statement period of the application (not per contact), kept for the run: the
// statement tab sets it when its filter sheet is applied; the statement and the export read it.
class StatementDateRangeState : public QObject
{
    Q_OBJECT

public:
    explicit StatementDateRangeState(AppScope &scope);

    const std::optional<StatementPeriod> &period() const { return m_period; }
    void setPeriod(std::optional<StatementPeriod> period);

signals:
    void periodChanged();

private:
    std::optional<StatementPeriod> m_period;
};

// One contact's statement, balance and balance freshness as the views watching it share them.
// Made on first watch and gone when the last watcher lets go, so reopening a contact computes
// its figures afresh. The statement runs again when the period changes, the balance when the
// connectivity changes.
class ContactStatementWatch : public QObject
{
    Q_OBJECT

public:
    enum class Phase { loading, ready, failed };

    // How long the server may take to stand in for an empty local statement, or to give the
    // balance, before the local figures are taken.
    static constexpr std::chrono::milliseconds serverTimeLimit{4000};

    ContactStatementWatch(AppScope &scope, QString contactId, std::chrono::milliseconds serverLimit = serverTimeLimit);
    ~ContactStatementWatch() override;

    const QString &contactId() const { return m_contactId; }

    Phase statementPhase() const { return phaseOf(m_statement); }
    const std::vector<StatementEntry> &entries() const;
    const QString &statementError() const { return m_statement.error(); }

    Phase balancePhase() const { return phaseOf(m_balance); }
    // The figure shown stays while a new one is read; none after a failed read.
    const std::optional<ContactBalanceSummary> &balance() const { return m_balance.value(); }

    // When the balance was last brought up to date (local time); none while it loads or when
    // nothing tells.
    const std::optional<QDateTime> &lastUpdated() const { return m_lastUpdated; }

    // Reads the statement again (the statement tab's Retry).
    void reloadStatement();
    // Computes the balance and its freshness again.
    void reloadBalance();

signals:
    void statementChanged();
    void balanceChanged();
    void lastUpdatedChanged();

private:
    using Statement = CachedValue<std::vector<StatementEntry>>;
    using Balance = CachedValue<ContactBalanceSummary>;

    template <class T> static Phase phaseOf(const CachedValue<T> &value)
    {
        if (value.loading())
            return Phase::loading;
        return value.status() == CachedValue<T>::Status::error ? Phase::failed : Phase::ready;
    }
    QCoro::Task<std::vector<StatementEntry>> loadStatement(Statement::Run run);
    QCoro::Task<ContactBalanceSummary> loadBalance(Balance::Run run);

    AppScope &m_scope;
    QString m_contactId;
    std::chrono::milliseconds m_serverLimit;
    std::optional<QDateTime> m_lastUpdated;
    // Each read again from scratch when its period changes (the old lines answer another one);
    // the balance keeps its figure while it is computed again.
    Statement m_statement;
    Balance m_balance;
};

// The watches of the scope, one per contact id while anyone holds it.
class ContactStatementWatches
{
public:
    explicit ContactStatementWatches(AppScope &scope) : m_scope(scope) {}

    std::shared_ptr<ContactStatementWatch> watch(const QString &contactId);

    // The server's time limit of the watches made from now on; tests shorten it.
    void setServerTimeLimit(std::chrono::milliseconds limit) { m_serverLimit = limit; }

private:
    AppScope &m_scope;
    std::chrono::milliseconds m_serverLimit = ContactStatementWatch::serverTimeLimit;
    std::map<QString, std::weak_ptr<ContactStatementWatch>> m_watches;
};
