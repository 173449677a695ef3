#pragma once

#include "features/reconcile/data/divergence_model.h"

#include <QAbstractListModel>

#include <memory>
#include <optional>
#include <vector>

// The divergences of one report that pass the screen's two filters, in the report's order, as
// rows for the card view. Filtering a report of hundreds of thousands of differences is one
// pass over it keeping their positions, so the report is never copied.
class DivergenceListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit DivergenceListModel(QObject *parent = nullptr);

    void setReport(std::shared_ptr<const DivergenceReport> report, const std::optional<QString> &entity,
                   const std::optional<DivergenceCategory> &category);

    const std::shared_ptr<const DivergenceReport> &report() const { return m_report; }
    const Divergence &divergenceAt(int row) const { return *divergencePtrAt(row); }
    const DivergencePtr &divergencePtrAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::shared_ptr<const DivergenceReport> m_report;
    std::vector<int> m_rows;
};
