/*
 * Draws single lines of data text, keeping two directions apart: the text's own orders its
 * characters, the interface's decides which edge it sits at. draw() shortens the text if asked and
 * hands it to drawLine().
 */
#include "shared/widgets/data_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

Qt::LayoutDirection DataText::direction(QStringView text)
{
    // Digits, spaces and signs are passed over, so a text of digits followed by an Arabic word is
    // right to left.
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return Qt::LeftToRight;
}

void DataText::draw(QPainter &painter, const QRectF &box, Qt::Alignment alignment, const QString &text,
                    Qt::LayoutDirection interfaceDirection, Qt::TextElideMode elide)
{
    const QString shown =
        elide == Qt::ElideNone ? text : QFontMetricsF(painter.font()).elidedText(text, elide, box.width());
    // The direction comes from the full text, since the cut may have removed its first strong
    // character.
    drawLine(painter, box, alignment, shown, interfaceDirection, direction(text));
}

void DataText::drawLine(QPainter &painter, const QRectF &box, Qt::Alignment alignment, const QString &line,
                        Qt::LayoutDirection interfaceDirection, Qt::LayoutDirection textDirection)
{
    // The alignment is resolved against the interface before the painter takes the text's
    // direction, which would otherwise mirror it again.
    const Qt::Alignment visual =
        QStyle::visualAlignment(interfaceDirection, alignment & Qt::AlignHorizontal_Mask) | Qt::AlignAbsolute;
    painter.save();
    // AlignLeft in a right-to-left interface has become an absolute AlignRight by now, so this
    // direction no longer moves the text.
    painter.setLayoutDirection(textDirection);
    painter.drawText(box, int(visual | (alignment & Qt::AlignVertical_Mask)) | Qt::TextSingleLine, line);
    painter.restore();
}
