#pragma once

#include "core/auth/user_role.h"

#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class UserRepository;
class VButton;
class VTextController;
class VTextField;

// The form that adds a role, or edits one when given: its name and its modules. A system role
// is only shown: its fields and ticks are disabled and there is no Save button.
class RoleSheet : public QWidget
{
    Q_OBJECT

public:
    RoleSheet(UserRepository &repository, std::optional<UserRole> role, QWidget *parent = nullptr);

    // Opens the sheet over the window of `context`; a failed write is reported over it.
    static RoleSheet *open(QWidget *context, UserRepository &repository, std::optional<UserRole> role = std::nullopt);

    bool isEditing() const { return m_role.has_value(); }
    bool isReadOnly() const { return m_role && m_role->isSystem; }
    const std::vector<ModulePermission> &selection() const { return m_selection; }
    VTextField *nameField() const { return m_name; }
    // The tick of a module, in the order of ModulePermission.
    QCheckBox *tick(ModulePermission permission) const { return m_ticks[std::size_t(permission)]; }
    VButton *saveButton() const { return m_save; }

    // Validates; with a name and at least one module, starts the write and closes the sheet.
    void save();

private:
    void setSelection(std::vector<ModulePermission> selection);
    void setTicked(ModulePermission permission, bool ticked);
    void refreshTicks();
    void close();

    UserRepository &m_repository;
    std::optional<UserRole> m_role;
    std::vector<ModulePermission> m_selection;
    QWidget *m_reportContext = nullptr;
    VTextController *m_nameCtrl;
    VTextController *m_nameArCtrl;
    VTextField *m_name;
    VTextField *m_nameAr;
    std::vector<QCheckBox *> m_ticks;
    VButton *m_save = nullptr;
};
