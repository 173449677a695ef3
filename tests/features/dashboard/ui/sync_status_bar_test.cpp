/*
 * Checks the sync bar's texts, percentage, line, button and kept time against scripted sync
 * states. Bar holds the scope and the widget: a test sets state or preferences through it, calls
 * make() and reads the children back by object name. What is in place before make() plays the part
 * of an earlier run; what is set after it reaches the bar as a change. The last test sends mouse
 * presses through the sync engine, with a loopback server and a recording pull behind it.
 */
#include "features/dashboard/ui/widgets/sync_status_bar.h"

#include "core/l10n/app_localizations.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_state.h"
#include "loopback_server.h"
#include "recording_pull.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_mono_text.h"
#include "shared/widgets/v_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// A bar on a test clock, shown in the language given; the sync state is the test's to script.
struct Bar
{
    TestScope scope;
    std::unique_ptr<SyncStatusBar> bar;

    // Language and layout direction are application-wide, so they are set before the widget is
    // built and put back by the destructor.
    explicit Bar(const QString &language = u"en"_qs)
    {
        AppLocalizations::setActive(language);
        QGuiApplication::setLayoutDirection(language == u"ar"_qs ? Qt::RightToLeft : Qt::LeftToRight);
    }
    ~Bar()
    {
        // The widget goes first, while its language is still active and the scope it was built on
        // still exists.
        bar.reset();
        AppLocalizations::clearActive();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // The bar is built here and not in the constructor, so a test can prepare the scope first. The
    // clock is passed as a function, so a repaint can read a time the test has since moved on.
    SyncStatusBar &make(std::chrono::milliseconds repaint = SyncStatusBar::repaintInterval)
    {
        bar = std::make_unique<SyncStatusBar>(scope.appScope(), [this] { return scope.clock().now(); }, repaint);
        bar->resize(600, 80);
        bar->show();
        return *bar;
    }
    void setState(SyncState state) { scope.appScope().syncState().set(std::move(state)); }
    // Works only after make() and for a name that exists: findChild gives null otherwise, and
    // text() would be called through it.
    QString text(const char *name) const { return bar->findChild<VText *>(QString::fromLatin1(name))->text(); }
    std::optional<qint64> stored() { return scope.preferences().integer(QString::fromLatin1(SyncStatusBar::lastSyncKey)); }
};

SyncState running(int progress, std::optional<QString> phase)
{
    SyncState state;
    state.isSyncing = true;
    state.progress = progress;
    state.currentPhase = std::move(phase);
    return state;
}

} // namespace

TEST(SyncStatusBar, RelativeTimeCutsToWholeUnitsInEitherLanguage)
{
    const DateTime now = DateTime::fromUnixSeconds(1767225600);
    struct Case
    {
        // Seconds before now; a negative value puts the sync in the future.
        qint64 ago;
        bool arabic;
        const char16_t *text;
    };
    // Units are cut, not rounded: 23 h 59 min is 86340 seconds, 60 short of a day, and still reads
    // as 23 h. A time 300 seconds ahead counts as just now.
    for (const Case &c : {
             Case{59, false, u"Just now"},
             Case{-300, false, u"Just now"},
             Case{60, false, u"1 min ago"},
             Case{59 * 60, false, u"59 min ago"},
             Case{3600, false, u"1 h ago"},
             Case{23 * 3600 + 59 * 60, false, u"23 h ago"},
             Case{86400, false, u"1 d ago"},
             Case{30, true, u"الآن"},
             Case{5 * 60, true, u"منذ 5 دقيقة"},
             Case{2 * 3600, true, u"منذ 2 ساعة"},
             Case{3 * 86400, true, u"منذ 3 يوم"},
         })
        EXPECT_EQ(SyncStatusBar::formatRelative(now.addSecs(-c.ago), now, c.arabic), QString::fromUtf16(c.text))
            << c.ago;
    EXPECT_EQ(SyncStatusBar::formatRelative(std::nullopt, now, false), u"Never synced"_qs);
    EXPECT_EQ(SyncStatusBar::formatRelative(std::nullopt, now, true), u"لم تتم المزامنة بعد"_qs);
}

TEST(SyncStatusBar, RunningShowsThePhaseAndAPercentageTheLineHoldsWithin)
{
    struct Case
    {
        int progress;
        std::optional<QString> phase;
        const char *percent;
        double fill;
        const char *subtitle;
    };
    // The text keeps the number as reported while the line is held to 0..1: 135 prints 135% over a
    // full line, -5 prints -5% over an empty one. An empty phase and a missing one both fall back
    // to the general text.
    for (const Case &c : {Case{40, u"products"_qs, "40%", 0.4, "products"},
                          Case{135, u"unified_pull"_qs, "135%", 1.0, "unified_pull"},
                          Case{-5, u""_qs, "-5%", 0.0, "Syncing..."}, Case{0, std::nullopt, "0%", 0.0, "Syncing..."}}) {
        Bar b;
        SyncStatusBar &bar = b.make();
        b.setState(running(c.progress, c.phase));
        EXPECT_EQ(b.text("syncStatusLabel"), u"SYNCING..."_qs);
        EXPECT_EQ(b.text("syncStatusSubtitle"), QString::fromLatin1(c.subtitle)) << c.progress;
        EXPECT_EQ(bar.findChild<VMonoText *>(u"syncStatusPercent"_qs)->text(), QString::fromLatin1(c.percent));
        EXPECT_DOUBLE_EQ(bar.progressShown(), c.fill) << c.progress;
        // A child is visible only when its parents are shown, so this check means something only
        // because make() shows the bar.
        EXPECT_FALSE(bar.findChild<VButton *>(u"syncNowButton"_qs)->isVisible());
        EXPECT_TRUE(bar.borderColor().has_value()) << "a running bar is outlined in teal";
    }
}

TEST(SyncStatusBar, TheEndOfARunningPullIsKeptInMillisecondsAndIdleToIdleWritesNothing)
{
    Bar b;
    SyncStatusBar &bar = b.make();
    // Idle to idle: nothing kept.
    SyncState idle;
    idle.lastSyncTime = b.scope.clock().now().addSecs(-3600);
    // No running state came before this one, so it does not count as the end of a sync, even
    // though it brings a time.
    b.setState(idle);
    EXPECT_FALSE(b.stored().has_value());

    // Running to idle with the pull's own end time: that instant, to the millisecond.
    b.setState(running(50, u"orders"_qs));
    SyncState ended;
    ended.lastSyncTime = DateTime::fromMSecs(1767224999877);
    b.setState(ended);
    // The 877 ms must survive. The instant lies 600.123 seconds before 1767225600, which cuts to
    // 10 min on a clock standing there.
    EXPECT_EQ(b.stored(), 1767224999877);
    EXPECT_EQ(b.text("syncStatusLabel"), u"LAST SYNC"_qs);
    EXPECT_EQ(b.text("syncStatusSubtitle"), u"10 min ago"_qs);
    EXPECT_TRUE(bar.findChild<VButton *>(u"syncNowButton"_qs)->isVisible());

    // Running to idle without one: the clock's now.
    b.setState(running(10, std::nullopt));
    // Moves now away from the moment the bar was made, so a time read earlier would miss by 5000
    // ms.
    b.scope.clock().advanceSecs(5);
    b.setState(SyncState{});
    EXPECT_EQ(b.stored(), b.scope.clock().now().toMSecs());
    EXPECT_EQ(b.text("syncStatusSubtitle"), u"Just now"_qs);
}

TEST(SyncStatusBar, ARestartShowsTheKeptTimeAndAnUnreadableOneAsNever)
{
    struct Case
    {
        std::optional<QString> stored;
        const char16_t *subtitle;
    };
    // This must be the instant each Bar's own clock starts at, or the 300 seconds would not read
    // as 5 minutes.
    const qint64 fiveMinutesAgo = TestClock().now().addSecs(-300).toMSecs();
    for (const Case &c : {Case{QString::number(fiveMinutesAgo), u"منذ 5 دقيقة"}, Case{u"soon"_qs, u"لم تتم المزامنة بعد"},
                          Case{std::nullopt, u"لم تتم المزامنة بعد"}}) {
        Bar b(u"ar"_qs);
        // Written before the bar is built, as a previous run would have left it. The value goes in
        // as text: digits read back as a number, a word does not.
        if (c.stored)
            b.scope.preferences().setString(QString::fromLatin1(SyncStatusBar::lastSyncKey), *c.stored);
        b.make();
        EXPECT_EQ(b.text("syncStatusLabel"), u"آخر مزامنة"_qs);
        EXPECT_EQ(b.text("syncStatusSubtitle"), QString::fromUtf16(c.subtitle)) << c.stored.value_or(u"none"_qs).toStdString();
        EXPECT_EQ(b.bar->findChild<VButton *>(u"syncNowButton"_qs)->label(), u"مزامنة الآن"_qs);
    }
}

TEST(SyncStatusBar, ItsTimerMovesTheRelativeTimeOnWithoutAStateChange)
{
    Bar b;
    SyncState idle;
    idle.lastSyncTime = b.scope.clock().now();
    b.setState(idle);
    b.make(5ms);
    EXPECT_EQ(b.text("syncStatusSubtitle"), u"Just now"_qs);
    // A second bar, built without a clock or an interval, shows the default of 30 seconds between
    // repaints; the 5 ms above only keep the wait short.
    EXPECT_EQ(SyncStatusBar(b.scope.appScope()).repaintTimer()->interval(), 30000);
    // No state is set from here on, so only the timer can bring the new text.
    b.scope.clock().advanceSecs(120);
    EXPECT_TRUE(waitUntil([&] { return b.text("syncStatusSubtitle") == u"2 min ago"_qs; }));
}

TEST(SyncStatusBar, TwoPressesWithinTheCooldownStartOneCycle)
{
    Bar b;
    LoopbackServer server(b.scope);
    auto calls = std::make_shared<RecordingPull::Calls>();
    b.scope.appScope().setDataSyncServiceFactory(RecordingPull::factory(calls));
    server.signInDemo(b.scope);
    SyncStatusBar &bar = b.make();
    SyncEngine &engine = b.scope.appScope().syncEngine();
    int finished = 0;
    QObject::connect(&engine, &SyncEngine::fullSyncFinished, [&] { ++finished; });
    auto *syncNow = bar.findChild<VButton *>(u"syncNowButton"_qs);

    QTest::mouseClick(syncNow, Qt::LeftButton);
    // Both conditions are needed: a press while the engine is still busy would meet the running
    // cycle instead of the cooldown.
    ASSERT_TRUE(waitUntil([&] { return finished == 1 && !engine.isBusy(); }));
    QTest::mouseClick(syncNow, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return finished == 2; })) << "the second press is refused, not ignored";
    // Two finishes but one pull: the refused press reports its end without pulling anything.
    EXPECT_EQ(calls->log.count(u"all"_qs), 1);
    // Reports still on their way are waited for before the server and the scope are destroyed.
    EXPECT_TRUE(waitUntil([&] { return engine.reportsInFlight() == 0; }));
}
