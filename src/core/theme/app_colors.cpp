#include "core/theme/app_colors.h"

QColor AppColors::withOpacity(const QColor &color, qreal opacity)
{
    QColor c = color;
    c.setAlphaF(float(qBound(0.0, opacity, 1.0)));
    return c;
}
