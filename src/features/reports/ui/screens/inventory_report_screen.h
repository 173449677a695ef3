#pragma once

#include "features/reports/ui/widgets/server_report_frame.h"

#include <QWidget>

#include <vector>

class AppScope;
class InventoryReportFigures;
class QLabel;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;
class VChip;
class VEmptyState;

// "Inventory Report": the stock of every product, and of each variant, as the server reports it,
// under the server's counts per status, narrowed by the status chips. A product with variants
// opens to list them; each level's badge is worked out again from its own quantity and threshold.
class InventoryReportScreen : public QWidget
{
    Q_OBJECT

public:
    // The chips' filter values, in their order: all, in stock, low, out.
    static const std::vector<QString> &statusValues();

    explicit InventoryReportScreen(AppScope &scope, QWidget *parent = nullptr);

    ServerReportFrame *frame() const { return m_frame; }
    VChip *chip(const QString &status) const;
    QTreeView *tree() const { return m_tree; }
    QStandardItemModel *model() const { return m_model; }
    // Total, in stock, low, out of stock.
    QLabel *count(int index) const { return m_counts[std::size_t(index)]; }
    VEmptyState *emptyState() const { return m_empty; }

    void setStatus(const QString &status);

private:
    void follow();
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    InventoryReportFigures &m_report;
    ServerReportFrame *m_frame;
    std::vector<VChip *> m_chips;
    std::vector<QLabel *> m_counts;
    QStackedWidget *m_body;
    QTreeView *m_tree;
    QStandardItemModel *m_model;
    VEmptyState *m_empty;
};
