#pragma once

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

    Phase statementPhase() const { return m_statementPhase; }
    const std::vector<StatementEntry> &entries() const { return m_entries; }
    const QString &statementError() const { return m_statementError; }

    Phase balancePhase() const { return m_balancePhase; }
    const std::optional<ContactBalanceSummary> &balance() const { return m_balance; }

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
    QCoro::Task<void> loadStatement();
    QCoro::Task<void> loadBalance();

    AppScope &m_scope;
    QString m_contactId;
    std::chrono::milliseconds m_serverLimit;
    Phase m_statementPhase = Phase::loading;
    std::vector<StatementEntry> m_entries;
    QString m_statementError;
    Phase m_balancePhase = Phase::loading;
    std::optional<ContactBalanceSummary> m_balance;
    std::optional<QDateTime> m_lastUpdated;
    // A load that a newer one has overtaken keeps its answer to itself.
    quint64 m_statementRun = 0;
    quint64 m_balanceRun = 0;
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
