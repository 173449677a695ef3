#pragma once

#include <QColor>
#include <QIcon>

// The drawing the registration screen needs that the line-icon set does not carry: a chain link
// for the subdomain fields. Drawn like the set: round strokes on a 24 by 24 grid, one width at
// every size.
struct RegisterIcons
{
    static QIcon link(const QColor &color);
};
