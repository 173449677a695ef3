#pragma once

#include <Qt>

class QColor;
class QFont;
class QPainter;
class QRect;
class QString;

// One line of text in a painted report row.
namespace ReportRowText {

// Draws `text` on one line in `box`, elided at its end. `alignment` is where the row puts it on
// screen, already mirrored for a right-to-left layout, so the painter does not mirror it again;
// the text runs in its own direction, so an English product name in the Arabic layout keeps its
// words, figures and ellipsis in order.
void draw(QPainter *painter, const QRect &box, const QString &text, const QFont &font, const QColor &color,
          Qt::Alignment alignment);

} // namespace ReportRowText
