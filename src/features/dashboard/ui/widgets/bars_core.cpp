/*
 * Draws one bar per day on a scale from 0 and shows the amount of the day under the pointer.
 * setDays keeps the revenues, fits the axes and refills the single bar set; the labels, the
 * rounded bar tops and the tooltip are painted over the chart afterwards from the same revenues.
 * Pointer moves come from the canvas through hover to setHovered, which asks for a repaint. A day
 * is held as an index from 0, which is also its x on the axis, and the hovered index is cleared
 * before the days change.
 */
#include "features/dashboard/ui/widgets/bars_core.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/dashboard/ui/widgets/chart_area_states.h"
#include "features/dashboard/ui/widgets/chart_axes.h"
#include "features/dashboard/ui/widgets/chart_canvas.h"
#include "features/dashboard/ui/widgets/chart_overlay.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QPainter>
#include <QPainterPath>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

BarsCore::BarsCore(SymbolOf symbol, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)),
      m_canvas(new ChartCanvas(QMargins(leftReserved, 8, 8, bottomReserved))),
      m_states(new ChartAreaStates(QStringLiteral("monthlyChart"), m_canvas, VIcons::report, this)),
      // The chart owns the series and the axes, the series its set.
      m_series(new QBarSeries()), m_set(new QBarSet(QString())), m_axisX(new QValueAxis()), m_axisY(new QValueAxis())
{
    setObjectName(QStringLiteral("barsCore"));
    m_canvas->setObjectName(QStringLiteral("monthlyChartCanvas"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_states);

    m_series->append(m_set);
    QChart *chart = m_canvas->chart();
    chart->addSeries(m_series);
    ChartOverlay::prepareAxes(*chart, m_axisX, m_axisY);
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);
    m_canvas->setChangeDuration(changeDuration);
    m_canvas->paintOver = [this](QPainter &painter) { paintOver(painter); };
    m_canvas->pointerMoved = [this](QPointF position) { hover(position); };
    m_canvas->pointerLeft = [this] { setHovered(std::nullopt); };
    // A bar's width depends on the width of the plot, so it is worked out again when the plot
    // changes size; setDays does the same because the number of days counts too.
    connect(chart, &QChart::plotAreaChanged, this, [this] { fitBarWidth(); });
    restyle();
}

void BarsCore::showLoading()
{
    setHovered(std::nullopt);
    m_states->show(ChartAreaStates::View::loading);
}

void BarsCore::showFailed()
{
    // The index goes first, since tooltipText would otherwise read from the emptied list. Unlike
    // showLoading, this also drops the days, so bottomLabels returns nothing afterwards.
    setHovered(std::nullopt);
    m_days.clear();
    m_states->show(ChartAreaStates::View::failed);
}

void BarsCore::setDays(std::vector<double> revenues)
{
    setHovered(std::nullopt);
    m_days = std::move(revenues);
    // none_of is also true for an empty list, so the range below is not built from a size of 0.
    if (std::none_of(m_days.begin(), m_days.end(), [](double revenue) { return revenue > 0; })) {
        m_states->show(ChartAreaStates::View::empty);
        return;
    }
    m_maxY = ChartAxes::maximum(m_days);
    // Day 1 at the left edge and the last day at the right one, half a bar of room beside each.
    m_axisX->setRange(-0.5, double(m_days.size()) - 0.5);
    m_axisY->setRange(0, m_maxY);
    m_canvas->setChangeDuration(changeDuration);
    QList<qreal> values(m_days.begin(), m_days.end());
    // The values are swapped inside the same set, which keeps its place in the series and the
    // brush and pen that restyle gave it.
    m_set->remove(0, m_set->count());
    m_set->append(values);
    fitBarWidth();
    m_states->show(ChartAreaStates::View::chart);
    m_canvas->viewport()->update();
}

QString BarsCore::tooltipText() const
{
    if (!m_hovered)
        return {};
    return Formatters::amount(m_days[std::size_t(*m_hovered)], 2, m_symbol ? m_symbol() : QString());
}

QPointF BarsCore::barTop(int index) const
{
    // A day below 0 is measured at 0, so its top is the baseline. at() throws for an index out of
    // range.
    const QPointF top =
        m_canvas->chart()->mapToPosition(QPointF(index, std::max(0.0, m_days.at(std::size_t(index)))), m_series);
    return m_canvas->mapTo(this, top.toPoint());
}

std::vector<QString> BarsCore::valueLabels() const
{
    std::vector<QString> labels;
    const QString symbol = m_symbol ? m_symbol() : QString();
    for (double value : ChartAxes::quarters(m_maxY))
        labels.push_back(ChartAxes::valueLabel(symbol, value));
    return labels;
}

std::vector<QString> BarsCore::bottomLabels() const
{
    std::vector<QString> labels;
    const int days = int(m_days.size());
    for (int day = 1; day <= days; ++day) {
        // Days without a label come back as empty text and are left out here.
        const QString text = ChartAxes::monthDayLabel(day, days);
        if (!text.isEmpty())
            labels.push_back(text);
    }
    return labels;
}

void BarsCore::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void BarsCore::restyle()
{
    const AppColorScheme &colors = AppTheme::of(this).colorScheme;
    // The gradient runs from the bottom of a bar to its top and ends in the full primary colour.
    // paintOver draws the rounded caps in that colour, so change the two together or the caps will
    // stand out.
    QLinearGradient fill(0, 1, 0, 0);
    fill.setCoordinateMode(QGradient::ObjectBoundingMode);
    fill.setColorAt(0, AppColors::withOpacity(colors.primary, 0.75));
    fill.setColorAt(1, colors.primary);
    m_set->setBrush(fill);
    m_set->setPen(Qt::NoPen);
    ChartOverlay::styleGrid(m_axisY, colors);
    m_canvas->viewport()->update();
}

void BarsCore::fitBarWidth()
{
    if (m_days.empty())
        return;
    // Qt Charts sizes a bar as a share of its day's room; the bars stay 5 wide at any width.
    const qreal room = m_canvas->chart()->plotArea().width() / qreal(m_days.size());
    // With 31 days on a plot 310 wide, each day has 10 and the share is 0.5. With less than 5 per
    // day the share stops at 1 and a bar fills its day's room. A plot without width is skipped,
    // which avoids dividing by 0; the next change of the plot area calls this again.
    if (room > 0)
        m_series->setBarWidth(std::min(1.0, barWidth / room));
}

void BarsCore::hover(QPointF position)
{
    if (m_states->view() != ChartAreaStates::View::chart || m_days.empty())
        return setHovered(std::nullopt);
    QChart *chart = m_canvas->chart();
    if (!chart->plotArea().contains(position))
        return setHovered(std::nullopt);
    // Bars stand at whole x values from 0, so rounding gives the day's index. The outer edges
    // round too far: with 30 days, 29.5 becomes 30 and -0.5 becomes -1, and the clamp returns them
    // to 29 and 0.
    const int index = std::clamp(int(std::lround(chart->mapToValue(position, m_series).x())), 0,
                                 int(m_days.size()) - 1);
    // A day that sold nothing has no amount to show.
    setHovered(m_days[std::size_t(index)] > 0 ? std::optional<int>(index) : std::nullopt);
}

void BarsCore::setHovered(std::optional<int> index)
{
    // Moves within the same day end here without a repaint.
    if (m_hovered == index)
        return;
    m_hovered = index;
    m_canvas->viewport()->update();
}

void BarsCore::paintOver(QPainter &painter)
{
    if (m_states->view() != ChartAreaStates::View::chart)
        return;
    const AppTheme &theme = AppTheme::of(this);
    QChart *chart = m_canvas->chart();
    const QString symbol = m_symbol ? m_symbol() : QString();
    ChartOverlay::paintValueLabels(painter, *chart, m_series, m_maxY, symbol, theme);
    std::vector<std::pair<double, QString>> below;
    const int days = int(m_days.size());
    // Days count from 1 for the label but from 0 on the axis, so day 5 is placed at x 4.
    for (int day = 1; day <= days; ++day)
        below.emplace_back(day - 1, ChartAxes::monthDayLabel(day, days));
    ChartOverlay::paintBottomLabels(painter, *chart, m_series, below, theme);

    // The bars' square tops are rounded here: each top's corners are cleared to the card and
    // the top drawn again as a rounded cap, so the bar keeps its gradient below it.
    const QColor card = theme.mode.card;
    for (int i = 0; i < days; ++i) {
        // A day at or below 0 has no bar above the baseline to round.
        if (m_days[std::size_t(i)] <= 0)
            continue;
        const QPointF top = chart->mapToPosition(QPointF(i, m_days[std::size_t(i)]), m_series);
        const QPointF base = chart->mapToPosition(QPointF(i, 0), m_series);
        // At most the top 6 of a bar is redrawn. A bar only 2 high gets a cap of 2, so the cap
        // does not reach below the baseline.
        const qreal height = std::min(base.y() - top.y(), 2 * topRadius);
        if (height <= 0)
            continue;
        const QRectF cap(top.x() - barWidth / 2, std::max(top.y(), chart->plotArea().top()), barWidth, height);
        // Half a pixel more at the top and sides covers the smoothed edge of the square bar. The
        // bottom is not widened, so the bar under the cap stays whole.
        painter.fillRect(cap.adjusted(-0.5, -0.5, 0.5, 0), card);
        QPainterPath rounded;
        // The shape is 3 taller than the cap, and the clip below cuts that part off along with its
        // lower rounded corners, so the cap meets the bar with straight sides.
        rounded.addRoundedRect(cap.adjusted(0, 0, 0, topRadius), topRadius, topRadius);
        // Without the restore, the tooltip painted later would be clipped to the last cap.
        painter.save();
        painter.setClipRect(cap);
        painter.fillPath(rounded, theme.colorScheme.primary);
        painter.restore();
    }
    if (!m_hovered)
        return;
    // hover accepts only days above 0, so there is a bar here to point at. The tooltip is painted
    // last so that it lies over the caps.
    const QPointF top = chart->mapToPosition(QPointF(*m_hovered, m_days[std::size_t(*m_hovered)]), m_series);
    ChartOverlay::paintTooltip(painter, QPointF(top.x(), std::max(top.y(), chart->plotArea().top())), tooltipText(),
                               QMarginsF(10, 6, 10, 6), 10, theme);
}
