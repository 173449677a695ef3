/*
 * Builds the sign-in form and runs the sign-in. The password field's submit and the sign-in button
 * both go through startLogin, which refuses a second attempt, validates the three fields and then
 * starts the handleLogin coroutine. Progress and error are kept in the LoginFormState of the
 * AppScope, not in the screen; the screen only mirrors them through refreshFormState when that
 * state reports a change. Widgets are created without texts, and refreshTexts fills them in at the
 * end of construction and again whenever the language or layout direction changes.
 */
#include "features/auth/ui/screens/login_screen.h"

#include "core/app_scope.h"
#include "core/auth/auth_repository.h"
#include "core/auth/login_form_state.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/theme/app_theme.h"
#include "features/auth/ui/widgets/auth_error_box.h"
#include "features/auth/ui/widgets/login_icons.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_logo_dot.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_text_field_addon.h"
#include "shared/widgets/v_toast.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int logoEdge = 56;

QIcon iconOf(VIconData icon)
{
    return VIcon::toIcon(icon, AppColors::black);
}

} // namespace

// The text controllers hold what the user types and are children of the screen; handleLogin reads
// them, not the fields. The scope is kept by reference, so it must outlive the screen.
LoginScreen::LoginScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_tenant(new VTextController(this)), m_email(new VTextController(this)),
      m_password(new VTextController(this))
{
    setObjectName(QStringLiteral("loginScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The switch sits at the end of the reading direction: the row mirrors with the layout.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(AppSpacing::s16, AppSpacing::s12, AppSpacing::s16, 0);
    top->addStretch(1);
    m_language = new VChip(QString(), false, LoginIcons::language(), this);
    m_language->setObjectName(QStringLiteral("loginLanguageToggle"));
    m_language->setKind(VChipKind::toggle);
    // The chip changes only the notifier. The texts follow through LocaleNotifier::changed,
    // connected at the end of this constructor.
    connect(m_language, &VChip::clicked, this, [this] { m_scope.localeNotifier().toggleLanguage(); });
    top->addWidget(m_language);
    outer->addLayout(top);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("loginScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    auto *centring = new QHBoxLayout(page);
    centring->setContentsMargins(AppSpacing::s24, AppSpacing::s24, AppSpacing::s24, AppSpacing::s24);
    auto *form = new QWidget(page);
    form->setObjectName(QStringLiteral("loginForm"));
    form->setMaximumWidth(maxFormWidth);
    centring->addStretch(1);
    // The form takes nearly all the width until it reaches maxFormWidth, then the two stretches
    // share the rest. With 1000 pixels available the form stops at 420 and each side gets 290.
    centring->addWidget(form, 100);
    centring->addStretch(1);

    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Together with the stretch at the end of the column, this centres the form vertically when
    // the page is taller than its content.
    column->addStretch(1);

    column->addWidget(new VLogoDot(logoEdge, VLogoTone::accent, QStringLiteral("ف"), form), 0, Qt::AlignHCenter);
    column->addSpacing(AppSpacing::s20);

    m_title = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::headlineLarge, {}), form);
    m_title->setObjectName(QStringLiteral("loginTitle"));
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(m_title);
    column->addSpacing(AppSpacing::s6);

    m_subtitle = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), form);
    m_subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    m_subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_subtitle->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
    column->addWidget(m_subtitle);
    column->addSpacing(AppSpacing::s32);

    m_tenantField = new VTextField(QString(), m_tenant, form);
    m_tenantField->setObjectName(QStringLiteral("loginTenantField"));
    m_tenantField->setHint(QStringLiteral("your-store"));
    m_tenantField->setPrefixIcon(LoginIcons::server());
    m_tenantField->setKeyboardType(VKeyboardType::url);
    m_tenantField->setTextInputAction(VTextInputAction::next);
    // A host name reads left to right in both languages; the leading left-to-right mark keeps the
    // dot in front of it in the Arabic interface.
    m_tenantSuffix = new VTextFieldAddon(QChar(0x200E) + u'.' + m_scope.baseDomain());
    m_tenantSuffix->setObjectName(QStringLiteral("loginTenantSuffix"));
    m_tenantField->setAddon(m_tenantSuffix);
    // The language is chosen when the validator runs, not when it is installed, so a message made
    // after a switch is in the new language. Blanks alone count as empty, which matches the
    // trimming in handleLogin.
    m_tenantField->setValidator([this](const QString &text) -> std::optional<QString> {
        if (!text.trimmed().isEmpty())
            return std::nullopt;
        return chosenArabic() ? u"مطلوب اسم النطاق"_qs : u"Tenant domain is required"_qs;
    });
    column->addWidget(m_tenantField);
    column->addSpacing(AppSpacing::s16);

    m_emailField = new VTextField(QString(), m_email, form);
    m_emailField->setObjectName(QStringLiteral("loginEmailField"));
    m_emailField->setPrefixIcon(iconOf(VIcons::user));
    m_emailField->setKeyboardType(VKeyboardType::emailAddress);
    m_emailField->setTextInputAction(VTextInputAction::next);
    // Accepts any text that is not blank: a user name is allowed here, so the form of an e-mail
    // address must not be demanded.
    m_emailField->setValidator([this](const QString &text) -> std::optional<QString> {
        if (!text.trimmed().isEmpty())
            return std::nullopt;
        return interfaceText(u"Email or Username"_qs, u"البريد أو اسم المستخدم"_qs);
    });
    column->addWidget(m_emailField);
    column->addSpacing(AppSpacing::s16);

    m_passwordField = new VTextField(QString(), m_password, form);
    m_passwordField->setObjectName(QStringLiteral("loginPasswordField"));
    m_passwordField->setPrefixIcon(iconOf(VIcons::lock));
    // Must agree with the initial value of m_passwordHidden, which is true; the toggle flips that
    // flag and then applies it to the field.
    m_passwordField->setObscureText(true);
    m_passwordField->setMaxLines(1);
    m_passwordField->setTextInputAction(VTextInputAction::done);
    m_passwordToggle = new VIconButton(VIcons::eyeOff, QString(), VButtonVariant::ghost);
    m_passwordToggle->setObjectName(QStringLiteral("loginPasswordToggle"));
    m_passwordToggle->setEdge(28);
    // m_passwordHidden is the one record of the state: the field and the button's icon and tooltip
    // are both set from it, so they cannot drift apart.
    m_passwordToggle->setOnPressed([this] {
        m_passwordHidden = !m_passwordHidden;
        m_passwordField->setObscureText(m_passwordHidden);
        refreshPasswordToggle();
    });
    m_passwordField->setSuffixWidget(m_passwordToggle);
    // The password is not trimmed here, nor in handleLogin, so spaces count towards its length.
    // Five characters are refused with the "(min 6)" message and six pass.
    m_passwordField->setValidator([this](const QString &text) -> std::optional<QString> {
        const QString word = interfaceText(u"Password"_qs, u"كلمة المرور"_qs);
        if (text.isEmpty())
            return word;
        if (text.size() < minPasswordLength)
            return word + u" (min 6)"_qs;
        return std::nullopt;
    });
    // This path does not go through the button, so the button's busy state cannot hold it back;
    // the check in startLogin does.
    connect(m_passwordField, &VTextField::submitted, this, [this] { startLogin(); });
    column->addWidget(m_passwordField);
    column->addSpacing(AppSpacing::s4);

    m_forgotPassword = new VButton(QString(), VButtonVariant::ghost, VButtonSize::sm, form);
    m_forgotPassword->setObjectName(QStringLiteral("loginForgotPasswordButton"));
    // There is no password reset yet; the button is only where users look for one.
    m_forgotPassword->setOnPressed([] {});
    auto *forgotRow = new QHBoxLayout;
    forgotRow->addStretch(1);
    forgotRow->addWidget(m_forgotPassword);
    column->addLayout(forgotRow);
    column->addSpacing(AppSpacing::s12);

    m_errorBox = new AuthErrorBox(QStringLiteral("loginErrorText"), AppTypeScale::bodyMedium, 20, form);
    m_errorBox->setObjectName(QStringLiteral("loginErrorBox"));
    // Hidden until refreshFormState finds an error in the form state.
    m_errorBox->hide();
    column->addWidget(m_errorBox);
    column->addSpacing(AppSpacing::s12);

    m_signIn = new VButton(QString(), VButtonVariant::primary, VButtonSize::lg, form);
    m_signIn->setObjectName(QStringLiteral("loginSignInButton"));
    m_signIn->setFullWidth(true);
    m_signIn->setOnPressed([this] { startLogin(); });
    column->addWidget(m_signIn);
    column->addSpacing(AppSpacing::s20);

    auto *accountRow = new QHBoxLayout;
    accountRow->setSpacing(AppSpacing::s4);
    accountRow->addStretch(1);
    m_noAccount = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), form);
    m_noAccount->setObjectName(QStringLiteral("loginNoAccountText"));
    m_noAccount->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
    accountRow->addWidget(m_noAccount);
    m_createAccount = new VButton(QString(), VButtonVariant::ghost, VButtonSize::sm, form);
    m_createAccount->setObjectName(QStringLiteral("loginCreateAccountButton"));
    // The screen does not open the registration itself; whoever is connected to the signal decides
    // what to show.
    m_createAccount->setOnPressed([this] { emit registerRequested(); });
    accountRow->addWidget(m_createAccount);
    accountRow->addStretch(1);
    column->addLayout(accountRow);
    column->addStretch(1);

    // Connected only now, when every widget that the two refresh methods touch exists.
    connect(&m_scope.localeNotifier(), &LocaleNotifier::changed, this, &LoginScreen::refreshTexts);
    connect(&m_scope.loginFormState(), &LoginFormState::changed, this, &LoginScreen::refreshFormState);
    refreshTexts();
    // The form state can be older than this screen, so an attempt still running or an error left
    // from before shows at once instead of at the next change.
    refreshFormState();
}

LoginScreen::~LoginScreen() = default;

// An exact comparison: any locale other than "ar" counts as not Arabic.
bool LoginScreen::chosenArabic() const
{
    return m_scope.localeNotifier().locale() == u"ar"_qs;
}

// Without loaded messages the layout direction decides: right to left means Arabic, anything else
// English.
bool LoginScreen::interfaceEnglish() const
{
    if (const AppLocalizations *messages = AppLocalizations::of())
        return messages->isEnglish();
    return !ResponsiveContext::isRtl(this);
}

QString LoginScreen::interfaceText(const QString &english, const QString &arabic) const
{
    return interfaceEnglish() ? english : arabic;
}

// Both events matter, because interfaceEnglish reads the loaded messages first and falls back on
// the layout direction.
void LoginScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        refreshTexts();
}

void LoginScreen::refreshTexts()
{
    const bool arabic = chosenArabic();
    // The chip names the language it switches to, not the current one: with Arabic chosen it reads
    // "EN".
    m_language->setLabel(arabic ? u"EN"_qs : u"AR"_qs);
    m_tenantField->setLabel(arabic ? u"اسم النطاق"_qs : u"TENANT DOMAIN"_qs);

    m_title->setText(interfaceText(u"Welcome Back"_qs, u"مرحباً بعودتك"_qs));
    m_subtitle->setText(interfaceText(u"Login"_qs, u"تسجيل الدخول"_qs));
    // The capitals affect only the English label; Arabic script has no upper case, so that text
    // comes through unchanged.
    m_emailField->setLabel(interfaceText(u"Email or Username"_qs, u"البريد أو اسم المستخدم"_qs).toUpper());
    m_passwordField->setLabel(interfaceText(u"Password"_qs, u"كلمة المرور"_qs).toUpper());
    m_forgotPassword->setLabel(interfaceText(u"Forgot Password?"_qs, u"نسيت كلمة المرور؟"_qs));
    m_signIn->setLabel(interfaceText(u"Sign In"_qs, u"تسجيل الدخول"_qs));
    m_noAccount->setText(interfaceText(u"Don't have an account?"_qs, u"ليس لديك حساب؟"_qs));
    m_createAccount->setLabel(interfaceText(u"Create Account"_qs, u"إنشاء حساب"_qs));
    // The tooltip of the eye is translated as well, so it has to be renewed together with the
    // other texts.
    refreshPasswordToggle();
}

void LoginScreen::refreshPasswordToggle()
{
    // The crossed eye while the text is hidden.
    m_passwordToggle->setDsIcon(m_passwordHidden ? VIcons::eyeOff : VIcons::eye);
    // The tooltip names what a press will do, while the icon shows the present state: a hidden
    // password has the crossed eye and the tooltip "Show password".
    m_passwordToggle->setTooltip(m_passwordHidden ? interfaceText(u"Show password"_qs, u"إظهار كلمة المرور"_qs)
                                                  : interfaceText(u"Hide password"_qs, u"إخفاء كلمة المرور"_qs));
}

// Copies the shared state to the widgets and keeps nothing of its own, so it may run at any time
// and any number of times once the widgets exist.
void LoginScreen::refreshFormState()
{
    const LoginFormState &state = m_scope.loginFormState();
    m_signIn->setLoading(state.loading());
    m_errorBox->setText(state.error().value_or(QString()));
    m_errorBox->setVisible(state.error().has_value());
}

bool LoginScreen::validate()
{
    // Every field shows its message, not only the first that fails.
    bool valid = m_tenantField->validate();
    // The call stands to the left of && on purpose. With the operands swapped, an empty tenant
    // would stop the e-mail field from being validated and from showing its message.
    valid = m_emailField->validate() && valid;
    valid = m_passwordField->validate() && valid;
    return valid;
}

void LoginScreen::startLogin()
{
    // The Enter key of the password field reaches here too; one sign-in at a time, or the busy
    // state and the error box would follow whichever attempt ended last.
    if (m_scope.loginFormState().loading())
        return;
    if (!validate())
        return;
    // The returned task is not awaited here. The coroutine carries on by itself and reports
    // through the form state and signedIn().
    handleLogin();
}

void LoginScreen::focusFieldAtFault(const QString &error)
{
    // The busy sign-in button gave the focus away to the next control, "Create Account", where
    // Enter would open the registration instead of trying again.
    const bool hostAtFault =
        error == AuthRepository::invalidHostMessage || error == AuthRepository::serverNotFoundMessage;
    // The choice rests on the exact text of the two host messages of AuthRepository. Any other
    // error, a network failure included, leads to the password field.
    VTextField *field = hostAtFault ? m_tenantField : m_passwordField;
    field->setFocus(Qt::OtherFocusReason);
    // With the old text selected, the next keystroke replaces it.
    if (QLineEdit *edit = field->lineEdit())
        edit->selectAll();
}

// Runs one attempt. After co_await the screen may have been destroyed, so everything used before
// the check of self is held in local variables and nothing is read through this.
QCoro::Task<void> LoginScreen::handleLogin()
{
    QPointer<LoginScreen> self(this);
    AppScope &scope = m_scope;
    LoginFormState &state = scope.loginFormState();
    // The previous error goes away before the new attempt starts, so the box does not show an old
    // failure beside the busy button.
    state.setError(std::nullopt);
    state.setLoading(true);

    // Tenant and user name are trimmed, as their validators judge them; the password is sent
    // exactly as typed.
    QCoro::Task<LoginResult> login =
        scope.authRepository().login(m_email->text().trimmed(), m_password->text(), m_tenant->text().trimmed());
    const LoginResult result = co_await login;
    // Comes before the check of self, because the state belongs to the scope and outlives the
    // screen. If it stayed busy, startLogin would refuse every later attempt, even on a new login
    // screen.
    state.setLoading(false);
    if (!self)
        co_return;
    if (!result.success) {
        // A failure without a text still gets a general message, so the error box never stays
        // hidden after a failed attempt.
        const QString error = result.errorText.value_or(AuthRepository::unexpectedErrorMessage);
        state.setError(error);
        focusFieldAtFault(error);
        co_return;
    }
    // Synchronisation is set going before signedIn() is emitted, so it does not depend on what the
    // receivers do with this screen.
    scope.syncEngine().requestFullSync();
    scope.syncEngine().startPeriodicSync();
    if (!scope.secureStore().persistent()) {
        // No keychain on this machine: the token lives in memory only.
        VToast::show(
            this,
            interfaceText(u"Signed in for this session only: you will sign in again next time."_qs,
                          u"تم تسجيل الدخول لهذه الجلسة فقط: ستحتاج إلى تسجيل الدخول مرة أخرى في المرة القادمة."_qs),
            {VToastKind::info});
    }
    // Kept last: a receiver may close or delete the screen, and nothing after this touches it.
    emit signedIn();
}
