/*
 * Hosts a bare chart whose plot area is set by hand from the reserved margins, and passes painting
 * and pointer events to the owner's callbacks. A resize or a change of the margins places the plot
 * area again, and the foreground pass then runs paintOver above the series. A callback left unset
 * is skipped.
 */
#include "features/dashboard/ui/widgets/chart_canvas.h"

#include "core/theme/app_motion.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QMouseEvent>

// The chart is handed over as the view is made: a chart set later releases the one the view
// made for itself without deleting it.
ChartCanvas::ChartCanvas(const QMargins &reserved, QWidget *parent)
    : QChartView(new QChart(), parent), m_reserved(reserved)
{
    QChart *chart = this->chart();
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins());
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    setFrameShape(QFrame::NoFrame);
    setRenderHint(QPainter::Antialiasing);
    setStyleSheet(QStringLiteral("background: transparent"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A chart reads left to right in both languages: time runs that way on every axis.
    setLayoutDirection(Qt::LeftToRight);
    // Without tracking, Qt reports moves only while a button is held. Mouse events of a scroll
    // area arrive at its viewport, so hovering depends on this one.
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
}

void ChartCanvas::setChangeDuration(std::chrono::milliseconds nominal)
{
    const std::chrono::milliseconds duration = AppMotion::duration(nominal);
    chart()->setAnimationDuration(int(duration.count()));
    // When motion is off the duration is zero, and animations are switched off so that changes
    // show at once.
    chart()->setAnimationOptions(duration.count() > 0 ? QChart::SeriesAnimations : QChart::NoAnimation);
}

void ChartCanvas::setReserved(const QMargins &reserved)
{
    m_reserved = reserved;
    placePlotArea();
}

void ChartCanvas::placePlotArea()
{
    const QRectF area = QRectF(QPointF(0, 0), QSizeF(viewport()->size())).marginsRemoved(m_reserved.toMarginsF());
    // A viewport smaller than the margins, such as 30 wide with 40 reserved at the left, leaves no
    // area; the chart then keeps its last plot area until there is room.
    if (area.width() > 0 && area.height() > 0)
        chart()->setPlotArea(area);
}

void ChartCanvas::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    placePlotArea();
}

void ChartCanvas::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    if (!paintOver)
        return;
    // Saved and restored so that the pen, font and hints the callback sets do not leak into later
    // painting.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintOver(*painter);
    painter->restore();
}

bool ChartCanvas::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    // A press counts as a move, so a tap marks a point without any hovering first; the release
    // below ends it just as leaving does.
    case QEvent::MouseButtonPress:
        if (pointerMoved)
            pointerMoved(static_cast<QMouseEvent *>(event)->position());
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonRelease:
        if (pointerLeft)
            pointerLeft();
        break;
    default:
        break;
    }
    return QChartView::viewportEvent(event);
}
