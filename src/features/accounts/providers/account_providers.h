#pragma once

#include "accounts_table.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// One watched list of accounts as a screen follows it: loading until the first result, then the
// rows or the error of the latest run. Destroying it stops the watch.
class AccountStream : public QObject
{
    Q_OBJECT

public:
    enum class Status { loading, error, rows };
    using Rows = std::function<void(const std::vector<Account> &)>;
    using Failure = std::function<void(const QString &)>;
    using Start = std::function<std::unique_ptr<QueryWatch>(Rows, Failure)>;

    explicit AccountStream(Start start, QObject *parent = nullptr);
    ~AccountStream() override;

    // The active roots, of one type when given.
    static AccountStream *roots(AppScope &scope, std::optional<QString> type, QObject *parent);
    // Every active account, of one type when given, narrowed by a non-empty search.
    static AccountStream *list(AppScope &scope, std::optional<QString> type, std::optional<QString> search,
                               QObject *parent);

    Status status() const { return m_status; }
    const std::vector<Account> &rows() const { return m_rows; }
    const QString &error() const { return m_error; }

    // Drops what it holds and watches anew: loading, then a fresh result.
    void restart();

signals:
    void changed();

private:
    Start m_start;
    std::unique_ptr<QueryWatch> m_watch;
    Status m_status = Status::loading;
    std::vector<Account> m_rows;
    QString m_error;
};

// The chart's type filter (none is every type) and search text, kept for the run: the chart
// opens again with the chip and the text last chosen.
class AccountListFilters : public QObject
{
    Q_OBJECT

public:
    explicit AccountListFilters(AppScope &) {}

    const std::optional<QString> &type() const { return m_type; }
    const QString &search() const { return m_search; }

    void setType(std::optional<QString> type);
    void setSearch(const QString &text);

signals:
    void changed();

private:
    std::optional<QString> m_type;
    QString m_search;
};

// The children of each account the chart has shown, one live query per account, started on
// first use and shared by every row of that account for the rest of the run.
class AccountChildrenStreams
{
public:
    explicit AccountChildrenStreams(AppScope &scope) : m_scope(scope) {}
    ~AccountChildrenStreams();

    AccountStream &of(const QString &parentId);
    bool isWatching(const QString &parentId) const { return m_streams.contains(parentId); }
    int watchedCount() const { return int(m_streams.size()); }

private:
    AppScope &m_scope;
    QHash<QString, AccountStream *> m_streams;
};

// The parent accounts each type offers in the account form, one live query per type, kept for
// the run once asked for.
class ParentAccountsByType
{
public:
    explicit ParentAccountsByType(AppScope &scope) : m_scope(scope) {}
    ~ParentAccountsByType();

    AccountStream &of(const QString &type);

private:
    AppScope &m_scope;
    QHash<QString, AccountStream *> m_streams;
};
