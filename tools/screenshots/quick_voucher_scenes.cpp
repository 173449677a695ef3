/*
 * Registers a filled-in quick receipt, a filled-in quick payment and the warning raised at the
 * counterpart field. Each scene seeds the ledger before opening the shell on the voucher's route.
 * Its step then waits for the screen to load its defaults and works the real fields, chips and
 * switches, as a cashier would.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "features/vouchers/ui/screens/quick_voucher_screen.h"
#include "features/vouchers/ui/widgets/account_search_field.h"
#include "features/vouchers/ui/widgets/amount_input_field.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QWidget>

namespace {
// Returns as soon as the condition holds, or after three seconds without reporting which of the
// two it was.
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Null means no screen turned up. A screen returned after a timeout may still lack its defaults,
// since the final lookup does not check them again.
QuickVoucherScreen *loaded(QWidget &window)
{
    settleUntil([&] {
        auto *screen = window.findChild<QuickVoucherScreen *>();
        return screen && screen->defaultsLoaded();
    });
    return window.findChild<QuickVoucherScreen *>();
}

// The form as a cashier leaves it just before saving.
void fill(QWidget &window, const QString &amount, const QString &narration, bool approve)
{
    QuickVoucherScreen *screen = loaded(window);
    if (!screen)
        return;
    // Inserted as typing is, so the screen hears of it and lets the entry be saved.
    screen->amountField()->editor()->selectAll();
    // The text was selected just before, so this replaces whatever amount stood there instead of
    // adding to it.
    screen->amountField()->editor()->insert(amount);
    screen->narrationField()->controller()->setText(narration);
    screen->autoApproveSwitch()->setChecked(approve);
    // Focus is given up last, so the amount field does not keep a text cursor.
    screen->amountField()->editor()->clearFocus();
}

QWidget *seededShell(SceneContext &context, const QString &path)
{
    seedLedger(context.scope);
    return shellAt(context, path);
}
} // namespace

// The quick receipt and payment filled in, and the warning in front of the counterpart.
void registerQuickVoucherScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("quick-receipt"),
                  [](SceneContext &context) { return seededShell(context, QStringLiteral("/vouchers/quick-receipt")); },
                  [](QWidget &window) {
                      // The narration's language follows the window's layout direction, as the
                      // step is not told the language.
                      const bool ar = window.isRightToLeft();
                      fill(window, QStringLiteral("1250.50"),
                           ar ? QStringLiteral("دفعة من حساب فاتورة آذار")
                              : QStringLiteral("Part payment of March invoice"),
                           true);
                  }});
    registry.add({QStringLiteral("quick-payment"),
                  [](SceneContext &context) { return seededShell(context, QStringLiteral("/vouchers/quick-payment")); },
                  [](QWidget &window) {
                      const bool ar = window.isRightToLeft();
                      fill(window, QStringLiteral("320"),
                           ar ? QStringLiteral("أجرة نقل البضاعة") : QStringLiteral("Delivery of goods"), false);
                      // Done after fill, which has waited for the defaults, so the choice of bank
                      // is made on a loaded form. A missing screen or chip leaves the source as it
                      // was.
                      if (QuickVoucherScreen *screen = window.findChild<QuickVoucherScreen *>())
                          if (VChip *bank = screen->sourceChip(QuickVoucherSource::bank))
                              bank->click();
                  }});
    registry.add({QStringLiteral("quick-voucher-expert-warning"),
                  [](SceneContext &context) { return seededShell(context, QStringLiteral("/vouchers/quick-payment")); },
                  [](QWidget &window) {
                      QuickVoucherScreen *screen = loaded(window);
                      if (!screen)
                          return;
                      // Activating the field is what brings up the warning. The wait ends once the
                      // dialog exists, or after three seconds without it.
                      screen->counterpartField()->activate();
                      settleUntil([&] { return window.findChild<VConfirmDialog *>() != nullptr; });
                  }});
}
