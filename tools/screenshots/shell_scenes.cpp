#include "scene_registry.h"

#include "app/app_routes.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/sync/sync_engine.h"

#include <QCoroTask>
#include <QVBoxLayout>
#include <QWidget>

void signInScene(SceneContext &context)
{
    // The shop is made up: a sync cycle the sign-in or the window starts would go looking for it
    // on the real network.
    context.scope.syncEngine().pause();
    if (context.loopback)
        QCoro::waitFor(context.scope.authNotifier().setAuth(context.loopback->domain(), context.loopback->ownerToken()));
    else
        QCoro::waitFor(context.scope.authNotifier().setAuth(QStringLiteral("shop.example"), QStringLiteral("token")));
}

QWidget *shellAt(SceneContext &context, const QString &path)
{
    signInScene(context);
    CurrentUserProfile profile;
    profile.serverId = 1;
    profile.name = QStringLiteral("Demo Owner");
    profile.roleId = 1;
    context.scope.currentUserProfile().setProfile(profile);
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    Router *router = AppRoutes::makeRouter(context.scope, window).release();
    layout->addWidget(router->view());
    router->go(path);
    return window;
}

// The navigation shell (sidebar at desktop width, bottom bar at phone width) and the More screen.
void registerShellScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("shell"),
                  [](SceneContext &context) { return shellAt(context, QStringLiteral("/dashboard")); }});
    registry.add(
        {QStringLiteral("more"), [](SceneContext &context) { return shellAt(context, QStringLiteral("/more")); }});
    // A page below a module whose screen is not built yet: what it will hold, and the way back.
    registry.add({QStringLiteral("shell-upcoming-page"),
                  [](SceneContext &context) { return shellAt(context, QStringLiteral("/reports/daily-sales")); }});
    // The sync status when the queue cannot be read: a table gone from the file.
    registry.add({QStringLiteral("shell-sync-unknown"), [](SceneContext &context) {
                      QCoro::waitFor(context.scope.appDatabase().rawExecute(QStringLiteral("DROP TABLE sync_archive")));
                      return shellAt(context, QStringLiteral("/dashboard"));
                  }});
}
