/*
 * Registers a new tenant in two steps, business information and then the account, shown as two
 * pages that goToStep moves between. A change to the subdomain clears the last answer, waits for
 * the debounce timer and then asks the server; settleSubdomainCheck accepts the reply only if the
 * text is still the same. m_checking, m_answer and the stored validation messages are the shared
 * state from which refreshSubdomainMarks sets both subdomain fields. If the server's refusal
 * concerns the subdomain, a panel on the account page lets the user correct it there. Success
 * emits loginRequested().
 */
#include "features/auth/ui/screens/register_screen.h"

#include "core/app_scope.h"
#include "core/auth/register_repository.h"
#include "core/l10n/locale_notifier.h"
#include "core/theme/app_theme.h"
#include "features/auth/ui/widgets/auth_error_box.h"
#include "features/auth/ui/widgets/register_icons.h"
#include "features/auth/ui/widgets/register_language_toggle.h"
#include "features/auth/ui/widgets/register_page_view.h"
#include "features/auth/ui/widgets/register_step_indicator.h"
#include "features/auth/ui/widgets/register_subdomain_status.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The first and last characters must be a letter or a digit, so at least two characters are
// needed: "a-1" matches, "a" and "-ab" do not. The \z allows no trailing line break, which $ would
// let through.
const QRegularExpression subdomainPattern(QStringLiteral("^[a-z0-9][a-z0-9\\-]*[a-z0-9]\\z"));
const QRegularExpression emailPattern(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}\\z"));
// Shorter texts are not worth asking the server about.
constexpr int minCheckedLength = 3;
constexpr int fieldSpacing = 16;

// Words by which a refusal tells that it is about the subdomain, in the server's languages.
bool concernsSubdomain(const QString &message)
{
    // One word found anywhere in the text is enough, whatever its case: "Domain not available"
    // matches through "domain". An empty message matches nothing.
    const QString lower = message.toLower();
    for (const char16_t *word : {u"subdomain", u"domain", u"taken", u"مأخوذ", u"النطاق"}) {
        if (lower.contains(QString::fromUtf16(word)))
            return true;
    }
    return false;
}

// The box of the subdomain panel: tinted in the error colour, with a rounded outline.
class PanelFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor error = AppTheme::of(this).mode.error;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // The half pixel inwards keeps a one-pixel outline inside the widget and on whole pixels
        // instead of being cut at the edge.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::largeTile, AppRadius::largeTile);
        painter.fillPath(box, AppColors::withOpacity(error, 0.06));
        painter.strokePath(box, QPen(AppColors::withOpacity(error, 0.3), AppStroke::hairline));
    }
};

// The thin line under the header band.
class HeaderBand : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::of(this).mode.border);
    }
};

} // namespace

RegisterScreen::RegisterScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_debounce(new QTimer(this)), m_companyName(new VTextController(this)),
      m_subdomain(new VTextController(this)), m_fullName(new VTextController(this)), m_email(new VTextController(this)),
      m_password(new VTextController(this)), m_confirmPassword(new VTextController(this))
{
    setObjectName(QStringLiteral("registerScreen"));
    // Single shot, so one pause in typing leads to one check; onSubdomainChanged stops and
    // restarts the timer at each change.
    m_debounce->setSingleShot(true);
    connect(m_debounce, &QTimer::timeout, this, &RegisterScreen::runSubdomainCheck);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new HeaderBand(this);
    header->setObjectName(QStringLiteral("registerHeader"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(AppSpacing::s24, AppSpacing::s12, AppSpacing::s24, AppSpacing::s16);
    headerColumn->setSpacing(AppSpacing::s12);
    m_toggle = new RegisterLanguageToggle(ResponsiveContext::isRtl(this), header);
    connect(m_toggle, &QAbstractButton::clicked, this, &RegisterScreen::toggleLocale);
    // At the start of the row in Arabic and at its end in English: the right-hand side both times.
    headerColumn->addWidget(m_toggle, 0, Qt::AlignRight | Qt::AlignAbsolute);
    m_indicator = new RegisterStepIndicator(m_step, {}, header);
    // As wide as the form below it, so the steps stand over the fields they name.
    m_indicator->setMaximumWidth(maxContentWidth);
    auto *indicatorRow = new QHBoxLayout;
    indicatorRow->addStretch(1);
    // The large stretch gives the indicator almost the whole row until its maximum width is
    // reached; the two small ones then centre it.
    indicatorRow->addWidget(m_indicator, 1000);
    indicatorRow->addStretch(1);
    headerColumn->addLayout(indicatorRow);
    column->addWidget(header);

    // Both pages are built at once and kept, so moving back and forth loses no input. They are
    // added in the order of the steps, since goToStep passes the step as the page to move to.
    m_pages = new RegisterPageView(this);
    m_pages->addPage(buildBusinessInfoStep());
    m_pages->addPage(buildAccountInfoStep());
    column->addWidget(m_pages, 1);

    // The builders leave the texts empty, and refreshButtons installs the handlers of the back and
    // create buttons, so these calls complete the construction. They need both pages to exist.
    retranslate();
    refreshSubdomainMarks();
    refreshCaptions();
    refreshErrorBanner();
    refreshButtons();
    refreshMargins();
}

RegisterScreen::~RegisterScreen() = default;

QString RegisterScreen::tr2(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QString RegisterScreen::suggestSubdomain(const QString &companyName)
{
    static const QRegularExpression runs(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression ends(QStringLiteral("^-+|-+$"));
    // "My Shop & Co." becomes "my-shop-co-" and then "my-shop-co": each run of other characters
    // turns into one hyphen, and hyphens at the ends are dropped. A name without Latin letters or
    // digits gives an empty suggestion.
    return companyName.toLower().replace(runs, QStringLiteral("-")).remove(ends);
}

bool RegisterScreen::isValidSubdomain(const QString &subdomain)
{
    // Does not trim, so a leading or trailing space fails; callers pass trimmed text.
    return subdomainPattern.match(subdomain).hasMatch();
}

bool RegisterScreen::isValidEmail(const QString &email)
{
    return emailPattern.match(email).hasMatch();
}

// Puts the content into a scrolling, centred page and hands its new column layout back through the
// reference. The returned scroll area has no parent yet; the constructor gives it to m_pages.
QWidget *RegisterScreen::wrapPage(QWidget *content, QVBoxLayout *&column)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selectors name only the scroll area and its viewport, so the transparent background does
    // not spread to the fields inside.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #qt_scrollarea_viewport { background: transparent; }"));
    auto *outer = new QWidget;
    auto *centring = new QHBoxLayout(outer);
    // Remembered so that refreshMargins can adapt the side margins of each page when the screen is
    // resized.
    m_pageMargins.append(centring);
    // The column takes nearly all the width it is offered up to its maximum; beyond that the
    // two spacers share what is left, so it stays centred.
    content->setMaximumWidth(maxContentWidth);
    centring->addStretch(1);
    centring->addWidget(content, 1000, Qt::AlignTop);
    centring->addStretch(1);
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(fieldSpacing);
    scroll->setWidget(outer);
    // The page shows the screen's background; the scroll area would paint its own.
    outer->setAutoFillBackground(false);
    return scroll;
}

// Makes one of the two subdomain fields, on the business page or in the panel, and returns its
// status mark and caption through the references.
VTextField *RegisterScreen::makeSubdomainField(QWidget *parent, RegisterSubdomainStatus *&status, VText *&caption)
{
    // Both fields work on the same controller, m_subdomain, so a correction in the panel is also
    // what the business page shows and what is sent.
    auto *field = new VTextField(QString(), m_subdomain, parent);
    field->setPrefixIcon(RegisterIcons::link(AppTheme::of(this).mode.text2));
    field->setKeyboardType(VKeyboardType::url);
    status = new RegisterSubdomainStatus;
    field->setSuffixWidget(status);
    caption = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), parent);
    caption->setThemedColor(AppColors::muted, AppColors::darkInk2);
    return field;
}

void RegisterScreen::addHeading(QWidget *content, QVBoxLayout *column, VText *&title, VText *&subtitle)
{
    title = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::headlineMedium, {}), content);
    subtitle = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, AppColors::muted), content);
    subtitle->setThemedColor(AppColors::muted, AppColors::darkInk2);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(AppSpacing::s4);
    heading->addWidget(title);
    heading->addWidget(subtitle);
    column->addLayout(heading);
    column->addSpacing(AppSpacing::s8);
}

QString RegisterScreen::requiredText() const
{
    return tr2(u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
}

std::optional<QString> RegisterScreen::requiredError(const QString &text) const
{
    // Blanks alone count as missing. An empty optional means that there is nothing to complain
    // about, as the field validators expect.
    return text.trimmed().isEmpty() ? std::optional<QString>(requiredText()) : std::nullopt;
}

QWidget *RegisterScreen::buildBusinessInfoStep()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("registerBusinessStep"));
    QVBoxLayout *column = nullptr;
    QWidget *page = wrapPage(content, column);
    const QColor iconColor = AppTheme::of(this).mode.text2;

    addHeading(content, column, m_businessTitle, m_businessSubtitle);
    m_businessTitle->setObjectName(QStringLiteral("registerBusinessTitle"));

    m_companyField = new VTextField(QString(), m_companyName, content);
    m_companyField->setObjectName(QStringLiteral("registerCompanyNameField"));
    m_companyField->setPrefixIcon(VIcon::toIcon(VIcons::cart, iconColor));
    m_companyField->setTextInputAction(VTextInputAction::next);
    m_companyField->setValidator([this](const QString &text) { return requiredError(text); });
    connect(m_companyField, &VTextField::changed, this, &RegisterScreen::onCompanyNameChanged);
    column->addWidget(m_companyField);

    // This field gets no validator of its own: its message also depends on the server's answer, so
    // validateSubdomainField and refreshSubdomainMarks set it.
    m_subdomainField = makeSubdomainField(content, m_subdomainStatus, m_subdomainCaption);
    m_subdomainField->setObjectName(QStringLiteral("registerSubdomainField"));
    m_subdomainCaption->setObjectName(QStringLiteral("registerSubdomainCaption"));
    m_subdomainField->setTextInputAction(VTextInputAction::done);
    connect(m_subdomainField, &VTextField::changed, this, &RegisterScreen::onSubdomainChanged);
    auto *subdomainColumn = new QVBoxLayout;
    subdomainColumn->setSpacing(AppSpacing::s6);
    subdomainColumn->addWidget(m_subdomainField);
    subdomainColumn->addWidget(m_subdomainCaption);
    column->addLayout(subdomainColumn);
    column->addSpacing(AppSpacing::s8);

    m_continue = new VButton(QString(), VButtonVariant::primary, VButtonSize::lg, content);
    m_continue->setObjectName(QStringLiteral("registerContinueButton"));
    m_continue->setFullWidth(true);
    m_continue->setFixedHeight(buttonHeight);
    m_continue->setOnPressed([this] { handleContinue(); });
    column->addWidget(m_continue);

    m_login = new VButton(QString(), VButtonVariant::ghost, VButtonSize::md, content);
    m_login->setObjectName(QStringLiteral("registerLoginLink"));
    m_login->setOnPressed([this] { emit loginRequested(); });
    column->addWidget(m_login, 0, Qt::AlignHCenter);
    return page;
}

QWidget *RegisterScreen::buildAccountInfoStep()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("registerAccountStep"));
    QVBoxLayout *column = nullptr;
    QWidget *page = wrapPage(content, column);
    const QColor iconColor = AppTheme::of(this).mode.text2;
    // Captures only this, so copies of it can live on in the validators after this method has
    // returned.
    auto required = [this](const QString &text) { return requiredError(text); };

    addHeading(content, column, m_accountTitle, m_accountSubtitle);
    m_accountTitle->setObjectName(QStringLiteral("registerAccountTitle"));

    m_fullNameField = new VTextField(QString(), m_fullName, content);
    m_fullNameField->setObjectName(QStringLiteral("registerFullNameField"));
    m_fullNameField->setPrefixIcon(VIcon::toIcon(VIcons::user, iconColor));
    m_fullNameField->setTextInputAction(VTextInputAction::next);
    m_fullNameField->setValidator(required);
    column->addWidget(m_fullNameField);

    m_emailField = new VTextField(QString(), m_email, content);
    m_emailField->setObjectName(QStringLiteral("registerEmailField"));
    m_emailField->setPrefixIcon(VIcon::toIcon(VIcons::mail, iconColor));
    m_emailField->setKeyboardType(VKeyboardType::emailAddress);
    m_emailField->setTextInputAction(VTextInputAction::next);
    // A missing address is reported before a malformed one. The form is tested on the trimmed
    // text, since handleRegister sends it trimmed.
    m_emailField->setValidator([this, required](const QString &text) -> std::optional<QString> {
        if (auto missing = required(text))
            return missing;
        if (!isValidEmail(text.trimmed()))
            return tr2(u"Email"_qs, u"البريد الإلكتروني"_qs);
        return std::nullopt;
    });
    column->addWidget(m_emailField);

    // A password is taken exactly as typed: spaces count.
    auto makePassword = [&](VTextController *controller, const char *name) {
        auto *field = new VTextField(QString(), controller, content);
        field->setObjectName(QString::fromLatin1(name));
        field->setPrefixIcon(VIcon::toIcon(VIcons::lock, iconColor));
        field->setObscureText(true);
        auto *eye = new VIconButton(VIcons::eyeOff, QString(), VButtonVariant::ghost);
        eye->setObjectName(QString::fromLatin1(name) + u"Eye"_qs);
        eye->setEdge(28);
        eye->setIconEdge(18);
        // Captures the two pointers by value, because the lambda outlives this method and the
        // helper's locals. Each eye changes only its own field, so the password can be visible
        // while its confirmation stays hidden.
        eye->setOnPressed([field, eye] {
            field->setObscureText(!field->obscureText());
            eye->setDsIcon(field->obscureText() ? VIcons::eyeOff : VIcons::eye);
        });
        field->setSuffixWidget(eye);
        return field;
    };
    m_passwordField = makePassword(m_password, "registerPasswordField");
    m_passwordField->setTextInputAction(VTextInputAction::next);
    m_passwordField->setValidator([this](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return requiredText();
        // Seven characters are refused and eight pass.
        if (text.size() < 8)
            return tr2(u"Password"_qs, u"كلمة المرور"_qs) + u" (min 8)"_qs;
        return std::nullopt;
    });
    column->addWidget(m_passwordField);

    m_confirmField = makePassword(m_confirmPassword, "registerConfirmPasswordField");
    m_confirmField->setTextInputAction(VTextInputAction::done);
    m_confirmField->setValidator([this](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return requiredText();
        // Compared with the password as it stands when this validator runs. Changing the password
        // afterwards does not repeat the comparison until the next validation.
        if (text != m_password->text())
            return tr2(u"Passwords do not match"_qs, u"كلمات المرور غير متطابقة"_qs);
        return std::nullopt;
    });
    column->addWidget(m_confirmField);

    // The panel stays hidden until showRegistrationFailure opens it, and any change in its field
    // closes it again.
    m_panel = new PanelFrame(content);
    m_panel->setObjectName(QStringLiteral("registerSubdomainPanel"));
    auto *panelColumn = new QVBoxLayout(m_panel);
    panelColumn->setContentsMargins(AppSpacing::s14, AppSpacing::s14, AppSpacing::s14, AppSpacing::s14);
    panelColumn->setSpacing(AppSpacing::s10);
    auto *panelHead = new QHBoxLayout;
    panelHead->setSpacing(AppSpacing::s8);
    auto *warning = new VIcon(VIcons::alert, AppSizes::icon, AppTheme::of(this).mode.error, m_panel);
    panelHead->addWidget(warning, 0, Qt::AlignTop);
    m_panelHeading =
        new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleSmall, AppColors::danger), m_panel);
    m_panelHeading->setThemedColor(AppColors::danger, AppColors::dangerDark);
    panelHead->addWidget(m_panelHeading, 1);
    panelColumn->addLayout(panelHead);
    m_panelField = makeSubdomainField(m_panel, m_panelStatus, m_panelCaption);
    m_panelField->setObjectName(QStringLiteral("registerPanelSubdomainField"));
    m_panelCaption->setObjectName(QStringLiteral("registerPanelSubdomainCaption"));
    // The panel's field has its own handler, which does the common work through onSubdomainChanged
    // and then closes the panel.
    connect(m_panelField, &VTextField::changed, this, &RegisterScreen::onPanelSubdomainChanged);
    panelColumn->addWidget(m_panelField);
    panelColumn->addWidget(m_panelCaption);
    m_panel->hide();
    column->addWidget(m_panel);

    m_terms = new QCheckBox(content);
    m_terms->setObjectName(QStringLiteral("registerTermsCheck"));
    connect(m_terms, &QCheckBox::toggled, this, [this](bool checked) {
        m_termsAccepted = checked;
        // Ticking the box clears whatever the banner shows, a refusal by the server included;
        // unticking it leaves the banner alone.
        if (checked) {
            m_error.reset();
            refreshErrorBanner();
        }
    });
    column->addWidget(m_terms);

    m_banner = new AuthErrorBox(QStringLiteral("registerErrorText"), AppTypeScale::bodySmall, AppSizes::icon, content);
    m_banner->setObjectName(QStringLiteral("registerErrorBanner"));
    column->addWidget(m_banner);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::s12);
    // Neither this button nor the create button gets a handler here. refreshButtons sets and
    // removes them as a registration starts and ends.
    m_back = new VButton(QString(), VButtonVariant::outlined, VButtonSize::lg, content);
    m_back->setObjectName(QStringLiteral("registerBackButton"));
    m_back->setFullWidth(true);
    m_back->setFixedHeight(buttonHeight);
    m_create = new VButton(QString(), VButtonVariant::primary, VButtonSize::lg, content);
    m_create->setObjectName(QStringLiteral("registerCreateButton"));
    m_create->setFullWidth(true);
    m_create->setFixedHeight(buttonHeight);
    // The stretches 1 and 2 make the create button about twice as wide as the back button.
    buttons->addWidget(m_back, 1);
    buttons->addWidget(m_create, 2);
    column->addLayout(buttons);
    return page;
}

// The suggestion replaces whatever the subdomain holds and then takes the same way as typed text,
// so it is checked with the server too.
void RegisterScreen::onCompanyNameChanged(const QString &name)
{
    const QString suggestion = suggestSubdomain(name);
    m_subdomain->setText(suggestion);
    onSubdomainChanged(suggestion);
}

// Starts over for each change: the answer to the old text no longer counts, and a new check is
// planned only for a text that could be valid. "ab" fits the pattern but is too short to be asked
// about, and "My Shop" fails it, so neither starts the timer.
void RegisterScreen::onSubdomainChanged(const QString &text)
{
    m_debounce->stop();
    const QString trimmed = text.trimmed();
    m_answer.reset();
    m_checking = false;
    if (trimmed.size() >= minCheckedLength && isValidSubdomain(trimmed)) {
        // Set already while the timer runs, not only once the request is sent, so the mark shows a
        // check in progress during the pause as well.
        m_checking = true;
        // The timer's signal carries no argument, so the text to ask about is kept here for
        // runSubdomainCheck.
        m_pendingSubdomain = trimmed;
        m_debounce->start(m_timing.debounce);
    }
    refreshSubdomainMarks();
    refreshCaptions();
}

void RegisterScreen::onPanelSubdomainChanged(const QString &text)
{
    onSubdomainChanged(text);
    if (!m_panelShown)
        return;
    // The refusal was about the old subdomain, so its message goes together with the panel.
    m_error.reset();
    // The change has just cleared the answer, so the panel closes here.
    m_panelShown = m_answer == std::optional<bool>(false);
    m_panel->setVisible(m_panelShown);
    m_panelValidation.reset();
    refreshErrorBanner();
    // onSubdomainChanged has refreshed the marks already, but at that point m_panelValidation
    // still held its old message; this second call takes it off the field.
    refreshSubdomainMarks();
}

void RegisterScreen::runSubdomainCheck()
{
    checkSubdomain(m_pendingSubdomain);
}

// The subdomain is taken by value: the coroutine keeps its own copy while it waits, and
// m_pendingSubdomain may have changed by the time the answer arrives.
QCoro::Task<void> RegisterScreen::checkSubdomain(QString subdomain)
{
    QPointer<RegisterScreen> self(this);
    QCoro::Task<std::optional<bool>> asked = m_scope.registerRepository().checkSubdomain(subdomain);
    const std::optional<bool> answer = co_await asked;
    // The screen may have been closed during the wait; self is then null and the answer is
    // dropped.
    if (self)
        settleSubdomainCheck(subdomain, answer);
}

void RegisterScreen::settleSubdomainCheck(const QString &subdomain, std::optional<bool> answer)
{
    // A check overtaken by a later change is not cancelled; its answer is dropped here.
    if (m_subdomain->text().trimmed() != subdomain)
        return;
    // The answer has three states: true for free, false for taken and empty for unknown. Only
    // false is treated as an error, so a check without a result does not block the form.
    m_answer = answer;
    m_checking = false;
    refreshSubdomainMarks();
}

void RegisterScreen::handleContinue()
{
    // Serves both steps: on the business step it validates and moves on, on the account step it
    // registers. The create button relies on this.
    if (m_step == businessStep) {
        if (validateBusinessStep())
            goToStep(accountStep);
        return;
    }
    handleRegister();
}

void RegisterScreen::handleBack()
{
    goToStep(businessStep);
}

// The only place where the step changes, so the indicator, the page and the banner stay in
// agreement. An error does not survive a move to another step.
void RegisterScreen::goToStep(int step)
{
    m_step = step;
    m_error.reset();
    refreshErrorBanner();
    m_indicator->setCurrent(step);
    m_pages->moveTo(step, m_timing.pageMove);
}

// The order decides which message appears: missing, then malformed, then taken. A check still
// running or without a result gives no error here, which leaves the decision to the registration
// itself.
std::optional<QString> RegisterScreen::subdomainError(const QString &text) const
{
    if (auto missing = requiredError(text))
        return missing;
    if (!isValidSubdomain(text.trimmed()))
        return tr2(u"Only lowercase letters, numbers and hyphens allowed"_qs,
                   u"يُسمح فقط بالأحرف الصغيرة والأرقام والشرطات"_qs);
    if (m_answer == std::optional<bool>(false))
        return tr2(u"This subdomain is already taken"_qs, u"هذا النطاق الفرعي مأخوذ بالفعل"_qs);
    return std::nullopt;
}

// Keeps the message in shownError as well as on the field, because refreshSubdomainMarks sets the
// field's error again from the stored value and would otherwise wipe it.
bool RegisterScreen::validateSubdomainField(VTextField *field, std::optional<QString> &shownError)
{
    shownError = subdomainError(field->text());
    field->setErrorText(shownError);
    return !shownError;
}

bool RegisterScreen::validateBusinessStep()
{
    bool ok = m_companyField->validate();
    // The validation stands before && ok, so the subdomain shows its message even when the company
    // name has failed already.
    ok = validateSubdomainField(m_subdomainField, m_subdomainValidation) && ok;
    refreshSubdomainMarks();
    return ok;
}

bool RegisterScreen::validateAccountStep()
{
    bool ok = true;
    // Goes through all four fields whatever the result, so the user sees every fault at once.
    for (VTextField *field : {m_fullNameField, m_emailField, m_passwordField, m_confirmField})
        ok = field->validate() && ok;
    // The panel's field counts only while the panel is open; a hidden field must not block the
    // form with a message nobody can see.
    if (m_panelShown)
        ok = validateSubdomainField(m_panelField, m_panelValidation) && ok;
    refreshSubdomainMarks();
    return ok;
}

// Sends the registration once the fields are valid and the terms accepted. A second call while one
// is under way returns at once, before it touches any message.
QCoro::Task<void> RegisterScreen::handleRegister()
{
    if (m_registering || !validateAccountStep())
        co_return;
    // Asked only after the fields are valid, so the reminder about the terms does not compete with
    // their messages.
    if (!m_termsAccepted) {
        m_error = tr2(u"I agree to the Terms of Service"_qs, u"أوافق على شروط الخدمة"_qs);
        refreshErrorBanner();
        co_return;
    }
    // Set before the coroutine first waits, so another press during the request is turned away by
    // the check at the top.
    m_registering = true;
    m_error.reset();
    refreshErrorBanner();
    refreshButtons();

    // Watches for the screen being deleted during the request. After co_await no member may be
    // touched until self has been tested.
    QPointer<RegisterScreen> self(this);
    QCoro::Task<RegisterResult> sent = m_scope.registerRepository().registerTenant(
        m_companyName->text().trimmed(), m_email->text().trimmed(), m_fullName->text().trimmed(), m_password->text(),
        m_subdomain->text().trimmed());
    const RegisterResult result = co_await sent;
    if (!self)
        co_return;
    // Released for success and failure alike, before the result is looked at, so both buttons work
    // again after a refusal.
    m_registering = false;
    refreshButtons();

    if (result.isSuccess()) {
        VToast::show(this, tr2(u"Registration successful!"_qs, u"تم التسجيل بنجاح!"_qs), {VToastKind::neutral});
        // The last use of the screen on this path, as a receiver may close it.
        emit loginRequested();
        co_return;
    }
    showRegistrationFailure(result.message().value_or(QString()));
}

// Shows the server's message in the banner and, if it is about the subdomain, opens the panel so
// that the user need not go back to the first step.
void RegisterScreen::showRegistrationFailure(const QString &message)
{
    m_error = message;
    if (concernsSubdomain(message)) {
        m_panelShown = true;
        // The refusal counts as the answer "taken": both fields are marked, and subdomainError
        // rejects the same text until it is changed.
        m_answer = false;
        m_panelValidation.reset();
        m_panel->show();
        refreshSubdomainMarks();
    }
    refreshErrorBanner();
}

// Only switches the language. The texts follow in changeEvent, when the new layout direction
// reaches this screen.
void RegisterScreen::toggleLocale()
{
    m_scope.localeNotifier().toggleLanguage();
}

// Brings both subdomain fields in line with the shared state. To be called after every change to
// m_checking, m_answer or one of the validation messages.
void RegisterScreen::refreshSubdomainMarks()
{
    const std::optional<QString> taken =
        m_answer == std::optional<bool>(false)
            ? std::optional<QString>(tr2(u"This subdomain is already taken"_qs, u"هذا النطاق الفرعي مأخوذ بالفعل"_qs))
            : std::nullopt;
    const RegisterSubdomainStatus::Mark mark = RegisterSubdomainStatus::markFor(m_checking, m_answer);
    m_subdomainStatus->setMark(mark);
    m_panelStatus->setMark(mark);
    // A message from validation outranks the one about a taken name, and with neither the field's
    // error is cleared.
    m_subdomainField->setErrorText(m_subdomainValidation ? m_subdomainValidation : taken);
    m_panelField->setErrorText(m_panelValidation ? m_panelValidation : taken);
}

void RegisterScreen::refreshCaptions()
{
    const QString text = m_subdomain->text();
    // For "my-store" this gives "my-store", a dot and the base domain. With no text only the dot
    // and the domain would remain, so both captions are hidden then.
    const QString host = text + u'.' + m_scope.baseDomain();
    m_subdomainCaption->setText(tr2(u"Your store URL"_qs, u"رابط متجرك"_qs) + u": "_qs + host);
    m_subdomainCaption->setVisible(!text.isEmpty());
    m_panelCaption->setText(host);
    m_panelCaption->setVisible(!text.isEmpty());
}

void RegisterScreen::refreshErrorBanner()
{
    // The banner sits on the account page, so an error counts as shown only on that step.
    const bool shown = m_error.has_value() && m_step == accountStep;
    m_banner->setText(m_error.value_or(QString()));
    m_banner->setVisible(shown);
}

void RegisterScreen::refreshButtons()
{
    m_create->setLoading(m_registering);
    // An empty function takes the handler away while a registration runs, so the user can neither
    // send it twice nor step back in the middle of it.
    m_create->setOnPressed(m_registering ? std::function<void()>() : [this] { handleContinue(); });
    m_back->setOnPressed(m_registering ? std::function<void()>() : [this] { handleBack(); });
}

// Runs at the end of construction and on each resize, as the screen may change between the tablet
// and the phone margin. Before the pages are built the list is empty and nothing happens.
void RegisterScreen::refreshMargins()
{
    const int side = ResponsiveContext::isTablet(this) ? tabletSideMargin : phoneSideMargin;
    for (QHBoxLayout *margins : m_pageMargins)
        margins->setContentsMargins(side, AppSpacing::s24, side, AppSpacing::s24);
}

// Sets every fixed text for the current language. A new widget with a text needs its line here,
// since the builders create them empty.
void RegisterScreen::retranslate()
{
    const bool rtl = ResponsiveContext::isRtl(this);
    m_toggle->setArabic(rtl);
    m_indicator->setLabels(
        {tr2(u"Business Information"_qs, u"معلومات النشاط"_qs), tr2(u"Account Information"_qs, u"معلومات الحساب"_qs)});
    const QString subtitle = tr2(u"Create Your Account"_qs, u"أنشئ حسابك"_qs);
    m_businessTitle->setText(tr2(u"Business Information"_qs, u"معلومات النشاط"_qs));
    m_businessSubtitle->setText(subtitle);
    m_accountTitle->setText(tr2(u"Account Information"_qs, u"معلومات الحساب"_qs));
    m_accountSubtitle->setText(subtitle);

    m_companyField->setLabel(tr2(u"Business Name"_qs, u"اسم النشاط التجاري"_qs));
    const QString subdomainLabel = tr2(u"Subdomain"_qs, u"النطاق الفرعي"_qs);
    m_subdomainField->setLabel(subdomainLabel);
    m_subdomainField->setHint(
        tr2(u"e.g. my-store (letters, numbers, hyphens)"_qs, u"مثال: متجري (أحرف إنجليزية صغيرة، أرقام، شرطات)"_qs));
    m_panelField->setLabel(subdomainLabel);
    m_panelHeading->setText(tr2(u"This subdomain is already taken"_qs, u"هذا النطاق الفرعي مأخوذ بالفعل"_qs));
    m_continue->setLabel(tr2(u"Continue"_qs, u"متابعة"_qs));
    m_login->setLabel(tr2(u"Login"_qs, u"تسجيل الدخول"_qs));

    m_fullNameField->setLabel(tr2(u"Full Name"_qs, u"الاسم الكامل"_qs));
    m_emailField->setLabel(tr2(u"Email"_qs, u"البريد الإلكتروني"_qs));
    m_passwordField->setLabel(tr2(u"Password"_qs, u"كلمة المرور"_qs));
    m_confirmField->setLabel(tr2(u"Confirm Password"_qs, u"تأكيد كلمة المرور"_qs));
    m_terms->setText(tr2(u"I agree to the Terms of Service"_qs, u"أوافق على شروط الخدمة"_qs));
    m_back->setLabel(tr2(u"Back"_qs, u"رجوع"_qs));
    m_create->setLabel(tr2(u"Create Account"_qs, u"إنشاء حساب"_qs));
    // The caption and the message about a taken name are put together from translated parts, so
    // they are renewed along with the labels.
    refreshCaptions();
    refreshSubdomainMarks();
}

void RegisterScreen::changeEvent(QEvent *event)
{
    // Every language switch changes the layout direction, and the texts follow it.
    if (event->type() == QEvent::LayoutDirectionChange && m_create)
        retranslate();
    // Left to the base class in every case, including events that arrive before the widgets exist;
    // the test of m_create, the last widget built, skips retranslate for those.
    QWidget::changeEvent(event);
}

void RegisterScreen::resizeEvent(QResizeEvent *event)
{
    // The margins are chosen after the base class has handled the new size.
    QWidget::resizeEvent(event);
    refreshMargins();
}
