#pragma once

#include "core/db/date_time.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

class AppScope;
class SqlConnection;

// What the number pool throws; each names the entity it was asked for.
class NumberPoolException : public std::runtime_error
{
public:
    NumberPoolException(QString entity, const QString &text);
    const QString &entity() const { return m_entity; }
    QString message() const { return QString::fromStdString(what()); }

private:
    QString m_entity;
};

// No number could be issued, not even after asking the server for a range.
class NumberPoolEmptyException : public NumberPoolException
{
public:
    explicit NumberPoolEmptyException(QString entity);
};

// The server granted a range that starts at or below a number this device already issued.
class NumberPoolCorruptedException : public NumberPoolException
{
public:
    NumberPoolCorruptedException(QString entity, qint64 rangeStart, qint64 highestIssued);
    qint64 rangeStart() const { return m_rangeStart; }
    qint64 highestIssued() const { return m_highestIssued; }

private:
    qint64 m_rangeStart;
    qint64 m_highestIssued;
};

// The issued number could not be recorded; the range was left where it was.
class NumberPoolIssueException : public NumberPoolException
{
public:
    NumberPoolIssueException(QString entity, QString cause);
    const QString &cause() const { return m_cause; }

private:
    QString m_cause;
};

// Document numbers that no other device gets, also offline: the server grants ranges per kind
// of document ("voucher", "order", "purchase_invoice"), kept in `number_pools`; each number
// issued is recorded in `number_pool_audit`. A range is asked for only when none is usable at
// the moment a number is needed.
class NumberPoolService
{
public:
    static constexpr int reserveCount = 50;
    // How long a range lasts when the server does not say.
    static constexpr qint64 defaultValidityMs = 604800LL * 1000;

    // The database and the tenant client are read from the scope at each call: both are made
    // again during the life of the service.
    explicit NumberPoolService(AppScope &scope, std::function<DateTime()> clock = &DateTime::now);

    // The next number for entity, formatted, recorded with tag as its user. Throws
    // NumberPoolEmptyException, NumberPoolCorruptedException or NumberPoolIssueException.
    QCoro::Task<QString> getNumberAndTag(QString entity, QString tag);

private:
    struct Turn
    {
        quint64 id = 0;
        QFuture<void> done;
    };

    // Runs action once every earlier request for the same entity has ended, however it ended.
    QCoro::Task<QString> withLock(QString entity, std::function<QCoro::Task<QString>()> action);
    QCoro::Task<QString> issueOrRefill(QString entity, QString tag);
    // Nothing when no usable range is left (or the database failed, which is logged).
    QCoro::Task<std::optional<QString>> issueFromPool(QString entity, QString tag);
    QCoro::Task<void> refill(QString entity);
    static std::optional<qint64> maxIssued(SqlConnection &connection, const QString &entity);

    AppScope &m_scope;
    std::function<DateTime()> m_clock;
    // The latest request of each entity; an entry lives while one is running or waiting.
    QHash<QString, Turn> m_locks;
    quint64 m_lastTurn = 0;
};
