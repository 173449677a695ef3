/*
 * Registers the account pictures with the scene registry, each as a name, a function that builds
 * the window and a function that gets that window ready. The builders seed the ledger in the
 * scene's scope and open the shell at a route. The ready functions then poll the window's child
 * screens until the data they need has arrived. Waits end by timeout rather than by failure, so a
 * screen that never loads delays its scene but does not stop it.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "features/accounts/providers/account_providers.h"
#include "features/accounts/ui/screens/account_detail_screen.h"
#include "features/accounts/ui/screens/account_list_screen.h"
#include "features/accounts/ui/screens/add_edit_account_screen.h"
#include "features/accounts/ui/widgets/account_tree_model.h"
#include "features/accounts/ui/widgets/account_tree_view.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

namespace {
// The database answers on its own thread: runs the loop until the condition holds (or a short
// while has passed, and the picture shows what there is).
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before any event runs, so one that already holds costs nothing.
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Opens the row once its children are known, and waits for them to show.
void expand(QWidget &window, const char *id)
{
    auto *screen = window.findChild<AccountListScreen *>();
    if (!screen || !screen->treeModel())
        return;
    AccountTreeModel *model = screen->treeModel();
    const QString key = QString::fromLatin1(id);
    // The index is looked up afresh on each pass because the row may not be there yet; an invalid
    // index yields no data, which reads as 0 and keeps the wait going.
    settleUntil([&] { return model->indexOf(key).data(AccountRowRoles::childCount).toInt() > 0; });
    // The wait may have timed out, so the row can still be missing. A row that exists without
    // children passes this check and then uses up the second wait too.
    const QModelIndex at = model->indexOf(key);
    if (!at.isValid())
        return;
    // Model and view each keep their own expanded state, so both are told.
    model->setExpanded(at, true);
    screen->view()->setExpanded(at, true);
    settleUntil([&] { return model->rowCount(model->indexOf(key)) > 0; });
}

QWidget *seededShell(SceneContext &context, const QString &path)
{
    // Seeding comes before the shell is built, so its screens open on a filled ledger.
    seedLedger(context.scope);
    return shellAt(context, path);
}

void formReady(QWidget &window)
{
    settleUntil([&] {
        auto *form = window.findChild<AddEditAccountScreen *>();
        // One entry in the parent box is not enough: the wait goes on until a second one appears.
        return form && form->isLoaded() && form->parentBox()->count() > 1;
    });
}
} // namespace

// The chart open down to its negative balances, a search's flat list, the form adding an
// account and showing a system one, and an account's detail.
void registerAccountScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("account-chart"),
                  [](SceneContext &context) { return seededShell(context, QStringLiteral("/accounts")); },
                  [](QWidget &window) {
                      // Without this wait expand() could find no list screen and return at once,
                      // leaving the chart closed.
                      settleUntil([&] {
                          auto *screen = window.findChild<AccountListScreen *>();
                          return screen && screen->page() == AccountListScreen::Page::rows;
                      });
                      // Parents come before their children, as each call waits for its own row and
                      // then for the rows beneath it.
                      expand(window, "acc-1000");
                      expand(window, "acc-1100");
                      expand(window, "acc-1110");
                      expand(window, "acc-2000");
                  }});
    registry.add({QStringLiteral("account-search"),
                  [](SceneContext &context) {
                      // Set on the scope's filters before the shell exists, so the list is built
                      // with the search in place.
                      context.scope.service<AccountListFilters>().setSearch(QStringLiteral("1"));
                      return seededShell(context, QStringLiteral("/accounts"));
                  },
                  [](QWidget &window) {
                      settleUntil([&] {
                          auto *screen = window.findChild<AccountListScreen *>();
                          return screen && screen->page() == AccountListScreen::Page::rows;
                      });
                  }});
    registry.add({QStringLiteral("account-form-add"),
                  [](SceneContext &context) { return seededShell(context, QStringLiteral("/accounts/add")); },
                  formReady});
    registry.add({QStringLiteral("account-form-system"),
                  [](SceneContext &context) { return seededShell(context, QStringLiteral("/accounts/edit/acc-1111")); },
                  [](QWidget &window) {
                      settleUntil([&] {
                          auto *form = window.findChild<AddEditAccountScreen *>();
                          return form && form->isReadOnly();
                      });
                  }});
    registry.add(
        {QStringLiteral("account-detail"),
         [](SceneContext &context) { return seededShell(context, QStringLiteral("/accounts/detail/acc-1111")); },
         [](QWidget &window) {
             settleUntil([&] {
                 auto *detail = window.findChild<AccountDetailScreen *>();
                 return detail && detail->page() == AccountDetailScreen::Page::account;
             });
         }});
}
