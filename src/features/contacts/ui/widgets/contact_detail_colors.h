#pragma once

#include "core/theme/app_colors.h"

#include <QColor>

// The fixed accents of a contact's detail: the role badges, the balance's direction, the
// offline box, the payment buttons and the purchase status pills. They name what they mark, so
// they stay the same in both themes.
struct ContactDetailColors
{
    static constexpr QColor customer = app_colors_detail::argb(0xFF2196F3);
    static constexpr QColor supplier = app_colors_detail::argb(0xFFFF9800);
    static constexpr QColor employee = app_colors_detail::argb(0xFF4CAF50);

    static constexpr QColor settled = app_colors_detail::argb(0xFF9E9E9E);
    static constexpr QColor owedToUs = app_colors_detail::argb(0xFF4CAF50);
    static constexpr QColor weOwe = app_colors_detail::argb(0xFFF44336);

    static constexpr QColor offline = app_colors_detail::argb(0xFFFFC107);
    static constexpr QColor offlineInk = app_colors_detail::argb(0xFF8A6D00);

    static constexpr QColor receivePayment = app_colors_detail::argb(0xFF43A047);

    static constexpr QColor statusDraft = app_colors_detail::argb(0xFF9E9E9E);
    static constexpr QColor statusSent = app_colors_detail::argb(0xFF2196F3);
    static constexpr QColor statusDone = app_colors_detail::argb(0xFF4CAF50);
    static constexpr QColor statusPartial = app_colors_detail::argb(0xFFFF9800);
    static constexpr QColor statusCancelled = app_colors_detail::argb(0xFFF44336);

    static constexpr QColor journalTagInk = app_colors_detail::argb(0xFFE65100);
    static constexpr QColor journalTagFill = app_colors_detail::argb(0xFFFFECB3);
};
