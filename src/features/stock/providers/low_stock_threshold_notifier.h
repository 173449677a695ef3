#pragma once

#include <QObject>

class AppScope;
class Preferences;

// The shop's global low-stock threshold: a product at or below it (when it has no reorder level
// of its own) counts as low on stock. 10 until the preference says otherwise; never below 0.
class LowStockThresholdNotifier : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *prefsKey = "low_stock_threshold";
    static constexpr int defaultThreshold = 10;

    explicit LowStockThresholdNotifier(Preferences &preferences, QObject *parent = nullptr);
    explicit LowStockThresholdNotifier(AppScope &scope);

    int value() const { return m_value; }

    // A value of 0 or more becomes the threshold at once (changed fires) and is then stored; a
    // negative one changes nothing.
    void setThreshold(int value);

signals:
    void changed(int value);

private:
    Preferences &m_preferences;
    int m_value = defaultThreshold;
};
