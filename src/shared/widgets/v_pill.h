#pragma once

#include "core/theme/design_constants.h"

#include <QColor>
#include <QRectF>
#include <QSize>

#include <optional>

class QFont;
class QPainter;
class QPainterPath;
class QString;

// The capsule that badges, status pills and chips share: round ends at any length, an optional
// hairline border drawn inside the box, and content held in by a padding. Sizes come out in
// whole pixels so that text never sits on a fractional edge that would clip it.
struct VPill
{
    static QPainterPath path(const QRectF &box);
    static void paint(QPainter &painter, const QRectF &box, const QColor &fill,
                      const std::optional<QColor> &border = std::nullopt, qreal borderWidth = AppStroke::hairline);

    // The size of a pill holding content of this size, with `padding` across and down on each
    // side and the border, when there is one, outside the padding.
    static QSize sizeFor(const QSizeF &content, qreal paddingX, qreal paddingY, qreal borderWidth = 0);
    // The box the content sits in, centred in the pill.
    static QRectF contentBox(const QRectF &box, qreal paddingX, qreal paddingY, qreal borderWidth = 0);

    // A one-line label in `box`, cut with an ellipsis if the pill was squeezed narrower than it.
    static void paintLabel(QPainter &painter, const QRectF &box, const QString &label, const QFont &font,
                           const QColor &color, Qt::LayoutDirection direction, Qt::Alignment alignment);
};
