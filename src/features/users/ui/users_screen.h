#pragma once

#include "core/auth/app_user.h"
#include "core/auth/user_role.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>

#include <optional>
#include <vector>

class AppScope;
class ListViewModeAction;
class QStackedWidget;
class QTabBar;
class RolesTab;
class UserRepository;
class UsersTab;
class VIconButton;
class VText;

// "Users": the users and the roles of UserRepository in two tabs, with a floating button that
// adds a role on the roles tab and a user otherwise. Everything shown comes from the
// repository, so a change made anywhere shows at once; the users' search text lives there too,
// for as long as the repository does.
class UsersScreen : public QWidget
{
    Q_OBJECT

public:
    // The key of the screen's view mode.
    static constexpr const char *screenKey = "users";
    static constexpr int usersTabIndex = 0;
    static constexpr int rolesTabIndex = 1;

    explicit UsersScreen(AppScope &scope, QWidget *parent = nullptr);
    ~UsersScreen() override;

    // The users whose lower-cased name or e-mail holds the lower-cased search, or whose phone,
    // as stored, holds it; all of them for an empty search. The order is kept.
    static std::vector<AppUser> filteredUsers(const std::vector<AppUser> &users, const QString &search);
    // How many users, active or not, hold each role id; roles nobody holds are absent.
    static QHash<QString, int> userCountByRole(const std::vector<AppUser> &users);

    void showAddEditUserSheet(std::optional<AppUser> user = std::nullopt);
    void showAddEditRoleSheet(std::optional<UserRole> role = std::nullopt);

    QTabBar *tabBar() const { return m_tabs; }
    UsersTab *usersTab() const { return m_usersTab; }
    RolesTab *rolesTab() const { return m_rolesTab; }
    VIconButton *addButton() const { return m_add; }

protected:
private:
    void showTab(int index);
    UsersTab *makeUsersTab();
    QCoro::Task<void> confirmRemoveUser(QString id);
    QCoro::Task<void> confirmRemoveRole(QString id);

    AppScope &m_scope;
    UserRepository &m_repository;
    VText *m_title;
    ListViewModeAction *m_viewMode;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    UsersTab *m_usersTab;
    RolesTab *m_rolesTab;
    VIconButton *m_add;
};
