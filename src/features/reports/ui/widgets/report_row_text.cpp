/*
 * Paints one elided line, taking its direction from the text itself and its side from the caller's
 * absolute alignment.
 */
#include "features/reports/ui/widgets/report_row_text.h"

#include <QFontMetrics>
#include <QPainter>

void ReportRowText::draw(QPainter *painter, const QRect &box, const QString &text, const QFont &font,
                         const QColor &color, Qt::Alignment alignment)
{
    painter->setFont(font);
    painter->setPen(color);
    // A text of digits alone, such as an amount, counts as left to right.
    const int direction = text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    painter->drawText(box, int(alignment | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine) | direction,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
}
