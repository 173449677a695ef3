#pragma once

#include "core/theme/design_constants.h"

#include <QColor>

class QPainter;
class QRectF;

// The pictures of the first-start screens: the globe of the language cards and one picture per
// introduction page. Line drawings on the 24-unit grid of the icon set, so they sit with its
// icons; the Wi-Fi-off picture is the set's own.
enum class OnboardingIcon { globe, pointOfSale, bank, wifiOff, devices };

struct OnboardingIcons
{
    // Draws the icon into the square of `box`'s width at its top left, `strokeWidth` logical
    // pixels wide whatever the size.
    static void paint(QPainter &painter, OnboardingIcon icon, const QRectF &box, const QColor &color,
                      qreal strokeWidth = AppStroke::icon);
};
