/*
 * Holds an amount filter's bounds and moves them to and from JSON. Typed text, stored values and
 * the constructor all pass through finiteOrNone, so contains and the writers meet only finite
 * bounds.
 */
#include "shared/filters/amount_range.h"

#include "shared/filters/filter_json.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {
std::optional<double> finiteOrNone(std::optional<double> value)
{
    // A NaN bound would fail every comparison and so exclude each amount, and JSON has no form for
    // NaN or infinity.
    if (value && !std::isfinite(*value))
        return std::nullopt;
    return value;
}
} // namespace

AmountRange::AmountRange(std::optional<double> min, std::optional<double> max)
    : m_min(finiteOrNone(min)), m_max(finiteOrNone(max))
{
}

bool AmountRange::contains(double amount) const
{
    // The bounds are not put in order: a minimum of 10 with a maximum of 5 contains nothing.
    return (!m_min || amount >= *m_min) && (!m_max || amount <= *m_max);
}

std::optional<double> AmountRange::parseBound(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? finiteOrNone(value) : std::nullopt;
}

nlohmann::ordered_json AmountRange::boundToJson(const std::optional<double> &bound)
{
    // Always a real, so 12 is written as 12.0 whether it was typed or read back.
    return bound ? nlohmann::ordered_json(*bound) : nlohmann::ordered_json();
}

std::optional<double> AmountRange::boundFromJson(const nlohmann::ordered_json &value)
{
    if (value.is_number())
        return finiteOrNone(value.get<double>());
    if (value.is_string())
        return parseBound(FilterJson::text(value));
    return std::nullopt;
}

void AmountRange::writeTo(nlohmann::ordered_json &map, const char *minKey, const char *maxKey) const
{
    map[minKey] = boundToJson(m_min);
    map[maxKey] = boundToJson(m_max);
}

AmountRange AmountRange::readFrom(const nlohmann::ordered_json &map, const char *minKey, const char *maxKey)
{
    return AmountRange(boundFromJson(FilterJson::field(map, minKey)), boundFromJson(FilterJson::field(map, maxKey)));
}
