/*
 * Checks how a user profile is built from the server's reply and from its cached form, and which
 * modules it opens. The two forms are read by separate functions, fromApiResponse and fromJson,
 * and they differ in member names and in how permissions are written. Both tolerate absent members
 * and refuse wrong types with std::invalid_argument. Access then rests on the role id first and
 * the permission list second.
 */
#include "core/auth/current_user_profile.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdexcept>

using nlohmann::ordered_json;

namespace {

// A typing error in a test's JSON throws nlohmann's parse_error, which is no
// std::invalid_argument, so it can't pass for a refused reply.
CurrentUserProfile fromReply(const char *json)
{
    return CurrentUserProfile::fromApiResponse(ordered_json::parse(json));
}

CurrentUserProfile withRole(std::optional<qint64> roleId, std::vector<ModulePermission> permissions)
{
    CurrentUserProfile profile;
    profile.roleId = roleId;
    profile.permissions = std::move(permissions);
    return profile;
}

} // namespace

// Role 1 passes for every module even with an empty list, so its rights never depend on what the
// server sent. Any other role, or none, gets only what its list names.
TEST(CurrentUserProfile, roleOneMayOpenEveryModuleOthersOnlyTheirList)
{
    for (ModulePermission permission : allModulePermissions())
        EXPECT_TRUE(withRole(CurrentUserProfile::superAdminRoleId, {}).hasPermission(permission));

    const CurrentUserProfile cashier = withRole(2, {ModulePermission::pos, ModulePermission::order});
    EXPECT_TRUE(cashier.hasPermission(ModulePermission::pos));
    EXPECT_TRUE(cashier.hasPermission(ModulePermission::order));
    EXPECT_FALSE(cashier.hasPermission(ModulePermission::setting));

    const CurrentUserProfile empty;
    EXPECT_FALSE(empty.hasPermission(ModulePermission::dashboard));
    EXPECT_FALSE(withRole(std::nullopt, {ModulePermission::pos}).hasPermission(ModulePermission::dashboard));
}

TEST(CurrentUserProfile, readsTheServersReply)
{
    // The modules arrive as a string that itself holds JSON, so they are parsed a second time. Of
    // the three names, "no_such_section" is unknown and is dropped without an error, as is the
    // "extra" member, which lets a newer server add either.
    const CurrentUserProfile profile = fromReply(R"({
        "id": 42, "f_name": "Sara", "l_name": "Haddad", "email": "sara@example.test", "phone": "+96650000",
        "image": "u/42.png", "role_id": 3, "extra": true,
        "role": {"id": 3, "modules": "[\"pos_section\", \"order_section\", \"no_such_section\"]"}
    })");
    EXPECT_EQ(profile.serverId, 42);
    EXPECT_EQ(profile.name, QStringLiteral("Sara Haddad"));
    EXPECT_EQ(profile.email, QStringLiteral("sara@example.test"));
    EXPECT_EQ(profile.phone, QStringLiteral("+96650000"));
    EXPECT_EQ(profile.image, QStringLiteral("u/42.png"));
    EXPECT_EQ(profile.roleId, 3);
    EXPECT_EQ(profile.permissions, (std::vector{ModulePermission::pos, ModulePermission::order}));
}

TEST(CurrentUserProfile, theNameJoinsWhatIsThere)
{
    struct Case
    {
        const char *reply;
        const char *name;
    };
    // The parts are joined with one space and only the ends of the result are trimmed. " Sara "
    // and "Haddad " join to " Sara  Haddad ", which becomes "Sara  Haddad" with both inner spaces
    // kept. A null or absent part adds nothing, not even the space.
    const Case cases[] = {
        {R"({"f_name": "Sara", "l_name": null})", "Sara"},
        {R"({"f_name": null, "l_name": "Haddad"})", "Haddad"},
        {R"({"f_name": null, "l_name": null})", ""},
        {R"({})", ""},
        {R"({"f_name": " Sara ", "l_name": "Haddad "})", "Sara  Haddad"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fromReply(c.reply).name, QString::fromUtf8(c.name)) << c.reply;
}

TEST(CurrentUserProfile, theRolesModulesInTheirForms)
{
    using P = ModulePermission;
    struct Case
    {
        const char *reply;
        std::vector<P> permissions;
    };
    // The modules may be a real array or an array written as text. "return_section" is the known
    // name, so "returns_section" yields nothing. A number or null counts as no permissions, while
    // text that holds no array is refused, as a later test shows.
    const Case cases[] = {
        {R"({"role": {"modules": ["return_section", "stock_take_section"]}})", {P::returns, P::stockTake}},
        {R"({"role": {"modules": "[\"returns_section\"]"}})", {}},
        {R"({"role": {"modules": 5}})", {}},
        {R"({"role": {"modules": null}})", {}},
        {R"({"role": {}})", {}},
        {R"({"role": null})", {}},
        {R"({})", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fromReply(c.reply).permissions, c.permissions) << c.reply;
}

// The list stays empty because there is no role object to read it from, so the access comes from
// role_id alone.
TEST(CurrentUserProfile, roleOneWithoutARoleObjectIsTheSuperAdmin)
{
    const CurrentUserProfile profile = fromReply(R"({"id": 1, "role_id": 1, "role": null})");
    EXPECT_TRUE(profile.permissions.empty());
    EXPECT_TRUE(profile.hasPermission(ModulePermission::setting));
}

TEST(CurrentUserProfile, aReplyWithMembersOfTheWrongTypeIsRefused)
{
    // Values are not converted: "42" is no id and 4.5 is no whole number. Modules given as text
    // must parse to an array, so the bare word pos_section and an object both fail. The last reply
    // is valid JSON but no object at all.
    const char *replies[] = {
        R"({"id": "42"})",
        R"({"id": 4.5})",
        R"({"role_id": "1"})",
        R"({"email": 7})",
        R"({"f_name": ["Sara"]})",
        R"({"role": [{"modules": []}]})",
        R"({"role": "admin"})",
        R"({"role": {"modules": "pos_section"}})",
        R"({"role": {"modules": "{\"pos\": true}"}})",
        R"([])",
    };
    for (const char *reply : replies)
        EXPECT_THROW(fromReply(reply), std::invalid_argument) << reply;
}

TEST(CurrentUserProfile, theCachedFormRoundTripsInItsMemberOrder)
{
    CurrentUserProfile profile;
    profile.serverId = 42;
    profile.name = QStringLiteral("سارة حداد");
    profile.email = QStringLiteral("sara@example.test");
    profile.image = QStringLiteral("u/42.png");
    profile.roleId = 3;
    // Deliberately not in alphabetical order, to show that the list is written and read back in
    // the order it was given.
    profile.permissions = {ModulePermission::setting, ModulePermission::pos, ModulePermission::returns};

    const ordered_json cached = profile.toJson();
    // Comparing the dumped text pins the member names and their order, which a comparison of
    // parsed values might not. The phone was never set and is written as null, not left out, and
    // the Arabic name stays plain UTF-8 without escapes.
    EXPECT_EQ(cached.dump(), "{\"server_id\":42,\"name\":\"سارة حداد\",\"email\":\"sara@example.test\","
                             "\"phone\":null,\"image\":\"u/42.png\",\"role_id\":3,"
                             "\"permissions\":[\"setting_section\",\"pos_section\",\"return_section\"]}");
    EXPECT_EQ(CurrentUserProfile::fromJson(ordered_json::parse(cached.dump())), profile);
    // An empty profile must survive the trip as well, so its unset members have to be accepted
    // back in the form toJson gives them.
    EXPECT_EQ(CurrentUserProfile::fromJson(CurrentUserProfile().toJson()), CurrentUserProfile());
}

TEST(CurrentUserProfile, theCachedFormToleratesMissingTextsButNotWrongTypes)
{
    // Absent members take their empty values, so a cache that holds only some of the members still
    // loads.
    const CurrentUserProfile sparse = CurrentUserProfile::fromJson(ordered_json::parse(R"({"role_id": 2})"));
    EXPECT_EQ(sparse.roleId, 2);
    EXPECT_TRUE(sparse.name.isEmpty());
    EXPECT_TRUE(sparse.email.isEmpty());
    EXPECT_TRUE(sparse.permissions.empty());
    EXPECT_EQ(sparse.serverId, std::nullopt);

    // Here "pos_section" as text is refused because the cached list must be an array; the text
    // form is accepted only in the server's reply. A notifier that meets such a cache starts with
    // the empty profile.
    const char *broken[] = {
        R"({"server_id": "42"})", R"({"name": 5})", R"({"phone": 966})", R"({"permissions": "pos_section"})",
        R"("profile")",
    };
    for (const char *json : broken)
        EXPECT_THROW(CurrentUserProfile::fromJson(ordered_json::parse(json)), std::invalid_argument) << json;
}
