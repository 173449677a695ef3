/*
 * Draws capsules and works out the room for their content, keeping no state; sizeFor() adds the
 * padding and border that contentBox() takes off again, so both need the same values.
 */
#include "shared/widgets/v_pill.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

QPainterPath VPill::path(const QRectF &box)
{
    QPainterPath path;
    // Qt caps the radius at half the shorter side, which gives the round ends.
    const qreal radius = std::min(AppRadius::pill, std::min(box.width(), box.height()) / 2);
    // A box of 60 by 20 gets a radius of 10, half its height, as long as AppRadius::pill is no
    // smaller.
    path.addRoundedRect(box, radius, radius);
    return path;
}

void VPill::paint(QPainter &painter, const QRectF &box, const QColor &fill, const std::optional<QColor> &border,
                  qreal borderWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(path(box));
    if (border) {
        // A stroke is centred on its path, so the path moves in by half the width to keep the
        // whole line inside the box: a border of 2 is inset by 1.
        const qreal inset = borderWidth / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(*border, borderWidth));
        painter.drawPath(path(box.adjusted(inset, inset, -inset, -inset)));
    }
    painter.restore();
}

QSize VPill::sizeFor(const QSizeF &content, qreal paddingX, qreal paddingY, qreal borderWidth)
{
    // Content 30.2 wide with padding 8 and border 1 needs 30.2 + 18 = 48.2, which rounds up to 49.
    return {int(std::ceil(content.width() + 2 * (paddingX + borderWidth))),
            int(std::ceil(content.height() + 2 * (paddingY + borderWidth)))};
}

QRectF VPill::contentBox(const QRectF &box, qreal paddingX, qreal paddingY, qreal borderWidth)
{
    const qreal dx = paddingX + borderWidth;
    const qreal dy = paddingY + borderWidth;
    return box.adjusted(dx, dy, -dx, -dy);
}

void VPill::paintLabel(QPainter &painter, const QRectF &box, const QString &label, const QFont &font,
                       const QColor &color, Qt::LayoutDirection direction, Qt::Alignment alignment)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.setLayoutDirection(direction);
    const QString shown = QFontMetricsF(font).elidedText(label, Qt::ElideRight, box.width());
    painter.drawText(box, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    painter.restore();
}
