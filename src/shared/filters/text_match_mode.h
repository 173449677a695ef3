#pragma once

#include "shared/filters/filter_enum.h"

// How a text condition matches its query; the order is the mode's index. notContains is only
// ever read from stored filters: the mode menu does not offer it.
enum class TextMatchMode { contains, startsWith, endsWith, equals, notContains };

template <> struct FilterEnumNames<TextMatchMode>
{
    static constexpr const char *typeName = "TextMatchMode";
    static constexpr std::array<const char *, 5> names = {"contains", "startsWith", "endsWith", "equals",
                                                          "notContains"};
};

// The mode's label on the mode button: Arabic when the layout runs right to left.
QString textMatchModeLabel(TextMatchMode mode, bool rightToLeft);
