/*
 * Checks the two-way mapping between module permissions and their text keys, and the reader that
 * turns a JSON list of keys into permissions. The first test walks the list from
 * allModulePermissions in both directions, the second pins exact spellings in a table, and the
 * third feeds a mixed JSON list to the reader. The tests share no state and can run in any order.
 */
#include "core/auth/module_permission.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QSet>

#include <stdexcept>

using nlohmann::ordered_json;

TEST(ModulePermission, everyModuleHasItsOwnKeyAndIsFoundByIt)
{
    QSet<QString> keys;
    for (ModulePermission permission : allModulePermissions()) {
        const QString key = modulePermissionKey(permission);
        EXPECT_TRUE(key.endsWith(u"_section")) << key.toStdString();
        keys.insert(key);
        EXPECT_EQ(modulePermissionFromKey(key), permission) << key.toStdString();
    }
    // Equal keys collapse in the set, so two modules sharing one would leave the size short of the
    // count.
    EXPECT_EQ(keys.size(), modulePermissionCount);
}

TEST(ModulePermission, keysAndTextFormsOfTheIrregularNames)
{
    struct Case
    {
        ModulePermission permission;
        const char *key;
        const char *text;
    };
    const Case cases[] = {
        {ModulePermission::dashboard, "dashboard_section", "ModulePermission.dashboard"},
        {ModulePermission::returns, "return_section", "ModulePermission.returns"},
        {ModulePermission::salesDashboard, "sales_dashboard_section", "ModulePermission.salesDashboard"},
        {ModulePermission::stockTake, "stock_take_section", "ModulePermission.stockTake"},
        {ModulePermission::productAdjustment, "product_adjustment_section", "ModulePermission.productAdjustment"},
        {ModulePermission::employeeRole, "employee_role_section", "ModulePermission.employeeRole"},
        {ModulePermission::onlineStore, "online_store_section", "ModulePermission.onlineStore"},
        {ModulePermission::counter, "counter_section", "ModulePermission.counter"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(modulePermissionKey(c.permission), QString::fromLatin1(c.key));
        EXPECT_EQ(modulePermissionText(c.permission), QString::fromLatin1(c.text));
    }
    // Lookup is exact: the key of returns is the singular return_section, so the plural finds
    // nothing, and neither does upper case.
    EXPECT_EQ(modulePermissionFromKey(u"returns_section"), std::nullopt);
    EXPECT_EQ(modulePermissionFromKey(u"POS_SECTION"), std::nullopt);
    EXPECT_EQ(modulePermissionFromKey(u""), std::nullopt);
}

TEST(ModulePermission, aKeyListKeepsFirstAppearancesAndSkipsWhatNamesNoModule)
{
    const auto keys =
        ordered_json::parse(R"(["order_section", "nope", "pos_section", 7, null, "order_section", "return_section"])");
    // Seven entries give three permissions: "nope", 7 and null are skipped and the second
    // order_section is dropped, while the rest keep their list order.
    EXPECT_EQ(modulePermissionsFromKeys(keys),
              (std::vector{ModulePermission::order, ModulePermission::pos, ModulePermission::returns}));
    EXPECT_TRUE(modulePermissionsFromKeys(ordered_json::array()).empty());
    // A wrong outer type is an error, unlike a wrong entry: a bare string or an object throws
    // instead of reading as an empty list.
    EXPECT_THROW(modulePermissionsFromKeys(ordered_json("pos_section")), std::invalid_argument);
    EXPECT_THROW(modulePermissionsFromKeys(ordered_json::object()), std::invalid_argument);
}
