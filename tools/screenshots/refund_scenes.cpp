/*
 * Takes the picture of a refund form filled in as a user would do it. The scene seeds the orders
 * before opening the shell at the confirmed one's refund path, and tickLines then waits for the
 * form and works its controls. If the form does not appear in time, the window is left as it
 * stands.
 */
#include "scene_registry.h"

#include "features/orders/ui/screens/refund_screen.h"
#include "features/orders/ui/widgets/refund_line_card.h"
#include "features/orders/ui/widgets/refund_quantity_spinner.h"
#include "order_seed.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

namespace {
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Both lines of a confirmed online order ticked, the first at two units, and a reason chosen.
void tickLines(QWidget &window)
{
    RefundScreen *screen = nullptr;
    settleUntil([&] {
        screen = window.findChild<RefundScreen *>();
        return screen && screen->view() != RefundScreen::View::loading && screen->refundedLoaded();
    });
    if (!screen || screen->view() != RefundScreen::View::form)
        return;
    // Clicking sends the signals a user's click would, but it also toggles, so this counts on the
    // boxes starting unticked. Lines that cannot be refunded are disabled and passed over.
    for (RefundLineCard *line : screen->lineCards())
        if (line->checkBox()->isEnabled())
            line->checkBox()->click();
    if (!screen->lineCards().isEmpty())
        if (RefundQuantitySpinner *spinner = screen->lineCards().front()->spinner(); spinner->isVisible())
            spinner->incrementButton()->click();
    QComboBox *reason = screen->reasonBox();
    reason->setCurrentIndex(1);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so it is sent
    // by hand.
    emit reason->activated(1);
    QCoreApplication::processEvents();
}
} // namespace

// The refund form of a confirmed order with its lines ticked and a reason chosen.
void registerRefundScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("refund-lines-ticked"),
                  [](SceneContext &context) {
                      const SeededOrders seeded = seedOrders(context.scope);
                      return shellAt(context, QStringLiteral("/orders/") + seeded.confirmed + QStringLiteral("/refund"));
                  },
                  tickLines});
}
