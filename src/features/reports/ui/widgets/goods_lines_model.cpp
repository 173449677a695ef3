/*
 * Serves a flat list whose lines are built by `Make` when a row is first asked for, then kept
 * until setLines() resets the model.
 */
#include "features/reports/ui/widgets/goods_lines_model.h"

void GoodsLinesModel::setLines(int count, Make make)
{
    beginResetModel();
    m_count = count;
    m_make = std::move(make);
    m_made.clear();
    endResetModel();
}

const GoodsLine &GoodsLinesModel::line(int row) const
{
    const auto made = m_made.find(row);
    if (made != m_made.end())
        return made->second;
    // Without a maker the row gets a default GoodsLine, which is kept like a made one.
    return m_made.emplace(row, m_make ? m_make(row) : GoodsLine{}).first->second;
}

int GoodsLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant GoodsLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return line(index.row()).title;
    return {};
}
