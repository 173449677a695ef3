#pragma once

#include "core/auth/module_permission.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

// The signed-in user as the tenant's server describes them, with the modules their role may
// open. The default value is the empty profile: no user, no modules.
struct CurrentUserProfile
{
    // The role that may open every module, whatever its list says.
    static constexpr qint64 superAdminRoleId = 1;

    std::optional<qint64> serverId;
    QString name;
    QString email;
    std::optional<QString> phone;
    std::optional<QString> image;
    std::optional<qint64> roleId;
    // In the order the server listed them, each once.
    std::vector<ModulePermission> permissions;

    bool hasPermission(ModulePermission permission) const;

    // The server's profile reply. Throws std::invalid_argument when a member has a type the
    // reply never uses, or when the role's modules are text that is not a JSON list.
    static CurrentUserProfile fromApiResponse(const nlohmann::ordered_json &reply);
    // The cached form (see toJson). A missing name, e-mail or permission list reads as empty;
    // a member of the wrong type throws std::invalid_argument.
    static CurrentUserProfile fromJson(const nlohmann::ordered_json &cached);
    // The cached form: server_id, name, email, phone, image, role_id, permissions (keys), in
    // that order.
    nlohmann::ordered_json toJson() const;

    bool operator==(const CurrentUserProfile &) const = default;
};
