/*
 * Computes new colours on copies, leaving the arguments untouched.
 */
#include "core/theme/app_colors.h"

#include <algorithm>

QColor AppColors::withOpacity(const QColor &color, qreal opacity)
{
    QColor c = color;
    c.setAlphaF(float(qBound(0.0, opacity, 1.0)));
    return c;
}

QColor AppColors::lerp(const QColor &from, const QColor &to, qreal t)
{
    const QColor a = from.toRgb(), b = to.toRgb();
    const auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    const float alpha = mix(a.alphaF(), b.alphaF());
    // Also keeps the division below from dividing by zero.
    if (alpha <= 0)
        return transparent;
    // Channels are weighted by alpha, then unweighted: opaque red to transparent at 0.5 gives red
    // 0.5 / 0.5 = 1, not a darkened 0.5.
    const auto channel = [&](float x, float y) {
        return std::clamp(mix(x * a.alphaF(), y * b.alphaF()) / alpha, 0.0f, 1.0f);
    };
    QColor c;
    c.setRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()), channel(a.blueF(), b.blueF()), alpha);
    return c;
}
