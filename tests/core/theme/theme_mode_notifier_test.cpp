/*
 * Checks how the chosen theme mode is read from and written to a preference store. A notifier
 * starts in the system mode, takes up the stored mode when its load is done and signals a change
 * of mode. Some tests wait on the event loop for that load and others call load() directly; stores
 * that fail on demand show what is kept in memory.
 */
#include "core/theme/theme_mode_notifier.h"

#include "core/l10n/failing_preferences.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

const QString key = QString::fromLatin1(ThemeModeNotifier::preferenceKey);

} // namespace

TEST(ThemeModeNotifier, theStoredNameGivesTheMode)
{
    const struct
    {
        std::optional<QString> stored;
        ThemeMode mode;
        // Zero where the mode ends as System, since that is the mode it starts in and nothing
        // changes.
        int changes;
    } cases[] = {
        {std::nullopt, ThemeMode::System, 0},
        {QStringLiteral("dark"), ThemeMode::Dark, 1},
        {QStringLiteral("light"), ThemeMode::Light, 1},
        {QStringLiteral("system"), ThemeMode::System, 0},
        {QStringLiteral("Dark"), ThemeMode::System, 0},
        {QStringLiteral("sepia"), ThemeMode::System, 0},
        {QString(), ThemeMode::System, 0},
    };
    for (const auto &c : cases) {
        FailingPreferences prefs;
        // With nullopt the key is absent altogether, which is a different case from a QString()
        // stored under it.
        if (c.stored)
            prefs.values.insert(key, *c.stored);
        ThemeModeNotifier notifier(prefs);
        EXPECT_EQ(notifier.mode(), ThemeMode::System) << "the first frame shows the system mode";
        // Made before the event loop runs, so it also counts the change brought by the load, which
        // starts here without a call to load().
        QSignalSpy changed(&notifier, &ThemeModeNotifier::changed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.isLoaded(); }, kTestWaitMs));
        const std::string label = c.stored.value_or(QStringLiteral("none")).toStdString();
        EXPECT_EQ(notifier.mode(), c.mode) << label;
        EXPECT_EQ(changed.count(), c.changes) << label;
    }
}

TEST(ThemeModeNotifier, theModeIsWrittenByNameAndSurvivesARestart)
{
    TestScope scope;
    {
        // This notifier goes at the end of the block, so the next one can learn the mode from the
        // store alone.
        ThemeModeNotifier notifier(scope.preferences());
        notifier.load();
        QSignalSpy changed(&notifier, &ThemeModeNotifier::changed);
        notifier.setMode(ThemeMode::Dark);
        EXPECT_EQ(notifier.mode(), ThemeMode::Dark);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(scope.preferences().string(key), QStringLiteral("dark"));
        notifier.setMode(ThemeMode::Light);
    }
    ThemeModeNotifier restarted(scope.preferences());
    restarted.load();
    EXPECT_EQ(restarted.mode(), ThemeMode::Light);
    restarted.setMode(ThemeMode::System);
    EXPECT_EQ(scope.preferences().string(key), QStringLiteral("system"));
}

TEST(ThemeModeNotifier, aModeSetBeforeTheReadIsNotUndoneByIt)
{
    FailingPreferences prefs;
    prefs.values.insert(key, QStringLiteral("light"));
    // The failed write leaves "light" in the store, so the later read meets a mode other than the
    // one set.
    prefs.failWrites = true;
    ThemeModeNotifier notifier(prefs);
    notifier.setMode(ThemeMode::Dark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.isLoaded(); }, kTestWaitMs));
    EXPECT_EQ(notifier.mode(), ThemeMode::Dark);
}

TEST(ThemeModeNotifier, aBrokenStoreLeavesTheModeInMemory)
{
    FailingPreferences prefs;
    prefs.values.insert(key, QStringLiteral("dark"));
    prefs.failReads = true;
    prefs.failWrites = true;
    ThemeModeNotifier notifier(prefs);
    notifier.load();
    // A failed read still counts as loaded, so code that waits for isLoaded() does not wait for
    // good.
    EXPECT_TRUE(notifier.isLoaded());
    EXPECT_EQ(notifier.mode(), ThemeMode::System);
    notifier.setMode(ThemeMode::Light);
    EXPECT_EQ(notifier.mode(), ThemeMode::Light);
    EXPECT_EQ(prefs.values.value(key), QStringLiteral("dark"));
}
