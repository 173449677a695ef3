#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/auth/login_form_state.h"
#include "core/auth/user_repository.h"
#include "core/db/app_database.h"
#include "features/auth/ui/screens/login_screen.h"
#include "features/auth/ui/screens/register_screen.h"
#include "features/users/ui/users_screen.h"
#include "features/users/ui/widgets/role_card.h"
#include "features/users/ui/widgets/roles_tab.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_text_field.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCoroTask>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

#include <chrono>

namespace {

bool arabic(const SceneContext &context)
{
    return context.language == u"ar";
}
QString pick(const SceneContext &context, const char *en, const char *ar)
{
    return arabic(context) ? QString::fromUtf8(ar) : QString::fromUtf8(en);
}

void settleEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// Types into a field as a user would, so the screen hears of the change.
void typeInto(QWidget &root, const char *fieldName, const QString &text)
{
    root.findChild<VTextField *>(QString::fromLatin1(fieldName))->lineEdit()->setText(text);
}

// The sign-in after an attempt the tenant host refused, with what the user had typed.
QWidget *loginWithError(SceneContext &context)
{
    context.scope.loginFormState().setError(QStringLiteral("Server not found. Check your tenant domain."));
    auto *screen = new LoginScreen(context.scope);
    typeInto(*screen, "loginTenantField", QStringLiteral("corner-shop"));
    typeInto(*screen, "loginEmailField", QStringLiteral("sara@corner.example"));
    typeInto(*screen, "loginPasswordField", QStringLiteral("secret-pass"));
    return screen;
}

// A registration screen whose subdomain check never fires on its own: the scenes give the
// answers, so nothing is asked of a server.
RegisterScreen *registerScreen(SceneContext &context)
{
    auto *screen = new RegisterScreen(context.scope);
    screen->setTiming({std::chrono::hours(1), std::chrono::milliseconds(0)});
    return screen;
}

// The business step with a business name whose suggested subdomain came back free.
void fillBusinessStep(RegisterScreen &screen)
{
    typeInto(screen, "registerCompanyNameField", QStringLiteral("Corner Shop"));
    screen.settleSubdomainCheck(QStringLiteral("corner-shop"), true);
}

// The account step after the server refused the subdomain: the panel and the banner show.
void refusedAccountStep(QWidget &widget)
{
    auto &screen = static_cast<RegisterScreen &>(widget);
    fillBusinessStep(screen);
    screen.findChild<VButton *>(QStringLiteral("registerContinueButton"))->click();
    settleEvents();
    const bool ar = widget.layoutDirection() == Qt::RightToLeft;
    typeInto(screen, "registerFullNameField", ar ? QStringLiteral("سارة أحمد") : QStringLiteral("Sara Ahmad"));
    typeInto(screen, "registerEmailField", QStringLiteral("sara@corner.example"));
    typeInto(screen, "registerPasswordField", QStringLiteral("secret-pass"));
    typeInto(screen, "registerConfirmPasswordField", QStringLiteral("secret-pass"));
    screen.findChild<QCheckBox *>(QStringLiteral("registerTermsCheck"))->setChecked(true);
    screen.showRegistrationFailure(QStringLiteral("The subdomain has already been taken."));
    settleEvents();
    // Down to the banner and the buttons under the panel.
    for (QWidget *w = screen.findChild<QWidget *>(QStringLiteral("registerErrorBanner")); w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            break;
        }
    }
    settleEvents();
}

void storeRole(SceneContext &context, const QString &id, const QString &name, const QString &modules, bool isSystem)
{
    AdminRolesCompanion row = AdminRolesCompanion::insert(id, name);
    row.modules = modules;
    row.isSystem = isSystem;
    row.synced = true;
    QCoro::waitFor(context.scope.appDatabase().insert(row));
}

// The users screen over three users in memory (one disabled) and two stored roles, the
// server's administrator role and a cashier role.
UsersScreen *usersScreen(SceneContext &context)
{
    storeRole(context, QStringLiteral("role-admin"), pick(context, "Super Admin", "مدير النظام"),
              QStringLiteral(R"(["dashboard_section","pos_section","order_section","product_section",)"
                             R"("customer_section","report_section","setting_section"])"),
              true);
    storeRole(context, QStringLiteral("role-cashier"), pick(context, "Cashier", "كاشير"),
              QStringLiteral(R"(["pos_section","order_section","customer_section","return_section"])"), false);
    UserRepository &users = context.scope.userRepository();
    QCoro::waitFor(users.loadRolesFromDb());
    users.addUser(pick(context, "Sara Ahmad", "سارة أحمد"), QStringLiteral("sara@corner.example"),
                  QStringLiteral("+966 50 123 4567"), QStringLiteral("role-admin"));
    users.addUser(pick(context, "Omar Khalil", "عمر خليل"), QStringLiteral("omar.khalil@corner.example"), std::nullopt,
                  QStringLiteral("role-cashier"));
    const QString disabled =
        users.addUser(pick(context, "Lina Haddad", "لينا حداد"), QStringLiteral("lina@corner.example"), std::nullopt,
                      QStringLiteral("role-cashier"));
    users.toggleUserActive(disabled);
    return new UsersScreen(context.scope);
}

void showRolesTab(QWidget &widget)
{
    static_cast<UsersScreen &>(widget).tabBar()->setCurrentIndex(UsersScreen::rolesTabIndex);
    settleEvents();
}

} // namespace

// The sign-in, the registration of a new business and the users and roles screen.
void registerAuthScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("login"), [](SceneContext &context) { return new LoginScreen(context.scope); }});
    registry.add({QStringLiteral("login-error"), loginWithError});
    registry.add({QStringLiteral("register-business"), [](SceneContext &context) { return registerScreen(context); },
                  [](QWidget &widget) {
                      fillBusinessStep(static_cast<RegisterScreen &>(widget));
                      settleEvents();
                  }});
    registry.add({QStringLiteral("register-account-refused"),
                  [](SceneContext &context) { return registerScreen(context); }, refusedAccountStep});
    registry.add({QStringLiteral("users"), [](SceneContext &context) { return usersScreen(context); }});
    registry.add(
        {QStringLiteral("users-roles"), [](SceneContext &context) { return usersScreen(context); }, showRolesTab});
    registry.add({QStringLiteral("users-role-sheet"), [](SceneContext &context) { return usersScreen(context); },
                  [](QWidget &widget) {
                      showRolesTab(widget);
                      auto &screen = static_cast<UsersScreen &>(widget);
                      // The cashier role: one that can be changed, so its whole form shows.
                      for (RoleCard *card : screen.rolesTab()->cards())
                          if (!card->role().isSystem)
                              screen.showAddEditRoleSheet(card->role());
                      settleEvents();
                  }});
}
