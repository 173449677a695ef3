/*
 * Prepares the axes of a chart and paints the texts and the tooltip that go around and over its
 * plot. prepareAxes() has to run before the painting, since the label functions place their texts
 * by asking the chart to map values through a series, which must be in that chart and attached to
 * these axes. The painting functions take their colours from the theme at each call, whereas the
 * grid keeps the pen from styleGrid() until that is called again.
 */
#include "features/dashboard/ui/widgets/chart_overlay.h"

#include "core/theme/app_theme.h"
#include "features/dashboard/ui/widgets/chart_axes.h"

#include <QChart>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QValueAxis>

#include <algorithm>

namespace {
constexpr qreal tooltipMaxWidth = 120;
constexpr qreal tooltipLift = 16;
constexpr qreal labelGap = 6;

QFont axisFont()
{
    return AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).font();
}
} // namespace

void ChartOverlay::prepareAxes(QChart &chart, QValueAxis *x, QValueAxis *y)
{
    for (QValueAxis *axis : {x, y}) {
        axis->setLabelsVisible(false);
        axis->setLineVisible(false);
        axis->setTitleVisible(false);
        axis->setMinorGridLineVisible(false);
    }
    x->setGridLineVisible(false);
    // Five ticks make four intervals: on a range of 0 to 200 the lines stand at 0, 50, 100, 150
    // and 200, matching ChartAxes::quarters() plus the zero line. The caller sets the range, and
    // it must be 0 to the same maximum for lines and texts to agree.
    y->setTickCount(5);
    // The chart owns both axes from here on; attaching the series to them is left to the caller.
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
}

void ChartOverlay::styleGrid(QValueAxis *y, const AppColorScheme &colors)
{
    QPen grid(AppColors::withOpacity(colors.outlineVariant, 0.15), 1, Qt::CustomDashLine);
    // Dash lengths are counted in pen widths, so 4 means four units only because the pen is 1
    // wide.
    grid.setDashPattern({4, 4});
    y->setGridLinePen(grid);
}

void ChartOverlay::paintValueLabels(QPainter &painter, QChart &chart, QAbstractSeries *series, double maximum,
                                    const QString &symbol, const AppTheme &theme)
{
    const QFont font = axisFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(theme.colorScheme.onSurfaceVariant);
    const QRectF plot = chart.plotArea();
    for (double value : ChartAxes::quarters(maximum)) {
        const QString text = ChartAxes::valueLabel(symbol, value);
        if (text.isEmpty())
            continue;
        // Only the height of the mapped point is used, so the 0 given for x has no effect.
        const qreal y = chart.mapToPosition(QPointF(0, value), series).y();
        // The box runs from the chart's left edge to 6 short of the plot: with the plot at 48 a
        // text has 42 units. A longer one is cut at its start, which keeps its last characters.
        const QRectF box(0, y - metrics.height() / 2, plot.left() - labelGap, metrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideLeft, box.width()));
    }
}

void ChartOverlay::paintBottomLabels(QPainter &painter, QChart &chart, QAbstractSeries *series,
                                     const std::vector<std::pair<double, QString>> &labels, const AppTheme &theme)
{
    const QFont font = axisFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(theme.colorScheme.onSurfaceVariant);
    const QRectF plot = chart.plotArea();
    for (const auto &[x, text] : labels) {
        if (text.isEmpty())
            continue;
        // Only the horizontal position is mapped; the height comes from the plot's bottom edge, so
        // the labels share one line.
        const qreal centre = chart.mapToPosition(QPointF(x, 0), series).x();
        const qreal width = metrics.horizontalAdvance(text) + 2;
        const QRectF box(centre - width / 2, plot.bottom() + labelGap, width, metrics.height());
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

void ChartOverlay::paintTooltip(QPainter &painter, QPointF anchor, const QString &text, const QMarginsF &padding,
                                qreal radius, const AppTheme &theme)
{
    if (text.isEmpty())
        return;
    QFont font = AppTextStyle::sans(12, 700).font();
    const QFontMetricsF metrics(font);
    // With a padding of 8 on both sides the text gets 104 of the 120 units and is cut at its end
    // beyond that. A shorter text makes a narrower box.
    const qreal room = tooltipMaxWidth - padding.left() - padding.right();
    const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
    const qreal width = metrics.horizontalAdvance(shown) + padding.left() + padding.right();
    const qreal height = metrics.height() + padding.top() + padding.bottom();
    QRectF box(anchor.x() - width / 2, anchor.y() - tooltipLift - height, width, height);
    // Kept inside the chart, so a point at an edge or near the top still shows its amount.
    const QRectF bounds = painter.viewport();
    if (box.left() < bounds.left())
        box.moveLeft(bounds.left());
    // Checked after the left edge, so in a chart narrower than the box the right edge is the one
    // kept in view.
    if (box.right() > bounds.right())
        box.moveRight(bounds.right());
    // For a box 30 high, an anchor at 100 puts the top at 54. An anchor at 20 would put it at -26,
    // so the box goes below the point instead, at 36.
    if (box.top() < bounds.top())
        box.moveTop(anchor.y() + tooltipLift);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, theme.snackBarBackground());
    painter.setFont(font);
    painter.setPen(theme.colorScheme.onPrimary);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
}
