/*
 * Shows the orders' spread over their statuses as a donut with a legend, both built from one
 * provider result. refresh() first settles whether the area shows a failure, loading or the chart,
 * then makes a donut section and a legend entry from each status, in the same order and colour.
 * m_shown keeps a copy of the figures last drawn, and the next refresh() compares against it to
 * decide whether the donut needs new sections.
 */
#include "features/dashboard/ui/widgets/order_status_chart.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/providers/dashboard_providers.h"
#include "features/dashboard/ui/widgets/chart_area_states.h"
#include "features/dashboard/ui/widgets/donut_content.h"
#include "features/dashboard/ui/widgets/legend_item.h"
#include "features/dashboard/ui/widgets/order_status_look.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QVBoxLayout>

// m_states is built around m_donut and m_legendItems on m_legend, so the members must stay
// declared in this order: C++ initialises them as declared, not as listed here.
OrderStatusChart::OrderStatusChart(AppScope &scope, Clock clock, QWidget *parent)
    : DashboardChartCard(scope, std::move(clock), parent), m_donut(new DonutContent()),
      m_states(new ChartAreaStates(QStringLiteral("orderStatus"), m_donut, VIcons::chart)), m_legend(new QWidget()),
      m_legendItems(new VWrapLayout(m_legend, 16, 8))
{
    setObjectName(QStringLiteral("orderStatusChart"));
    m_legend->setObjectName(QStringLiteral("orderStatusLegend"));
    setTitle(QStringLiteral("Order Status"), QStringLiteral("حالة الطلبات"));
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleText());
    column->addSpacing(12);
    m_states->setFixedHeight(contentHeight);
    column->addWidget(m_states);
    column->addSpacing(16);
    column->addWidget(m_legend);
    column->addStretch(1);
    setChild(body);
    refresh();
}

std::vector<DashboardResultBase *> OrderStatusChart::shownResults() const
{
    return {&providers().orderStatus()};
}

void OrderStatusChart::refresh()
{
    const DashboardResult<std::vector<OrderStatusData>> &statuses = providers().orderStatus();
    m_states->setMessage(localized(QStringLiteral("No data available"), QStringLiteral("لا توجد بيانات")));
    const bool failed = statuses.status() == DashboardResult<std::vector<OrderStatusData>>::Status::error;
    if (failed || !statuses.value()) {
        // Forgetting the figures makes the next successful load count as new, even with equal
        // numbers, so the donut gets its sections again.
        m_shown.reset();
        m_states->show(failed ? ChartAreaStates::View::failed : ChartAreaStates::View::loading);
        m_legend->hide();
        return;
    }
    m_states->show(ChartAreaStates::View::chart);
    // The same figures again (a language change, a refresh that found nothing new) keep the
    // highlight where it is.
    const bool same = m_shown && *m_shown == *statuses.value();
    // Must follow the comparison above; assigned earlier, the new figures would be compared with
    // themselves and the donut would never change.
    m_shown = *statuses.value();
    const QColor primary = AppTheme::of(this).colorScheme.primary;
    const AppLocalizations &messages = ResponsiveContext::l10n();
    std::vector<DonutContent::Section> sections;
    // takeAt() only detaches the layout item, so the widget and the item are each deleted, the
    // widget first because it is reached through the item. The legend is rebuilt even for equal
    // figures, since its labels depend on the language.
    while (QLayoutItem *item = m_legendItems->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const OrderStatusData &entry : *m_shown) {
        const QColor color = OrderStatusLook::color(entry.status, primary);
        sections.push_back({color, int(entry.count), entry.percentage});
        m_legendItems->addWidget(new LegendItem(color, OrderStatusLook::label(entry.status, messages), int(entry.count)));
    }
    if (!same)
        m_donut->setSections(std::move(sections));
    m_legend->setVisible(!m_shown->empty());
}
