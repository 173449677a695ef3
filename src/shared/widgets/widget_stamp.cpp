/*
 * Draws a widget into a transparent pixmap at the pixel ratio of the painter's device, then paints
 * that pixmap.
 */
#include "shared/widgets/widget_stamp.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

void stampWidget(QPainter *painter, QWidget *widget, const QPoint &at)
{
    if (!painter || !widget || widget->size().isEmpty())
        return;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap pixmap(widget->size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    // Without DrawWindowBackground, areas the widget does not paint stay transparent.
    widget->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->drawPixmap(at, pixmap);
}
