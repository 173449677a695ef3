/*
 * Draws a short series of numbers as a line over a fading area and blends from one series to the
 * next. setSeries() keeps the values on screen as the start, the new ones as the target, and runs
 * the animation, whose value changes ask for repaints. paintEvent() takes the blend of the moment
 * from shown() and its coordinates from pointsIn(). Once the animation stops, shown() gives the
 * target itself.
 */
#include "features/dashboard/ui/widgets/mini_sparkline.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_motion.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

MiniSparkline::MiniSparkline(QWidget *parent) : QWidget(parent), m_slide(AppMotion::makeAnimation(this, slide))
{
    setFixedSize(56, 22);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_slide, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void MiniSparkline::setSeries(std::vector<double> series, const QColor &color)
{
    // Taken before m_to is replaced and the animation stopped, since shown() reads both: a change
    // in mid slide then starts from the blend on screen.
    m_from = shown();
    m_to = std::move(series);
    m_color = color;
    m_slide->stop();
    m_slide->setDuration(int(AppMotion::duration(slide).count()));
    // Series of different lengths cannot be blended point by point, so the new one appears at
    // once, as with a duration of 0.
    if (m_slide->duration() > 0 && m_from.size() == m_to.size())
        m_slide->start();
    update();
}

std::vector<double> MiniSparkline::shown() const
{
    if (m_slide->state() != QAbstractAnimation::Running || m_from.size() != m_to.size())
        return m_to;
    const double t = m_slide->currentValue().toDouble();
    std::vector<double> mixed(m_to.size());
    for (std::size_t i = 0; i < m_to.size(); ++i)
        mixed[i] = m_from[i] + (m_to[i] - m_from[i]) * t;
    return mixed;
}

double MiniSparkline::rangeTop(const std::vector<double> &series)
{
    // A largest value of 50 gives a top of 60, so in a height of 22 the peak lies about 3.7 below
    // the upper edge. An empty or all-zero series gets 1, which keeps pointsIn() from dividing by
    // 0.
    const double largest = series.empty() ? 0.0 : *std::max_element(series.begin(), series.end());
    return largest >= 1 ? largest * 1.2 : 1.0;
}

std::vector<QPointF> MiniSparkline::pointsIn(const std::vector<double> &series, const QSizeF &size)
{
    std::vector<QPointF> points;
    if (series.empty())
        return points;
    const double top = rangeTop(series);
    const double step = series.size() > 1 ? size.width() / double(series.size() - 1) : 0.0;
    for (std::size_t i = 0; i < series.size(); ++i)
        points.emplace_back(step * double(i), size.height() * (1.0 - series[i] / top));
    return points;
}

void MiniSparkline::paintEvent(QPaintEvent *)
{
    const std::vector<QPointF> points = pointsIn(shown(), QSizeF(size()));
    if (points.size() < 2)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    QPainterPath line(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    QPainterPath area = line;
    area.lineTo(points.back().x(), height());
    area.lineTo(points.front().x(), height());
    area.closeSubpath();
    QLinearGradient fade(0, 0, 0, height());
    fade.setColorAt(0, AppColors::withOpacity(m_color, 0.18));
    fade.setColorAt(1, AppColors::withOpacity(m_color, 0.0));
    painter.fillPath(area, fade);
    painter.setPen(QPen(m_color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(line);
}
