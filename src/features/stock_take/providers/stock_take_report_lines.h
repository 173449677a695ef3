#pragma once

#include "stock_takes_table.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

// The lines of a stock take's report, by product name, narrowed to "all", "matched" (variance
// exactly 0) or "variance" (any other).
class StockTakeReportLines : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit StockTakeReportLines(QObject *parent = nullptr);

    void setLines(std::vector<StockTakeItem> lines);
    void setFilter(const QString &filter);
    const QString &filter() const { return m_filter; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const StockTakeItem *itemAt(int row) const;

private:
    void refilter();

    std::vector<StockTakeItem> m_all;
    std::vector<int> m_shown;
    QString m_filter = QStringLiteral("all");
};
