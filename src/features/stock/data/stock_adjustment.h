#pragma once

#include <QString>

#include <optional>

// Why a product's stock was changed by hand; the server receives the name.
enum class StockAdjustmentReason { purchase, returnReason, damage, correction, opening };

// One manual change of a product's stock: `quantity` is the amount (1 or more), raised or
// lowered by `increase`.
struct StockAdjustment
{
    QString productId;
    double quantity = 1;
    bool increase = true;
    StockAdjustmentReason reason = StockAdjustmentReason::purchase;
    std::optional<QString> notes;

    // "purchase", "returnReason", "damage", "correction", "opening".
    static QString reasonName(StockAdjustmentReason reason);
};
