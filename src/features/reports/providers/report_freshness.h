#pragma once

#include "core/db/date_time.h"

#include <QString>

#include <optional>

// How old pulled figures are, in Arabic whatever the interface language: "محسوب قبل " and the
// elapsed time cut down to whole seconds, minutes, hours or days.
namespace ReportFreshness {

// None without a time. A time ahead of `now` (the server's clock runs ahead of the device's)
// counts as just computed, never as a negative age.
std::optional<QString> label(const std::optional<DateTime> &computedAt, const DateTime &now);

} // namespace ReportFreshness
