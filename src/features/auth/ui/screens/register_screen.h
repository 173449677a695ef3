#pragma once

#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <optional>

class AppScope;
class QCheckBox;
class QHBoxLayout;
class QTimer;
class QVBoxLayout;
class AuthErrorBox;
class RegisterLanguageToggle;
class RegisterPageView;
class RegisterStepIndicator;
class RegisterSubdomainStatus;
class VButton;
class VText;
class VTextController;
class VTextField;

// Registration of a new business in two steps: the business (its name and the subdomain that
// becomes its host, checked as the user types) and the owner's account. Writes nothing on the
// device but the language chosen with its toggle; after a successful registration it shows a
// toast and asks for the sign-in screen, where the owner signs in as anyone else would.
class RegisterScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int businessStep = 0;
    static constexpr int accountStep = 1;
    // The wait after the last change of the subdomain before it is checked.
    static constexpr std::chrono::milliseconds subdomainDebounce{600};
    static constexpr std::chrono::milliseconds pageMoveDuration{300};
    static constexpr int maxContentWidth = 420;
    static constexpr int tabletSideMargin = 80;
    static constexpr int phoneSideMargin = 24;
    static constexpr int buttonHeight = 52;

    struct Timing
    {
        std::chrono::milliseconds debounce = subdomainDebounce;
        std::chrono::milliseconds pageMove = pageMoveDuration;
    };

    explicit RegisterScreen(AppScope &scope, QWidget *parent = nullptr);
    ~RegisterScreen() override;

    // Tests shorten the waits; the application keeps the defaults.
    void setTiming(const Timing &timing) { m_timing = timing; }

    // The subdomain a business name suggests: lower-cased, every run of characters other than
    // a to z and 0 to 9 made one hyphen, hyphens at both ends removed.
    static QString suggestSubdomain(const QString &companyName);
    // Lower-case letters, digits and hyphens, starting and ending with a letter or a digit.
    static bool isValidSubdomain(const QString &subdomain);
    static bool isValidEmail(const QString &email);

    int currentStep() const { return m_step; }
    // True free, false taken, none while not settled.
    std::optional<bool> subdomainAnswer() const { return m_answer; }
    bool isCheckingSubdomain() const { return m_checking; }
    bool isSubdomainPanelShown() const { return m_panelShown; }
    bool isRegistering() const { return m_registering; }
    std::optional<QString> errorMessage() const { return m_error; }

    // The answer to a check of `subdomain`, stored only while the field still holds that text:
    // an answer for an older text is dropped.
    void settleSubdomainCheck(const QString &subdomain, std::optional<bool> answer);
    // A registration the server refused: the message shows in the banner, and one about the
    // subdomain opens the subdomain panel with the answer set to taken.
    void showRegistrationFailure(const QString &message);

signals:
    // The "Login" link, and a registration the server accepted.
    void loginRequested();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildBusinessInfoStep();
    QWidget *buildAccountInfoStep();
    QWidget *wrapPage(QWidget *content, QVBoxLayout *&column);
    void addHeading(QWidget *content, QVBoxLayout *column, VText *&title, VText *&subtitle);
    VTextField *makeSubdomainField(QWidget *parent, RegisterSubdomainStatus *&status, VText *&caption);

    void onCompanyNameChanged(const QString &name);
    void onSubdomainChanged(const QString &text);
    void onPanelSubdomainChanged(const QString &text);
    void runSubdomainCheck();
    QCoro::Task<void> checkSubdomain(QString subdomain);
    void handleContinue();
    void handleBack();
    void goToStep(int step);
    QCoro::Task<void> handleRegister();
    void toggleLocale();

    bool validateBusinessStep();
    bool validateAccountStep();
    QString requiredText() const;
    // requiredText() for a text that is empty once trimmed.
    std::optional<QString> requiredError(const QString &text) const;
    std::optional<QString> subdomainError(const QString &text) const;
    bool validateSubdomainField(VTextField *field, std::optional<QString> &shownError);

    void refreshSubdomainMarks();
    void refreshCaptions();
    void refreshErrorBanner();
    void refreshButtons();
    void refreshMargins();
    void retranslate();
    QString tr2(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    Timing m_timing;

    int m_step = businessStep;
    std::optional<bool> m_answer;
    bool m_checking = false;
    bool m_panelShown = false;
    bool m_termsAccepted = false;
    bool m_registering = false;
    std::optional<QString> m_error;
    // The text the pending timer will check.
    QString m_pendingSubdomain;
    // What the last validation said of each subdomain field; the "taken" mark shows when it
    // said nothing.
    std::optional<QString> m_subdomainValidation;
    std::optional<QString> m_panelValidation;

    QTimer *m_debounce;
    VTextController *m_companyName;
    VTextController *m_subdomain;
    VTextController *m_fullName;
    VTextController *m_email;
    VTextController *m_password;
    VTextController *m_confirmPassword;

    RegisterLanguageToggle *m_toggle = nullptr;
    RegisterStepIndicator *m_indicator = nullptr;
    RegisterPageView *m_pages = nullptr;
    QList<QHBoxLayout *> m_pageMargins;

    VText *m_businessTitle = nullptr;
    VText *m_businessSubtitle = nullptr;
    VTextField *m_companyField = nullptr;
    VTextField *m_subdomainField = nullptr;
    RegisterSubdomainStatus *m_subdomainStatus = nullptr;
    VText *m_subdomainCaption = nullptr;
    VButton *m_continue = nullptr;
    VButton *m_login = nullptr;

    VText *m_accountTitle = nullptr;
    VText *m_accountSubtitle = nullptr;
    VTextField *m_fullNameField = nullptr;
    VTextField *m_emailField = nullptr;
    VTextField *m_passwordField = nullptr;
    VTextField *m_confirmField = nullptr;
    QWidget *m_panel = nullptr;
    VText *m_panelHeading = nullptr;
    VTextField *m_panelField = nullptr;
    RegisterSubdomainStatus *m_panelStatus = nullptr;
    VText *m_panelCaption = nullptr;
    QCheckBox *m_terms = nullptr;
    AuthErrorBox *m_banner = nullptr;
    VButton *m_back = nullptr;
    VButton *m_create = nullptr;
};
