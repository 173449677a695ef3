#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class AppScope;
class DashboardProviders;
class DateTime;
class MonthlyRevenueChart;
class RevenueChartsSwitcherView;
class SalesTrendChart;

// The dashboard's revenue charts behind their toggle, on the kept chart kind: the sales trend
// by default, the monthly revenue when chosen; the kind lasts as long as the sign-in.
class RevenueChartsSwitcher : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<DateTime()>;

    explicit RevenueChartsSwitcher(AppScope &scope, Clock clock = {}, QWidget *parent = nullptr);

    RevenueChartsSwitcherView *view() const { return m_view; }
    SalesTrendChart *trend() const { return m_trend; }
    MonthlyRevenueChart *monthly() const { return m_monthly; }

private:
    std::shared_ptr<DashboardProviders> m_providers;
    SalesTrendChart *m_trend;
    MonthlyRevenueChart *m_monthly;
    RevenueChartsSwitcherView *m_view;
};
