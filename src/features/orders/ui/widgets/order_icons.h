#pragma once

#include "core/theme/design_constants.h"

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

// The pictures of the order card and the repair sheet. Those the line-icon set has are its own;
// the rest are drawn here on the same 24-unit grid with the same strokes, so they sit together.
enum class OrderIcon {
    banknotes,
    creditCard,
    bank,
    receipt,
    cloud,
    cloudCheck,
    cloudSync,
    cloudOff,
    phone,
    desktop,
    pointOfSale,
    returned,
    checkCircle,
    partRing,
    arrowDown,
    crossedCircle,
    clock,
    trendUp,
    trendDown,
    syncProblem,
    report,
    swap,
    information,
    sync,
    circularArrows,
    chevronForward,
    chevronBackward,
};

struct OrderIcons
{
    // Draws the icon into the square of `box`'s width at its top left, `strokeWidth` logical
    // pixels wide whatever the size.
    static void paint(QPainter &painter, OrderIcon icon, const QRectF &box, const QColor &color,
                      qreal strokeWidth = AppStroke::icon);
    // The icon as a toolkit icon, for buttons that draw it as a glyph in their own colour.
    static QIcon toIcon(OrderIcon icon);
};
