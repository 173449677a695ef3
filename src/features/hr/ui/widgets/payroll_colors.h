#pragma once

#include "core/theme/app_colors.h"

#include <QColor>

// The colours that carry a meaning on the salary, payroll and payslip screens.
struct PayrollColors
{
    static constexpr QColor paid = app_colors_detail::argb(0xFF22C55E);     // green: paid, present, additions
    static constexpr QColor pending = app_colors_detail::argb(0xFFF59E0B);  // amber: pending, late
    static constexpr QColor absent = app_colors_detail::argb(0xFFEF4444);   // red
    static constexpr QColor leave = app_colors_detail::argb(0xFF8B5CF6);    // violet
    static constexpr QColor salaries = app_colors_detail::argb(0xFF3B82F6); // blue
};
