#include "scene_registry.h"

#include "core/app_scope.h"
#include "features/accounts/ui/screens/account_statement_screen.h"
#include "features/vouchers/ui/widgets/account_search_sheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

namespace {
// The database answers on its own thread: runs the loop until the condition holds (or a short
// while has passed, and the picture shows what there is).
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 4000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void statementShown(QWidget &window)
{
    settleUntil([&] {
        auto *screen = window.findChild<AccountStatementScreen *>();
        return screen && screen->view() != AccountStatementScreen::View::loading;
    });
}

// The scope of the scene being built, for the picker its preparation opens.
AppScope *pickerScope = nullptr;
} // namespace

// The main cash account's statement with its entries; an account without booked lines whose
// server statement could not be had (nothing answers the scenes' shop); the account picker over
// the statement, searched.
void registerStatementScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("account-statement"),
                  [](SceneContext &context) {
                      seedLedger(context.scope);
                      return shellAt(context, QStringLiteral("/accounts/acc-1111/statement"));
                  },
                  statementShown});
    registry.add({QStringLiteral("account-statement-server-failure"),
                  [](SceneContext &context) {
                      seedLedger(context.scope);
                      return shellAt(context, QStringLiteral("/accounts/acc-1500/statement"));
                  },
                  statementShown});
    registry.add({QStringLiteral("account-picker"),
                  [](SceneContext &context) {
                      seedLedger(context.scope);
                      pickerScope = &context.scope;
                      return shellAt(context, QStringLiteral("/accounts/acc-1111/statement"));
                  },
                  [](QWidget &window) {
                      statementShown(window);
                      auto *screen = window.findChild<AccountStatementScreen *>();
                      if (!screen || !pickerScope)
                          return;
                      QPointer<AccountSearchSheet> sheet = AccountSearchSheet::open(screen, *pickerScope);
                      settleUntil([&] { return !sheet || !sheet->isLoading(); });
                      for (int i = 0; i < 20; ++i)
                          QCoreApplication::processEvents();
                  }});
}
