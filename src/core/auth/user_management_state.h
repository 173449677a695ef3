#pragma once

#include "core/auth/app_user.h"
#include "core/auth/user_role.h"

#include <vector>

// What the users screen shows: the users in the order they were added and the roles in the
// order the database returned them.
struct UserManagementState
{
    std::vector<AppUser> users;
    std::vector<UserRole> roles;

    UserManagementState withUsers(std::vector<AppUser> newUsers) const
    {
        UserManagementState copy = *this;
        copy.users = std::move(newUsers);
        return copy;
    }
    UserManagementState withRoles(std::vector<UserRole> newRoles) const
    {
        UserManagementState copy = *this;
        copy.roles = std::move(newRoles);
        return copy;
    }

    bool operator==(const UserManagementState &) const = default;
};
