#pragma once

#include "core/auth/user_management_state.h"

#include <QCoroTask>
#include <QObject>

#include <optional>
#include <vector>

class AppDatabase;

// The users and roles of the users screen. Users live in memory only and are gone at the next
// start. Roles are the rows of admin_roles: the pull fills the table, this repository reads it
// and changes it, and its own changes are stored unsynced and never sent. System roles cannot be
// changed or removed here; the guard looks at the roles as last loaded.
class UserRepository : public QObject
{
    Q_OBJECT

public:
    // Starts loading the roles without waiting; a failed first load leaves them empty.
    explicit UserRepository(AppDatabase &db, QObject *parent = nullptr);

    const UserManagementState &state() const { return m_state; }

    // Users: immediate, and they cannot fail.
    QString addUser(QString name, QString email, std::optional<QString> phone, QString roleId);
    // An absent phone or role keeps the user's own.
    void updateUser(const QString &id, QString name, QString email, std::optional<QString> phone,
                    std::optional<QString> roleId);
    void removeUser(const QString &id);
    void toggleUserActive(const QString &id);

    // Roles: written to admin_roles, then read back. A database error reaches the caller and the
    // roles stay as they were.
    QCoro::Task<QString> addRole(QString name, std::vector<ModulePermission> permissions);
    QCoro::Task<void> updateRole(QString id, QString name, std::vector<ModulePermission> permissions);
    QCoro::Task<void> removeRole(QString id);
    // Replaces the roles with the rows of admin_roles; the pull asks for it after each profile.
    QCoro::Task<void> loadRolesFromDb();

    std::optional<UserRole> getRoleById(const QString &id) const;
    // "Unknown" when no role has the id.
    QString getRoleName(const QString &id) const;

    // The users screen's search text. It outlives the screen, as the list stays filtered by it
    // when the screen is opened again.
    const QString &userSearch() const { return m_userSearch; }
    void setUserSearch(const QString &text);

signals:
    void changed();
    void userSearchChanged();

private:
    void setState(UserManagementState state);
    // The role to change, when it is loaded and not a system role.
    std::optional<UserRole> changeableRole(const QString &id) const;

    AppDatabase &m_db;
    UserManagementState m_state;
    QString m_userSearch;
};
