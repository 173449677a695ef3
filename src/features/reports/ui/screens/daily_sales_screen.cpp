/*
 * Shows daily sales for a period kept in ReportState, with the period named in the frame's banner.
 * The range button hands that kept period to the picker, and the changed signal renews the banner.
 * LocalReportSource gets callbacks that request, parse and show the figures; each delivery renews
 * the banner and replaces the content view.
 */
#include "features/reports/ui/screens/daily_sales_screen.h"

#include "core/app_scope.h"
#include "core/utils/local_days.h"
#include "features/reports/data/daily_sales_reply.h"
#include "features/reports/providers/daily_sales_figures.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/daily_sales_content_view.h"
#include "features/reports/ui/widgets/local_report_frame.h"
#include "features/reports/ui/widgets/report_period.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"

#include <QVBoxLayout>

DailySalesScreen::DailySalesScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope),
      m_frame(new LocalReportFrame(
          ResponsiveContext::localized(parent, u"Daily Sales Report"_qs, u"تقرير المبيعات اليومي"_qs), u"dailySales"_qs,
          this))
{
    setObjectName(u"DailySalesScreen"_qs);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);

    ReportState &state = scope.service<ReportState>();
    m_range =
        new VIconButton(VIcons::calendar, ResponsiveContext::localized(parent, u"Date Range"_qs, u"نطاق التاريخ"_qs),
                        VButtonVariant::ghost, m_frame);
    m_range->setObjectName(u"dailySalesRange"_qs);
    m_frame->addAction(m_range);
    // Today is worked out at each click, so a screen left open past midnight offers the new day.
    connect(m_range, &QAbstractButton::clicked, this, [this, &state] {
        (void)ReportPeriod::pickRange(this, state.dailySalesDates(), LocalDays::calendarDay(state.now()));
    });
    auto *content = new QWidget;
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    m_frame->setContent(content);
    connect(&state.dailySalesDates(), &KeptReportEntry::changed, this, [this] { showPeriod(); });
    // Names the period already kept, as the signal above only speaks of later changes.
    showPeriod();

    // Filter and clock are read through the state when a callback runs. A request therefore covers
    // the period kept at that moment, not the one from when the screen was made.
    m_source.emplace(
        scope, m_frame, state.kept<DailySalesFigures>(),
        [&state](ServerReportClient &client) { return client.dailySales(state.dailySalesDates().filter()); },
        [&state](const nlohmann::ordered_json &data) { return DailySalesReply::parse(data, state.now()); },
        [this](const DailySalesData &figures) { showFigures(figures); });
}

void DailySalesScreen::showPeriod()
{
    m_frame->setBanner(ReportPeriod::bannerText(this, m_scope.service<ReportState>().dailySalesDates().filter()));
}

void DailySalesScreen::showFigures(const DailySalesData &figures)
{
    // The month to date runs to the moment of each computation.
    showPeriod();
    // The content widget must keep the layout given to it in the constructor, as it is fetched
    // from there each time. Layout items do not own their widgets, so the old view is deleted
    // along with its item.
    QLayout *layout = m_frame->content()->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(new DailySalesContentView(figures, m_frame->content()));
}
