/*
 * Keeps users and roles in one state value that is replaced whole through setState, which also
 * announces it. User edits copy the list, alter the copy and put it back at once. Role edits go to
 * the database first and then reload the whole list, so the roles shown come from the table and
 * not from the edit's arguments. The repository may be destroyed during a database wait, so the
 * coroutines check a QPointer before they touch it again.
 */
#include "core/auth/user_repository.h"

#include "core/db/app_database.h"

#include <QDebug>
#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <exception>

UserRepository::UserRepository(AppDatabase &db, QObject *parent) : QObject(parent), m_db(db)
{
    // Nobody waits for the first load: a failure is only logged and the roles stay empty.
    [](QPointer<UserRepository> self) -> QCoro::Task<void> {
        // The pointer comes in as a parameter, not a capture: parameters live in the coroutine
        // frame, whereas the lambda object is gone once this statement ends, with the load
        // possibly still waiting.
        try {
            QCoro::Task<void> load = self->loadRolesFromDb();
            co_await load;
        } catch (const std::exception &e) {
            qWarning().noquote() << "UserRepository: failed to load roles:" << e.what();
        }
    }(QPointer<UserRepository>(this));
}

void UserRepository::setState(UserManagementState state)
{
    // Stored before the signal, so a slot that calls state() already sees the new value.
    m_state = std::move(state);
    emit changed();
}

QString UserRepository::addUser(QString name, QString email, std::optional<QString> phone, QString roleId)
{
    AppUser user = AppUser::create(std::move(name), std::move(email), std::move(phone), std::move(roleId));
    // Taken before the user is moved into the list, after which its fields can no longer be relied
    // on.
    const QString id = user.id;
    std::vector<AppUser> users = m_state.users;
    users.push_back(std::move(user));
    setState(m_state.withUsers(std::move(users)));
    return id;
}

void UserRepository::updateUser(const QString &id, QString name, QString email, std::optional<QString> phone,
                                std::optional<QString> roleId)
{
    std::vector<AppUser> users = m_state.users;
    for (AppUser &user : users) {
        if (user.id != id)
            continue;
        // Copied, not moved, since the loop runs on after a match and could need the values again.
        user.name = name;
        user.email = email;
        if (phone)
            user.phone = *phone;
        if (roleId)
            user.roleId = *roleId;
    }
    setState(m_state.withUsers(std::move(users)));
}

void UserRepository::removeUser(const QString &id)
{
    std::vector<AppUser> users = m_state.users;
    // An unknown id removes nothing, yet the state is still replaced and changed() emitted.
    std::erase_if(users, [&](const AppUser &user) { return user.id == id; });
    setState(m_state.withUsers(std::move(users)));
}

void UserRepository::toggleUserActive(const QString &id)
{
    std::vector<AppUser> users = m_state.users;
    for (AppUser &user : users)
        if (user.id == id)
            user.active = !user.active;
    setState(m_state.withUsers(std::move(users)));
}

QCoro::Task<QString> UserRepository::addRole(QString name, std::vector<ModulePermission> permissions)
{
    // Taken before the first suspension: afterwards the repository may be gone, and only this
    // pointer can tell.
    QPointer<UserRepository> self(this);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    AdminRolesCompanion row = AdminRolesCompanion::insert(id, std::move(name));
    row.modules = UserRole::modulesText(permissions);
    row.active = true;
    row.isSystem = false;
    row.synced = false;
    row.createdAt = DateTime::now();
    QCoro::Task<qint64> insert = m_db.insert(std::move(row));
    co_await insert;
    // The row is stored by now, so the id is returned even when the repository is gone and the
    // reload is skipped.
    if (self) {
        QCoro::Task<void> reload = loadRolesFromDb();
        co_await reload;
    }
    co_return id;
}

QCoro::Task<void> UserRepository::updateRole(QString id, QString name, std::vector<ModulePermission> permissions)
{
    // An unknown or system role ends the call without an error. Until the first load is in, every
    // id counts as unknown.
    if (!changeableRole(id))
        co_return;
    QPointer<UserRepository> self(this);
    AdminRolesCompanion change;
    change.name = std::move(name);
    change.modules = UserRole::modulesText(permissions);
    change.synced = false;
    QCoro::Task<int> update = m_db.update(std::move(change), QStringLiteral("id = ?"), {id});
    co_await update;
    if (!self)
        co_return;
    QCoro::Task<void> reload = loadRolesFromDb();
    co_await reload;
}

QCoro::Task<void> UserRepository::removeRole(QString id)
{
    if (!changeableRole(id))
        co_return;
    QPointer<UserRepository> self(this);
    // The table object only picks the template's table type; the condition and its argument choose
    // the row.
    QCoro::Task<int> removal = m_db.deleteWhere(m_db.adminRoles(), QStringLiteral("id = ?"), {id});
    co_await removal;
    if (!self)
        co_return;
    QCoro::Task<void> reload = loadRolesFromDb();
    co_await reload;
}

QCoro::Task<void> UserRepository::loadRolesFromDb()
{
    QPointer<UserRepository> self(this);
    QCoro::Task<std::vector<AdminRole>> read = m_db.select(m_db.adminRoles());
    const std::vector<AdminRole> rows = co_await read;
    if (!self)
        co_return;
    std::vector<UserRole> roles;
    roles.reserve(rows.size());
    for (const AdminRole &row : rows)
        roles.push_back(UserRole::fromDbRow(row));
    // The users of this moment: user changes made while the rows were read are kept.
    setState(m_state.withRoles(std::move(roles)));
}

std::optional<UserRole> UserRepository::changeableRole(const QString &id) const
{
    std::optional<UserRole> role = getRoleById(id);
    if (!role || role->isSystem)
        return std::nullopt;
    return role;
}

std::optional<UserRole> UserRepository::getRoleById(const QString &id) const
{
    const auto it =
        std::find_if(m_state.roles.begin(), m_state.roles.end(), [&](const UserRole &role) { return role.id == id; });
    if (it == m_state.roles.end())
        return std::nullopt;
    return *it;
}

QString UserRepository::getRoleName(const QString &id) const
{
    const std::optional<UserRole> role = getRoleById(id);
    return role ? role->name : QStringLiteral("Unknown");
}

void UserRepository::setUserSearch(const QString &text)
{
    // Setting the same text again emits nothing, so a slot that writes the text back does not
    // start a loop.
    if (text == m_userSearch)
        return;
    m_userSearch = text;
    emit userSearchChanged();
}
