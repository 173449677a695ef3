#include "features/stock/providers/low_stock_threshold_notifier.h"

#include "core/app_scope.h"
#include "core/storage/preferences.h"

#include <limits>

LowStockThresholdNotifier::LowStockThresholdNotifier(Preferences &preferences, QObject *parent) : QObject(parent)
{
    // A stored value that is no whole number, or one no int can hold, keeps the default rather
    // than making every product low or none.
    const std::optional<qint64> stored = preferences.integer(QString::fromLatin1(prefsKey));
    if (stored && *stored >= std::numeric_limits<int>::min() && *stored <= std::numeric_limits<int>::max())
        m_value = int(*stored);
}

LowStockThresholdNotifier::LowStockThresholdNotifier(AppScope &scope) : LowStockThresholdNotifier(scope.preferences())
{
}
