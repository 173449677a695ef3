#pragma once

#include "features/reports/data/server_record_ids.h"
#include "features/reports/ui/widgets/server_report_frame.h"
#include "shared/widgets/v_icons.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

class AppScope;
class GoodsLinesModel;
class KeptDateFilter;
class KeptReportEntry;
class QLabel;
class QListView;
class QStackedWidget;
class VEmptyState;
struct GoodsLine;

// What the sold and the purchased goods screens share: the report frame with its period, the
// summary of the server's three totals (shown also without lines), the lines as a list, or the
// empty message, and a tap on a line. Each report gives its figures, its rows and what a tap offers.
class GoodsLinesScreen : public QWidget
{
    Q_OBJECT

public:
    ServerReportFrame *frame() const { return m_frame; }
    QListView *list() const { return m_list; }
    GoodsLinesModel *model() const { return m_model; }
    // "Lines", "Total Qty" and the value's figure, in that order.
    QLabel *figure(int index) const { return m_figures[std::size_t(index)]; }
    VEmptyState *emptyState() const { return m_empty; }

    QCoro::Task<void> pickRange();

protected:
    struct Texts
    {
        QString prefix;
        QString title;
        QString valueLabel;
        QString empty;
        VIconData emptyIcon;
    };
    GoodsLinesScreen(AppScope &scope, Texts texts, KeptDateFilter &dates, KeptReportEntry &figures,
                     QWidget *parent);

    // Reads the figures unless read, or follows them; called once the report is made.
    void start();
    virtual void readFigures() = 0;
    virtual void fetchAgain() = 0;
    virtual void fetchForNewPeriod() = 0;
    // Follows the figures: frame().follow(figures), then showReport with what they hold.
    virtual void followFigures() = 0;
    virtual void openLine(int row) = 0;

    // Pushes the route with the local id of the record the server names.
    QCoro::Task<void> openRecord(QString route, ServerRecordIds::Kind kind, QString serverId);
    void showReport(qint64 items, double quantity, double value, std::vector<GoodsLine> lines);
    QString pick(const QString &english, const QString &arabic) const;

    AppScope &m_scope;

private:
    KeptDateFilter &m_dates;
    ServerReportFrame *m_frame;
    std::vector<QLabel *> m_figures;
    QStackedWidget *m_body;
    QListView *m_list;
    GoodsLinesModel *m_model;
    VEmptyState *m_empty;
};
