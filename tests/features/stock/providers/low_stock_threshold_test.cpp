/*
 * Checks the low stock threshold and the preference behind it. A notifier takes its value from the
 * preferences when it is built and falls back to 10 if nothing usable is stored; setThreshold
 * stores a new value and emits changed, or ignores a negative one.
 */
#include "features/stock/providers/low_stock_threshold_notifier.h"

#include "test_scope.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
const QString key = u"low_stock_threshold"_qs;
}

TEST(LowStockThreshold, nothingStoredIsTenAndStaysUnstored)
{
    TestScope scope;
    LowStockThresholdNotifier threshold(scope.preferences());
    EXPECT_EQ(threshold.value(), 10);
    // Reading the default must not write it, so the preference stays absent until someone sets a
    // threshold.
    EXPECT_FALSE(scope.preferences().contains(key));
}

TEST(LowStockThreshold, aSetValueIsSeenAtOnceStoredAndTheThresholdOfTheNextRun)
{
    TestScope scope;
    LowStockThresholdNotifier threshold(scope.preferences());
    QSignalSpy changed(&threshold, &LowStockThresholdNotifier::changed);
    threshold.setThreshold(0);
    EXPECT_EQ(threshold.value(), 0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(scope.preferences().integer(key), 0);
    // A second notifier on the same preferences plays the next run. A stored 0 is a real threshold
    // and must not be mistaken for nothing stored.
    EXPECT_EQ(LowStockThresholdNotifier(scope.preferences()).value(), 0);
}

TEST(LowStockThreshold, aNegativeValueChangesNeitherTheStateNorThePreference)
{
    const struct
    {
        std::optional<int> before;
        int expected;
    } cases[] = {{std::nullopt, 10}, {0, 0}, {7, 7}};
    for (const auto &c : cases) {
        TestScope scope;
        LowStockThresholdNotifier threshold(scope.preferences());
        if (c.before)
            threshold.setThreshold(*c.before);
        // The spy is attached after the starting value is set, so only the refused -1 could make
        // it count.
        QSignalSpy changed(&threshold, &LowStockThresholdNotifier::changed);
        threshold.setThreshold(-1);
        EXPECT_EQ(threshold.value(), c.expected);
        EXPECT_TRUE(changed.isEmpty());
        EXPECT_EQ(scope.preferences().integer(key), c.before ? std::optional<qint64>(*c.before) : std::nullopt);
    }
}

TEST(LowStockThreshold, aStoredNegativeValueKeepsTheDefault)
{
    TestScope scope;
    // Stored directly, since setThreshold would not let a negative value through.
    scope.preferences().setString(key, u"-3"_qs);
    EXPECT_EQ(LowStockThresholdNotifier(scope.preferences()).value(), 10);
}
