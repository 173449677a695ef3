/*
 * Runs the splash screen against saved, missing, failing and slow settings and checks the path
 * that its routeDecided signal carries. No saved language leads to the language page, a language
 * with both token and domain to the dashboard, and a language alone or with half a sign-in to the
 * login page. The road to the dashboard also has to request one full sync, seen through captured
 * log lines, and start the periodic one. The routing tests attach a signal spy before setting the
 * minimum time to zero, then let the event loop run until the signal comes.
 */
#include "features/splash/ui/screens/splash_screen.h"

#include "core/auth/auth_notifier.h"
#include "core/l10n/locale_notifier.h"
#include "core/sync/sync_engine.h"
#include "core/theme/app_theme.h"
#include "loopback_server.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// Preferences whose every read and write fails, as an unreadable settings file does.
class FailingPreferences : public Preferences
{
public:
    std::optional<QString> string(const QString &) const override
    {
        throw std::runtime_error("preferences unreadable");
    }
    void setString(const QString &, const QString &) override { throw std::runtime_error("preferences unwritable"); }
    void remove(const QString &) override { throw std::runtime_error("preferences unwritable"); }
    bool contains(const QString &) const override { throw std::runtime_error("preferences unreadable"); }
};

// A secure store that answers reads only once the test opens it: a keychain that takes its time.
class GatedSecureStore : public QObject, public SecureStore
{
    Q_OBJECT
public:
    // While the gate is shut the coroutine suspends until opened is emitted; afterwards reads pass
    // straight through. The key is taken by value so that it outlives the suspension.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (!m_open)
            co_await qCoro(this, &GatedSecureStore::opened);
        // Presence is tested apart from the value, so a saved empty text comes back as an empty
        // text and only a missing key gives nullopt.
        co_return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    // Writes and removals do not wait for the gate; only reads are held back.
    QCoro::Task<void> write(QString key, QString value) override
    {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        values.remove(key);
        co_return;
    }
    bool persistent() const override { return false; }

    void open()
    {
        // The flag goes up before the signal, because the signal wakes the waiting reads and any
        // read started from there must already find the gate open.
        m_open = true;
        emit opened();
    }

    // Public so that a test can fill the store directly before or after handing it over.
    QHash<QString, QString> values;

signals:
    void opened();

private:
    bool m_open = false;
};

// Collects the log lines written while it lives.
class LogCapture
{
public:
    // Starts from an empty list, since the lines are shared by all captures and those of an
    // earlier one would still be there.
    LogCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // Counts lines that contain the fragment, so a line holding it twice counts once.
    int count(const QString &fragment) const
    {
        return int(
            std::count_if(lines().cbegin(), lines().cend(), [&](const QString &l) { return l.contains(fragment); }));
    }
    // Static because a Qt message handler is a plain function without an object to write to. Two
    // captures alive together would therefore share one list.
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    // Lines are only collected, not passed on to the previous handler, so they do not appear in
    // the test output while a capture lives.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { lines().append(message); }
    QtMessageHandler m_previous;
};

// The keys come from AuthNotifier itself, so the tests save under the very names the notifier
// reads.
const QString token = QString::fromLatin1(AuthNotifier::tokenKey);
const QString domain = QString::fromLatin1(AuthNotifier::tenantDomainKey);
// Has to match the sync engine's log text. If that wording changes, the counts drop to 0 and the
// dashboard checks fail.
const QString fullSyncLine = QStringLiteral("SyncEngine: full sync requested");

// Runs the event loop until the splash announces its road; the road, or none after a generous
// bound (the reads all answer from memory, so a healthy splash leaves at once).
std::optional<QString> roadOf(QSignalSpy &spy)
{
    // The signal may already have been recorded, and wait() would then sit out its time hoping for
    // another, so the spy is looked at first.
    if (spy.isEmpty() && !spy.wait(5000))
        return std::nullopt;
    return spy.first().first().toString();
}

// Several rounds, because handling one event can post the next. Used before checks that nothing
// happened, where there is no signal to wait for.
void drainEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(SplashScreen, choosesTheRoadFromTheSavedLanguageAndSignIn)
{
    struct Case
    {
        const char *what;
        std::optional<QString> language, savedToken, savedDomain;
        QString road;
    };
    // The language is decided first: a full sign-in without one still goes to the language page.
    // Empty texts lead to the dashboard because what counts is that a value exists, not what it
    // says.
    const Case cases[] = {
        {"first start, signed in", std::nullopt, u"t0k"_qs, LoopbackServer::unansweredDomain(),
         SplashScreen::languagePath},
        {"first start, signed out", std::nullopt, std::nullopt, std::nullopt, SplashScreen::languagePath},
        {"saved sign-in", u"ar"_qs, u"t0k"_qs, LoopbackServer::unansweredDomain(), SplashScreen::dashboardPath},
        {"empty texts still count as saved", u"en"_qs, u""_qs, u""_qs, SplashScreen::dashboardPath},
        {"token without a domain", u"ar"_qs, u"t0k"_qs, std::nullopt, SplashScreen::loginPath},
        {"domain without a token", u"en"_qs, std::nullopt, LoopbackServer::unansweredDomain(), SplashScreen::loginPath},
        {"nothing saved but the language", u"en"_qs, std::nullopt, std::nullopt, SplashScreen::loginPath},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestScope scope;
        // A missing value is not written at all, since writing an empty text would turn it into
        // the "still count as saved" case.
        if (c.language)
            scope.preferences().setString(u"locale"_qs, *c.language);
        if (c.savedToken)
            await(scope.secureStore().write(token, *c.savedToken));
        if (c.savedDomain)
            await(scope.secureStore().write(domain, *c.savedDomain));

        // Set up before the splash exists, so lines logged during its construction are caught too.
        LogCapture log;
        SplashScreen splash(scope.appScope());
        QSignalSpy spy(&splash, &SplashScreen::routeDecided);
        splash.setMinimumMs(0);
        EXPECT_EQ(roadOf(spy), c.road);

        const bool dashboard = c.road == SplashScreen::dashboardPath;
        EXPECT_EQ(log.count(fullSyncLine), dashboard ? 1 : 0);
        EXPECT_EQ(scope.appScope().syncEngine().isPeriodicSyncRunning(), dashboard);
    }
}

TEST(SplashScreen, unreadableStoresCountAsNothingSaved)
{
    struct Case
    {
        const char *what;
        bool preferencesFail, secureStoreFails;
        QString road;
    };
    const Case cases[] = {
        {"secure store unreadable", false, true, SplashScreen::loginPath},
        {"preferences unreadable", true, false, SplashScreen::languagePath},
        {"both unreadable", true, true, SplashScreen::languagePath},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        auto secure = std::make_unique<MemorySecureStore>();
        await(secure->write(token, u"t0k"_qs));
        await(secure->write(domain, LoopbackServer::unansweredDomain()));
        // Failure is switched on only after a complete sign-in was saved. The login page is then
        // reached because the read fails, not because the store is empty.
        secure->setFailing(c.secureStoreFails);
        std::unique_ptr<Preferences> preferences;
        if (c.preferencesFail)
            preferences = std::make_unique<FailingPreferences>();
        else
            preferences = std::make_unique<SettingsPreferences>(dir.filePath(u"preferences.ini"_qs));
        // FailingPreferences throws on writes as well, so the language is saved only in the
        // working kind.
        if (!c.preferencesFail)
            preferences->setString(u"locale"_qs, u"ar"_qs);
        // Both stores move into the scope here, so they have to be filled beforehand.
        AppScope appScope(dir.path(), std::move(preferences), std::move(secure));

        SplashScreen splash(appScope);
        QSignalSpy spy(&splash, &SplashScreen::routeDecided);
        splash.setMinimumMs(0);
        EXPECT_EQ(roadOf(spy), c.road);
        EXPECT_FALSE(appScope.syncEngine().isPeriodicSyncRunning());
    }
}

TEST(SplashScreen, staysAtLeastItsMinimumTimeThenLeavesWithWhatWasReadMeanwhile)
{
    TestScope scope;
    scope.preferences().setString(u"locale"_qs, u"en"_qs);
    SplashScreen splash(scope.appScope());
    QSignalSpy spy(&splash, &SplashScreen::routeDecided);
    // Far longer than the test runs, so the splash can leave only through the later change to 0.
    splash.setMinimumMs(60'000);
    // Waiting for the load itself makes sure the reads are over; otherwise the silence checked
    // below could just mean a slow read.
    await(scope.appScope().authNotifier().load());
    drainEvents();
    EXPECT_TRUE(spy.isEmpty()) << "everything is read, but the minimum time has not passed";

    // A sign-in arriving before the minimum time is not acted on by itself; the attempt at the
    // minimum mark sees it.
    await(scope.appScope().authNotifier().setAuth(LoopbackServer::unansweredDomain(), u"t0k"_qs));
    drainEvents();
    EXPECT_TRUE(spy.isEmpty());

    // Nothing but the language was saved when the splash was made, which alone would mean the
    // login page. The dashboard shows that the sign-in is looked up at the moment of leaving.
    splash.setMinimumMs(0);
    EXPECT_EQ(roadOf(spy), SplashScreen::dashboardPath);
}

TEST(SplashScreen, waitsForASlowSignInReadAndLeavesTheMomentItEnds)
{
    QTemporaryDir dir;
    auto gated = std::make_unique<GatedSecureStore>();
    // Ownership moves to the scope below; this plain pointer stays usable for opening the gate as
    // long as the scope lives.
    GatedSecureStore *store = gated.get();
    store->values.insert(token, u"t0k"_qs);
    store->values.insert(domain, LoopbackServer::unansweredDomain());
    auto preferences = std::make_unique<SettingsPreferences>(dir.filePath(u"preferences.ini"_qs));
    preferences->setString(u"locale"_qs, u"ar"_qs);
    AppScope appScope(dir.path(), std::move(preferences), std::move(gated));

    LogCapture log;
    SplashScreen splash(appScope);
    QSignalSpy spy(&splash, &SplashScreen::routeDecided);
    splash.setMinimumMs(0);
    drainEvents();
    EXPECT_TRUE(spy.isEmpty()) << "the minimum time is over, the sign-in is still being read";
    EXPECT_FALSE(splash.hasDecided());
    EXPECT_EQ(log.count(fullSyncLine), 0);

    store->open();
    EXPECT_EQ(roadOf(spy), SplashScreen::dashboardPath);
    EXPECT_EQ(log.count(fullSyncLine), 1);
}

TEST(SplashScreen, leavesExactlyOnceWhateverChangesAfterwards)
{
    TestScope scope;
    scope.preferences().setString(u"locale"_qs, u"ar"_qs);
    await(scope.secureStore().write(token, u"t0k"_qs));
    await(scope.secureStore().write(domain, LoopbackServer::unansweredDomain()));
    LogCapture log;
    SplashScreen splash(scope.appScope());
    QSignalSpy spy(&splash, &SplashScreen::routeDecided);
    splash.setMinimumMs(0);
    ASSERT_EQ(roadOf(spy), SplashScreen::dashboardPath);

    // Each of these steps touches something the choice of road depends on, and the renewed minimum
    // time invites another attempt. None may bring a second signal or a second full sync.
    scope.appScope().localeNotifier().setLocale(u"en"_qs);
    await(scope.appScope().authNotifier().logout());
    await(scope.appScope().authNotifier().setAuth(
        u"other.localhost:"_qs + QString::number(LoopbackServer::refusedPort()), u"other"_qs));
    splash.setMinimumMs(0);
    drainEvents();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(log.count(fullSyncLine), 1);
}

TEST(SplashScreen, isLightInTheDarkThemeToo)
{
    TestScope scope;
    SplashScreen splash(scope.appScope());
    splash.setPalette(AppTheme::of(Brightness::Dark).palette());
    // Makes sure the dark palette really took hold; without that, a light picture would prove
    // nothing.
    ASSERT_EQ(AppTheme::brightnessOf(&splash), Brightness::Dark);
    splash.resize(400, 800);
    splash.holdStill();
    const QImage frame = splash.grab().toImage();
    // Two opposite corners and a point near the top centre stand for the background. Lightness
    // runs from 0 to 255, so above 200 is clearly light.
    for (const QPoint corner : {QPoint(2, 2), QPoint(397, 797), QPoint(200, 20)})
        EXPECT_GT(QColor(frame.pixel(corner)).lightness(), 200) << corner.x() << "," << corner.y();
    // The product name is drawn in dark ink below the logo.
    bool darkInk = false;
    // Searches the middle quarter of the 400 wide frame, columns 150 to 249, and stops at the
    // first pixel darker than 60.
    for (int y = 0; y < frame.height() && !darkInk; ++y)
        for (int x = 150; x < 250 && !darkInk; ++x)
            darkInk = QColor(frame.pixel(x, y)).lightness() < 60;
    EXPECT_TRUE(darkInk);
}

#include "splash_screen_test.moc"
