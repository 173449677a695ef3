#pragma once

#include <QString>

#include <optional>

// What the line under a revenue chart says: the total of the period shown and, for the trend,
// how it moved against the period before.
class ChartTotals
{
public:
    struct Change
    {
        // Up (green) at 0 too: an unchanged total is no fall.
        bool up = true;
        // "12.5%": the size of the change, one decimal, no sign.
        QString text;
        bool operator==(const Change &) const = default;
    };
    struct Pill
    {
        // "Total: SAR 1,250.00"
        QString text;
        std::optional<Change> change;
        bool operator==(const Pill &) const = default;
    };

    // Nothing when neither period sold anything; the change only when the previous one did.
    // A previous period still loading or failed counts as 0.
    static std::optional<Pill> trendPill(double current, double previous, const QString &symbol, bool english);
    // The month's total, shown only when it is above 0.
    static std::optional<QString> monthTotal(double total, const QString &symbol, bool english);
    // "Total: " and the amount with the symbol.
    static QString totalText(double total, const QString &symbol, bool english);
};
