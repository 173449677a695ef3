/*
 * Converts a role's permissions between the JSON list of keys in the modules column and the typed
 * list the screen uses; modulesText writes the form that fromDbRow reads.
 */
#include "core/auth/user_role.h"

#include "admin_roles_table.h"
#include "core/utils/bounded_json.h"

#include <nlohmann/json.hpp>

#include <exception>

UserRole UserRole::fromDbRow(const AdminRole &row)
{
    UserRole role;
    role.id = row.id;
    role.name = row.name;
    role.isSystem = row.isSystem;
    // The modules column holds what the server sent for the role.
    try {
        if (const std::optional<nlohmann::ordered_json> keys = parseBoundedJson(row.modules.toStdString()))
            role.permissions = modulePermissionsFromKeys(*keys);
    } catch (const std::exception &) {
        role.permissions.clear();
    }
    return role;
}

QString UserRole::modulesText(const std::vector<ModulePermission> &permissions)
{
    // Made an array from the start, so that no permissions give "[]"; a default JSON value would
    // give "null".
    nlohmann::ordered_json keys = nlohmann::ordered_json::array();
    for (ModulePermission permission : permissions)
        keys.push_back(modulePermissionKey(permission).toStdString());
    return QString::fromStdString(keys.dump());
}
