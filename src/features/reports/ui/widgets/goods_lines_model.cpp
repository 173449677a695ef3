#include "features/reports/ui/widgets/goods_lines_model.h"

void GoodsLinesModel::setLines(std::vector<GoodsLine> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int GoodsLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant GoodsLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GoodsLine &l = m_lines[std::size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return l.title;
    return {};
}
