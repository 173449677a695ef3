#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class ChartAreaStates;
class ChartCanvas;
class QAreaSeries;
class QLineSeries;
class QValueAxis;

// The sales trend's drawing: the current period as a filled curve, the period before as a faint
// dashed curve over it, value labels on the left and the period's labels below, and on hover
// the current point with its amount. Without a current value above 0 it shows its empty view
// instead, whatever the previous period holds.
class AreaChartCore : public QWidget
{
    Q_OBJECT

public:
    static constexpr int leftReserved = 48;
    static constexpr int bottomReserved = 28;
    static constexpr std::chrono::milliseconds changeDuration{150};

    using LabelOf = std::function<QString(int)>;
    using SymbolOf = std::function<QString()>;

    // The currency symbol is asked for at each paint.
    explicit AreaChartCore(SymbolOf symbol, QWidget *parent = nullptr);

    void showLoading();
    void showFailed();
    // The points of the two periods (the previous one may be empty), the label of each whole x
    // and the last x of the period.
    void setPoints(std::vector<QPointF> current, std::vector<QPointF> previous, LabelOf label, double maxX);

    ChartAreaStates *states() const { return m_states; }
    // The scale in force: 0 to this.
    double maximumY() const { return m_maxY; }
    bool drawsPrevious() const;
    // The current point under the pointer, if any, and what its tooltip says.
    std::optional<int> hoveredIndex() const { return m_hovered; }
    QString tooltipText() const;
    // Where a current point is drawn, in this widget's coordinates.
    QPointF pointPosition(int index) const;
    // The left and bottom texts as they are drawn now.
    std::vector<QString> valueLabels() const;
    std::vector<QString> bottomLabels() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    void paintOver(QPainter &painter);
    void hover(QPointF position);
    void setHovered(std::optional<int> index);

    SymbolOf m_symbol;
    ChartCanvas *m_canvas;
    ChartAreaStates *m_states;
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
    double m_maxY = 1;
    std::optional<int> m_hovered;
};
