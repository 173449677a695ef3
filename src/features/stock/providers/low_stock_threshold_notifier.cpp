#include "features/stock/providers/low_stock_threshold_notifier.h"

#include "core/app_scope.h"
#include "core/storage/preferences.h"

#include <QDebug>

#include <exception>
#include <limits>

LowStockThresholdNotifier::LowStockThresholdNotifier(Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences)
{
    // A stored value that is no whole number, is negative (which setThreshold never stores), or
    // one no int can hold, keeps the default rather than making every product low or none.
    // A store that cannot be read at all keeps it too.
    try {
        const std::optional<qint64> stored = preferences.integer(QString::fromLatin1(prefsKey));
        if (stored && *stored >= 0 && *stored <= std::numeric_limits<int>::max())
            m_value = int(*stored);
    } catch (const std::exception &e) {
        qWarning().noquote() << "LowStockThresholdNotifier: reading the threshold failed:" << e.what();
    }
}

LowStockThresholdNotifier::LowStockThresholdNotifier(AppScope &scope) : LowStockThresholdNotifier(scope.preferences())
{
}

void LowStockThresholdNotifier::setThreshold(int value)
{
    if (value < 0)
        return;
    const bool different = value != m_value;
    m_value = value;
    if (different)
        emit changed(value);
    // A failed write keeps the threshold for this run.
    try {
        m_preferences.setInteger(QString::fromLatin1(prefsKey), value);
    } catch (const std::exception &e) {
        qWarning().noquote() << "LowStockThresholdNotifier: saving the threshold failed:" << e.what();
    }
}
