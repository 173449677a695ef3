#pragma once

#include <QString>

#include <optional>

// How the stock take screens write their numbers, and how they grade a line's variance.
class StockTakeNumbers
{
public:
    // The count field: a whole number as plain digits ("5"), any other value with two decimals
    // ("2.50").
    static QString countField(double value);
    // A quantity as the lines show it: the shortest decimal that reads back the same, whole
    // numbers with ".0" (12.0, 2.5).
    static QString quantity(double value);
    // A variance with its sign: "+" before zero and above (+0.0, +3.0), a negative one keeps its
    // own minus (-2.0).
    static QString variance(double value);

    // Exactly 0 matches; up to 2 either way is small; beyond that large.
    enum class Grade { matched, small, large };
    static Grade grade(double variance);

    // The count field's text as a count: digits only, and at most as many as a count can hold.
    // Nothing for an empty text or anything else (a sign, a point, a blank).
    static std::optional<double> readCount(const QString &text);
};
