#pragma once

#include "core/theme/app_colors.h"

#include <QColor>
#include <QString>

// The one colour of each return status, wherever a return's status is drawn: its badge, its
// card's tile and its filter chip. A status that came from the server as any other text is slate.
struct ReturnStatusColors
{
    static constexpr QColor draft = app_colors_detail::argb(0xFFF59E0B);    // amber
    static constexpr QColor approved = app_colors_detail::argb(0xFF22C55E); // green
    static constexpr QColor reversed = app_colors_detail::argb(0xFFEF4444); // red
    static constexpr QColor other = app_colors_detail::argb(0xFF64748B);    // slate

    // Compared exactly, as the status is stored.
    static QColor of(const QString &status);
};
