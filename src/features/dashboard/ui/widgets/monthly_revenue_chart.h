#pragma once

#include "features/dashboard/ui/widgets/dashboard_chart_card.h"

class BarsCore;
class ChartNavRow;
class TotalPill;

// The monthly revenue card: one bar per day of the chosen month, the arrows that step back
// through the months (and forward up to this one; January goes back to December), and the
// month's total when it is above 0.
class MonthlyRevenueChart : public DashboardChartCard
{
    Q_OBJECT

public:
    static constexpr int chartHeight = 220;

    explicit MonthlyRevenueChart(AppScope &scope, Clock clock = {}, QWidget *parent = nullptr);

    BarsCore *chart() const { return m_chart; }
    ChartNavRow *navigator() const { return m_nav; }
    TotalPill *total() const { return m_total; }

protected:
    std::vector<DashboardResultBase *> shownResults() const override;
    void refresh() override;

private:
    void step(int months);

    ChartNavRow *m_nav;
    BarsCore *m_chart;
    TotalPill *m_total;
};
