#pragma once

#include <QChartView>
#include <QMargins>

#include <chrono>
#include <functional>

// The chart view under each dashboard chart: the chart fills it without a frame, background or
// legend, its plot area kept at fixed margins so the axis texts the owner paints have their
// room, and what Qt Charts does not draw (axis texts, rounded tops, the hover mark, the tooltip)
// painted over it from positions the chart maps. Pointer moves and leaves go to the owner.
class ChartCanvas : public QChartView
{
public:
    // The room beside the plot area (left for the values, bottom for the labels).
    ChartCanvas(const QMargins &reserved, QWidget *parent = nullptr);

    std::function<void(QPainter &)> paintOver;
    std::function<void(QPointF)> pointerMoved;
    std::function<void()> pointerLeft;

    // Series animate their changes over `nominal` while motion is on.
    void setChangeDuration(std::chrono::milliseconds nominal);
    // Lays the plot area out again at the current size (after a change of the reserved room).
    void placePlotArea();
    void setReserved(const QMargins &reserved);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    bool viewportEvent(QEvent *event) override;

private:
    QMargins m_reserved;
};
