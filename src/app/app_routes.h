#pragma once

#include "core/router/router.h"

#include <memory>

class AppScope;

// The route table of the application: every screen by its path, composed from the features and
// the shell. The permissions its guard asks for come from the table of modules (AppModules).
class AppRoutes
{
public:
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

    // The page opened in place of a screen the role does not permit.
    static QWidget *notPermittedPage(const RouteState &state);
    // The page of a route whose screen is not built yet.
    static QWidget *placeholderPage(const QString &screen);
};
