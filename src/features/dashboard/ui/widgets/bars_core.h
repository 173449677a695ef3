#pragma once

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class ChartAreaStates;
class ChartCanvas;
class QBarSeries;
class QBarSet;
class QValueAxis;

// The monthly revenue's drawing: one thin bar per day with rounded top corners, value labels on
// the left, the first, last and every fifth day below, and on hover the amount of a day that
// sold. Without a day above 0 it shows its empty view. Days below 0 stand under the scale's 0
// and are cut off with it.
class BarsCore : public QWidget
{
    Q_OBJECT

public:
    static constexpr int leftReserved = 48;
    static constexpr int bottomReserved = 24;
    static constexpr qreal barWidth = 5;
    static constexpr qreal topRadius = 3;
    static constexpr std::chrono::milliseconds changeDuration{150};

    using SymbolOf = std::function<QString()>;

    explicit BarsCore(SymbolOf symbol, QWidget *parent = nullptr);

    void showLoading();
    void showFailed();
    // One revenue per day of the month, day 1 first.
    void setDays(std::vector<double> revenues);

    ChartAreaStates *states() const { return m_states; }
    double maximumY() const { return m_maxY; }
    std::optional<int> hoveredIndex() const { return m_hovered; }
    QString tooltipText() const;
    // Where the top of a day's bar is drawn, in this widget's coordinates.
    QPointF barTop(int index) const;
    std::vector<QString> valueLabels() const;
    std::vector<QString> bottomLabels() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    void fitBarWidth();
    void paintOver(QPainter &painter);
    void hover(QPointF position);
    void setHovered(std::optional<int> index);

    SymbolOf m_symbol;
    ChartCanvas *m_canvas;
    ChartAreaStates *m_states;
    QBarSeries *m_series;
    QBarSet *m_set;
    QValueAxis *m_axisX;
    QValueAxis *m_axisY;
    std::vector<double> m_days;
    double m_maxY = 1;
    std::optional<int> m_hovered;
};
