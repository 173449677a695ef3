#pragma once

#include "features/dashboard/ui/widgets/chart_core.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QBarSeries;
class QBarSet;
class ChartCanvas;
class QValueAxis;

// The monthly revenue's drawing: one thin bar per day with rounded top corners, value labels on
// the left, the first, last and every fifth day below, and on hover the amount of a day that
// sold. Without a day above 0 it shows its empty view. Days below 0 stand under the scale's 0
// and are cut off with it.
class BarsCore : public ChartCore
{
    Q_OBJECT

public:
    static constexpr int leftReserved = 48;
    static constexpr int bottomReserved = 24;
    static constexpr qreal barWidth = 5;
    static constexpr qreal topRadius = 3;

    explicit BarsCore(SymbolOf symbol, QWidget *parent = nullptr);

    // One revenue per day of the month, day 1 first.
    void setDays(std::vector<double> revenues);

    // What the tooltip of the day under the pointer says.
    QString tooltipText() const;
    // Where the top of a day's bar is drawn, in this widget's coordinates.
    QPointF barTop(int index) const;
    std::vector<QString> bottomLabels() const;

protected:
    void clearFigures() override;
    void restyle() override;

private:
    BarsCore(SymbolOf symbol, ChartCanvas *canvas, QWidget *parent);
    void fitBarWidth();
    void paintOver(QPainter &painter);
    void hover(QPointF position);

    ChartCanvas *m_canvas;
    QBarSeries *m_series;
    QBarSet *m_set;
    QValueAxis *m_axisX;
    QValueAxis *m_axisY;
    std::vector<double> m_days;
};
