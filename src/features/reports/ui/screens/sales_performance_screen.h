#pragma once

#include "features/reports/ui/widgets/server_report_frame.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

class AppScope;
class QLabel;
class QListView;
class QStackedWidget;
class SalesPerformanceFigures;
class SalesPerformanceModel;
class VEmptyState;
class VSegmentedControl;

// "Sales Performance": the products the server ranks for the period, best or least selling first
// as the sort bar says, under the period's grand totals; rows cannot be opened.
class SalesPerformanceScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SalesPerformanceScreen(AppScope &scope, QWidget *parent = nullptr);

    ServerReportFrame *frame() const { return m_frame; }
    VSegmentedControl *sortBar() const { return m_sort; }
    QListView *list() const { return m_list; }
    SalesPerformanceModel *model() const { return m_model; }
    // "Total Revenue", "Total Units" and "Orders".
    QLabel *figure(int index) const { return m_figures[std::size_t(index)]; }
    VEmptyState *emptyState() const { return m_empty; }

    QCoro::Task<void> pickRange();
    void setSort(const QString &sort);

private:
    void follow();
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    SalesPerformanceFigures &m_report;
    ServerReportFrame *m_frame;
    VSegmentedControl *m_sort;
    QStackedWidget *m_body;
    QWidget *m_page;
    std::vector<QLabel *> m_figures;
    QListView *m_list;
    SalesPerformanceModel *m_model;
    VEmptyState *m_empty;
};
