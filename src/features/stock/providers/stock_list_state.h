#pragma once

#include "features/stock/data/stock_sort.h"

#include <QObject>
#include <QString>

class AppScope;

// What the stock list shows (a scope service, so it outlives the screen): the search text, the
// sort and whether the low-stock tab is chosen. Each setter signals only a real change.
class StockListState : public QObject
{
    Q_OBJECT

public:
    explicit StockListState(AppScope &scope);
    StockListState() = default;

    const QString &search() const { return m_search; }
    StockSort sort() const { return m_sort; }
    bool lowOnly() const { return m_lowOnly; }

    void setSearch(const QString &text);
    void setSort(StockSort sort);
    void setLowOnly(bool lowOnly);

signals:
    void searchChanged(const QString &text);
    void sortChanged(StockSort sort);
    void lowOnlyChanged(bool lowOnly);

private:
    QString m_search;
    StockSort m_sort = StockSort::name;
    bool m_lowOnly = false;
};
