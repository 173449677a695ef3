/*
 * Drives the login screen with simulated clicks and keystrokes against a loopback HTTP server,
 * then checks both what the user sees and what the server received. The fixture gives each test
 * its own scope, server, window and screen, and its helpers find widgets by object name. A test
 * usually fills the fields, presses the button and waits until the shared form state stops
 * loading, because replies arrive through the event loop. A reply scripted before the press
 * answers one request; otherwise the server answers from its own tenants and users. Active
 * translations and layout direction are process-wide, so the fixture restores them at the end.
 */
#include "features/auth/ui/screens/login_screen.h"

#include "core/auth/auth_notifier.h"
#include "core/auth/auth_repository.h"
#include "core/auth/login_form_state.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/sync/sync_engine.h"
#include "features/auth/ui/widgets/auth_error_box.h"
#include "loopback_server.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QString loginPath = u"/api/v1/login"_qs;

// Member order matters. The scope comes first because the server is built from it, and the window
// is declared after both, so the screen it owns is destroyed while scope and server still exist.
class LoginScreenTest : public ::testing::Test
{
protected:
    LoginScreenTest() : server(scope)
    {
        // The locale has to be chosen before open(), since the tests compare against the English
        // labels the screen is built with.
        scope.appScope().localeNotifier().setLocale(u"en"_qs);
        open();
    }
    ~LoginScreenTest() override
    {
        // Both settings outlive the fixture, so an Arabic test would otherwise hand its language
        // and right-to-left layout to the next one.
        AppLocalizations::clearActive();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Also called by tests to reopen the screen in the current app state. On the first call the
    // pointer is null and the delete does nothing. Later calls need the new spy too, as the old
    // one watched the deleted screen; its count starts at zero again.
    void open()
    {
        delete screen;
        screen = new LoginScreen(scope.appScope(), &window);
        window.layout()->addWidget(screen);
        signedIn = std::make_unique<QSignalSpy>(screen.data(), &LoginScreen::signedIn);
        window.resize(400, 900);
        // The window must be shown and the events processed before a test asks for isVisible() or
        // mapTo(): a widget in a hidden window never counts as visible, and positions are settled
        // by the layout.
        window.show();
        QCoreApplication::processEvents();
    }

    // Gives null when the name is unknown or the widget is not a T, so a renamed object crashes
    // the helpers that dereference the result.
    template <class T = QWidget> T *child(const char *name) const
    {
        return screen->findChild<T *>(QString::fromLatin1(name));
    }
    VTextField *field(const char *name) const { return child<VTextField>(name); }
    VButton *signInButton() const { return child<VButton>("loginSignInButton"); }
    AuthErrorBox *errorBox() const { return child<AuthErrorBox>("loginErrorBox"); }
    // Goes through key events instead of setText(), so the field reacts as it does to a user.
    // Backspace on the selection empties the field first; with an empty text no further key
    // follows and the field stays empty.
    void type(const char *name, const QString &text) const
    {
        QLineEdit *edit = field(name)->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    void fill(const QString &tenant, const QString &email, const QString &password) const
    {
        type("loginTenantField", tenant);
        type("loginEmailField", email);
        type("loginPasswordField", password);
    }
    void press(QWidget *button) const { QTest::mouseClick(button, Qt::LeftButton); }
    // Reads the form state held by the app scope, not by the screen, so it still works after a
    // test has deleted the screen.
    bool idle() const { return !scope.appScope().loginFormState().loading(); }

    // Mutable so that const helpers such as idle() get non-const access.
    mutable TestScope scope;
    LoopbackServer server;
    QWidget window{nullptr};
    QVBoxLayout *windowLayout = new QVBoxLayout(&window);
    // The window owns the screen as its parent. The pointer turns null by itself when a test
    // deletes the screen early.
    QPointer<LoginScreen> screen;
    std::unique_ptr<QSignalSpy> signedIn;
};

} // namespace

// All cases run on one screen, so each also shows that old errors are replaced: the third must
// clear the tenant and email errors left by the second. Blank names count as empty, "12345" is one
// character short of the minimum of 6, and "owner" passes without an @ because a username is
// accepted.
TEST_F(LoginScreenTest, checksTheFieldsWhenSigningInAndSendsNothingUntilTheyPass)
{
    struct Case
    {
        QString tenant, email, password;
        // No value means the field must show no error.
        std::optional<QString> tenantError, emailError, passwordError;
    };
    const Case cases[] = {
        {{}, {}, {}, u"Tenant domain is required"_qs, u"Email or Username"_qs, u"Password"_qs},
        {u"   "_qs, u"  "_qs, u"12345"_qs, u"Tenant domain is required"_qs, u"Email or Username"_qs,
         u"Password (min 6)"_qs},
        {u"demo"_qs, u"owner"_qs, u"12345"_qs, std::nullopt, std::nullopt, u"Password (min 6)"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        fill(c.tenant, c.email, c.password);
        press(signInButton());
        EXPECT_EQ(field("loginTenantField")->errorText(), c.tenantError);
        EXPECT_EQ(field("loginEmailField")->errorText(), c.emailError);
        EXPECT_EQ(field("loginPasswordField")->errorText(), c.passwordError);
    }
    // Lets a request that was started by mistake go out before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.server().requests().isEmpty());
    EXPECT_TRUE(idle());
}

TEST_F(LoginScreenTest, signsInTrimmingTheNamesButNotThePasswordAndStartsTheSync)
{
    ServerTenant *tenant = server.server().state().tenant(server.demo().subdomain);
    // The stored password gets outer spaces as well, so the attempt can match it only if the
    // screen leaves the typed password untouched.
    tenant->users.front().password = u" spaced pass "_qs;
    fill(u"  demo "_qs, u"  "_qs + server.demo().email + u" "_qs, u" spaced pass "_qs);
    press(signInButton());
    ASSERT_TRUE(waitUntil([&] { return signedIn->count() == 1; }));

    // value(0) yields a default-constructed request when the list is empty, so a missing request
    // fails the expectations below instead of reading out of range.
    const RecordedRequest sent = server.server().requestsTo(loginPath).value(0);
    EXPECT_EQ(sent.host, server.demoDomain());
    EXPECT_EQ(sent.json()["email"], server.demo().email.toStdString());
    EXPECT_EQ(sent.json()["password"], " spaced pass ");
    EXPECT_TRUE(scope.appScope().authNotifier().state().isSignedIn());
    EXPECT_TRUE(scope.appScope().syncEngine().isPeriodicSyncRunning());
    EXPECT_FALSE(errorBox()->isVisible());
    EXPECT_FALSE(signInButton()->isLoading());

    // The tests' store keeps nothing past the process, and the user is told so.
    auto *toast = window.findChild<VToast *>();
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->message().contains(u"this session only"_qs)) << toast->message().toStdString();
}

TEST_F(LoginScreenTest, isBusyWhileSigningInAndAcceptsOneAttemptAtATime)
{
    ScriptedReply slow = ScriptedReply::json(loginPath, 401, {{"message", "Invalid credentials"}});
    // Keeps the first attempt open long enough for the second one to be tried while it runs.
    slow.delayMs = 300;
    server.server().script(slow);
    fill(u"demo"_qs, server.demo().email, u"wrong-pass"_qs);
    press(signInButton());
    // Checked with no wait after the click: the busy state has to be set within the click itself,
    // or a quick second press could slip through.
    EXPECT_TRUE(signInButton()->isLoading());
    // Enter in the password field while the first attempt runs.
    QTest::keyClick(field("loginPasswordField")->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_FALSE(signInButton()->isLoading());
    EXPECT_EQ(server.server().requestsTo(loginPath).size(), 1);
    EXPECT_EQ(signedIn->count(), 0);
}

// The first refusal comes from the server's own user data, the second from a scripted 422 with its
// own text.
TEST_F(LoginScreenTest, aFailureShowsItsTextUntilTheNextAttemptAndKeepsTheFields)
{
    fill(u"demo"_qs, server.demo().email, u"wrong-pass"_qs);
    press(signInButton());
    ASSERT_TRUE(waitUntil([&] { return idle() && errorBox()->isVisible(); }));
    EXPECT_EQ(errorBox()->text(), AuthRepository::invalidCredentialsMessage);
    EXPECT_EQ(field("loginPasswordField")->text(), u"wrong-pass"_qs);
    EXPECT_EQ(signedIn->count(), 0);
    EXPECT_FALSE(scope.appScope().authNotifier().state().isSignedIn());

    // The error outlives the screen: a screen opened again still shows it.
    open();
    EXPECT_TRUE(errorBox()->isVisible());
    EXPECT_EQ(errorBox()->text(), AuthRepository::invalidCredentialsMessage);

    // A server text is shown as it came, never as markup.
    server.server().script(ScriptedReply::json(loginPath, 422, {{"message", "<b>Suspended</b>"}}));
    fill(u"demo"_qs, server.demo().email, u"wrong-pass"_qs);
    press(signInButton());
    // No events are processed between the press and this check, so the new reply cannot have
    // arrived; the old error must go in the click handler.
    EXPECT_FALSE(errorBox()->isVisible()) << "cleared when the attempt starts";
    ASSERT_TRUE(waitUntil([&] { return idle() && errorBox()->isVisible(); }));
    EXPECT_EQ(errorBox()->text(), u"<b>Suspended</b>"_qs);
    // Reads the inner label too, since the box's own text() does not prove what reached the label.
    EXPECT_EQ(errorBox()->findChild<VText *>(u"loginErrorText"_qs)->text(), u"<b>Suspended</b>"_qs);
}

// A 401 blames the password and a 404 the tenant name. The spy on registerRequested makes sure
// that Enter, pressed in either field, does not set off the create-account button instead.
TEST_F(LoginScreenTest, afterAFailureTheFocusIsOnTheFieldAtFaultSoEnterTriesAgain)
{
    struct Case
    {
        ScriptedReply reply;
        const char *fieldAtFault;
    };
    const Case cases[] = {
        {ScriptedReply::json(loginPath, 401, {{"message", "Invalid credentials"}}), "loginPasswordField"},
        {ScriptedReply::json(loginPath, 404, {{"message", "Not found"}}), "loginTenantField"},
    };
    QSignalSpy registration(screen.data(), &LoginScreen::registerRequested);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fieldAtFault);
        server.server().script(c.reply);
        fill(u"demo"_qs, server.demo().email, u"wrong-pass"_qs);
        // The user presses the button with the mouse: the focus is wherever the fields left it.
        press(signInButton());
        ASSERT_TRUE(waitUntil([&] { return idle() && errorBox()->isVisible(); }));
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused, field(c.fieldAtFault)->lineEdit()) << focused->objectName().toStdString();

        // Requests add up over both cases, so the expectation is relative: after the first attempt
        // of the first case this is 1, and Enter must bring it to 2.
        const qsizetype asked = server.server().requestsTo(loginPath).size();
        // The first attempt used up the scripted reply, so the retry needs its own.
        server.server().script(c.reply);
        QTest::keyClick(focused, Qt::Key_Return);
        if (std::string(c.fieldAtFault) == "loginPasswordField") {
            EXPECT_TRUE(waitUntil([&] { return server.server().requestsTo(loginPath).size() == asked + 1; }));
        }
        // The next case must not start while this attempt is still loading.
        ASSERT_TRUE(waitUntil([&] { return idle(); }));
        EXPECT_EQ(registration.count(), 0);
    }
}

// The delayed reply arrives after the screen is deleted. The token still reaches the auth
// notifier, which belongs to the app scope, while the signal and the start of the periodic sync do
// not happen without the screen.
TEST_F(LoginScreenTest, aSignInThatEndsAfterTheScreenClosedStoresTheTokenButNavigatesNowhere)
{
    ScriptedReply slow = ScriptedReply::json(loginPath, 200, {{"token", "late-token"}});
    slow.delayMs = 200;
    server.server().script(slow);
    fill(u"demo"_qs, server.demo().email, server.demo().password);
    press(signInButton());
    int emitted = 0;
    QObject::connect(screen.data(), &LoginScreen::signedIn, [&] { ++emitted; });
    delete screen;
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_EQ(scope.appScope().authNotifier().state().token, u"late-token"_qs);
    EXPECT_EQ(emitted, 0);
    EXPECT_FALSE(scope.appScope().syncEngine().isPeriodicSyncRunning());
    EXPECT_FALSE(scope.appScope().loginFormState().error());
}

// The language changes in two stages. Pressing the switch sets the locale, and the switch and
// tenant field follow at once; the other texts wait for the active translations, which the test
// changes by hand in place of the shell. The switch shows the language it leads to, so it reads AR
// while English is chosen.
TEST_F(LoginScreenTest, theLanguageSwitchTogglesTheChosenLanguageAndTheScreenFollows)
{
    auto *toggle = child<VChip>("loginLanguageToggle");
    auto *title = child<VText>("loginTitle");
    EXPECT_EQ(toggle->label(), u"AR"_qs);
    EXPECT_EQ(field("loginTenantField")->label(), u"TENANT DOMAIN"_qs);
    EXPECT_EQ(field("loginEmailField")->label(), u"EMAIL OR USERNAME"_qs);
    EXPECT_EQ(title->text(), u"Welcome Back"_qs);

    press(toggle);
    EXPECT_EQ(scope.appScope().localeNotifier().locale(), u"ar"_qs);
    // The switch and the tenant field follow the choice at once.
    EXPECT_EQ(toggle->label(), u"EN"_qs);
    EXPECT_EQ(field("loginTenantField")->label(), u"اسم النطاق"_qs);
    // The fields are still empty, so this press brings up the tenant error in the new language.
    press(signInButton());
    EXPECT_EQ(field("loginTenantField")->errorText(), u"مطلوب اسم النطاق"_qs);

    // The rest follows once the shell has switched the interface.
    AppLocalizations::setActive(u"ar"_qs);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers at once, and QWidget passes a language change on to its children, so
    // the screen has its new texts when this returns.
    QCoreApplication::sendEvent(&window, &change);
    EXPECT_EQ(title->text(), u"مرحباً بعودتك"_qs);
    EXPECT_EQ(signInButton()->label(), u"تسجيل الدخول"_qs);
    EXPECT_EQ(child<VButton>("loginCreateAccountButton")->label(), u"إنشاء حساب"_qs);
    press(signInButton());
    EXPECT_EQ(field("loginPasswordField")->errorText(), u"كلمة المرور"_qs);
    // At the end of the reading direction: the left side in Arabic.
    QCoreApplication::processEvents();
    EXPECT_LT(toggle->mapTo(&window, QPoint()).x(), window.width() / 2);

    press(toggle);
    EXPECT_EQ(scope.appScope().localeNotifier().locale(), u"en"_qs);
    EXPECT_EQ(toggle->label(), u"AR"_qs);
}

TEST_F(LoginScreenTest, thePasswordIsHiddenUntilTheEyeShowsItAndCreateAccountAsksForRegistration)
{
    QLineEdit *password = field("loginPasswordField")->lineEdit();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    press(child("loginPasswordToggle"));
    EXPECT_EQ(field("loginPasswordField")->lineEdit()->echoMode(), QLineEdit::Normal);
    press(child("loginPasswordToggle"));
    EXPECT_EQ(field("loginPasswordField")->lineEdit()->echoMode(), QLineEdit::Password);

    QSignalSpy registerRequested(screen.data(), &LoginScreen::registerRequested);
    press(child("loginCreateAccountButton"));
    EXPECT_EQ(registerRequested.count(), 1);
    // Showing the password and asking for registration are purely local and must not contact the
    // server.
    EXPECT_TRUE(server.server().requests().isEmpty());
}

TEST_F(LoginScreenTest, inArabicTheHostReadsLeftToRightAndAMessageKeepsItsOwnDirection)
{
    AppLocalizations::setActive(u"ar"_qs);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // Replaces the English screen from the constructor with one built under Arabic and
    // right-to-left layout.
    open();

    // The typed name first, then the suffix: one host, read left to right.
    QWidget *input = field("loginTenantField")->lineEdit();
    QWidget *suffix = child("loginTenantSuffix");
    // Both corners are mapped to window coordinates, as the two widgets need not share a parent.
    EXPECT_LT(input->mapTo(&window, QPoint()).x(), suffix->mapTo(&window, QPoint()).x());

    // An English message would otherwise end with its full stop on the left.
    const struct
    {
        QString message;
        Qt::LayoutDirection direction;
    } cases[] = {
        {u"Server not found. Check your tenant domain."_qs, Qt::LeftToRight},
        {u"بيانات الدخول غير صحيحة."_qs, Qt::RightToLeft},
    };
    auto *text = errorBox()->findChild<VText *>(u"loginErrorText"_qs);
    for (const auto &c : cases) {
        // Sets the error straight in the form state; the label follows without a sign-in attempt
        // or an event loop pass.
        scope.appScope().loginFormState().setError(c.message);
        EXPECT_EQ(text->layoutDirection(), c.direction) << c.message.toStdString();
        // Either way it starts beside the icon, on the right of the Arabic page.
        EXPECT_EQ(text->alignment() & (Qt::AlignRight | Qt::AlignAbsolute), Qt::AlignRight | Qt::AlignAbsolute);
    }
}
