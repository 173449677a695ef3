#pragma once

#include <QObject>

class AppScope;
class Preferences;

// The shop's global low-stock threshold: a product at or below it (when it has no reorder level
// of its own) counts as low on stock. 10 until the preference says otherwise.
class LowStockThresholdNotifier : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *prefsKey = "low_stock_threshold";
    static constexpr int defaultThreshold = 10;

    explicit LowStockThresholdNotifier(Preferences &preferences, QObject *parent = nullptr);
    explicit LowStockThresholdNotifier(AppScope &scope);

    int value() const { return m_value; }

signals:
    void changed(int value);

private:
    int m_value = defaultThreshold;
};
