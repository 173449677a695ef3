#pragma once

#include "core/auth/module_permission.h"
#include "core/router/router.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"

#include <optional>
#include <vector>

class AppScope;
struct CurrentUserProfile;

// One module of the application as the navigation offers it: the path of its first screen,
// the permission a role needs to open it (none: every signed-in user), its icon and label, and
// the other path prefixes whose screens belong to it. The tone is that of its tile on the More
// screen.
struct AppModule
{
    QString path;
    std::optional<ModulePermission> permission;
    VIconData icon;
    QString english;
    QString arabic;
    VIconTileTone tone = VIconTileTone::paper;
    QStringList ownedPaths;
};

// A header of the sidebar and the paths of its entries, in order.
struct AppNavGroup
{
    QString english;
    QString arabic;
    QStringList paths;
};

// The route table of the application, and the one table of modules from which the router's
// guard learns what permission a location needs and the sidebar and the More screen learn what
// to offer.
class AppRoutes
{
public:
    // Where a signed-out user is sent from any route inside the shell.
    static inline const QString signInPath = QStringLiteral("/login");
    static inline const QString languagePickerPath = QStringLiteral("/language-picker");
    static inline const QString onboardingPath = QStringLiteral("/onboarding");

    // Every route, with its screen's builder; screens not built yet open a page saying so.
    static RouteTable table(AppScope &scope);
    // Routes inside the shell need a saved sign-in, and a module route needs its permission
    // (role 1 holds them all); the others are open.
    static RouteGuard guard(AppScope &scope);
    // The router of the application over this scope, not yet navigated anywhere. It asks its
    // guard again whenever the sign-in or the user's profile changes.
    static std::unique_ptr<Router> makeRouter(AppScope &scope, QObject *parent = nullptr);

    static const std::vector<AppModule> &modules();
    // The module with exactly this path; nullptr when none.
    static const AppModule *module(const QString &path);
    // The permission a location needs: that of the module owning the longest path prefix of it,
    // taken segment by segment ("/purchase-orders/7" belongs to the purchase module through
    // "/purchase-orders"); none when no module owns it.
    static std::optional<ModulePermission> permissionFor(const QString &path);
    // The module needs no permission, or the profile holds it.
    static bool isVisible(const AppModule &module, const CurrentUserProfile &profile);

    static const std::vector<AppNavGroup> &sidebarGroups();
    // The modules of the More screen, in order.
    static const QStringList &morePaths();

    // The page opened in place of a screen the role does not permit.
    static QWidget *notPermittedPage(const RouteState &state);
    // The page of a route whose screen is not built yet.
    static QWidget *placeholderPage(const QString &screen);
};
