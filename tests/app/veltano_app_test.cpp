/*
 * Starts the application in several conditions and checks which window and which route come up.
 * Some tests build the root window directly on a test scope and drive it through the router, the
 * notifiers and mouse clicks. Others run the whole start-up on a temporary folder and take the
 * window it returns, which is the root window or the error window. Log lines serve as evidence of
 * which start-up steps ran and in what order, so a capture has to be in place before the code it
 * watches. Whatever a test saves in the scope must be there before the window that reads it.
 */
#include "app/ui/veltano_app.h"

#include "app/ui/app_startup.h"
#include "app/ui/startup_error_window.h"
#include "app_look_guard.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/db/app_database.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/router/router.h"
#include "core/utils/device_info.h"
#include "core/utils/share_service.h"
#include "features/auth/ui/screens/login_screen.h"
#include "features/onboarding/ui/screens/language_picker_screen.h"
#include "features/onboarding/ui/screens/onboarding_screen.h"
#include "features/onboarding/ui/widgets/language_card.h"
#include "features/splash/ui/screens/splash_screen.h"
#include "loopback_server.h"
#include "shared/layouts/main_shell.h"
#include "shared/widgets/system_share_host.h"
#include "shared/widgets/v_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <stdexcept>

namespace {
// The root window changes what the whole application shows; each test leaves it as it found it.
class VeltanoAppTest : public ::testing::Test
{
    // As a member it is made before the test body runs and destroyed after the body's windows and
    // scopes are gone, so nothing can change the look after it.
    AppLookGuard m_look;
};

// A later start: a language saved, a sign-in saved, a user of role 1.
void saveSignedInAdmin(TestScope &scope, const QString &language)
{
    // Call this before the window is built: the start reads the language and the sign-in from the
    // scope to choose its first route.
    scope.preferences().setString(u"locale"_qs, language);
    await(scope.appScope().authNotifier().setAuth(LoopbackServer::unansweredDomain(), u"token"_qs));
    CurrentUserProfile admin;
    admin.roleId = CurrentUserProfile::superAdminRoleId;
    scope.appScope().currentUserProfile().setProfile(admin);
}

// Lines the code under test logs, kept while the capture lives.
class LogCapture
{
public:
    // Qt's message handler is a plain function that carries no object, so the lines live in a
    // static list shared by all captures. Making a capture empties that list, so only one may be
    // in use at a time.
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // The handler found at construction is put back, so a capture must end before whatever was
    // installed ahead of it goes away.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    const QStringList &lines() const { return s_lines; }
    // Gives the position of the first line that begins with the text, or -1 when there is none.
    // Positions can be compared to tell which line was logged earlier.
    int indexOf(const QString &start) const
    {
        for (int i = 0; i < s_lines.size(); ++i)
            if (s_lines[i].startsWith(start))
                return i;
        return -1;
    }

private:
    // Lines are kept here and not handed to the previous handler, so they do not reach the usual
    // output while a capture lives.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Preferences whose store cannot be used at all.
class BrokenPreferences : public Preferences
{
public:
    std::optional<QString> string(const QString &) const override { throw std::runtime_error("store locked"); }
    void setString(const QString &, const QString &) override { throw std::runtime_error("store locked"); }
    void remove(const QString &) override { throw std::runtime_error("store locked"); }
    bool contains(const QString &) const override { throw std::runtime_error("store locked"); }
};
} // namespace

TEST_F(VeltanoAppTest, aFirstStartLeadsFromTheLanguagePickerThroughOnboardingToSignIn)
{
    TestScope scope;
    VeltanoApp app(scope.appScope());
    app.resize(400, 800);
    app.show();
    EXPECT_EQ(app.windowTitle(), u"veltano"_qs);
    Router &router = app.router();
    EXPECT_EQ(router.currentPath(), u"/"_qs);
    auto *splash = app.findChild<SplashScreen *>();
    ASSERT_TRUE(splash);
    // Without a minimum time for the splash, the wait below does not have to sit it out.
    splash->setMinimumMs(0);

    ASSERT_TRUE(waitUntil([&] { return router.currentPath() == u"/language-picker"; }))
        << router.currentPath().toStdString();
    auto *picker = app.findChild<LanguagePickerScreen *>();
    ASSERT_TRUE(picker);
    QTest::mouseClick(picker->englishCard(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router.currentPath() == u"/onboarding"; }));
    EXPECT_EQ(app.language(), u"en"_qs);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);

    auto *onboarding = app.findChild<OnboardingScreen *>();
    ASSERT_TRUE(onboarding);
    onboarding->setPageMoveMs(0);
    auto *next = onboarding->findChild<QAbstractButton *>(u"onboardingNext"_qs);
    ASSERT_TRUE(next);
    // The number of pages bounds the clicks, so a button that leads nowhere ends the loop and
    // fails the check below it. The path is looked at before each click because the button may go
    // away with the onboarding page.
    for (int i = 0; i < onboarding->pageCount() && router.currentPath() == u"/onboarding"; ++i) {
        QTest::mouseClick(next, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Sign-in stands alone on the stack, so going back cannot return to the picker or to
    // onboarding.
    EXPECT_EQ(router.stackPaths(), QStringList{u"/login"_qs});
    EXPECT_TRUE(qobject_cast<LoginScreen *>(router.currentPage()));
    EXPECT_FALSE(router.isShellShown()) << "sign-in covers the whole window";
    EXPECT_EQ(scope.preferences().string(u"locale"_qs), u"en"_qs);
}

TEST_F(VeltanoAppTest, aSavedSignInGoesStraightToTheDashboardInsideTheShell)
{
    TestScope scope;
    saveSignedInAdmin(scope, u"ar"_qs);
    VeltanoApp app(scope.appScope());
    app.show();
    app.findChild<SplashScreen *>()->setMinimumMs(0);
    ASSERT_TRUE(waitUntil([&] { return app.router().currentPath() == u"/dashboard"; }));
    EXPECT_TRUE(app.router().isShellShown());
    EXPECT_EQ(app.language(), u"ar"_qs);
    EXPECT_EQ(app.layoutDirection(), Qt::RightToLeft);
}

TEST_F(VeltanoAppTest, switchingTheLanguageReLaysTheOpenWindowOutInPlace)
{
    TestScope scope;
    saveSignedInAdmin(scope, u"en"_qs);
    VeltanoApp app(scope.appScope());
    app.resize(1280, 800);
    app.show();
    // The language is loaded and the route chosen by hand, so the test does not depend on the
    // splash moving on.
    scope.appScope().localeNotifier().load();
    app.router().go(u"/hr"_qs);
    QCoreApplication::processEvents();
    MainShell *shell = app.findChild<MainShell *>();
    ASSERT_TRUE(shell);
    QWidget *page = app.router().currentPage();
    QWidget *sidebar = shell->findChild<QWidget *>(u"sidebar"_qs);
    // Left edges are measured in the window's own coordinates, so widgets with different parents
    // can be compared.
    const auto x = [&](QWidget *w) { return w->mapTo(&app, QPoint(0, 0)).x(); };
    ASSERT_EQ(app.language(), u"en"_qs);
    EXPECT_LT(x(sidebar), x(page));
    EXPECT_EQ(shell->findChild<QAbstractButton *>(u"sidebarTile:/reports"_qs)->text(), u"Reports"_qs);

    QElapsedTimer timer;
    timer.start();
    scope.appScope().localeNotifier().setLocale(u"ar"_qs);
    QCoreApplication::processEvents();
    const qint64 switchMs = timer.elapsed();
    // The time goes into the test report and is held to no limit, so a slow machine does not fail
    // the test.
    RecordProperty("languageSwitchMs", int(switchMs));

    EXPECT_EQ(app.language(), u"ar"_qs);
    EXPECT_EQ(AppLocalizations::of()->languageCode(), u"ar"_qs);
    EXPECT_EQ(app.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(app.findChild<MainShell *>(), shell) << "the same window, not a new one";
    // The page pointer was taken before the switch. Equal addresses show that the open page was
    // translated where it stands, not built again.
    EXPECT_EQ(app.router().currentPage(), page);
    EXPECT_GT(x(sidebar), x(page)) << "the sidebar moves to the right";
    EXPECT_EQ(shell->findChild<QAbstractButton *>(u"sidebarTile:/reports"_qs)->text(), u"التقارير"_qs);
    ASSERT_TRUE(page->findChild<VText *>(u"hrTitle"_qs));
    EXPECT_EQ(page->findChild<VText *>(u"hrTitle"_qs)->text(), u"الموارد البشرية"_qs);

    scope.appScope().localeNotifier().setLocale(u"en"_qs);
    QCoreApplication::processEvents();
    EXPECT_LT(x(sidebar), x(page));
    EXPECT_EQ(shell->findChild<QAbstractButton *>(u"sidebarTile:/reports"_qs)->text(), u"Reports"_qs);
}

TEST_F(VeltanoAppTest, startUpRunsItsStepsInOrderThenShowsTheRootWindow)
{
    QTemporaryDir dir;
    LogCapture log;
    // The folder "data" does not exist yet, so start-up gets a path below the temporary folder
    // that still has to be made.
    AppStartup startup(dir.filePath(u"data"_qs));
    QWidget *window = startup.start();
    ASSERT_FALSE(startup.failed());
    EXPECT_TRUE(qobject_cast<VeltanoApp *>(window));
    const QString id = DeviceInfo::deviceId();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(startup.scope()->preferences().string(QString::fromLatin1(DeviceInfo::preferenceKey)), id);
    // A line that was never logged has position -1. Only the first position is checked for that,
    // because the comparisons below catch the others: with the trace at 0 and the push line
    // missing, 0 < -1 fails.
    const int trace = log.indexOf(u"SyncTrace: init"_qs);
    const int push = log.indexOf(u"Firebase: skipped on windows"_qs);
    const int notifications = log.indexOf(u"NotificationService: skipped (unsupported platform)"_qs);
    ASSERT_GE(trace, 0) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.lines()[trace].contains(id));
    EXPECT_LT(trace, push);
    EXPECT_LT(push, notifications);
    EXPECT_TRUE(std::dynamic_pointer_cast<SystemShareHost>(startup.scope()->service<ShareService>().host()))
        << "files leave through the desktop's own \"Save as\"";
}

TEST_F(VeltanoAppTest, theTraceLogLearnsEachNewTenantOnce)
{
    TestScope scope;
    VeltanoApp app(scope.appScope());
    LogCapture log;
    QCoreApplication::processEvents(); // the listeners start on the first pass of the loop
    // The filter runs over everything logged since the capture began, so the counts add up: none
    // after loading, one after two sign-ins on the same domain, two after signing out.
    auto traced = [&] { return log.lines().filter(u"SyncTrace: init"_qs); };
    await(scope.appScope().authNotifier().load());
    EXPECT_TRUE(traced().isEmpty()) << "no saved tenant: nothing to tell";
    await(scope.appScope().authNotifier().setAuth(LoopbackServer::unansweredDomain(), u"t1"_qs));
    await(scope.appScope().authNotifier().setAuth(LoopbackServer::unansweredDomain(), u"t2"_qs));
    ASSERT_EQ(traced().size(), 1);
    EXPECT_TRUE(traced()[0].contains(LoopbackServer::unansweredDomain()));
    EXPECT_FALSE(traced()[0].contains(u"t1"_qs)) << "the token is never logged";
    await(scope.appScope().authNotifier().logout());
    ASSERT_EQ(traced().size(), 2);
    EXPECT_TRUE(traced()[1].contains(u"tenant none"_qs));
}

TEST_F(VeltanoAppTest, aFailedStartUpStepShowsWhatFailedInBothLanguages)
{
    QTemporaryDir dir;
    // A plain file stands where a parent folder would have to be, so the folder below it cannot be
    // made, whatever rights the user has.
    const QString blocker = dir.filePath(u"not-a-folder"_qs);
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case
    {
        const char *what;
        QString dataDir;
        // A function and not an object, because the store is handed over as a unique_ptr and
        // cannot be moved out of a constant case.
        std::function<std::unique_ptr<Preferences>()> preferences;
        QString englishHas;
        QString arabicHas;
        QString detailHas;
    };
    const Case cases[] = {
        {"a data folder that cannot be made", blocker + u"/data"_qs, [] { return nullptr; }, u"data folder"_qs,
         u"مجلد البيانات"_qs, u"not-a-folder"_qs},
        {"preferences that cannot be used", dir.filePath(u"ok"_qs),
         [] { return std::make_unique<BrokenPreferences>(); }, u"device settings"_qs, u"إعدادات الجهاز"_qs,
         u"store locked"_qs},
    };
    for (const Case &c : cases) {
        LogCapture log;
        AppStartup startup(c.dataDir, c.preferences());
        QWidget *window = startup.start();
        ASSERT_TRUE(startup.failed()) << c.what;
        ASSERT_TRUE(qobject_cast<StartupErrorWindow *>(window)) << c.what;
        // Gives null when the window has no such label, which is why the labels are asserted
        // before their text is read.
        auto text = [&](const char *name) { return window->findChild<QLabel *>(QString::fromLatin1(name)); };
        ASSERT_TRUE(text("startupErrorEnglish") && text("startupErrorArabic")) << c.what;
        EXPECT_TRUE(text("startupErrorEnglish")->text().contains(c.englishHas)) << c.what;
        EXPECT_TRUE(text("startupErrorEnglish")->text().contains(u"start the program again"_qs)) << c.what;
        EXPECT_TRUE(text("startupErrorArabic")->text().contains(c.arabicHas)) << c.what;
        EXPECT_EQ(text("startupErrorArabic")->layoutDirection(), Qt::RightToLeft);
        EXPECT_TRUE(text("startupErrorDetail")->text().contains(c.detailHas)) << c.what;
        // A start that succeeds logs a line with this beginning after the trace line, so its
        // absence shows that the later step was not reached.
        EXPECT_EQ(log.indexOf(u"Firebase:"_qs), -1) << "start-up stops at the failed step";
    }
}

namespace {
// A file that cannot be opened reads as empty.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing alone cuts the file to nothing first, so the bytes replace the old content.
// They are flushed when the file object closes at the end of the function.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST_F(VeltanoAppTest, aDatabaseFileThatCannotBeUsedStopsStartUpWithWhatIsWrongAndWhatToDo)
{
    struct Case
    {
        const char *what;
        std::function<void(const QString &)> make;
        QString englishHas;
        QString arabicHas;
        QString remedy;
    };
    // Each case builds its own file. The text is 28 bytes repeated 100 times, 2800 in all, so it
    // is longer than the 100-byte header of a SQLite file and fails by its content, not its
    // length. One above schemaVersion is the nearest version this build does not know.
    const Case cases[] = {
        {"not SQLite",
         [](const QString &path) { writeBytes(path, QByteArray("Shop notes, not a database.\n").repeated(100)); },
         u"not one this program can read"_qs, u"ليس ملفًا يستطيع البرنامج قراءته"_qs, u"put a backup copy"_qs},
        {"from a newer build",
         [](const QString &path) { SqlConnection(path).setUserVersion(AppDatabase::schemaVersion + 1); },
         u"newer version of the program"_qs, u"إصدار من البرنامج أحدث"_qs, u"Install the newer version"_qs},
        {"read-only",
         [](const QString &path) {
             {
                 // The inner block destroys the database object before the bytes are read, so the
                 // change is made to a file this object no longer uses.
                 AppDatabase db(path);
                 await(db.open());
             }
             // The header's writer version past what SQLite writes: it may only read the file.
             QByteArray bytes = bytesOf(path);
             // Offset 18 holds the write version, for which SQLite knows 1 and 2, so 3 rules out
             // writing. The read version in the next byte stays as it was, which keeps the file
             // readable.
             bytes[18] = 3;
             writeBytes(path, bytes);
         },
         u"can be read but not written"_qs, u"لا يمكن الكتابة فيه"_qs, u"allow writing to the file"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps one damaged file from reaching the next. Declared
        // before the start-up object, it is removed after that object has gone.
        QTemporaryDir dir;
        // The file has to carry the name the application uses, or start-up would not come across
        // it and would begin with a new database.
        const QString path = dir.filePath(QString::fromLatin1(AppDatabase::fileName));
        c.make(path);
        // Taken after the case has made its file and before start-up sees it. The comparison at
        // the end then shows that a refused file is left byte for byte as it was, neither repaired
        // nor migrated.
        const QByteArray before = bytesOf(path);
        LogCapture log;
        AppStartup startup(dir.path());
        QWidget *window = startup.start();
        ASSERT_TRUE(startup.failed());
        ASSERT_TRUE(qobject_cast<StartupErrorWindow *>(window)) << "no screen opens on the file";
        auto text = [&](const char *name) { return window->findChild<QLabel *>(QString::fromLatin1(name)); };
        ASSERT_TRUE(text("startupErrorEnglish") && text("startupErrorArabic") && text("startupErrorDetail"));
        EXPECT_TRUE(text("startupErrorEnglish")->text().contains(c.englishHas))
            << text("startupErrorEnglish")->text().toStdString();
        EXPECT_TRUE(text("startupErrorEnglish")->text().contains(c.remedy));
        EXPECT_TRUE(text("startupErrorArabic")->text().contains(c.arabicHas))
            << text("startupErrorArabic")->text().toStdString();
        EXPECT_EQ(text("startupErrorArabic")->layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(text("startupErrorEnglish")->layoutDirection(), Qt::LeftToRight);
        EXPECT_TRUE(text("startupErrorDetail")->text().contains(path)) << "support learns which file";
        EXPECT_EQ(log.indexOf(u"Firebase:"_qs), -1) << "start-up stops at the database";
        EXPECT_EQ(bytesOf(path), before);
    }
}
