#pragma once

#include "core/auth/module_permission.h"

#include <QString>

#include <vector>

struct AdminRole;

// A role as the users screen shows it: a row of admin_roles with its modules read.
struct UserRole
{
    QString id;
    QString name;
    // In the order the row lists them, each once.
    std::vector<ModulePermission> permissions;
    // The server's super-administrator role, as the pull stores it; it cannot be changed here.
    bool isSystem = false;

    // Modules that are not a JSON list read as none, so one broken row cannot hide the others.
    static UserRole fromDbRow(const AdminRole &row);
    // The JSON list of the permissions' keys, in order, as admin_roles stores it.
    static QString modulesText(const std::vector<ModulePermission> &permissions);

    bool operator==(const UserRole &) const = default;
};
