#pragma once

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

// The two drawings the registration screen needs that the line-icon set does not carry: a chain
// link for the subdomain fields and a globe for the language toggle. Drawn like the set: round
// strokes on a 24 by 24 grid, one width at every size.
struct RegisterIcons
{
    static void paintLink(QPainter &painter, const QRectF &box, const QColor &color);
    static void paintGlobe(QPainter &painter, const QRectF &box, const QColor &color);
    static QIcon link(const QColor &color);
};
