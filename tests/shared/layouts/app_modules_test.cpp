/*
 * Checks that a path is mapped to the permission of the module with the longest matching prefix,
 * and to no permission when no module that needs one owns it.
 */
#include "shared/layouts/app_modules.h"

#include <gtest/gtest.h>

namespace {
using P = ModulePermission;
} // namespace

TEST(AppModules, permissionsFollowTheModuleOwningTheLongestPrefix)
{
    // "/stock-take/1/count" also begins with the letters of "/stock" but belongs to its own
    // module. Paths with other first segments can share one permission, as "/purchase-orders" and
    // "/supplier-dues" do with "/purchase".
    const std::pair<const char *, std::optional<ModulePermission>> cases[] = {
        {"/dashboard", P::dashboard},
        {"/pos", P::pos},
        {"/orders/5/refund", P::order},
        {"/purchase", P::purchase},
        {"/purchase-orders/12/grn/new", P::purchase},
        {"/supplier-dues/4", P::purchase},
        {"/stock", P::stock},
        {"/opening-inventory", P::stock},
        {"/stock-take/1/count", P::stockTake},
        {"/tax", P::account},
        {"/accounts/detail/2", P::account},
        {"/reports/aging", P::report},
        {"/returns/purchase/create", P::returns},
        {"/hr/payslip/1/2", P::hr},
        {"/users", P::employeeRole},
        {"/brands", P::brand},
        {"/settings/sync-log", P::setting},
        {"/settings/debug", P::setting},
        {"/more", std::nullopt},
        {"/service-items/add", std::nullopt},
        {"/stockroom", std::nullopt}, // a prefix counts only up to a whole segment
        {"/", std::nullopt},
    };
    for (const auto &[path, permission] : cases)
        EXPECT_EQ(AppModules::permissionFor(QString::fromLatin1(path)), permission) << path;
}
