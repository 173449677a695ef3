#pragma once

#include "core/auth/module_permission.h"
#include "shared/widgets/v_icons.h"

#include <QString>

// How the users screen names and draws each module of a role.
struct PermissionLabels
{
    // The Arabic label in a right-to-left layout, the English one otherwise.
    static QString label(ModulePermission permission, bool rightToLeft);
    static VIconData icon(ModulePermission permission);
};
