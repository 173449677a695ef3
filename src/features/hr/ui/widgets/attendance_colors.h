#pragma once

#include "core/theme/app_colors.h"

#include <QString>

// The colours that tell the attendance statuses apart, on the day's chips and the month's
// counts, and the human resources doors' accents.
struct AttendanceColors
{
    static constexpr QColor green = app_colors_detail::argb(0xFF22C55E);
    static constexpr QColor red = app_colors_detail::argb(0xFFEF4444);
    static constexpr QColor amber = app_colors_detail::argb(0xFFF59E0B);
    static constexpr QColor blue = app_colors_detail::argb(0xFF3B82F6);
    static constexpr QColor violet = app_colors_detail::argb(0xFF8B5CF6);

    // "present" green, "absent" red, "late" amber, "half_day" blue, "leave" violet.
    static QColor forStatus(const QString &status)
    {
        if (status == u"present")
            return green;
        if (status == u"absent")
            return red;
        if (status == u"late")
            return amber;
        if (status == u"half_day")
            return blue;
        return violet;
    }
};
