/*
 * Drives the two-step registration screen with simulated input against a loopback server: the
 * business step with its debounced subdomain check, then the account step that creates the tenant.
 * Typing a business name fills in a subdomain, a short wait later the server is asked whether it
 * is free, and the answer sets the mark on the field and can stop Continue. Most tests use
 * toAccountStep() and fillAccount() to reach the point of interest, script a reply where the
 * server's own answer will not do, and wait on the screen's state before asserting. Two plain
 * tests cover the static rules for names and addresses without a screen.
 */
#include "features/auth/ui/screens/register_screen.h"

#include "core/auth/auth_notifier.h"
#include "core/l10n/locale_notifier.h"
#include "core/theme/app_motion.h"
#include "features/auth/ui/widgets/auth_error_box.h"
#include "features/auth/ui/widgets/register_language_toggle.h"
#include "features/auth/ui/widgets/register_step_indicator.h"
#include "features/auth/ui/widgets/register_subdomain_status.h"
#include "loopback_server.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Mark = RegisterSubdomainStatus::Mark;

const QString checkPath = u"/api/central/check-subdomain"_qs;
const QString registerPath = u"/api/central/register"_qs;
// Handed to the screen as its wait before a check. Short to keep the tests quick, yet long enough
// for simulated typing to finish before the first check goes out.
constexpr std::chrono::milliseconds debounce{80};

// As members are destroyed in reverse order, the window and the screen it owns go before the
// server and the scope they work with.
class RegisterScreenTest : public ::testing::Test
{
protected:
    RegisterScreenTest() : server(scope)
    {
        scope.appScope().localeNotifier().setLocale(u"en"_qs);
        screen = new RegisterScreen(scope.appScope(), &window);
        // Has to happen before a test types, as the first keystroke already starts the wait.
        screen->setTiming({debounce, std::chrono::milliseconds(0)});
        windowLayout->setContentsMargins(0, 0, 0, 0);
        windowLayout->addWidget(screen);
        loginRequested = std::make_unique<QSignalSpy>(screen.data(), &RegisterScreen::loginRequested);
        window.resize(400, 1100);
        window.show();
        QCoreApplication::processEvents();
    }
    // The layout direction belongs to the whole application, so it must be put back for the tests
    // that follow.
    ~RegisterScreenTest() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    template <class T = QWidget> T *child(const char *name) const
    {
        return screen->findChild<T *>(QString::fromLatin1(name));
    }
    VTextField *field(const char *name) const { return child<VTextField>(name); }
    std::optional<QString> errorOf(const char *name) const { return field(name)->errorText(); }
    // Sends one key event per character, so the screen sees every intermediate text just as with a
    // user. Old text is selected and removed first, which is a change of its own: the field is
    // briefly empty.
    void type(const char *name, const QString &text) const
    {
        QLineEdit *edit = field(name)->lineEdit();
        if (!edit->text().isEmpty()) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        // QTest knows only ASCII keys; other letters arrive as the text of a key press.
        for (const QChar c : text) {
            // The Arabic letter U+0645 lies above 127 and is sent as this event, with the letter
            // only in its text; "M" goes through keyClick() and leaves the event unused.
            QKeyEvent press(QEvent::KeyPress, c.unicode() < 128 ? 0 : Qt::Key_unknown, Qt::NoModifier, QString(c));
            if (c.unicode() < 128)
                QTest::keyClick(edit, c.toLatin1());
            else
                QCoreApplication::sendEvent(edit, &press);
        }
    }
    // A click on a disabled button has no effect, which the test for a running registration relies
    // on.
    void press(const char *name) const { QTest::mouseClick(child<VButton>(name), Qt::LeftButton); }
    // Longer than the debounce, so a check that was going to start has started and answered.
    void settleChecks() const
    {
        // Comes to 240 ms with the debounce of 80 ms. The wait after it covers a check whose
        // answer is still on its way.
        QTest::qWait(int(debounce.count()) * 3);
        waitUntil([this] { return !screen->isCheckingSubdomain(); });
    }
    // Names in the order the server received them. A request without the member shows up as an
    // empty string, so it is still counted.
    QStringList checkedNames() const
    {
        QStringList names;
        for (const RecordedRequest &r : server.server().requestsTo(checkPath))
            names << QString::fromStdString(r.json().value("subdomain", std::string()));
        return names;
    }
    // The mark sits inside the field it belongs to, so this works for the field of the business
    // step and for the one in the panel.
    Mark markOf(const char *fieldName) const
    {
        return field(fieldName)->findChild<RegisterSubdomainStatus *>()->mark();
    }
    bool bannerShown() const { return child<AuthErrorBox>("registerErrorBanner")->isVisible(); }
    QString bannerText() const { return child<AuthErrorBox>("registerErrorBanner")->text(); }

    // The business step filled with a free subdomain, then Continue.
    void toAccountStep(const QString &company = u"Corner Shop"_qs)
    {
        // "Corner Shop" also fills in the subdomain "corner-shop", so both fields of the step are
        // valid after this one entry.
        type("registerCompanyNameField", company);
        settleChecks();
        press("registerContinueButton");
        // A failed ASSERT leaves only this helper; the calling test runs on, so its later failures
        // may be mere consequences of this one.
        ASSERT_EQ(screen->currentStep(), RegisterScreen::accountStep);
    }
    // Name and email carry outer spaces on purpose: the fields must keep them, while the request
    // must go out without them. The terms stay unticked.
    void fillAccount(const QString &password = u"s3cret pass"_qs)
    {
        type("registerFullNameField", u"  Sara Owner "_qs);
        type("registerEmailField", u" sara@corner.test "_qs);
        type("registerPasswordField", password);
        type("registerConfirmPasswordField", password);
    }

    mutable TestScope scope;
    // Mutable so that const helpers such as checkedNames() can query it.
    mutable LoopbackServer server;
    // In force for the whole test, and declared ahead of the window so that it is in place before
    // the screen is built.
    AppMotion::Override motionOff;
    QWidget window{nullptr};
    QVBoxLayout *windowLayout = new QVBoxLayout(&window);
    // Owned by the window through its parent, so the fixture does not delete it.
    QPointer<RegisterScreen> screen;
    std::unique_ptr<QSignalSpy> loginRequested;
};

} // namespace

// Letters become lowercase and each run of other characters turns into one hyphen, with none left
// at the ends: in the second case "é & " between "caf" and "bar" shrinks to a single hyphen and
// the leading dashes vanish. A name without Latin letters or digits gives an empty suggestion.
TEST(RegisterSubdomainSuggestion, FollowsTheBusinessName)
{
    const std::pair<QString, QString> cases[] = {
        {u"My Store 1"_qs, u"my-store-1"_qs},
        {u"  --Café & Bar!! "_qs, u"caf-bar"_qs},
        {u"متجر السعادة"_qs, QString()},
        {u"ABC_123__xyz"_qs, u"abc-123-xyz"_qs},
    };
    for (const auto &[name, subdomain] : cases)
        EXPECT_EQ(RegisterScreen::suggestSubdomain(name), subdomain) << name.toStdString();
}

// In many regular expression dialects a closing $ also matches just before a final line break, so
// a pattern can look strict and still accept "my-store\n". These cases pin the stricter rule,
// along with the refusal of a hyphen at the end.
TEST(RegisterFieldRules, aTrailingLineBreakIsNoPartOfAValidSubdomainOrEmail)
{
    EXPECT_TRUE(RegisterScreen::isValidSubdomain(u"my-store"_qs));
    EXPECT_FALSE(RegisterScreen::isValidSubdomain(u"my-store\n"_qs));
    EXPECT_FALSE(RegisterScreen::isValidSubdomain(u"my-store-"_qs));
    EXPECT_TRUE(RegisterScreen::isValidEmail(u"owner@shop.example"_qs));
    EXPECT_FALSE(RegisterScreen::isValidEmail(u"owner@shop.example\n"_qs));
}

TEST_F(RegisterScreenTest, TheBusinessNameSuggestsTheSubdomainAndChecksItOnceAfterTheLastChange)
{
    // Every keystroke changes the suggestion, from "m" up to "my-store-1", and each change starts
    // the wait again. Only the last one may reach the server.
    type("registerCompanyNameField", u"My Store 1"_qs);

    EXPECT_EQ(field("registerSubdomainField")->text(), u"my-store-1"_qs);
    EXPECT_EQ(child<VText>("registerSubdomainCaption")->text(),
              u"Your store URL: my-store-1."_qs + server.server().baseDomain());
    // A check counts as running from the moment the wait begins, not only once the request is out.
    EXPECT_TRUE(screen->isCheckingSubdomain());
    EXPECT_EQ(markOf("registerSubdomainField"), Mark::checking);
    // Nothing goes out before the wait is over.
    EXPECT_TRUE(checkedNames().isEmpty());

    settleChecks();
    EXPECT_EQ(checkedNames(), QStringList{u"my-store-1"_qs});
    // True stands for free and false for taken; without a value there is no answer yet.
    EXPECT_EQ(screen->subdomainAnswer(), std::optional<bool>(true));
    EXPECT_EQ(markOf("registerSubdomainField"), Mark::free);
}

TEST_F(RegisterScreenTest, AnArabicOnlyNameEmptiesTheSubdomainAndChecksNothing)
{
    // Valid and long enough for a check, so the wait for it has begun when the business name
    // empties the field. The empty list of checked names shows that the pending check was dropped.
    // It also shows that a new business name replaces a subdomain typed by hand.
    type("registerSubdomainField", u"typed-by-hand"_qs);
    type("registerCompanyNameField", u"متجر السعادة"_qs);
    settleChecks();

    EXPECT_TRUE(field("registerSubdomainField")->text().isEmpty());
    EXPECT_FALSE(child<VText>("registerSubdomainCaption")->isVisible());
    EXPECT_TRUE(checkedNames().isEmpty());
    EXPECT_EQ(markOf("registerSubdomainField"), Mark::none);
}

// Nothing is scripted: "Demo" suggests "demo", which the server already holds as a tenant.
TEST_F(RegisterScreenTest, ATakenSubdomainIsMarkedAndStopsContinue)
{
    type("registerCompanyNameField", u"Demo"_qs);
    settleChecks();

    EXPECT_EQ(screen->subdomainAnswer(), std::optional<bool>(false));
    EXPECT_EQ(markOf("registerSubdomainField"), Mark::taken);
    EXPECT_EQ(errorOf("registerSubdomainField"), u"This subdomain is already taken"_qs);
    press("registerContinueButton");
    EXPECT_EQ(screen->currentStep(), RegisterScreen::businessStep);
}

TEST_F(RegisterScreenTest, ShortOrMalformedSubdomainsAreNeverSent)
{
    type("registerCompanyNameField", u"X"_qs);
    // Two characters pass the form but are not worth a check.
    type("registerSubdomainField", u"ab"_qs);
    settleChecks();
    EXPECT_TRUE(checkedNames().isEmpty());
    // A missing answer does not stop Continue; only a subdomain known to be taken does.
    press("registerContinueButton");
    EXPECT_EQ(screen->currentStep(), RegisterScreen::accountStep);
    EXPECT_EQ(errorOf("registerSubdomainField"), std::nullopt);

    press("registerBackButton");
    // The suggestion lowercases a business name, but text typed straight into this field is kept
    // as it is, so the capitals count as a format error on Continue.
    type("registerSubdomainField", u"MyShop"_qs);
    settleChecks();
    EXPECT_TRUE(checkedNames().isEmpty());
    press("registerContinueButton");
    EXPECT_EQ(screen->currentStep(), RegisterScreen::businessStep);
    EXPECT_EQ(errorOf("registerSubdomainField"), u"Only lowercase letters, numbers and hyphens allowed"_qs);
}

// The late answer says "taken" and the newer one "free", so applying the old answer to the new
// text would flip the result and be noticed.
TEST_F(RegisterScreenTest, AnAnswerForAnOlderTextIsDropped)
{
    ScriptedReply late = ScriptedReply::json(checkPath, 200, {{"available", false}});
    late.delayMs = 400;
    server.server().script(late);
    type("registerSubdomainField", u"alpha"_qs);
    // The request for "alpha" must have arrived before the text changes. Otherwise the debounce
    // would swallow it, and the delayed reply would go to "alpha-two".
    ASSERT_TRUE(waitUntil([this] { return checkedNames().size() == 1; }));

    // The first check is still under way when the text changes; the second answers at once.
    type("registerSubdomainField", u"alpha-two"_qs);
    ASSERT_TRUE(waitUntil([this] { return screen->subdomainAnswer().has_value(); }));
    EXPECT_EQ(screen->subdomainAnswer(), std::optional<bool>(true));

    // Longer than the 400 ms delay, so the outdated answer has certainly had its turn before the
    // state is checked again.
    QTest::qWait(600);
    EXPECT_EQ(checkedNames(), (QStringList{u"alpha"_qs, u"alpha-two"_qs}));
    EXPECT_EQ(screen->subdomainAnswer(), std::optional<bool>(true));
    EXPECT_EQ(markOf("registerSubdomainField"), Mark::free);
}

TEST_F(RegisterScreenTest, AnUnsettledCheckDoesNotHoldUpContinue)
{
    ScriptedReply slow = ScriptedReply::json(checkPath, 200, {{"available", true}});
    slow.delayMs = 600;
    server.server().script(slow);
    type("registerCompanyNameField", u"Slow Shop"_qs);
    ASSERT_TRUE(waitUntil([this] { return checkedNames().size() == 1; }));
    // Guards the premise: had the answer already landed, the press below would prove nothing about
    // a check under way.
    ASSERT_TRUE(screen->isCheckingSubdomain());

    press("registerContinueButton");
    EXPECT_EQ(screen->currentStep(), RegisterScreen::accountStep);
    // The answer still lands, on the step the user has left.
    ASSERT_TRUE(waitUntil([this] { return !screen->isCheckingSubdomain(); }));
    EXPECT_EQ(screen->subdomainAnswer(), std::optional<bool>(true));
}

// Each step checks its own fields when its button is pressed.
TEST_F(RegisterScreenTest, ValidatesEachStepAndSendsNothingWhileAFieldFails)
{
    press("registerContinueButton");
    EXPECT_EQ(screen->currentStep(), RegisterScreen::businessStep);
    EXPECT_EQ(errorOf("registerCompanyNameField"), u"This field is required"_qs);
    EXPECT_EQ(errorOf("registerSubdomainField"), u"This field is required"_qs);

    toAccountStep();
    struct Case
    {
        QString name, email, password, confirm;
        std::optional<QString> nameError, emailError, passwordError, confirmError;
    };
    // The cases run on the same screen, so the last one also shows errors being cleared.
    // "sara@corner" fails for want of a dot in the domain and "1234567" is one character short of
    // 8. Eight spaces do pass as a password, because it is not trimmed, while the padded email is
    // trimmed before the check.
    const Case cases[] = {
        {{},
         {},
         {},
         {},
         u"This field is required"_qs,
         u"This field is required"_qs,
         u"This field is required"_qs,
         u"This field is required"_qs},
        {u"   "_qs, u"sara@corner"_qs, u"1234567"_qs, u"7654321"_qs, u"This field is required"_qs, u"Email"_qs,
         u"Password (min 8)"_qs, u"Passwords do not match"_qs},
        {u"Sara"_qs, u" sara@corner.test "_qs, u"        "_qs, u"        "_qs, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.email.toStdString());
        type("registerFullNameField", c.name);
        type("registerEmailField", c.email);
        type("registerPasswordField", c.password);
        type("registerConfirmPasswordField", c.confirm);
        press("registerCreateButton");
        EXPECT_EQ(errorOf("registerFullNameField"), c.nameError);
        EXPECT_EQ(errorOf("registerEmailField"), c.emailError);
        EXPECT_EQ(errorOf("registerPasswordField"), c.passwordError);
        EXPECT_EQ(errorOf("registerConfirmPasswordField"), c.confirmError);
    }
    // The last case passed the fields but not the terms.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.server().requestsTo(registerPath).isEmpty());
}

// All fields are valid here, so the missing tick is the only thing left to refuse. Ticking the box
// must remove the message at once, without another press of the button.
TEST_F(RegisterScreenTest, WithoutTheTermsTheBannerSaysSoAndNothingIsSent)
{
    toAccountStep();
    fillAccount();
    press("registerCreateButton");

    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(bannerText(), u"I agree to the Terms of Service"_qs);
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.server().requestsTo(registerPath).isEmpty());

    child<QCheckBox>("registerTermsCheck")->click();
    EXPECT_FALSE(bannerShown());
    EXPECT_EQ(screen->errorMessage(), std::nullopt);
}

TEST_F(RegisterScreenTest, BackKeepsTheValuesAndClearsTheBanner)
{
    toAccountStep();
    fillAccount();
    // Pressed without the terms ticked, simply to get a banner that going back can clear.
    press("registerCreateButton");
    ASSERT_TRUE(bannerShown());

    press("registerBackButton");
    EXPECT_EQ(screen->currentStep(), RegisterScreen::businessStep);
    EXPECT_EQ(child<RegisterStepIndicator>("registerStepIndicator")->current(), RegisterScreen::businessStep);
    EXPECT_EQ(field("registerCompanyNameField")->text(), u"Corner Shop"_qs);
    EXPECT_EQ(field("registerSubdomainField")->text(), u"corner-shop"_qs);
    EXPECT_EQ(screen->errorMessage(), std::nullopt);
    press("registerContinueButton");
    // The outer spaces are still there: trimming applies to what is sent, not to the text in the
    // field.
    EXPECT_EQ(field("registerEmailField")->text(), u" sara@corner.test "_qs);
    EXPECT_FALSE(bannerShown());
}

TEST_F(RegisterScreenTest, AFailureThatIsNotAboutTheSubdomainOnlyShowsTheMessage)
{
    // Bound to the registration path, so the subdomain check made by toAccountStep() does not use
    // it up.
    server.server().script(ScriptedReply::json(registerPath, 500, {{"message", "Server is busy, try later"}}));
    toAccountStep();
    fillAccount();
    child<QCheckBox>("registerTermsCheck")->click();
    press("registerCreateButton");
    // The flag is set within the press itself, so this wait cannot end before the attempt has
    // begun.
    ASSERT_TRUE(waitUntil([this] { return !screen->isRegistering(); }));

    EXPECT_EQ(bannerText(), u"Server is busy, try later"_qs);
    EXPECT_TRUE(bannerShown());
    EXPECT_FALSE(screen->isSubdomainPanelShown());
    EXPECT_EQ(screen->currentStep(), RegisterScreen::accountStep);
    EXPECT_EQ(loginRequested->count(), 0);
    // The user must be able to try again after a failure.
    EXPECT_TRUE(child<VButton>("registerCreateButton")->isEnabled());
}

TEST_F(RegisterScreenTest, WhileRegisteringBothButtonsAreDisabled)
{
    ScriptedReply slow = ScriptedReply::json(registerPath, 201, {{"data", {{"domain", "x"}}}});
    slow.delayMs = 300;
    server.server().script(slow);
    toAccountStep();
    fillAccount();
    child<QCheckBox>("registerTermsCheck")->click();
    press("registerCreateButton");

    // The reply is 300 ms away, so the checks down to the second press see the registration in
    // progress.
    ASSERT_TRUE(screen->isRegistering());
    EXPECT_TRUE(child<VButton>("registerCreateButton")->isLoading());
    EXPECT_FALSE(child<VButton>("registerCreateButton")->isEnabled());
    EXPECT_FALSE(child<VButton>("registerBackButton")->isEnabled());
    // Lands on a disabled button. The request count at the end, taken after the attempt has
    // finished, shows that it sent nothing.
    press("registerCreateButton");
    ASSERT_TRUE(waitUntil([this] { return loginRequested->count() == 1; }));
    EXPECT_EQ(server.server().requestsTo(registerPath).size(), 1);
}

// Someone else takes the name between the check and the registration: the server's refusal opens
// the panel, a new name closes it, and the second attempt creates the tenant.
TEST_F(RegisterScreenTest, ASubdomainTakenMeanwhileIsChangedInThePanelAndTheTenantIsCreated)
{
    toAccountStep(u"Corner Shop"_qs);
    ASSERT_EQ(screen->subdomainAnswer(), std::optional<bool>(true));
    // Added behind the screen's back after its check, so its answer "free" is out of date when the
    // registration is sent.
    server.server().state().addTenant(u"corner-shop"_qs, u"Rival"_qs, u"Rival Owner"_qs, u"r@rival.test"_qs,
                                      u"password1"_qs);
    fillAccount();
    child<QCheckBox>("registerTermsCheck")->click();
    press("registerCreateButton");
    ASSERT_TRUE(waitUntil([this] { return !screen->isRegistering(); }));

    EXPECT_EQ(bannerText(), u"The subdomain has already been taken."_qs);
    EXPECT_TRUE(screen->isSubdomainPanelShown());
    EXPECT_TRUE(child<QWidget>("registerSubdomainPanel")->isVisible());
    // The refusal overwrites the earlier answer. This is also what lets the form turn down the
    // next press by itself.
    EXPECT_EQ(screen->subdomainAnswer(), std::optional<bool>(false));
    EXPECT_EQ(markOf("registerPanelSubdomainField"), Mark::taken);
    EXPECT_EQ(screen->currentStep(), RegisterScreen::accountStep);

    // While the panel shows, the form refuses the taken name without asking the server.
    press("registerCreateButton");
    EXPECT_EQ(errorOf("registerPanelSubdomainField"), u"This subdomain is already taken"_qs);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.server().requestsTo(registerPath).size(), 1);

    // The first change closes the panel and the banner; the new name is checked as usual.
    type("registerPanelSubdomainField", u"corner-shop-2"_qs);
    EXPECT_FALSE(screen->isSubdomainPanelShown());
    EXPECT_FALSE(bannerShown());
    settleChecks();
    EXPECT_EQ(checkedNames().last(), u"corner-shop-2"_qs);
    EXPECT_EQ(screen->subdomainAnswer(), std::optional<bool>(true));
    EXPECT_EQ(field("registerSubdomainField")->text(), u"corner-shop-2"_qs);

    // The new name was entered without leaving the account step, so the other entries and the
    // ticked terms still hold and one press is enough.
    press("registerCreateButton");
    ASSERT_TRUE(waitUntil([this] { return loginRequested->count() == 1; }));
    EXPECT_TRUE(server.server().state().hasTenant(u"corner-shop-2"_qs));
    const RecordedRequest sent = server.server().requestsTo(registerPath).last();
    // Compares the whole body, so an extra member such as the repeated password would fail it.
    // Name and email arrive trimmed, and the password keeps its inner space.
    EXPECT_EQ(sent.json(), nlohmann::ordered_json({{"company_name", "Corner Shop"},
                                                   {"subdomain", "corner-shop-2"},
                                                   {"name", "Sara Owner"},
                                                   {"email", "sara@corner.test"},
                                                   {"password", "s3cret pass"}}));
    auto *toast = window.findChild<VToast *>();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message(), u"Registration successful!"_qs);
    // Registration signs nobody in: the owner signs in on the next screen.
    EXPECT_FALSE(scope.appScope().authNotifier().state().isSignedIn());
}

// The login link works from the first step with nothing filled in. The toggle names the language
// it leads to, so it reads AR while English is chosen, and one press changes the locale for the
// whole app scope.
TEST_F(RegisterScreenTest, TheLoginLinkAndTheLanguageToggle)
{
    press("registerLoginLink");
    EXPECT_EQ(loginRequested->count(), 1);

    auto *toggle = child<RegisterLanguageToggle>("registerLanguageToggle");
    EXPECT_EQ(toggle->label(), u"AR"_qs);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(scope.appScope().localeNotifier().locale(), std::optional<QString>(u"ar"_qs));

    // The shell turns the layout around on a language change; the screen's texts follow it.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    EXPECT_EQ(toggle->label(), u"EN"_qs);
    EXPECT_EQ(child<VButton>("registerContinueButton")->label(), u"متابعة"_qs);
    EXPECT_EQ(child<RegisterStepIndicator>("registerStepIndicator")->labels().front(), u"معلومات النشاط"_qs);
}
