#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

// The dashed strokes of the design system: dashes of 4 with gaps of 4, the first dash at the
// start of the stroke and the last one cut where the stroke ends.
class VDashPainter
{
public:
    static constexpr qreal dash = 4;
    static constexpr qreal gap = 4;

    // A dashed rounded outline, 1.5 wide, on the box from (0.5, 0.5) to (width - 0.5,
    // height - 0.5) so the whole dash width stays inside the box.
    static void paintRoundedOutline(QPainter &painter, const QSizeF &box, qreal radius, const QColor &color);

    // A horizontal dashed line across the box's width at half its height, dashes starting at
    // x = 0 whatever the layout direction.
    static void paintLine(QPainter &painter, const QSizeF &box, const QColor &color, qreal dashLength = dash,
                          qreal gapLength = gap, qreal thickness = 1);
};
