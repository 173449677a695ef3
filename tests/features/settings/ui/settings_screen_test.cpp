/*
 * Drives the settings page with mouse clicks and reads back what its child widgets show, which it
 * finds by object name, so the strings here and in the page must match. The fixture builds the
 * page on a scope of app services and hosts it in a router. Tests then change those services
 * (sign-in, queue rows, sync state, preferences) and check that the page follows, or act on the
 * page and check the services. Some results arrive through the database or the event loop, so
 * checks on them come after processEvents() or waitUntil().
 */
#include "features/settings/ui/screens/settings_screen.h"

#include "build_settings.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/router/router.h"
#include "core/storage/preferences.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_state.h"
#include "core/theme/theme_mode_notifier.h"
#include "sync_queue_table.h"
#include "core/utils/link_service.h"
#include "features/brands/data/brand_repository.h"
#include "features/settings/providers/settings_providers.h"
#include "instant_pull_waits.h"
#include "loopback_server.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_segmented_control.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include <stdexcept>

// The settings page used as a shop's staff would: read, switched and tapped, with the engine
// paused unless a test syncs on the loopback server.

namespace {

// Comes from the build settings and may be empty; the test of the debug entry skips itself then.
const QString debugWord = QString::fromUtf8(veltano::build::debugTenantWord);

// Takes the place of the system's link opener: it keeps each address in order instead of opening
// it, and a test flips opens to play a system that has no program for it.
class RecordingLinkHost : public LinkHost
{
public:
    bool opens = true;
    std::vector<QUrl> opened;
    bool canOpen(const QUrl &) const override { return opens; }
    void open(const QUrl &url) override { opened.push_back(url); }
};

// Preferences whose store cannot be used at all.
class BrokenPreferences : public Preferences
{
public:
    // Reads throw as well as writes, so a page built on this store meets the failure from its
    // first lookup and not only when something is saved.
    std::optional<QString> string(const QString &) const override { throw std::runtime_error("store locked"); }
    void setString(const QString &, const QString &) override { throw std::runtime_error("store locked"); }
    void remove(const QString &) override { throw std::runtime_error("store locked"); }
    bool contains(const QString &) const override { throw std::runtime_error("store locked"); }
};

// Owns the services, the router and the window that a test's page lives in, and offers the lookups
// and taps the tests are written with.
struct SettingsScreenTest : ::testing::Test
{
    // Texts are compared in English, so the language is set before any page is built.
    SettingsScreenTest() { AppLocalizations::setActive(u"en"_qs); }
    ~SettingsScreenTest() override
    {
        // The page goes while the texts and the scope it was built on still exist; scope, being a
        // member, is destroyed only after this body has run.
        window.reset();
        router.reset();
        AppLocalizations::clearActive();
        // The layout direction belongs to the whole application and would otherwise carry over
        // into the next test.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // The page in a router whose other locations are blank pages, so a tap shows where it led.
    SettingsScreen *open(AppScope &app)
    {
        // The page builder captures app by reference, so app has to outlive the router. The
        // fixture's own scope does; a test that passes a local one must drop the window and router
        // itself.
        RouteTable table;
        table.routes = {{u"/settings"_qs, u"settings"_qs, u"SettingsScreen"_qs,
                         [&app](const RouteState &) { return new SettingsScreen(app); }}};
        for (const QString &path : {SettingsScreen::printSettingsPath, SettingsScreen::syncLogPath,
                                    SettingsScreen::reconcilePath, SettingsScreen::syncDebugPath, u"/login"_qs})
            table.routes.push_back({path, path, path, [](const RouteState &) { return new QWidget; }});
        // A second open() in the same test replaces the router and window of the first, which
        // gives a fresh page on the same services.
        router = std::make_unique<Router>(std::move(table));
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window->resize(700, 900);
        window->show();
        router->go(u"/settings"_qs);
        // Lets events queued by the navigation run before the page is handed to the test.
        QCoreApplication::processEvents();
        return page();
    }
    SettingsScreen *open() { return open(scope.appScope()); }
    // Null as soon as another location is on top, for example after a door was tapped, so controls
    // can be looked up only while the settings page is current.
    SettingsScreen *page() { return qobject_cast<SettingsScreen *>(router->currentPage()); }
    // Searches all descendants of the page. Null means either that no such control of type T
    // exists or that the settings page is not current.
    template <class T = QWidget> T *control(const char *name)
    {
        return page() ? page()->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    // A missing label and a hidden one both read as "<hidden>", which keeps them apart from a
    // visible label with empty text. Visibility is asked relative to the page, so a line scrolled
    // out of view still counts as visible.
    QString text(const char *name)
    {
        auto *label = control<VText>(name);
        return label && label->isVisibleTo(page()) ? label->text() : u"<hidden>"_qs;
    }
    // Scrolls the control into view first, as a user would before tapping it.
    void click(QWidget *w)
    {
        // A failed assertion here leaves only click(), not the calling test, which goes on to its
        // own checks.
        ASSERT_NE(w, nullptr);
        if (auto *scroll = page()->findChild<QScrollArea *>(u"settingsScroll"_qs))
            scroll->ensureWidgetVisible(w);
        // The event loop runs once so the scrolling is done before the click, and once after it so
        // that what the click queued has happened when the caller checks.
        QCoreApplication::processEvents();
        QTest::mouseClick(w, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Returns null when no open question appears in time, so callers assert on the result before
    // using it. The search covers the whole window, not just the page.
    VConfirmDialog *dialog(const char *name)
    {
        VConfirmDialog *found = nullptr;
        // One answered before goes away a moment later: the question asked now is the open one.
        waitUntil([&] {
            for (VConfirmDialog *d : window->findChildren<VConfirmDialog *>(QString::fromLatin1(name)))
                if (!d->isAnswered())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    // Empty when no bar is shown, which lets a test wait for any message to appear.
    QString snack()
    {
        VSnackBar *bar = VSnackBar::shown(window.get());
        return bar ? bar->text() : QString();
    }
    // Waits until the sign-in is complete, but the page may still need a turn of the event loop
    // before it shows the new domain. No email is given.
    void signIn(const QString &domain) { await(scope.appScope().authNotifier().setAuth(domain, u"token"_qs)); }
    // One queued change, then marked as the push leaves a refused one.
    qint64 queue(const QString &status)
    {
        // A fresh random identifier for each call, so the row just queued can be found again by it
        // without mixing it up with earlier ones.
        const QString entity = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto enqueued =
            scope.appScope().syncQueueDao().enqueue(u"/brands"_qs, entity, u"brand"_qs, u"POST"_qs, u"create"_qs, u"{}"_qs);
        await(std::move(enqueued));
        const qint64 id = await(scope.database().run([entity](SqlConnection &c) {
            return c.selectFirst(u"SELECT id FROM sync_queue WHERE entity_id = ?"_qs, {entity})->integer(u"id");
        }));
        // A new row is taken to be pending already, so only other statuses are written. They go
        // straight into the table, with no push needed to produce a failure.
        if (status != u"pending") {
            await(scope.database().run([id, status](SqlConnection &c) {
                SyncQueueCompanion change;
                change.status = status;
                c.update(change, u"id = ?"_qs, {id});
            }));
        }
        return id;
    }
    // Reads the table itself and not the page, so a test sees what was really stored. A deleted
    // row gives "<gone>" instead of a status.
    QString statusOf(qint64 id)
    {
        const auto row = await(scope.database().run([id](SqlConnection &c) {
            return c.selectFirst(u"SELECT status FROM sync_queue WHERE id = ?"_qs, {id});
        }));
        return row ? row->text(u"status"_qs) : u"<gone>"_qs;
    }
    // Reads the text as a property because the chip is looked up as a plain QWidget; hidden and
    // missing are told the same way as in text().
    QString chip()
    {
        QWidget *w = control("settingsPendingChip");
        return w && w->isVisibleTo(page()) ? w->property("text").toString() : u"<hidden>"_qs;
    }

    // Declared before the router and window so that it is destroyed after them.
    TestScope scope;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(SettingsScreenTest, theAccountShowsTheDomainAndAMaskedEmailOrDashes)
{
    scope.appScope().syncEngine().pause();
    ASSERT_TRUE(open());
    EXPECT_EQ(text("settingsTenantDomainLine"), u"—"_qs);
    EXPECT_EQ(text("settingsEmailLine"), u"—"_qs);
    EXPECT_EQ(page()->syncDebugEntry(), nullptr);

    // Signing in after the page is open checks that it follows the sign-in state and does not just
    // read it once.
    signIn(u"corner-shop.localhost"_qs);
    QCoreApplication::processEvents();
    EXPECT_EQ(text("settingsTenantDomainLine"), u"corner-shop.localhost"_qs);
    // The sign-in above gave a domain and a token but no email, and the line still changes from a
    // dash to the mask.
    EXPECT_EQ(text("settingsEmailLine"), u"****"_qs) << "the token itself never shows";
}

TEST(SettingsDebugTenant, theDomainLowerCasedMustContainTheWord)
{
    struct Case
    {
        const char *what;
        std::optional<QString> domain;
        QString word;
        bool shown;
    };
    // The domain is lower-cased before the search, so "CANARY-Shop.localhost" becomes
    // "canary-shop.localhost" and contains "canary". The last row matters because every string
    // contains the empty string: without a check of its own, an empty word would make every shop a
    // debug tenant.
    const Case cases[] = {
        {"no domain", std::nullopt, u"canary"_qs, false},
        {"lower case", u"canary.localhost"_qs, u"canary"_qs, true},
        {"in capitals", u"CANARY-Shop.localhost"_qs, u"canary"_qs, true},
        {"another shop", u"corner.localhost"_qs, u"canary"_qs, false},
        {"empty word", u"canary.localhost"_qs, QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingsScreen::isDebugTenant(c.domain, c.word), c.shown) << c.what;
}

TEST_F(SettingsScreenTest, theDebugEntryFollowsTheSignedInDomainAndOpensTheDebugPage)
{
    // With an empty word isDebugTenant() is false for every domain, so there would be no entry to
    // tap.
    if (debugWord.isEmpty())
        GTEST_SKIP() << "this build shows the debug entry to nobody";
    scope.appScope().syncEngine().pause();
    signIn(u"corner.localhost"_qs);
    ASSERT_TRUE(open());
    EXPECT_EQ(page()->syncDebugEntry(), nullptr);

    // The domain carries the word in capitals to go through the lower-casing, while the title and
    // line below show the word as the build spells it.
    signIn(debugWord.toUpper() + u"-shop.localhost"_qs);
    QCoreApplication::processEvents();
    QWidget *entry = page()->syncDebugEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(text("settingsSyncDebugTitle"), u"Sync Debug ("_qs + debugWord + u')');
    EXPECT_EQ(text("settingsSyncDebugLine"), u"Trace logging + snapshot + export — "_qs + debugWord + u" only"_qs);
    click(entry);
    EXPECT_EQ(router->currentPath(), SettingsScreen::syncDebugPath);
}

TEST_F(SettingsScreenTest, eachDoorPushesItsLocationOverThePage)
{
    scope.appScope().syncEngine().pause();
    const std::pair<const char *, QString> doors[] = {
        {"settingsSyncLog", u"/settings/sync-log"_qs},
        {"reconcileEntry", u"/settings/reconcile"_qs},
        {"printSettingsEntry", u"/settings/print"_qs},
    };
    for (const auto &[name, path] : doors) {
        // The page is opened anew for each door, because after a tap a blank page is current and
        // control() would find nothing.
        ASSERT_TRUE(open()) << name;
        click(control(name));
        EXPECT_EQ(router->currentPath(), path) << name;
        // Two entries are the settings page and the one opened from it; replacing the location
        // instead of pushing would leave one.
        EXPECT_EQ(router->stackPaths().size(), 2) << name << ": pushed, so back returns to the settings";
    }
}

TEST_F(SettingsScreenTest, logoutAsksFirstThenSignsOutAndGoesToSignIn)
{
    scope.appScope().syncEngine().pause();
    signIn(LoopbackServer::unansweredDomain());
    ASSERT_TRUE(open());
    click(control("settingsLogout"));
    VConfirmDialog *asked = dialog("logoutDialog");
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->message(), u"Are you sure you want to logout?"_qs);
    // Cancelling must change neither the sign-in nor the location, which the next two checks read
    // separately.
    asked->cancel();
    QCoreApplication::processEvents();
    EXPECT_TRUE(scope.appScope().authNotifier().state().isSignedIn());
    EXPECT_EQ(router->currentPath(), u"/settings"_qs);

    click(control("settingsLogout"));
    // The cancelled dialog may still exist at this point; dialog() passes over it because it has
    // been answered.
    asked = dialog("logoutDialog");
    ASSERT_NE(asked, nullptr);
    asked->confirm();
    // Confirming does not sign out at once, so the test waits for the token to go before it looks
    // at the location.
    ASSERT_TRUE(waitUntil([&] { return !scope.appScope().authNotifier().state().token.has_value(); }));
    EXPECT_EQ(router->currentPath(), u"/login"_qs);
}

TEST_F(SettingsScreenTest, thePendingChipCountsWhatWaitsAndRetryAndClearActOnFailedChanges)
{
    scope.appScope().syncEngine().pause();
    signIn(LoopbackServer::unansweredDomain());
    ASSERT_TRUE(open());
    // The count reaches the page some time after it opens, so even the zero has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return chip() == u"0 pending"; })) << chip().toStdString();
    EXPECT_FALSE(control("settingsPendingChip")->property("warning").toBool()) << "a neutral chip at 0";
    EXPECT_FALSE(control("settingsSyncActions")->isVisibleTo(page())) << "nothing to retry or clear";

    queue(u"pending"_qs);
    const qint64 failed = queue(u"failed"_qs);
    // The chip adds up both kinds: one pending and one failed change make 2.
    ASSERT_TRUE(waitUntil([&] { return chip() == u"2 pending"; })) << chip().toStdString();
    EXPECT_TRUE(control("settingsPendingChip")->property("warning").toBool());
    EXPECT_TRUE(control("settingsSyncActions")->isVisibleTo(page()));

    click(control("settingsRetryFailed"));
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), u"Reset 1 items to retry"_qs);
    // The retry keeps the row and only turns its status back, so the change is still waiting to be
    // sent.
    EXPECT_EQ(statusOf(failed), u"pending"_qs);

    // The queue now holds three changes: two pending, counting the one just reset, and this failed
    // one. Clearing must therefore report 1 and leave the others.
    const qint64 refused = queue(u"failed"_qs);
    click(control("settingsClearFailed"));
    VConfirmDialog *asked = dialog("clearFailedDialog");
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->isDestructive());
    EXPECT_EQ(asked->message(), u"This will permanently remove all failed sync items. Data created offline that failed "
                                u"to sync will be lost on the server.\n\nAre you sure?"_qs);
    asked->cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(statusOf(refused), u"failed"_qs) << "cancel keeps the change";

    click(control("settingsClearFailed"));
    asked = dialog("clearFailedDialog");
    ASSERT_NE(asked, nullptr);
    asked->confirm();
    // Waits for the exact text, since the bar from the retry could still be showing and a wait for
    // any text would end too early.
    ASSERT_TRUE(waitUntil([&] { return snack() == u"Cleared 1 failed items"; })) << snack().toStdString();
    EXPECT_EQ(statusOf(refused), u"<gone>"_qs);
    EXPECT_EQ(statusOf(failed), u"pending"_qs) << "only failed changes go";
}

TEST_F(SettingsScreenTest, theAutoSyncSwitchStopsAndStartsTheChangePoll)
{
    SyncEngine &engine = scope.appScope().syncEngine();
    // The poll is started on a paused engine; the switch is judged by whether the poll is running,
    // not by anything being pulled.
    engine.pause();
    engine.startPeriodicSync();
    ASSERT_TRUE(open());
    auto *toggle = control<QCheckBox>("settingsAutoSync");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked()) << "on with nothing stored";
    // The "(60s)" at the end is there while the poll runs and goes once it is switched off, as the
    // check after the first click shows.
    EXPECT_EQ(text("settingsAutoSyncRowLine"), u"Sync automatically every 60 seconds (60s)"_qs);

    click(toggle);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(engine.isPeriodicSyncRunning());
    EXPECT_EQ(scope.preferences().boolean(u"auto_sync_enabled"_qs), false);
    EXPECT_EQ(text("settingsAutoSyncRowLine"), u"Sync automatically every 60 seconds"_qs);

    // The spy is attached after switching off, so its first signal belongs to the switching on
    // that follows. Its first argument is the delay in seconds, 60, matching the text of the row.
    QSignalSpy scheduled(&engine, &SyncEngine::nextPollScheduled);
    click(toggle);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(engine.isPeriodicSyncRunning());
    ASSERT_TRUE(waitUntil([&] { return !scheduled.isEmpty(); }));
    EXPECT_EQ(scheduled.first().first().toInt(), 60);
    EXPECT_EQ(scope.preferences().boolean(u"auto_sync_enabled"_qs), true);
    // Ends the poll so that it does not run on into the teardown.
    engine.stopPeriodicSync();
}

TEST_F(SettingsScreenTest, thePrinterTypeAndAutomaticPrintingAreStored)
{
    scope.appScope().syncEngine().pause();
    ASSERT_TRUE(open());
    auto *type = control<QComboBox>("settingsPrinterType");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->currentText(), u"Bluetooth"_qs);
    // QComboBox sends activated only for a choice made by the user, so setting the index from code
    // would not reach a handler of that signal. The test sends it directly with the index of the
    // wanted entry.
    emit type->activated(type->findText(u"Network"_qs));
    // The label "Network" is stored as "network", and the provider must hold the new value as well
    // as the store.
    EXPECT_EQ(scope.preferences().string(u"printer_type"_qs), u"network"_qs);
    EXPECT_EQ(scope.appScope().service<SettingsProviders>().printerTypeProvider().value(), PrinterType::network);

    auto *autoPrint = control<QCheckBox>("settingsAutoPrint");
    EXPECT_FALSE(autoPrint->isChecked());
    click(autoPrint);
    EXPECT_TRUE(autoPrint->isChecked());
    EXPECT_EQ(scope.preferences().boolean(u"auto_print_after_sale"_qs), true);
    EXPECT_EQ(text("settingsPrinterStatusLine"), u"Not Connected"_qs);
}

TEST_F(SettingsScreenTest, theLinksOpenThroughTheHostOnlyWhenItCanOpenThem)
{
    scope.appScope().syncEngine().pause();
    // Shared with the service, so the test can still read what was opened and change the answer of
    // canOpen() while the page is in use.
    auto host = std::make_shared<RecordingLinkHost>();
    scope.appScope().service<LinkService>().setHost(host);
    ASSERT_TRUE(open());
    const QString site = QString::fromUtf8(veltano::build::websiteUrl);
    const QString support = QString::fromUtf8(veltano::build::supportEmail);
    EXPECT_EQ(text("settingsSupportLine"), support);
    EXPECT_EQ(text("settingsAboutLine"), u"Version 1.0.0  •  Build 1"_qs);
    const std::pair<const char *, QString> links[] = {
        {"settingsSupport", u"mailto:"_qs + support},
        {"settingsWebsite", site},
        {"settingsPrivacy", site + u"/privacy"_qs},
        {"settingsTerms", site + u"/terms"_qs},
    };
    for (const auto &[name, address] : links) {
        // Emptied on each round, so a size of 1 means this tap opened exactly one address. The
        // size is asserted before front(), which must not be called on an empty vector.
        host->opened.clear();
        click(control(name));
        ASSERT_EQ(host->opened.size(), 1u) << name;
        EXPECT_EQ(host->opened.front(), QUrl(address)) << name;
    }

    // The website opened in the loop above, so the host's refusal is the only thing that has
    // changed for this tap.
    host->opens = false;
    host->opened.clear();
    click(control("settingsWebsite"));
    EXPECT_TRUE(host->opened.empty()) << "what the system cannot open is left alone";
}

TEST(SettingsLinks, onlyWebAndMailAddressesAreHandedOn)
{
    // Both the scheme and the content count: file and javascript are refused by scheme, plain
    // words have no scheme, and "mailto:" is refused because it names no recipient.
    const std::pair<const char *, bool> addresses[] = {
        {"https://example.invalid/privacy", true},
        {"mailto:help@example.invalid", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"not an address", false},
        {"mailto:", false},
    };
    for (const auto &[address, openable] : addresses)
        EXPECT_EQ(LinkService::isOpenable(QUrl(QString::fromLatin1(address))), openable) << address;
}

TEST_F(SettingsScreenTest, theSyncRowsTellTheLastPullAndThePullUnderWay)
{
    scope.appScope().syncEngine().pause();
    ASSERT_TRUE(open());
    EXPECT_EQ(text("settingsLastSyncLine"), u"Never synced"_qs);
    EXPECT_FALSE(control("settingsLastSyncClockRow")->isVisibleTo(page()));
    EXPECT_EQ(text("settingsSyncNowLine"), u"<hidden>"_qs);

    // The state is set by hand while the engine is paused, which holds the page in the middle of a
    // pull for as long as the checks need.
    SyncState pulling;
    pulling.isSyncing = true;
    pulling.currentPhase = u"products"_qs;
    pulling.progress = 40;
    // Parsed as local time, so the hour shown is 09 in whatever time zone the test runs. One row
    // drops the seconds (09:07) and the clock row keeps them (09:07:05).
    pulling.lastSyncTime = DateTime::parseLocal(u"2026-03-05 09:07:05"_qs);
    scope.appScope().syncState().set(pulling);
    QCoreApplication::processEvents();
    EXPECT_EQ(text("settingsLastSyncLine"), u"2026-03-05 09:07"_qs);
    EXPECT_EQ(text("settingsLastSyncClock"), u"Last Sync: 09:07:05"_qs);
    EXPECT_EQ(text("settingsSyncNowLine"), u"Syncing... products"_qs);
    EXPECT_EQ(text("settingsSyncPercent"), u"40%"_qs);
    EXPECT_TRUE(control("settingsSyncSpinner")->isVisibleTo(page()));
}

TEST_F(SettingsScreenTest, aFailingPreferencesStoreShowsTheDefaults)
{
    // Only lends its data folder. It is declared before broken, so the folder is still there when
    // broken is destroyed.
    TestScope folder;
    AppScope broken(folder.dataDir(), std::make_unique<BrokenPreferences>(), std::make_unique<MemorySecureStore>());
    broken.syncEngine().pause();
    ASSERT_TRUE(open(broken));
    EXPECT_EQ(control<QComboBox>("settingsPrinterType")->currentText(), u"Bluetooth"_qs);
    EXPECT_FALSE(control<QCheckBox>("settingsAutoPrint")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("settingsAutoSync")->isChecked());
    EXPECT_EQ(control<VSegmentedControl>("settingsLanguage")->value(), u"en"_qs);
    EXPECT_EQ(control<VSegmentedControl>("settingsTheme")->value(), u"system"_qs);

    // Saving throws, yet the tap must still take effect in the page.
    click(control<QCheckBox>("settingsAutoPrint"));
    EXPECT_TRUE(control<QCheckBox>("settingsAutoPrint")->isChecked()) << "kept for this run";
    // broken is local and ends with this test body, before the fixture's destructor runs. The page
    // built on it has to be gone by then.
    window.reset();
    router.reset();
}

TEST_F(SettingsScreenTest, aChangeMadeWithAutomaticSyncOffWaitsAndLeavesWithSyncNow)
{
    // The engine is left unpaused here because the change really has to travel to the server.
    LoopbackServer server(scope);
    server.signInDemo(scope);
    scope.appScope().setPullWaits(instantPullWaits());
    ASSERT_TRUE(open());
    // With the poll off, the new brand stays in the queue until the sync row is tapped.
    click(control<QCheckBox>("settingsAutoSync"));
    ASSERT_FALSE(scope.appScope().syncEngine().isPeriodicSyncRunning());

    auto created = scope.appScope().service<BrandRepository>().create(u"Corner Brand"_qs);
    await(std::move(created));
    ASSERT_TRUE(waitUntil([&] { return chip() == u"1 pending"; })) << chip().toStdString();

    click(control("settingsSyncNow"));
    ASSERT_TRUE(waitUntil([&] { return chip() == u"0 pending"; })) << chip().toStdString();
    EXPECT_FALSE(control("settingsSyncActions")->isVisibleTo(page()));
    // The chip reaches 0 once the push is through, while the pull may still be running; the time
    // of the last sync is read after the engine is idle.
    ASSERT_TRUE(waitUntil([&] { return !scope.appScope().syncEngine().isBusy(); }));
    EXPECT_NE(text("settingsLastSyncLine"), u"Never synced"_qs) << "the pull after the push is told";
}

TEST_F(SettingsScreenTest, aQueueThatCannotBeCountedShowsADashAndNoActions)
{
    scope.appScope().syncEngine().pause();
    (void)await(scope.database().rawExecute(u"DROP TABLE sync_queue"_qs));
    // The table is dropped before the page opens, so its very first count already fails.
    ASSERT_TRUE(open());
    // A failed count must not look like an empty queue: the dash takes the place of the chip,
    // where "0 pending" would claim that nothing waits, and the loading sign must not stay.
    ASSERT_TRUE(waitUntil([&] { return text("settingsPendingUnknown") == u"—"; }));
    EXPECT_EQ(chip(), u"<hidden>"_qs);
    EXPECT_FALSE(control("settingsSyncActions")->isVisibleTo(page()));
    EXPECT_FALSE(control("settingsPendingLoading")->isVisibleTo(page()));
}
