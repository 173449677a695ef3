#include "shared/widgets/v_dash_painter.h"

#include "core/theme/design_constants.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

void VDashPainter::paintRoundedOutline(QPainter &painter, const QSizeF &box, qreal radius, const QColor &color)
{
    const qreal width = AppStroke::dashedOutline;
    QPen pen(color, width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt measures dash patterns in pen widths; the pattern starts at the contour's start and
    // its last dash is cut where the contour closes, so a contour shorter than one dash gets a
    // single dash of its own length.
    pen.setDashPattern({dash / width, gap / width});
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0.5, 0.5, box.width() - 1, box.height() - 1), radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

void VDashPainter::paintLine(QPainter &painter, const QSizeF &box, const QColor &color, qreal dashLength,
                             qreal gapLength, qreal thickness)
{
    const qreal y = box.height() / 2;
    const qreal step = std::max(dashLength + gapLength, qreal(0.5));
    painter.save();
    // Edges on whole pixels: a 1-wide dash is one crisp row of pixels, not two grey ones.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (qreal x = 0; x < box.width(); x += step) {
        const qreal end = std::min(x + dashLength, box.width());
        painter.drawRect(QRectF(x, y - thickness / 2, end - x, thickness));
    }
    painter.restore();
}
