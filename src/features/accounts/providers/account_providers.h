#pragma once

#include "accounts_table.h"
#include "core/db/watched_rows.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// One watched list of accounts as a screen follows it (see WatchedRows).
class AccountStream : public WatchedRows<Account>
{
public:
    using WatchedRows::WatchedRows;
    ~AccountStream() override;

    // The active roots, of one type when given.
    static AccountStream *roots(AppScope &scope, std::optional<QString> type, QObject *parent);
    // Every active account, of one type when given, narrowed by a non-empty search.
    static AccountStream *list(AppScope &scope, std::optional<QString> type, std::optional<QString> search,
                               QObject *parent);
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
