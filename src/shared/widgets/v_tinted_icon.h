#pragma once

#include <QColor>

class QIcon;
class QPainter;
class QRectF;

// Draws a toolkit icon as a single-colour glyph: its shape in `color`, whatever colours the icon
// itself carries, the way icon-font glyphs take the colour of the text beside them.
struct VTintedIcon
{
    static void paint(QPainter &painter, const QIcon &icon, const QRectF &box, const QColor &color);
};
