/*
 * Draws two periods of values as smoothed curves on one shared scale and lets the pointer pick out
 * a point of the current one. setPoints keeps the raw points, fits the axes and hands curves
 * sampled from those points to the chart's series. The labels, the mark and the tooltip are
 * painted over the chart at each repaint, from the raw points and the scale. Pointer moves come
 * from the canvas through hover to setHovered, which asks for that repaint. The hovered value is
 * an index into the current points, so it is cleared before they change.
 */
#include "features/dashboard/ui/widgets/area_chart_core.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/dashboard/ui/widgets/chart_area_states.h"
#include "features/dashboard/ui/widgets/chart_axes.h"
#include "features/dashboard/ui/widgets/chart_canvas.h"
#include "features/dashboard/ui/widgets/chart_overlay.h"
#include "features/dashboard/ui/widgets/monotone_curve.h"

#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal lineWidth = 2.5;
constexpr qreal previousWidth = 1.5;
constexpr qreal markRadius = 5;
constexpr qreal markRing = 2;

QList<QPointF> curveOf(const std::vector<QPointF> &points)
{
    const std::vector<QPointF> curve = MonotoneCurve::sample(points);
    return QList<QPointF>(curve.begin(), curve.end());
}
} // namespace

AreaChartCore::AreaChartCore(SymbolOf symbol, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)),
      m_canvas(new ChartCanvas(QMargins(leftReserved, 8, 8, bottomReserved))),
      m_states(new ChartAreaStates(QStringLiteral("trendChart"), m_canvas, VIcons::chart, this)),
      // The chart owns what it is given; the area's edge is only read by the area.
      m_line(new QLineSeries()), m_areaEdge(new QLineSeries(this)), m_area(new QAreaSeries(m_areaEdge)),
      m_previousLine(new QLineSeries()), m_axisX(new QValueAxis()), m_axisY(new QValueAxis())
{
    setObjectName(QStringLiteral("areaChartCore"));
    m_canvas->setObjectName(QStringLiteral("trendChartCanvas"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_states);

    QChart *chart = m_canvas->chart();
    // Series are drawn in the order they are added: the fill, the current line, then the dashed
    // previous line on top. An axis can be attached only once the chart holds both it and the
    // series, so the loop comes after addSeries and prepareAxes.
    chart->addSeries(m_area);
    chart->addSeries(m_line);
    chart->addSeries(m_previousLine);
    ChartOverlay::prepareAxes(*chart, m_axisX, m_axisY);
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
    }
    m_canvas->setChangeDuration(changeDuration);
    m_canvas->paintOver = [this](QPainter &painter) { paintOver(painter); };
    m_canvas->pointerMoved = [this](QPointF position) { hover(position); };
    m_canvas->pointerLeft = [this] { setHovered(std::nullopt); };
    restyle();
}

void AreaChartCore::showLoading()
{
    // Only the hover is dropped here; the points and curves stay until setPoints or showFailed
    // changes them.
    setHovered(std::nullopt);
    m_states->show(ChartAreaStates::View::loading);
}

void AreaChartCore::showFailed()
{
    setHovered(std::nullopt);
    m_current.clear();
    m_previous.clear();
    m_states->show(ChartAreaStates::View::failed);
}

void AreaChartCore::setPoints(std::vector<QPointF> current, std::vector<QPointF> previous, LabelOf label, double maxX)
{
    // Cleared before the points are swapped: an index of 20 kept over a change to 7 points would
    // read past the end in tooltipText, which does not check it.
    setHovered(std::nullopt);
    m_current = std::move(current);
    m_previous = std::move(previous);
    m_label = std::move(label);
    m_maxX = maxX;
    // An empty list has no value above 0 either, so it ends here too, and front() below has a
    // point to read.
    const bool anySale = std::any_of(m_current.begin(), m_current.end(), [](const QPointF &p) { return p.y() > 0; });
    if (!anySale) {
        m_states->show(ChartAreaStates::View::empty);
        return;
    }
    std::vector<double> values;
    // Both periods go into the scale, so a previous peak of 900 counts even when the current one
    // is 400.
    for (const auto *points : {&m_current, &m_previous})
        for (const QPointF &point : *points)
            values.push_back(point.y());
    m_maxY = ChartAxes::maximum(values);
    m_axisX->setRange(m_current.front().x(), m_maxX);
    m_axisY->setRange(0, m_maxY);
    m_canvas->setChangeDuration(changeDuration);
    // The line and the area's edge are separate series and need the same samples, or the fill
    // would part from the line.
    const QList<QPointF> curve = curveOf(m_current);
    m_line->replace(curve);
    m_areaEdge->replace(curve);
    m_previousLine->replace(curveOf(m_previous));
    m_previousLine->setVisible(!m_previous.empty());
    m_states->show(ChartAreaStates::View::chart);
    m_canvas->viewport()->update();
}

bool AreaChartCore::drawsPrevious() const
{
    // The series keeps its visible flag while another view is showing, so the flag alone does not
    // tell what is on screen.
    return m_states->view() == ChartAreaStates::View::chart && m_previousLine->isVisible();
}

QString AreaChartCore::tooltipText() const
{
    if (!m_hovered)
        return {};
    return Formatters::amount(m_current[std::size_t(*m_hovered)].y(), 2, m_symbol ? m_symbol() : QString());
}

QPointF AreaChartCore::pointPosition(int index) const
{
    // at() throws for an index out of range, a negative one included, because the cast turns it
    // into a huge number.
    const QPointF inCanvas = m_canvas->chart()->mapToPosition(m_current.at(std::size_t(index)), m_line);
    return m_canvas->mapTo(this, inCanvas.toPoint());
}

std::vector<QString> AreaChartCore::valueLabels() const
{
    std::vector<QString> labels;
    const QString symbol = m_symbol ? m_symbol() : QString();
    for (double value : ChartAxes::quarters(m_maxY))
        labels.push_back(ChartAxes::valueLabel(symbol, value));
    return labels;
}

std::vector<QString> AreaChartCore::bottomLabels() const
{
    std::vector<QString> labels;
    if (m_current.empty() || !m_label)
        return labels;
    // Labels run to the end of the period, not to the last current point: from x 0 to 6 with three
    // points, seven labels are asked for.
    for (int x = int(m_current.front().x()); x <= int(m_maxX); ++x) {
        const QString text = m_label(x);
        if (!text.isEmpty())
            labels.push_back(text);
    }
    return labels;
}

void AreaChartCore::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The pens, brushes and grid hold colours taken from the theme, so a new palette means setting
    // them again.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void AreaChartCore::restyle()
{
    const AppColorScheme &colors = AppTheme::of(this).colorScheme;
    QPen line(colors.primary, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    m_line->setPen(line);
    // The coordinates are shares of the filled shape, so the fade runs from its top to its bottom
    // at any size.
    QLinearGradient fill(0, 0, 0, 1);
    fill.setCoordinateMode(QGradient::ObjectBoundingMode);
    fill.setColorAt(0, AppColors::withOpacity(colors.primary, 0.25));
    fill.setColorAt(0.6, AppColors::withOpacity(colors.primary, 0.08));
    fill.setColorAt(1, AppColors::withOpacity(colors.primary, 0));
    m_area->setBrush(fill);
    m_area->setPen(Qt::NoPen);
    // Dashes of 6 and gaps of 4: at a width of 1.5 the pattern becomes 4 and about 2.67 pen
    // widths.
    QPen previous(AppColors::withOpacity(colors.onSurfaceVariant, 0.3), previousWidth, Qt::CustomDashLine,
                  Qt::RoundCap);
    // A dash pattern counts in pen widths.
    previous.setDashPattern({6 / previousWidth, 4 / previousWidth});
    m_previousLine->setPen(previous);
    ChartOverlay::styleGrid(m_axisY, colors);
    m_canvas->viewport()->update();
}

void AreaChartCore::hover(QPointF position)
{
    if (m_states->view() != ChartAreaStates::View::chart || m_current.empty())
        return setHovered(std::nullopt);
    QChart *chart = m_canvas->chart();
    // The plot is widened by the mark's radius, so a mark on its edge can be hovered over its full
    // size.
    if (!chart->plotArea().adjusted(-markRadius, -markRadius, markRadius, markRadius).contains(position))
        return setHovered(std::nullopt);
    const double x = chart->mapToValue(position, m_line).x();
    const double first = m_current.front().x();
    // The index is the distance from the first x, so the points must rise in steps of 1. With a
    // first x of 1, a pointer at 3.6 gives 2.6 and so index 3. The clamp covers the widened edges
    // and a period with fewer points than its range: with 10 points from x 0, a pointer at 20
    // picks index 9.
    const int index = std::clamp(int(std::lround(x - first)), 0, int(m_current.size()) - 1);
    setHovered(index);
}

void AreaChartCore::setHovered(std::optional<int> index)
{
    // Moves that stay on the same point end here without a repaint.
    if (m_hovered == index)
        return;
    m_hovered = index;
    m_canvas->viewport()->update();
}

void AreaChartCore::paintOver(QPainter &painter)
{
    if (m_states->view() != ChartAreaStates::View::chart)
        return;
    const AppTheme &theme = AppTheme::of(this);
    QChart *chart = m_canvas->chart();
    const QString symbol = m_symbol ? m_symbol() : QString();
    ChartOverlay::paintValueLabels(painter, *chart, m_line, m_maxY, symbol, theme);
    std::vector<std::pair<double, QString>> below;
    // front() has a point here, because setPoints shows the chart view only with a current value
    // above 0 and showFailed leaves that view when it clears the points.
    for (int x = int(m_current.front().x()); m_label && x <= int(m_maxX); ++x)
        below.emplace_back(x, m_label(x));
    ChartOverlay::paintBottomLabels(painter, *chart, m_line, below, theme);
    if (!m_hovered)
        return;
    const QPointF point = chart->mapToPosition(m_current[std::size_t(*m_hovered)], m_line);
    const QRectF plot = chart->plotArea();
    // A point below 0 lies under the plot; the clamp holds its mark on the bottom edge, where the
    // indicator has no length.
    const QPointF mark(point.x(), std::clamp(point.y(), plot.top(), plot.bottom()));
    QPen indicator(AppColors::withOpacity(theme.colorScheme.primary, 0.3), 1, Qt::CustomDashLine);
    indicator.setDashPattern({4, 4});
    painter.setPen(indicator);
    painter.drawLine(QPointF(mark.x(), mark.y()), QPointF(mark.x(), plot.bottom()));
    // The pen is centred on the outline, so a ring of 2 on a radius of 5 covers 4 to 6 and the
    // fill shows inside 4.
    painter.setPen(QPen(theme.colorScheme.surface, markRing));
    painter.setBrush(theme.colorScheme.primary);
    painter.drawEllipse(mark, markRadius, markRadius);
    ChartOverlay::paintTooltip(painter, mark, tooltipText(), QMarginsF(12, 8, 12, 8), 12, theme);
}
