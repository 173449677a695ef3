#pragma once

#include "features/reports/data/daily_sales_report.h"

#include <QWidget>

#include <vector>

class QGridLayout;

// The bars of the daily sales: the 14 newest days, oldest at the leading side, each as high as
// its sales against the largest day of the whole report; a day's bar tells its date and sales
// when hovered or held.
class DailySalesChart : public QWidget
{
public:
    static constexpr int chartHeight = 160;
    static constexpr int barRoom = 140;
    static constexpr int daysShown = 14;

    explicit DailySalesChart(const DailySalesData &data, QWidget *parent = nullptr);

    // The bars from the leading side, and each one's height.
    const std::vector<DailySalesEntry> &days() const { return m_days; }
    static int barHeight(double sales, double scale);
    QRect barRect(int index) const;

    QSize sizeHint() const override { return {320, chartHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::vector<DailySalesEntry> m_days;
    double m_scale = 0;
};

// What the daily sales report shows of one set of figures: with no day, an empty state; else the
// summary cards, the chart, and one card per day that opens on its tax, discount, average and
// payment methods.
class DailySalesContentView : public QWidget
{
public:
    explicit DailySalesContentView(const DailySalesData &data, QWidget *parent = nullptr);

    // A stored payment method as the interface names it.
    static QString paymentMethodName(const QString &method, bool rtl);

    // Four summary cards across on a tablet, two on a phone.
    int summaryColumns() const { return m_summaryColumns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSummaryCards();

    QGridLayout *m_summary = nullptr;
    std::vector<QWidget *> m_summaryCards;
    int m_summaryColumns = 0;
};
