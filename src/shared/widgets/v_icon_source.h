#pragma once

#include "shared/widgets/v_icons.h"

#include <QIcon>

#include <optional>

class QPainter;
class QRectF;

// The icon a component is given: one of the toolkit's icons (`icon`), one of our line-icon set
// (`dsIcon`), both, or none. The set's icon wins when both are given. Toolkit icons are drawn as
// glyphs are: their shape in the one colour the component asks for.
struct VIconSource
{
    QIcon icon;
    std::optional<VIconData> dsIcon;

    bool isEmpty() const { return !dsIcon && icon.isNull(); }
    bool operator==(const VIconSource &other) const
    {
        return dsIcon == other.dsIcon && icon.cacheKey() == other.icon.cacheKey();
    }

    // Draws the icon into the square of `box`'s width at its top left; nothing when empty.
    void paint(QPainter &painter, const QRectF &box, const QColor &color) const;
};
