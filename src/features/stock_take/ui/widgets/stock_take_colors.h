#pragma once

#include "core/theme/app_colors.h"

#include <QColor>
#include <QString>

// The fixed colours of the stock take screens: each status and scope wherever it is drawn, and
// the grading of a line's variance (its text, border and row tint, and its pill's background).
struct StockTakeColors
{
    static constexpr QColor draft = app_colors_detail::argb(0xFF757575);      // grey
    static constexpr QColor inProgress = app_colors_detail::argb(0xFF1E88E5); // blue
    static constexpr QColor completed = app_colors_detail::argb(0xFF43A047);  // green
    static constexpr QColor cancelled = app_colors_detail::argb(0xFFE53935);  // red
    static constexpr QColor otherStatus = app_colors_detail::argb(0xFF757575);

    static constexpr QColor byCategory = app_colors_detail::argb(0xFF8E24AA); // purple
    static constexpr QColor byProduct = app_colors_detail::argb(0xFF00897B);  // teal
    static constexpr QColor fullCount = app_colors_detail::argb(0xFF1E88E5);  // blue

    static constexpr QColor matched = app_colors_detail::argb(0xFF43A047);
    static constexpr QColor smallVariance = app_colors_detail::argb(0xFFFB8C00); // orange
    static constexpr QColor largeVariance = app_colors_detail::argb(0xFFE53935);
    static constexpr QColor matchedPill = app_colors_detail::argb(0xFF4CAF50);
    static constexpr QColor smallPill = app_colors_detail::argb(0xFFFF9800);
    static constexpr QColor largePill = app_colors_detail::argb(0xFFF44336);

    static constexpr QColor surplus = app_colors_detail::argb(0xFF1E88E5);
    static constexpr QColor shortage = app_colors_detail::argb(0xFFE53935);
    static constexpr QColor totalVariance = app_colors_detail::argb(0xFFFB8C00);
    static constexpr QColor warningSome = app_colors_detail::argb(0xFFFFA000);  // amber
    static constexpr QColor warningNone = app_colors_detail::argb(0xFF388E3C);  // green
    static constexpr QColor deleteAction = app_colors_detail::argb(0xFFEF5350); // red
    static constexpr QColor deleteConfirm = app_colors_detail::argb(0xFFF44336);

    // Compared exactly, as the status is stored; any other text is grey.
    static QColor ofStatus(const QString &status);
    // The text, border and tint colour of a line's variance.
    static QColor ofVariance(double variance);
    // The variance pill's background: its grade's colour at 10 %.
    static QColor varianceBackground(double variance);
};
