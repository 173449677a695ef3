#pragma once

#include "core/auth/user_role.h"
#include "shared/widgets/v_card.h"

#include <functional>

// One role in the roles list: its tile, name (with a badge for the system role), how many users
// and modules it has, its module chips, and a delete button while nothing depends on it. A tap
// opens the role, the system role too.
class RoleCard : public VCard
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const UserRole &)> open;
        std::function<void(const UserRole &)> remove;
    };

    RoleCard(const UserRole &role, int userCount, Actions actions, QWidget *parent = nullptr);

    const UserRole &role() const { return m_role; }
    // Only a role that is not the system role and that no user holds can be deleted here.
    static bool canDelete(const UserRole &role, int userCount) { return !role.isSystem && userCount == 0; }
    // "3 users - 12 permissions", or its Arabic form.
    static QString countLine(int users, int permissions, bool rightToLeft);

private:
    UserRole m_role;
    Actions m_actions;
};
