/*
 * Shows a report's lines through m_shown, a list of positions in m_all that is rebuilt inside a
 * model reset whenever the lines or the filter change. It reads nothing from the database: the
 * lines are handed over whole through setLines().
 */
#include "features/stock_take/providers/stock_take_report_lines.h"

StockTakeReportLines::StockTakeReportLines(QObject *parent) : QAbstractListModel(parent) {}

void StockTakeReportLines::setLines(std::vector<StockTakeItem> lines)
{
    beginResetModel();
    m_all = std::move(lines);
    refilter();
    endResetModel();
}

void StockTakeReportLines::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    beginResetModel();
    m_filter = filter;
    refilter();
    endResetModel();
}

void StockTakeReportLines::refilter()
{
    m_shown.clear();
    for (size_t i = 0; i < m_all.size(); ++i) {
        const bool matched = m_all[i].variance == 0.0;
        // A filter text other than these three shows no lines. The sign and size of a variance do
        // not matter: 0.5 and -2 both fall under "variance".
        if (m_filter == u"all" || (m_filter == u"matched" && matched) || (m_filter == u"variance" && !matched))
            m_shown.push_back(int(i));
    }
}

int StockTakeReportLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

const StockTakeItem *StockTakeReportLines::itemAt(int row) const
{
    if (row < 0 || size_t(row) >= m_shown.size())
        return nullptr;
    // Points into m_all, so it must not be used after the next setLines().
    return &m_all[size_t(m_shown[size_t(row)])];
}

QVariant StockTakeReportLines::data(const QModelIndex &index, int role) const
{
    const StockTakeItem *item = index.isValid() ? itemAt(index.row()) : nullptr;
    if (!item || role != Qt::DisplayRole)
        return {};
    return item->productName;
}
