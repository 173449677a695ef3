#include "features/reports/ui/screens/goods_lines_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "features/reports/providers/kept_date_filter.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/goods_line_delegate.h"
#include "features/reports/ui/widgets/goods_lines_model.h"
#include "features/reports/ui/widgets/report_summary_row.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_empty_state.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

GoodsLinesScreen::GoodsLinesScreen(AppScope &scope, Texts texts, KeptDateFilter &dates, KeptReportEntry &figures,
                                   QWidget *parent)
    : QWidget(parent), m_scope(scope), m_dates(dates)
{
    setObjectName(texts.prefix + u"Screen"_qs);
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *summary = new ReportSummaryRow(
        {{pick(u"Lines"_qs, u"السطور"_qs), ReportSummaryRow::Tone::primary},
         {pick(u"Total Qty"_qs, u"إجمالي الكمية"_qs), ReportSummaryRow::Tone::blue},
         {texts.valueLabel, ReportSummaryRow::Tone::green}},
        content);
    summary->setObjectName(texts.prefix + u"Summary"_qs);
    m_figures = summary->values();
    column->addWidget(summary);

    m_body = new QStackedWidget(content);
    m_model = new GoodsLinesModel(this);
    m_list = new QListView(m_body);
    m_list->setObjectName(texts.prefix + u"List"_qs);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new GoodsLineDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int side = int(ResponsiveContext::contentPadding(this));
    m_body->setContentsMargins(side, side / 2, side, side / 2);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { openLine(index.row()); });
    m_empty = new VEmptyState(texts.empty, m_body);
    m_empty->setObjectName(texts.prefix + u"Empty"_qs);
    m_empty->setDsIcon(texts.emptyIcon);
    m_empty->setTone(VEmptyTone::neutral);
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    column->addWidget(m_body, 1);

    m_frame = new ServerReportFrame(texts.prefix, texts.title, content, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    m_frame->setOnPickRange([this] { (void)pickRange(); });
    m_frame->setOnFetchAgain([this] { fetchAgain(); });
    m_frame->showRange(m_dates.filter());
    connect(&figures, &KeptReportEntry::changed, this, [this] {
        m_frame->showRange(m_dates.filter());
        followFigures();
    });
}

void GoodsLinesScreen::start()
{
    readFigures();
    followFigures();
}

QString GoodsLinesScreen::pick(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QCoro::Task<void> GoodsLinesScreen::pickRange()
{
    QPointer<GoodsLinesScreen> self(this);
    auto picking = m_frame->pickInto(m_dates, m_scope.service<ReportState>().now());
    const bool picked = co_await picking;
    if (self && picked)
        fetchForNewPeriod();
}

void GoodsLinesScreen::showReport(qint64 items, double quantity, double value, std::vector<GoodsLine> lines)
{
    m_figures[0]->setText(QString::number(items));
    m_figures[1]->setText(QString::number(quantity, 'f', 2));
    m_figures[2]->setText(QString::number(value, 'f', 2));
    const bool none = lines.empty();
    m_model->setLines(std::move(lines));
    m_body->setCurrentWidget(none ? static_cast<QWidget *>(m_empty) : m_list);
}

QCoro::Task<void> GoodsLinesScreen::openRecord(QString route, ServerRecordIds::Kind kind, QString serverId)
{
    QPointer<GoodsLinesScreen> self(this);
    auto finding = ServerRecordIds::localId(m_scope, kind, serverId);
    const QString local = co_await finding;
    if (!self)
        co_return;
    if (Router *router = Router::of(this))
        (void)router->pushNamed(route, {{u"id"_qs, local}});
}
