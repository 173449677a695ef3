#pragma once

#include "core/auth/app_user.h"
#include "core/auth/user_role.h"

#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class UserRepository;
class VButton;
class VText;
class VTextController;
class VTextField;

// The form that adds a user, or edits one when given. The roles to choose from are those of the
// moment it opens. The password is checked and then dropped: users are never stored.
class UserSheet : public QWidget
{
    Q_OBJECT

public:
    UserSheet(UserRepository &repository, std::optional<AppUser> user, QWidget *parent = nullptr);

    // Opens the sheet over the window of `context`.
    static UserSheet *open(QWidget *context, UserRepository &repository, std::optional<AppUser> user = std::nullopt);

    bool isEditing() const { return m_user.has_value(); }
    VTextField *nameField() const { return m_name; }
    VTextField *emailField() const { return m_email; }
    VTextField *phoneField() const { return m_phone; }
    VTextField *passwordField() const { return m_password; }
    QComboBox *roleBox() const { return m_roleBox; }
    VButton *saveButton() const { return m_save; }

    // As high as the whole form, so the panel grows to it before it scrolls.
    QSize sizeHint() const override;

    // Validates; when every field passes, writes the user and closes the sheet.
    void save();

private:
    bool validateRole();
    void close();

    UserRepository &m_repository;
    std::optional<AppUser> m_user;
    std::vector<UserRole> m_roles;
    std::optional<QString> m_roleId;
    VTextController *m_nameCtrl;
    VTextController *m_emailCtrl;
    VTextController *m_phoneCtrl;
    VTextController *m_passwordCtrl;
    VTextField *m_name;
    VTextField *m_email;
    VTextField *m_phone;
    VTextField *m_password = nullptr;
    QComboBox *m_roleBox;
    VText *m_roleError;
    VButton *m_save;
    QWidget *m_form;
};
