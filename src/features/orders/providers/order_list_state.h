#pragma once

#include <QObject>
#include <QString>

#include <memory>

class AppScope;
class QueryWatch;

// What the order screens keep for the whole process (a scope service): the order list's search
// text, which outlives the screen, and the number of pending orders, which the navigation
// shell's badge shows.
class OrderListState : public QObject
{
    Q_OBJECT

public:
    explicit OrderListState(AppScope &scope);
    ~OrderListState() override;

    const QString &search() const { return m_search; }
    void setSearch(const QString &search);

    // -1 until the first count has been read.
    int pendingOrdersCount() const { return m_pendingCount; }

signals:
    void searchChanged(const QString &search);
    void pendingOrdersCountChanged(int count);

private:
    AppScope &m_scope;
    QString m_search;
    int m_pendingCount = -1;
    std::unique_ptr<QueryWatch> m_pendingWatch;
};
