/*
 * Paints a themed rounded card behind the child widgets; the half-pixel inset keeps the one-pixel
 * outline inside the widget's edges.
 */
#include "features/products/ui/widgets/outlined_card.h"

#include "core/theme/app_theme.h"

#include <QPainter>

void OutlinedCard::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme.colorScheme.outlineVariant, 1));
    p.setBrush(theme.mode.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
