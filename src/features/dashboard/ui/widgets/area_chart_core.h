#pragma once

#include "features/dashboard/ui/widgets/chart_core.h"

#include <QPointF>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QAreaSeries;
class QLineSeries;
class ChartCanvas;
class QValueAxis;

// The sales trend's drawing: the current period as a filled curve, the period before as a faint
// dashed curve over it, value labels on the left and the period's labels below, and on hover
// the current point with its amount. Without a current value above 0 it shows its empty view
// instead, whatever the previous period holds.
class AreaChartCore : public ChartCore
{
    Q_OBJECT

public:
    static constexpr int leftReserved = 48;
    static constexpr int bottomReserved = 28;

    using LabelOf = std::function<QString(int)>;

    // The currency symbol is asked for at each paint.
    explicit AreaChartCore(SymbolOf symbol, QWidget *parent = nullptr);

    // The points of the two periods (the previous one may be empty), the label of each whole x
    // and the last x of the period.
    void setPoints(std::vector<QPointF> current, std::vector<QPointF> previous, LabelOf label, double maxX);

    bool drawsPrevious() const;
    // What the tooltip of the current point under the pointer says.
    QString tooltipText() const;
    // Where a current point is drawn, in this widget's coordinates.
    QPointF pointPosition(int index) const;
    // The bottom texts as they are drawn now.
    std::vector<QString> bottomLabels() const;

protected:
    void clearFigures() override;
    void restyle() override;

private:
    AreaChartCore(SymbolOf symbol, ChartCanvas *canvas, QWidget *parent);
    void paintOver(QPainter &painter);
    void hover(QPointF position);

    ChartCanvas *m_canvas;
    QLineSeries *m_line;
    QLineSeries *m_areaEdge;
    QAreaSeries *m_area;
    QLineSeries *m_previousLine;
    QValueAxis *m_axisX;
    QValueAxis *m_axisY;
    std::vector<QPointF> m_current;
    std::vector<QPointF> m_previous;
    LabelOf m_label;
    double m_maxX = 0;
};
