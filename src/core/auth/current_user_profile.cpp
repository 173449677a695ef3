/*
 * Turns a user's profile into a CurrentUserProfile from two JSON shapes, the server's reply and
 * the local cache, and writes the cache shape back. Both readers share the same helpers: a missing
 * or null member counts as absent, while a top-level member of the wrong type throws
 * std::invalid_argument naming it. The shapes use different keys, so toJson() must stay in step
 * with fromJson(), not with fromApiResponse(). Permissions travel as module keys and are held as
 * ModulePermission values.
 */
#include "core/auth/current_user_profile.h"

#include "core/utils/bounded_json.h"
#include "core/utils/json_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>

using nlohmann::ordered_json;

namespace {

[[noreturn]] void wrongType(const char *member, const char *expected, const ordered_json &value)
{
    throw std::invalid_argument(std::string("profile member \"") + member + "\": expected " + expected + ", found " +
                                value.type_name());
}

// The member, or null when the object lacks it.
const ordered_json &member(const ordered_json &object, const char *name)
{
    // Static because the function returns a reference, which must stay valid after the call. It
    // also lets callers treat a missing member and an explicit null alike.
    static const ordered_json null;
    const auto it = object.find(name);
    return it == object.end() ? null : *it;
}

std::optional<qint64> optionalInteger(const ordered_json &object, const char *name)
{
    const ordered_json &value = member(object, name);
    if (value.is_null())
        return std::nullopt;
    // Strict on the JSON type: 3 is accepted, but 3.0, "3" and true throw.
    if (!value.is_number_integer())
        wrongType(name, "an integer", value);
    return value.get<qint64>();
}

std::optional<QString> optionalText(const ordered_json &object, const char *name)
{
    const ordered_json &value = member(object, name);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        wrongType(name, "text", value);
    return QString::fromStdString(value.get<std::string>());
}

void requireObject(const ordered_json &value, const char *what)
{
    if (!value.is_object())
        throw std::invalid_argument(std::string(what) + ": expected an object, found " + value.type_name());
}

ordered_json integerOrNull(const std::optional<qint64> &value)
{
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

// The role's "modules": a list of keys, or text holding one. Any other value grants nothing.
std::vector<ModulePermission> rolePermissions(const ordered_json &role)
{
    // A reply without a role is valid and grants no permissions, but a role that is present and
    // not an object is refused.
    if (role.is_null())
        return {};
    if (!role.is_object())
        wrongType("role", "an object", role);
    const ordered_json &modules = member(role, "modules");
    if (modules.is_array())
        return modulePermissionsFromKeys(modules);
    if (!modules.is_string())
        return {};
    // The list may arrive encoded as text, such as "[\"a\",\"b\"]", and needs a second parse. Text
    // that cannot be parsed throws, unlike a value of another type, which grants nothing.
    const std::optional<ordered_json> parsed = parseBoundedJson(modules.get_ref<const std::string &>());
    if (!parsed)
        throw std::invalid_argument("profile role modules: not JSON, or nested too deeply");
    return modulePermissionsFromKeys(*parsed);
}

} // namespace

bool CurrentUserProfile::hasPermission(ModulePermission permission) const
{
    // Tested before the list, so this role passes every check even when its permissions are empty.
    if (roleId == superAdminRoleId)
        return true;
    return std::find(permissions.begin(), permissions.end(), permission) != permissions.end();
}

CurrentUserProfile CurrentUserProfile::fromApiResponse(const ordered_json &reply)
{
    requireObject(reply, "profile reply");
    CurrentUserProfile profile;
    profile.serverId = optionalInteger(reply, "id");
    const QString first = optionalText(reply, "f_name").value_or(QString());
    const QString last = optionalText(reply, "l_name").value_or(QString());
    // Trimming removes the joining space when a part is missing: "Ann" with no last name gives
    // "Ann", and two missing parts give an empty name.
    profile.name = (first + u' ' + last).trimmed();
    profile.email = optionalText(reply, "email").value_or(QString());
    profile.phone = optionalText(reply, "phone");
    profile.image = optionalText(reply, "image");
    profile.roleId = optionalInteger(reply, "role_id");
    profile.permissions = rolePermissions(member(reply, "role"));
    return profile;
}

CurrentUserProfile CurrentUserProfile::fromJson(const ordered_json &cached)
{
    requireObject(cached, "cached profile");
    CurrentUserProfile profile;
    profile.serverId = optionalInteger(cached, "server_id");
    profile.name = optionalText(cached, "name").value_or(QString());
    profile.email = optionalText(cached, "email").value_or(QString());
    profile.phone = optionalText(cached, "phone");
    profile.image = optionalText(cached, "image");
    profile.roleId = optionalInteger(cached, "role_id");
    // A cache without this member leaves the permissions empty. Only a real list is accepted here,
    // since toJson() writes one; the text form is read only from server replies.
    const ordered_json &keys = member(cached, "permissions");
    if (!keys.is_null()) {
        if (!keys.is_array())
            wrongType("permissions", "a list", keys);
        profile.permissions = modulePermissionsFromKeys(keys);
    }
    return profile;
}

ordered_json CurrentUserProfile::toJson() const
{
    // Created as an array from the start, so a user without permissions is written as [] and not
    // as null.
    ordered_json keys = ordered_json::array();
    for (ModulePermission permission : permissions)
        keys.push_back(modulePermissionKey(permission).toStdString());
    ordered_json cached = ordered_json::object();
    // An absent id is written as null, which optionalInteger() reads back as absent, so the value
    // survives the round trip.
    cached["server_id"] = integerOrNull(serverId);
    cached["name"] = name.toStdString();
    cached["email"] = email.toStdString();
    cached["phone"] = textOrNull(phone);
    cached["image"] = textOrNull(image);
    cached["role_id"] = integerOrNull(roleId);
    cached["permissions"] = std::move(keys);
    return cached;
}
