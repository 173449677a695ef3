#pragma once

#include "shared/filters/saved_filter_icon.h"

#include <QColor>
#include <QString>

#include <optional>

// What the save sheet hands back: the trimmed, non-empty name and the chosen icon and colour,
// none meaning "no icon" or "no colour" (an edit clears a stored one).
struct SaveFilterResult
{
    QString name;
    std::optional<SavedFilterIcon> icon;
    std::optional<QColor> color;
};
