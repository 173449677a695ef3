#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// Optional lower and upper bounds on an amount, both inclusive. A bound that is not a finite
// number is no bound, so every range has one JSON form.
class AmountRange
{
public:
    AmountRange() = default;
    AmountRange(std::optional<double> min, std::optional<double> max);

    const std::optional<double> &min() const { return m_min; }
    const std::optional<double> &max() const { return m_max; }

    bool isActive() const { return m_min || m_max; }
    // At least min and at most max, where present.
    bool contains(double amount) const;

    // A bound as typed in a range field or kept as text: blanks around it are ignored; empty or
    // unparsable text gives no bound.
    static std::optional<double> parseBound(const QString &text);

    // A bound is stored as a real number, or null.
    static nlohmann::ordered_json boundToJson(const std::optional<double> &bound);
    // A number gives that real, a text is parsed as a number; anything else gives no bound.
    static std::optional<double> boundFromJson(const nlohmann::ordered_json &value);

    // The two bounds as two entries of a filter map (usually "amount_min" and "amount_max").
    void writeTo(nlohmann::ordered_json &map, const char *minKey, const char *maxKey) const;
    static AmountRange readFrom(const nlohmann::ordered_json &map, const char *minKey, const char *maxKey);

    bool operator==(const AmountRange &other) const = default;

private:
    std::optional<double> m_min;
    std::optional<double> m_max;
};
