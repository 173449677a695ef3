#pragma once

#include <QColor>
#include <QWidget>

#include <vector>

class QVariantAnimation;

// A figure's last days as a small line: point i at (i, value i), the height running from 0 to
// 1.2 times the largest value (to 1 while that is below 1), a 1.8 wide line without dots over
// its area faded from the colour at 18 % to nothing. A new series slides in linearly.
class MiniSparkline : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds slide{150};

    explicit MiniSparkline(QWidget *parent = nullptr);

    const std::vector<double> &series() const { return m_to; }
    QColor color() const { return m_color; }
    void setSeries(std::vector<double> series, const QColor &color);

    // The top of the vertical range for a series.
    static double rangeTop(const std::vector<double> &series);
    // The line's points in a box of this size.
    static std::vector<QPointF> pointsIn(const std::vector<double> &series, const QSizeF &size);

    QSize sizeHint() const override { return {56, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<double> shown() const;

    std::vector<double> m_from;
    std::vector<double> m_to;
    QColor m_color;
    QVariantAnimation *m_slide;
};
