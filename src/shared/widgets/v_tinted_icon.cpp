/*
 * Renders the icon into a transparent off-screen image, recolours it there and draws the result.
 * On the caller's painter the recolouring would also hit what is already drawn beneath.
 */
#include "shared/widgets/v_tinted_icon.h"

#include <QIcon>
#include <QImage>
#include <QPainter>

#include <cmath>

void VTintedIcon::paint(QPainter &painter, const QIcon &icon, const QRectF &box, const QColor &color)
{
    if (icon.isNull() || box.isEmpty())
        return;
    // At a ratio of 2, a 14 px box gets a 28 px image, so the glyph stays sharp.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize logical(int(std::ceil(box.width())), int(std::ceil(box.height())));
    QImage glyph(logical * ratio, QImage::Format_ARGB32_Premultiplied);
    glyph.setDevicePixelRatio(ratio);
    glyph.fill(Qt::transparent);
    {
        QPainter p(&glyph);
        icon.paint(&p, QRect(QPoint(0, 0), logical));
        // Keep the icon's coverage, replace its colours.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRect(QPoint(0, 0), logical), color);
    }
    painter.drawImage(QPointF(box.x(), box.y()), glyph);
}
