/*
 * Builds the report once in the constructor, then lets follow() redraw it from what ReportState
 * keeps: the period, the sort and the fetched figures. A new sort or period is written into
 * ReportState first and the kept report is reset after it; the entry's changed signal leads back
 * to follow(). The figures outlive the screen, which holds only a reference to their entry, so
 * reopening it can show them at once.
 */
#include "features/reports/ui/screens/sales_performance_screen.h"

#include "core/app_scope.h"
#include "features/reports/providers/goods_report_figures.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/report_summary_row.h"
#include "features/reports/ui/widgets/sales_performance_delegate.h"
#include "features/reports/ui/widgets/sales_performance_model.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_segmented_control.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

SalesPerformanceScreen::SalesPerformanceScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_report(scope.service<ReportState>().kept<SalesPerformanceFigures>())
{
    setObjectName(u"salesPerformanceScreen"_qs);
    ReportState &state = scope.service<ReportState>();
    m_body = new QStackedWidget(this);
    m_page = new QWidget(m_body);
    auto *column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The order of these three tiles is the index order follow() writes by: 0 revenue, 1 units, 2
    // orders. Reordering them here means reordering the writes there.
    auto *summary = new ReportSummaryRow({{tr(u"Total Revenue"_qs, u"إجمالي الإيرادات"_qs), ReportSummaryRow::Tone::green},
                                          {tr(u"Total Units"_qs, u"إجمالي الوحدات"_qs), ReportSummaryRow::Tone::primary},
                                          {tr(u"Orders"_qs, u"الطلبات"_qs), ReportSummaryRow::Tone::blue}},
                                         m_page);
    summary->setObjectName(u"salesPerformanceSummary"_qs);
    m_figures = summary->values();
    column->addWidget(summary);
    m_model = new SalesPerformanceModel(this);
    m_list = new QListView(m_page);
    m_list->setObjectName(u"salesPerformanceList"_qs);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SalesPerformanceDelegate(m_list));
    // The view then measures one row and uses its height for the rest, so the delegate has to give
    // every row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *inset = new QVBoxLayout;
    inset->setContentsMargins(side, side / 2, side, side / 2);
    inset->addWidget(m_list);
    column->addLayout(inset, 1);
    m_empty = new VEmptyState(tr(u"No sales data found"_qs, u"لا توجد بيانات مبيعات"_qs), m_body);
    m_empty->setObjectName(u"salesPerformanceEmpty"_qs);
    m_empty->setDsIcon(VIcons::chart);
    m_empty->setTone(VEmptyTone::neutral);
    m_body->addWidget(m_page);
    m_body->addWidget(m_empty);

    m_frame = new ServerReportFrame(u"salesPerformance"_qs, tr(u"Sales Performance"_qs, u"أداء المبيعات"_qs), m_body, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    // The task is dropped on purpose: a QCoro coroutine runs on without its handle, and
    // pickRange() guards its own use of the screen.
    m_frame->setOnPickRange([this] { (void)pickRange(); });
    m_frame->setOnFetchAgain([this] { m_report.invalidate(); });
    m_frame->showRange(state.salesPerformanceDates().filter());

    m_sort = new VSegmentedControl({{u"desc"_qs, tr(u"Best Selling"_qs, u"الأكثر مبيعاً"_qs), VIcons::arrowUp},
                                    {u"asc"_qs, tr(u"Least Selling"_qs, u"الأقل مبيعاً"_qs), VIcons::arrowDown}},
                                   [this](const QString &value) { setSort(value); }, this);
    m_sort->setObjectName(u"salesPerformanceSort"_qs);
    m_sort->setValue(state.kept<SalesPerformanceSort>().value());
    auto *sortRow = new QWidget(this);
    auto *sortLayout = new QHBoxLayout(sortRow);
    sortLayout->setContentsMargins(side, 8, side, 8);
    sortLayout->addWidget(m_sort);
    m_frame->addHeader(sortRow);

    // Connected before read(), so that a change signalled during the read is not missed. The
    // direct follow() afterwards draws the present state even when read() signals nothing.
    connect(&m_report, &KeptReportEntry::changed, this, &SalesPerformanceScreen::follow);
    m_report.read();
    follow();
}

QString SalesPerformanceScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

void SalesPerformanceScreen::setSort(const QString &sort)
{
    // The sort is stored before the reset, so whatever the reset sets off already finds the new
    // value. The other way round, a follow() run in between would put the old sort back on the
    // bar.
    m_sort->setValue(sort);
    m_scope.service<ReportState>().kept<SalesPerformanceSort>().set(sort);
    m_report.reset();
}

QCoro::Task<void> SalesPerformanceScreen::pickRange()
{
    // The screen can be destroyed while the picker is open. After the co_await no member is
    // touched until self has been tested, and a picker closed without a choice leaves the report
    // as it is.
    QPointer<SalesPerformanceScreen> self(this);
    ReportState &state = m_scope.service<ReportState>();
    auto picking = m_frame->pickInto(state.salesPerformanceDates(), state.now());
    const bool picked = co_await picking;
    if (self && picked)
        m_report.reset();
}

void SalesPerformanceScreen::follow()
{
    ReportState &state = m_scope.service<ReportState>();
    m_frame->showRange(state.salesPerformanceDates().filter());
    m_sort->setValue(state.kept<SalesPerformanceSort>().value());
    m_frame->follow(m_report);
    // Without figures the earlier texts, rows and page stay as they were; the frame has been told
    // of the report's state just above.
    if (!m_report.value())
        return;
    const SalesPerformanceData &data = *m_report.value();
    // Two decimals and no grouping: 1234.5 reads "1234.50".
    m_figures[0]->setText(QString::number(data.grandTotalRevenue, 'f', 2));
    m_figures[1]->setText(QString::number(data.grandTotalQty));
    m_figures[2]->setText(QString::number(data.grandTransactionCount));
    m_model->setItems(data.items);
    // The summary tiles sit inside m_page, so an empty list replaces the totals too, not just the
    // rows.
    m_body->setCurrentWidget(data.items.empty() ? static_cast<QWidget *>(m_empty) : m_page);
}
