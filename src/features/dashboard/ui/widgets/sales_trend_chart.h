#pragma once

#include "features/dashboard/ui/widgets/dashboard_chart_card.h"

class AreaChartCore;
class ChartNavRow;
class TotalPill;
class VSegmentedControl;

// The sales trend card: the net sales of the chosen day hour by hour, or of the chosen week day
// by day, with the period before dashed over them; the day/week toggle; the arrows that step
// back, and forward up to the present, in calendar days; and the period's total with its change.
class SalesTrendChart : public DashboardChartCard
{
    Q_OBJECT

public:
    static constexpr int chartHeight = 200;

    explicit SalesTrendChart(AppScope &scope, Clock clock = {}, QWidget *parent = nullptr);

    AreaChartCore *chart() const { return m_chart; }
    ChartNavRow *navigator() const { return m_nav; }
    VSegmentedControl *periodToggle() const { return m_toggle; }
    TotalPill *total() const { return m_total; }
    QString subtitle() const;

protected:
    std::vector<DashboardResultBase *> shownResults() const override;
    void refresh() override;

private:
    bool dayMode() const;
    void step(int direction);

    VText *m_subtitle;
    VSegmentedControl *m_toggle;
    ChartNavRow *m_nav;
    AreaChartCore *m_chart;
    TotalPill *m_total;
};
