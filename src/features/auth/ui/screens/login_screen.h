#pragma once

#include <QCoroTask>
#include <QWidget>

class AppScope;
class AuthErrorBox;
class VButton;
class VChip;
class VIconButton;
class VText;
class VTextController;
class VTextField;
class VTextFieldAddon;

// The sign-in: tenant, e-mail or user name and password, checked when the user signs in, then
// AuthRepository::login. On success it starts the first sync and the change poll and emits
// signedIn(); on failure the error box shows why. It also leads to the registration of a new
// tenant and switches the interface language.
class LoginScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxFormWidth = 420;
    static constexpr int minPasswordLength = 6;

    explicit LoginScreen(AppScope &scope, QWidget *parent = nullptr);
    ~LoginScreen() override;

signals:
    void signedIn();
    void registerRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    // The language the user chose, which the tenant field and the switch follow.
    bool chosenArabic() const;
    // The language of the interface, which every other text follows.
    bool interfaceEnglish() const;
    QString interfaceText(const QString &english, const QString &arabic) const;

    void refreshTexts();
    void refreshFormState();
    void refreshPasswordToggle();
    bool validate();
    void startLogin();
    QCoro::Task<void> handleLogin();
    void focusFieldAtFault(const QString &error);

    AppScope &m_scope;
    VTextController *m_tenant;
    VTextController *m_email;
    VTextController *m_password;
    VChip *m_language;
    VText *m_title;
    VText *m_subtitle;
    VTextField *m_tenantField;
    VTextFieldAddon *m_tenantSuffix;
    VTextField *m_emailField;
    VTextField *m_passwordField;
    VIconButton *m_passwordToggle;
    VButton *m_forgotPassword;
    AuthErrorBox *m_errorBox;
    VButton *m_signIn;
    VText *m_noAccount;
    VButton *m_createAccount;
    bool m_passwordHidden = true;
};
