/*
 * Checks the holder of the chosen interface language: when it reads the stored choice, when it
 * announces a change, what it writes back, and which language and direction result. Construction
 * only schedules the read, so a test either runs the event loop until isLoaded() or calls load()
 * to read at once. FailingPreferences stands in for the store where a read or write has to fail.
 */
#include "core/l10n/locale_notifier.h"

#include "core/l10n/failing_preferences.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

// Taken from the notifier's own constant, so the tests store the value exactly where the notifier
// looks for it.
const QString key = QString::fromLatin1(LocaleNotifier::preferenceKey);

} // namespace

TEST(LocaleNotifier, startsWithNoLanguageAndReadsTheStoredOneOnTheEventLoop)
{
    TestScope scope;
    scope.preferences().setString(key, QStringLiteral("en"));
    LocaleNotifier notifier(scope.preferences());
    EXPECT_EQ(notifier.locale(), std::nullopt) << "the first frame is built before the read";
    EXPECT_FALSE(notifier.isLoaded());

    // Attached after construction yet still in time, because the read cannot run before the event
    // loop gets its turn in qWaitFor.
    QSignalSpy changed(&notifier, &LocaleNotifier::changed);
    bool loadedSeenByChangeListener = false;
    // Records the flag at the moment of the signal. It must be set before changed is emitted, or a
    // listener reacting to the new language would still see an unloaded notifier.
    QObject::connect(&notifier, &LocaleNotifier::changed, [&] { loadedSeenByChangeListener = notifier.isLoaded(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.isLoaded(); }, kTestWaitMs));
    EXPECT_EQ(notifier.locale(), QStringLiteral("en"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(loadedSeenByChangeListener);
}

TEST(LocaleNotifier, nothingStoredIsLoadedWithNoLanguageAndNoChange)
{
    TestScope scope;
    LocaleNotifier notifier(scope.preferences());
    QSignalSpy changed(&notifier, &LocaleNotifier::changed);
    QSignalSpy loaded(&notifier, &LocaleNotifier::loaded);
    notifier.load();
    EXPECT_TRUE(notifier.isLoaded());
    EXPECT_EQ(notifier.locale(), std::nullopt);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(loaded.count(), 1);
    // Gives the read queued by the constructor its chance to run. Since load() has already done
    // the work, loaded must stay at one.
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded.count(), 1) << "the read scheduled at construction does not run twice";
}

TEST(LocaleNotifier, anUnreadableStoreCountsAsNothingStored)
{
    FailingPreferences prefs;
    prefs.values.insert(key, QStringLiteral("en"));
    // The store does hold en, so an empty locale afterwards shows that the read failed and that
    // load() kept the exception to itself.
    prefs.failReads = true;
    LocaleNotifier notifier(prefs);
    notifier.load();
    EXPECT_TRUE(notifier.isLoaded()) << "the splash must not wait forever on a broken store";
    EXPECT_EQ(notifier.locale(), std::nullopt);
}

TEST(LocaleNotifier, theChoiceSurvivesARestart)
{
    TestScope scope;
    {
        // Limited to the inner block, so this notifier is gone before the second one is built on
        // the same preferences; only the stored value can carry the choice across.
        LocaleNotifier notifier(scope.preferences());
        notifier.load();
        QSignalSpy changed(&notifier, &LocaleNotifier::changed);
        // The region is dropped before the choice is kept or written: en_GB is held and stored as
        // en.
        notifier.setLocale(QStringLiteral("en_GB"));
        EXPECT_EQ(notifier.locale(), QStringLiteral("en"));
        EXPECT_EQ(changed.count(), 1);
    }
    EXPECT_EQ(scope.preferences().string(key), QStringLiteral("en"));
    LocaleNotifier restarted(scope.preferences());
    restarted.load();
    EXPECT_EQ(restarted.locale(), QStringLiteral("en"));
}

TEST(LocaleNotifier, aChoiceMadeBeforeTheReadIsNotUndoneByIt)
{
    FailingPreferences prefs;
    prefs.values.insert(key, QStringLiteral("ar"));
    // The write of the new choice fails, so the store still says Arabic when the read comes.
    prefs.failWrites = true;
    LocaleNotifier notifier(prefs);
    QSignalSpy changed(&notifier, &LocaleNotifier::changed);
    // Called while the scheduled read is still pending. If that read then applied the stored ar,
    // the locale would flip back and changed would count two.
    notifier.setLocale(QStringLiteral("en"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.isLoaded(); }, kTestWaitMs));
    EXPECT_EQ(notifier.locale(), QStringLiteral("en"));
    EXPECT_EQ(changed.count(), 1);
}

TEST(LocaleNotifier, aFailedWriteKeepsTheChoiceInMemory)
{
    FailingPreferences prefs;
    prefs.failWrites = true;
    LocaleNotifier notifier(prefs);
    notifier.load();
    // The store throws on this write, and the notifier has to absorb that and keep the choice for
    // the running session.
    notifier.setLocale(QStringLiteral("ar"));
    EXPECT_EQ(notifier.locale(), QStringLiteral("ar"));
    EXPECT_FALSE(prefs.values.contains(key));
}

TEST(LocaleNotifier, toggleGivesEnglishFromArabicAndArabicOtherwise)
{
    // Only Arabic leads to English; having no language yet counts like English and leads to
    // Arabic. The result is also written to the store, as the last check shows.
    const struct
    {
        std::optional<QString> from;
        const char *to;
    } cases[] = {{std::nullopt, "ar"}, {QStringLiteral("en"), "ar"}, {QStringLiteral("ar"), "en"}};
    for (const auto &c : cases) {
        FailingPreferences prefs;
        if (c.from)
            prefs.values.insert(key, *c.from);
        LocaleNotifier notifier(prefs);
        notifier.load();
        notifier.toggleLanguage();
        EXPECT_EQ(notifier.locale(), QString::fromLatin1(c.to))
            << c.from.value_or(QStringLiteral("none")).toStdString();
        EXPECT_EQ(prefs.values.value(key), QString::fromLatin1(c.to));
    }
}

TEST(LocaleNotifier, theInterfaceLanguageAndDirection)
{
    // A stored choice wins over the system list, which is consulted only when nothing is stored.
    // Its first supported entry then decides, so fr-FR followed by en-US gives en.
    const struct
    {
        std::optional<QString> stored;
        QStringList system;
        const char *language;
    } cases[] = {
        {std::nullopt, {QStringLiteral("fr-FR")}, "ar"},
        {std::nullopt, {QStringLiteral("fr-FR"), QStringLiteral("en-US")}, "en"},
        {QStringLiteral("ar"), {QStringLiteral("en-US")}, "ar"},
        {QStringLiteral("en"), {QStringLiteral("ar-SA")}, "en"},
        // A stored language we do not carry does not fall through to the system's.
        {QStringLiteral("fr"), {QStringLiteral("en-US")}, "ar"},
    };
    for (const auto &c : cases) {
        FailingPreferences prefs;
        if (c.stored)
            prefs.values.insert(key, *c.stored);
        LocaleNotifier notifier(prefs);
        notifier.load();
        EXPECT_EQ(notifier.effectiveLanguage(c.system), QString::fromLatin1(c.language))
            << c.stored.value_or(QStringLiteral("none")).toStdString() << " / " << c.system.join(u',').toStdString();
    }
    FailingPreferences prefs;
    LocaleNotifier notifier(prefs);
    notifier.setLocale(QStringLiteral("ar"));
    EXPECT_TRUE(notifier.isRtl());
    notifier.setLocale(QStringLiteral("en"));
    EXPECT_FALSE(notifier.isRtl());
}
