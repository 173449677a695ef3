#pragma once

#include "features/dashboard/data/dashboard_figures.h"
#include "features/dashboard/ui/widgets/dashboard_chart_card.h"

#include <optional>
#include <vector>

class ChartAreaStates;
class DonutContent;
class VWrapLayout;

// The order status card: how the last 30 days' orders spread over their statuses, as a donut
// with the number of orders in its middle and a legend of the statuses with their counts.
class OrderStatusChart : public DashboardChartCard
{
    Q_OBJECT

public:
    static constexpr int contentHeight = 180;

    explicit OrderStatusChart(AppScope &scope, Clock clock = {}, QWidget *parent = nullptr);

    ChartAreaStates *states() const { return m_states; }
    DonutContent *donut() const { return m_donut; }
    QWidget *legend() const { return m_legend; }

protected:
    std::vector<DashboardResultBase *> shownResults() const override;
    void refresh() override;

private:
    DonutContent *m_donut;
    ChartAreaStates *m_states;
    QWidget *m_legend;
    VWrapLayout *m_legendItems;
    std::optional<std::vector<OrderStatusData>> m_shown;
};
