#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// Text that comes from data (a product's or a contact's name, a note, a code, a figure) reads in
// its own direction, the one of its first strong character, whatever the interface's: "50 ml"
// stays "50 ml" in an Arabic list and an Arabic name stays whole in an English one. Text without
// a strong character (a figure, a signed variance) reads left to right, so a sign stays before
// its number ("-60.0", not "60.0-"). Where the text sits is still the interface's: a leading
// alignment is the interface's start edge.
class DataText
{
public:
    // The direction of the text's first strong character; left to right when it has none.
    static Qt::LayoutDirection direction(QStringView text);

    // Draws the text on one line into `box`: laid out in its own direction, aligned by
    // `alignment` read in the interface's direction and, unless `elide` is Qt::ElideNone, cut
    // with an ellipsis to fit the box's width. The painter's font and pen are used.
    static void draw(QPainter &painter, const QRectF &box, Qt::Alignment alignment, const QString &text,
                     Qt::LayoutDirection interfaceDirection, Qt::TextElideMode elide = Qt::ElideNone);
    // The same for one line of a longer text whose direction the caller took from the whole.
    static void drawLine(QPainter &painter, const QRectF &box, Qt::Alignment alignment, const QString &line,
                         Qt::LayoutDirection interfaceDirection, Qt::LayoutDirection textDirection);
};
