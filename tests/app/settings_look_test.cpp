/*
 * Clicks the language and theme controls of the settings page in a full window, then checks that
 * the window, the theme notifier and the application palette have followed. The first window is
 * signed in beforehand and is destroyed once both choices are made. A second window, on a scope of
 * its own, must then come up with the same language and theme without a click. That scope reads
 * the preferences file of the first one's data folder, which is how the choices reach it.
 */
#include "app/ui/veltano_app.h"

#include "app_look_guard.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_mode_notifier.h"
#include "features/settings/ui/screens/settings_screen.h"
#include "features/splash/ui/screens/splash_screen.h"
#include "loopback_server.h"
#include "shared/widgets/v_segmented_control.h"
#include "shared/widgets/v_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

// The language and theme chosen on the settings page, in the whole window, and again after a
// restart of the application on the same data folder.

namespace {

// The point clicked is the middle of the segment as the control lays it out now, so it holds in
// either layout direction. The assertion leaves only this function: a missing control is recorded
// as a failure and the caller goes on.
void tapSegment(VSegmentedControl *control, const QString &value)
{
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(value).center());
    QCoreApplication::processEvents();
}

// Needs a signed-in scope and a window that still has its splash screen. Gives null when the
// dashboard or the page does not appear in time.
SettingsScreen *openSettings(VeltanoApp &app)
{
    app.findChild<SplashScreen *>()->setMinimumMs(0);
    if (!waitUntil([&] { return app.router().currentPath() == u"/dashboard"; }))
        return nullptr;
    app.router().go(u"/settings"_qs);
    waitUntil([&] { return app.findChild<SettingsScreen *>() != nullptr; });
    return app.findChild<SettingsScreen *>();
}

} // namespace

TEST(SettingsLook, languageAndThemeSwitchTheWindowAndStayAfterARestart)
{
    AppLookGuard look;
    TestScope scope;
    scope.preferences().setString(u"locale"_qs, u"en"_qs);
    // The sign-in is saved before any window exists, because a start that finds it leads to the
    // dashboard, and openSettings waits for that path.
    await(scope.appScope().authNotifier().setAuth(LoopbackServer::unansweredDomain(), u"token"_qs));
    CurrentUserProfile admin;
    admin.roleId = CurrentUserProfile::superAdminRoleId;
    scope.appScope().currentUserProfile().setProfile(admin);
    {
        VeltanoApp app(scope.appScope());
        // One hour lies far beyond the length of the test, so the delayed sync does not begin
        // while it runs.
        app.setBackgroundSyncDelay(std::chrono::hours(1));
        app.resize(900, 800);
        app.show();
        ASSERT_NE(openSettings(app), nullptr);
        EXPECT_EQ(&app.themeMode(), &scope.appScope().service<ThemeModeNotifier>()) << "one holder of the theme";
        EXPECT_EQ(app.findChild<VText *>(u"settingsTitle"_qs)->text(), u"Settings"_qs);

        tapSegment(app.findChild<VSegmentedControl *>(u"settingsLanguage"_qs), u"ar"_qs);
        EXPECT_EQ(app.language(), u"ar"_qs);
        // The title is looked up again on each pass and may be missing for a while, so the wait
        // holds whether the page is relabelled or rebuilt.
        ASSERT_TRUE(waitUntil([&] {
            auto *title = app.findChild<VText *>(u"settingsTitle"_qs);
            return title && title->isVisible() && title->text() == u"الإعدادات";
        }));
        EXPECT_EQ(app.findChild<VSegmentedControl *>(u"settingsLanguage"_qs)->value(), u"ar"_qs);
        EXPECT_EQ(app.layoutDirection(), Qt::RightToLeft);

        tapSegment(app.findChild<VSegmentedControl *>(u"settingsTheme"_qs), u"dark"_qs);
        EXPECT_EQ(scope.appScope().service<ThemeModeNotifier>().mode(), ThemeMode::Dark);
        ASSERT_TRUE(waitUntil([&] { return AppTheme::brightnessOf(QApplication::palette()) == Brightness::Dark; }));
        ASSERT_TRUE(waitUntil([&] {
            auto *theme = app.findChild<VSegmentedControl *>(u"settingsTheme"_qs);
            return theme && theme->isVisible() && theme->value() == u"dark";
        }));
    }

    // The next start reads the same folder with a scope of its own.
    AppScope restarted(scope.dataDir(),
                       std::make_unique<SettingsPreferences>(QDir(scope.dataDir()).filePath(u"preferences.ini"_qs)),
                       std::make_unique<MemorySecureStore>());
    restarted.syncEngine().pause();
    VeltanoApp again(restarted);
    again.setBackgroundSyncDelay(std::chrono::hours(1));
    again.show();
    ASSERT_TRUE(waitUntil([&] { return again.language() == u"ar"; }));
    ASSERT_TRUE(waitUntil([&] { return restarted.service<ThemeModeNotifier>().mode() == ThemeMode::Dark; }));
    EXPECT_TRUE(waitUntil([&] { return AppTheme::brightnessOf(QApplication::palette()) == Brightness::Dark; }));
}
