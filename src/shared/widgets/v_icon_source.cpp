/*
 * Draws whichever icon a component holds, handing line-set icons to VIcons and toolkit icons to
 * VTintedIcon for colouring.
 */
#include "shared/widgets/v_icon_source.h"

#include "shared/widgets/v_tinted_icon.h"

#include <QRectF>

void VIconSource::paint(QPainter &painter, const QRectF &box, const QColor &color) const
{
    const QRectF square(box.topLeft(), QSizeF(box.width(), box.width()));
    if (dsIcon)
        VIcons::paint(painter, *dsIcon, square, color);
    else
        VTintedIcon::paint(painter, icon, square, color);
}
