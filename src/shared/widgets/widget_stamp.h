#pragma once

class QPainter;
class QPoint;
class QWidget;

// Paints a widget that is never shown itself (a list delegate's template card) at a point of the
// painter's own coordinates. QWidget::render onto a painter that is active on a view's viewport
// places the widget relative to the window instead, so the widget goes through a pixmap first.
void stampWidget(QPainter *painter, QWidget *widget, const QPoint &at);
