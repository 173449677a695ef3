/*
 * Maps a status text to its colour by case-sensitive comparison, so "Draft" gets other.
 */
#include "core/theme/return_status_colors.h"

QColor ReturnStatusColors::of(const QString &status)
{
    if (status == u"draft")
        return draft;
    if (status == u"approved")
        return approved;
    if (status == u"reversed")
        return reversed;
    return other;
}
