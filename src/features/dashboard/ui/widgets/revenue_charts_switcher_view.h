#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

class QStackedLayout;
class VSegmentedControl;

// The dashboard's one revenue chart at a time: a two-segment toggle at the end of the line
// ("Sales Trend", "Monthly Revenue") over the chart of the kind chosen. A tap on a segment is
// handed to the owner, who stores the kind and shows it back; only a change of kind swaps the
// chart, fading the new one in. The segments are named "chartTypeTrend" and "chartTypeMonthly".
class RevenueChartsSwitcherView : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds swapDuration{260};
    static constexpr int toggleWidth = 320;

    RevenueChartsSwitcherView(QWidget *trend, QWidget *monthly, std::function<void(int)> onChosen,
                              QWidget *parent = nullptr);

    // 0 shows the trend, any other kind the monthly chart.
    void showType(int type);
    int shownType() const { return m_type; }
    QWidget *shownChart() const;
    VSegmentedControl *toggle() const { return m_toggle; }
    // Swaps started since the view was made: a repeated kind starts none.
    int swaps() const { return m_swaps; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void relabel();
    void fadeIn(QWidget *chart);

    VSegmentedControl *m_toggle;
    QStackedLayout *m_charts;
    QWidget *m_trend;
    QWidget *m_monthly;
    int m_type = 0;
    int m_swaps = 0;
};
