#pragma once

#include "core/db/date_time.h"

#include <optional>

// A report's period, each end optional (none: no bound on that side). A picked range holds the
// first and the last picked day at their local midnight; a month to date ends at the moment it
// was taken.
struct DateRangeFilter
{
    std::optional<DateTime> from;
    std::optional<DateTime> to;

    bool isEmpty() const { return !from && !to; }
    bool operator==(const DateRangeFilter &) const = default;
};
