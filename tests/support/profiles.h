#pragma once

#include "core/auth/current_user_profile.h"

#include <optional>
#include <vector>

// A signed-in user's profile with the given role and module permissions; the rest is filled in
// as the server would, so screens that show the user have something to show.
inline CurrentUserProfile profileWith(std::optional<qint64> roleId, std::vector<ModulePermission> permissions)
{
    CurrentUserProfile p;
    p.serverId = 7;
    p.name = QStringLiteral("Mona");
    p.roleId = roleId;
    p.permissions = std::move(permissions);
    return p;
}
