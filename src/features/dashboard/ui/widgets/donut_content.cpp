/*
 * Draws a donut in two layers: a pie series paints the resting ring, and paintOver() adds the
 * highlighted section, the empty ring and the text in the middle. setSections() fills the series
 * and clears the highlight; pointer moves go through sectionAt() to setHighlighted(), which asks
 * for a repaint. Hit testing and the highlight both take their angles from span(), so they must
 * keep the same convention: degrees clockwise from the top. The radii are fixed in pixels, and
 * fitPie() turns them into the ratios the series wants.
 */
#include "features/dashboard/ui/widgets/donut_content.h"

#include "core/theme/app_theme.h"
#include "features/dashboard/ui/widgets/chart_canvas.h"
#include "shared/extensions/context_helpers.h"

#include <QChart>
#include <QPainter>
#include <QPainterPath>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {
constexpr qreal degreesPerRadian = 180 / std::numbers::pi;
constexpr qreal highlightBorder = 4;
// How far across the widened ring the share is written: 52 + 0.55 * 32 puts its centre at radius
// 69.6.
constexpr qreal titlePlace = 0.55;

// The point `radius` from `centre` at `degrees` clockwise from the top.
QPointF polar(QPointF centre, qreal radius, qreal degrees)
{
    // Sine goes to x and minus cosine to y because 0 is at the top and y grows downwards: 90
    // degrees gives the point straight to the right of the centre.
    const qreal radians = degrees / degreesPerRadian;
    return {centre.x() + radius * std::sin(radians), centre.y() - radius * std::cos(radians)};
}

// The ring between two radii over a span of degrees clockwise from the top.
QPainterPath ringPath(QPointF centre, qreal inner, qreal outer, qreal start, qreal sweep)
{
    const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerBox(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
    // QPainterPath counts angles anticlockwise from three o'clock.
    const qreal qtStart = 90 - start;
    QPainterPath path;
    path.arcMoveTo(outerBox, qtStart);
    // The outer arc runs clockwise, hence the minus, and the inner one runs back. For start 0 and
    // sweep 90 the outer goes from Qt's 90 to 0, a line joins it to the inner circle, and that arc
    // returns from 0 to 90.
    path.arcTo(outerBox, qtStart, -sweep);
    path.arcTo(innerBox, qtStart - sweep, sweep);
    path.closeSubpath();
    return path;
}
} // namespace

DonutContent::DonutContent(QWidget *parent)
    : QWidget(parent), m_canvas(new ChartCanvas(QMargins(), this)), m_pie(new QPieSeries())
{
    setObjectName(QStringLiteral("donutContent"));
    m_canvas->setObjectName(QStringLiteral("donutCanvas"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_canvas);
    m_canvas->chart()->addSeries(m_pie);
    m_canvas->setChangeDuration(changeDuration);
    m_canvas->paintOver = [this](QPainter &painter) { paintOver(painter); };
    // The canvas reports positions in its own coordinates, while sectionAt() expects this
    // widget's.
    m_canvas->pointerMoved = [this](QPointF position) { setHighlighted(sectionAt(m_canvas->mapTo(this, position.toPoint()))); };
    m_canvas->pointerLeft = [this] { setHighlighted(-1); };
    restyle();
}

void DonutContent::setSections(std::vector<Section> sections)
{
    m_sections = std::move(sections);
    // The old index may lie beyond the new sections, and paintOver() uses it to index them.
    m_highlighted = -1;
    m_pie->clear();
    m_canvas->setChangeDuration(changeDuration);
    // A section with no orders still gets a slice, so slice i stays section i for restyle().
    // Negative counts are taken as 0 here, in totalCount() and in span().
    for (const Section &section : m_sections)
        m_pie->append(QString(), std::max(0, section.count));
    // With nothing to share out the series is hidden and paintOver() draws the empty ring instead.
    m_pie->setVisible(totalCount() > 0);
    restyle();
    fitPie();
}

int DonutContent::totalCount() const
{
    int total = 0;
    for (const Section &section : m_sections)
        total += std::max(0, section.count);
    return total;
}

std::pair<qreal, qreal> DonutContent::span(int index) const
{
    const int total = totalCount();
    // Guards the divisions by the total below.
    if (total <= 0)
        return {0, 0};
    // Counts of 1 and 3 give {0, 90} for the first section and {90, 270} for the second.
    qreal start = 0;
    for (int i = 0; i < index; ++i)
        start += 360.0 * std::max(0, m_sections[std::size_t(i)].count) / total;
    return {start, 360.0 * std::max(0, m_sections[std::size_t(index)].count) / total};
}

QPointF DonutContent::centre() const
{
    return m_canvas->mapTo(this, m_canvas->chart()->plotArea().center().toPoint());
}

int DonutContent::sectionAt(QPointF position) const
{
    if (totalCount() <= 0)
        return -1;
    const QPointF offset = position - centre();
    const qreal distance = std::hypot(offset.x(), offset.y());
    if (distance < holeRadius)
        return -1;
    // atan2 with x first and y negated measures clockwise from the top, but gives the left half as
    // negative: a point straight to the left comes out as -90 and becomes 270.
    qreal degrees = std::atan2(offset.x(), -offset.y()) * degreesPerRadian;
    if (degrees < 0)
        degrees += 360;
    for (int i = 0; i < int(m_sections.size()); ++i) {
        const auto [start, sweep] = span(i);
        // The end is exclusive, so a shared border belongs to the later section and a section
        // without orders is never hit.
        if (degrees < start || degrees >= start + sweep)
            continue;
        // The highlighted section reaches radius 84, the others 76. A pointer at 80 therefore
        // keeps a highlight but does not start one.
        const qreal outer = holeRadius + (i == m_highlighted ? highlightedWidth : ringWidth);
        return distance <= outer ? i : -1;
    }
    return -1;
}

QPointF DonutContent::sectionCentre(int index) const
{
    const auto [start, sweep] = span(index);
    return polar(centre(), holeRadius + ringWidth / 2, start + sweep / 2);
}

QString DonutContent::highlightTitle() const
{
    if (m_highlighted < 0)
        return {};
    // The share is the percentage handed in with the section, rounded, not one worked out from the
    // counts: 33.4 reads "33%".
    return QString::number(std::lround(m_sections[std::size_t(m_highlighted)].percentage)) + u'%';
}

void DonutContent::setHighlighted(int index)
{
    // Moving within one section causes no repaint.
    if (index == m_highlighted)
        return;
    m_highlighted = index;
    m_canvas->viewport()->update();
}

void DonutContent::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void DonutContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pie's sizes are ratios of the plot area, so they are worked out again to keep the radii
    // in pixels.
    fitPie();
}

void DonutContent::fitPie()
{
    const QRectF plot = m_canvas->chart()->plotArea();
    const qreal edge = std::min(plot.width(), plot.height());
    // Before the chart has a size there is nothing to divide by.
    if (edge <= 0)
        return;
    // For an edge of 200 the pie size is 152 / 200 = 0.76 and the hole 104 / 200 = 0.52. Below 152
    // the pie is capped at the full plot area.
    m_pie->setPieSize(std::min(1.0, 2 * (holeRadius + ringWidth) / edge));
    m_pie->setHoleSize(std::min(1.0, 2 * holeRadius / edge));
}

void DonutContent::restyle()
{
    const AppTheme &theme = AppTheme::of(this);
    const QList<QPieSlice *> slices = m_pie->slices();
    for (int i = 0; i < slices.size() && i < int(m_sections.size()); ++i) {
        QPieSlice *slice = slices[i];
        slice->setBrush(m_sections[std::size_t(i)].color);
        // The gap between sections is the card showing through a border.
        slice->setPen(QPen(theme.mode.card, gap));
        slice->setLabelVisible(false);
    }
    m_canvas->viewport()->update();
}

void DonutContent::paintOver(QPainter &painter)
{
    const AppTheme &theme = AppTheme::of(this);
    // Painting uses the chart's own coordinates, so the centre is not mapped to this widget as
    // centre() does.
    const QPointF middle = m_canvas->chart()->plotArea().center();
    const int total = totalCount();
    QColor figure = theme.mode.text;
    QColor caption = theme.colorScheme.onSurfaceVariant;
    if (total <= 0) {
        // The empty ring has outer radius 60 and inner radius 36.
        const qreal outer = emptyEdge / 2;
        painter.fillPath(ringPath(middle, outer - ringWidth, outer, 0, 360),
                         AppColors::withOpacity(theme.colorScheme.outlineVariant, 0.15));
        figure = AppColors::withOpacity(figure, 0.4);
        caption = AppColors::withOpacity(caption, 0.4);
    } else if (m_highlighted >= 0) {
        const Section &section = m_sections[std::size_t(m_highlighted)];
        const auto [start, sweep] = span(m_highlighted);
        // A section that is the whole ring is drawn as one, without the gap.
        const qreal inset = sweep >= 360 ? 0 : std::min(sweep / 2, gap / 2 / (holeRadius + highlightedWidth) *
                                                                      degreesPerRadian);
        // Half the gap at the outer radius is 1.5 / 84 radians, about 1.02 degrees, taken off each
        // end: a sweep of 90 is painted as about 88. The cap at half the sweep keeps a very thin
        // section from turning negative.
        const QPainterPath ring =
            ringPath(middle, holeRadius, holeRadius + highlightedWidth, start + inset, sweep - 2 * inset);
        painter.fillPath(ring, section.color);
        painter.setPen(QPen(AppColors::withOpacity(section.color, 0.4), highlightBorder));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ring);
        painter.setFont(AppTextStyle::sans(11, 700).font());
        painter.setPen(AppColors::white);
        const QPointF place = polar(middle, holeRadius + titlePlace * highlightedWidth, start + sweep / 2);
        painter.drawText(QRectF(place.x() - 30, place.y() - 10, 60, 20), Qt::AlignCenter, highlightTitle());
    }
    painter.setFont(AppTextStyle::fromMetrics(AppTypeScale::headlineMedium, {}).withWeight(800).font());
    painter.setPen(figure);
    painter.drawText(QRectF(middle.x() - holeRadius, middle.y() - 24, 2 * holeRadius, 28), Qt::AlignCenter,
                     QString::number(total));
    painter.setFont(AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).font());
    painter.setPen(caption);
    // This box starts 4 below the middle, just where the total's box ends, so the two lines do not
    // overlap.
    painter.drawText(QRectF(middle.x() - holeRadius, middle.y() + 4, 2 * holeRadius, 18), Qt::AlignCenter,
                     ResponsiveContext::localized(this, QStringLiteral("Orders"), QStringLiteral("الطلبات")));
}
