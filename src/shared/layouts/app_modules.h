#pragma once

#include "core/auth/module_permission.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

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

// The one table of modules, as plain data: the router's guard learns from it what permission a
// location needs, the shell's sidebar and the More screen what to offer. It lives below the
// route table so that the shell and the screens can read it without depending on the layer
// that composes them.
class AppModules
{
public:
    // Where a signed-out user is sent from any route inside the shell.
    static inline const QString signInPath = QStringLiteral("/login");

    static const std::vector<AppModule> &all();
    // The module with exactly this path; nullptr when none.
    static const AppModule *module(const QString &path);
    // The module a location belongs to: the one owning the longest path prefix of it, taken
    // segment by segment ("/purchase-orders/7" belongs to the purchase module through
    // "/purchase-orders", "/stock-take/3" to the stock take and not to "/stock"); nullptr when
    // no module owns it.
    static const AppModule *ownerOf(const QString &path);
    // The permission a location needs: that of its module; none when no module owns it.
    static std::optional<ModulePermission> permissionFor(const QString &path);
    // Where back leads from a location opened alone: the first screen of its module; empty for
    // that screen itself and for a location no module owns.
    static QString parentOf(const QString &path);
    // The module needs no permission, or the profile holds it.
    static bool isVisible(const AppModule &module, const CurrentUserProfile &profile);

    static const std::vector<AppNavGroup> &sidebarGroups();
    // The modules of the More screen, in order.
    static const QStringList &morePaths();
};
