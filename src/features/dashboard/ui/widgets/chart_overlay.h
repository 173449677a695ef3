#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QString>

#include <utility>
#include <vector>

class AppTheme;
class QAbstractSeries;
class QChart;
class QPainter;
class QValueAxis;
struct AppColorScheme;

// What the dashboard's line and bar charts draw alike: hidden axes that only place the series
// and the dashed horizontal grid, the value texts on the left and the labels below, painted from
// positions the chart maps, and the tooltip over a point.
class ChartOverlay
{
public:
    static void prepareAxes(QChart &chart, QValueAxis *x, QValueAxis *y);
    // Grid lines at 0 and every quarter of the scale, dashed 4 on 4 off, faint.
    static void styleGrid(QValueAxis *y, const AppColorScheme &colors);
    // The value of each quarter beside its grid line, right aligned in the room left of the plot.
    static void paintValueLabels(QPainter &painter, QChart &chart, QAbstractSeries *series, double maximum,
                                 const QString &symbol, const AppTheme &theme);
    // Each (x, text) centred under its x; empty texts are skipped.
    static void paintBottomLabels(QPainter &painter, QChart &chart, QAbstractSeries *series,
                                  const std::vector<std::pair<double, QString>> &labels, const AppTheme &theme);
    // A rounded box at most 120 wide, 16 above `anchor`, the text bold, 12, left to right.
    static void paintTooltip(QPainter &painter, QPointF anchor, const QString &text, const QMarginsF &padding,
                             qreal radius, const AppTheme &theme);
};
