#pragma once

#include "features/products/ui/widgets/tinted_pill.h"

// The stock mark of the product detail: the quantity, " · " and how it stands.
class StockBadge : public TintedPill
{
    Q_OBJECT

public:
    enum class Level { out, low, in };

    // Without a reorder level of its own, a product is low at 5 or less.
    static constexpr int defaultLowLimit = 5;

    static Level levelOf(double quantity, qint64 reorderLevel);
    // The quantity with no decimals when whole, else one decimal.
    static QString quantityText(double quantity);
    static QString textFor(double quantity, qint64 reorderLevel, bool rightToLeft);

    StockBadge(double quantity, qint64 reorderLevel, QWidget *parent = nullptr);

    Level level() const { return m_level; }

private:
    Level m_level;
};
