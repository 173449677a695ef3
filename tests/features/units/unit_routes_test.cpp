/*
 * Navigating to "/units" shows the unit list to a profile that has the unit permission or was made
 * with 1 and no permissions, and the not-permitted page to one with only another permission.
 */
#include "app/app_routes.h"

#include "catalogue_writes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "profiles.h"
#include "test_scope.h"

#include <gtest/gtest.h>

TEST(UnitRoutes, unitsOpenTheUnitsScreenForThoseAllowedToKeepUnits)
{
    TestScope scope;
    signInOffline(scope);
    auto router = AppRoutes::makeRouter(scope.appScope());
    const struct
    {
        CurrentUserProfile profile;
        const char *shown;
    } cases[] = {
        {profileWith(1, {}), "unitListScreen"},
        {profileWith(4, {ModulePermission::unit}), "unitListScreen"},
        {profileWith(4, {ModulePermission::report}), "notPermittedPage"},
    };
    for (const auto &c : cases) {
        scope.appScope().currentUserProfile().setProfile(c.profile);
        // One router serves all cases, so the last proves that access is decided anew on each
        // navigation.
        router->go(u"/units"_qs);
        ASSERT_TRUE(router->currentPage()) << c.shown;
        EXPECT_EQ(router->currentPage()->objectName(), QString::fromLatin1(c.shown));
    }
}
