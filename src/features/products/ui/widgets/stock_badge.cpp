/*
 * Turns a quantity and a reorder level into a coloured pill. levelOf grades the stock and is the
 * one source for the label, the colour and the stored level, so the three agree. The inputs are
 * used once, in the constructor; a changed quantity needs a new badge.
 */
#include "features/products/ui/widgets/stock_badge.h"

#include "core/theme/app_colors.h"
#include "shared/extensions/context_helpers.h"

#include <cmath>

// The limit itself still counts as low, and a reorder level of 0 or less falls back to
// defaultLowLimit: with level 0, a quantity of 5 is low and 5.5 is in.
StockBadge::Level StockBadge::levelOf(double quantity, qint64 reorderLevel)
{
    if (quantity <= 0)
        return Level::out;
    const double limit = reorderLevel > 0 ? double(reorderLevel) : double(defaultLowLimit);
    return quantity > limit ? Level::in : Level::low;
}

QString StockBadge::quantityText(double quantity)
{
    if (quantity == std::trunc(quantity))
        return QString::number(quantity, 'f', 0);
    return QString::number(quantity, 'f', 1);
}

QString StockBadge::textFor(double quantity, qint64 reorderLevel, bool rightToLeft)
{
    QString label;
    switch (levelOf(quantity, reorderLevel)) {
    case Level::out:
        label = rightToLeft ? u"غير متوفر"_qs : u"Out of Stock"_qs;
        break;
    case Level::low:
        label = rightToLeft ? u"مخزون منخفض"_qs : u"Low Stock"_qs;
        break;
    case Level::in:
        label = rightToLeft ? u"متوفر"_qs : u"In Stock"_qs;
        break;
    }
    return quantityText(quantity) + u" · "_qs + label;
}

namespace {
QColor colorOf(StockBadge::Level level)
{
    switch (level) {
    case StockBadge::Level::out:
        return AppColors::danger;
    case StockBadge::Level::low:
        return AppColors::warn;
    case StockBadge::Level::in:
        break;
    }
    return AppColors::accent;
}
} // namespace

// The direction comes from parent because the badge does not exist yet when the base class gets
// its arguments.
StockBadge::StockBadge(double quantity, qint64 reorderLevel, QWidget *parent)
    : TintedPill(textFor(quantity, reorderLevel, ResponsiveContext::isRtl(parent)),
                 colorOf(levelOf(quantity, reorderLevel)), parent),
      m_level(levelOf(quantity, reorderLevel))
{
    setObjectName(QStringLiteral("stockBadge"));
}
