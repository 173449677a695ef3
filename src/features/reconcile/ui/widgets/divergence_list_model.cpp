/*
 * Shows a shared report as flat rows without copying its differences. `setReport` stores the
 * positions that pass the filters, and each later lookup goes from row to position to difference.
 */
#include "features/reconcile/ui/widgets/divergence_list_model.h"

DivergenceListModel::DivergenceListModel(QObject *parent) : QAbstractListModel(parent) {}

void DivergenceListModel::setReport(std::shared_ptr<const DivergenceReport> report,
                                    const std::optional<QString> &entity,
                                    const std::optional<DivergenceCategory> &category)
{
    // The report and the rows change together inside the reset, so attached views drop their old
    // indexes.
    beginResetModel();
    m_report = std::move(report);
    m_rows.clear();
    if (m_report) {
        const auto &all = m_report->divergences;
        m_rows.reserve(all.size());
        for (int i = 0; i < int(all.size()); ++i) {
            const Divergence &d = *all[size_t(i)];
            // A filter without a value lets everything pass.
            if ((!entity || d.entity == *entity) && (!category || d.category == *category))
                m_rows.push_back(i);
        }
    }
    endResetModel();
}

const DivergencePtr &DivergenceListModel::divergencePtrAt(int row) const
{
    // If positions 1 and 4 passed, row 1 leads to position 4. `at` throws for a row out of range.
    return m_report->divergences[size_t(m_rows.at(size_t(row)))];
}

int DivergenceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DivergenceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Divergence &d = divergenceAt(index.row());
    if (role == Qt::DisplayRole)
        return d.title();
    if (role == Qt::ToolTipRole)
        return d.id;
    return {};
}
