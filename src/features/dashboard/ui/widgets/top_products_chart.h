#pragma once

#include "features/dashboard/ui/widgets/dashboard_chart_card.h"

class ProductBars;
class ProductPlaceholderRows;
class QStackedLayout;
class VLoadingShimmer;

// The best sellers card: the five products of the last 30 days with the most revenue, each with
// its rank, name, revenue, units sold and a bar against the first; three still placeholder rows
// when there is nothing to rank or the figures could not be read.
class TopProductsChart : public DashboardChartCard
{
    Q_OBJECT

public:
    explicit TopProductsChart(AppScope &scope, Clock clock = {}, QWidget *parent = nullptr);

    ProductBars *bars() const { return m_bars; }
    QWidget *shownContent() const;

protected:
    std::vector<DashboardResultBase *> shownResults() const override;
    void refresh() override;

private:
    QStackedLayout *m_pages;
    VLoadingShimmer *m_shimmer;
    ProductPlaceholderRows *m_placeholder;
    ProductBars *m_bars;
};
