/*
 * Registers the pictures of the return lists and the return detail page. A builder seeds the
 * returns, except for the empty shop, then opens the shell at a route; once the window is shown,
 * the prepare step runs the event loop until the screen has its data. Seeding happens when a scene
 * is built, not when it is registered.
 */
#include "return_seed.h"
#include "scene_registry.h"

#include "core/app_scope.h"
#include "features/returns/providers/return_list_model.h"
#include "features/returns/providers/return_list_state.h"
#include "features/returns/ui/screens/return_detail_screen.h"
#include "features/returns/ui/screens/return_list_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace {

// Gives up after 3000 ms without telling the caller, so a screen that never gets ready delays the
// picture but does not hang the run. Processing events is what lets pending loads finish and the
// condition change.
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The list once its rows and the names on its first cards have been read.
void listReady(QWidget &window)
{
    settleUntil([&] {
        auto *screen = window.findChild<ReturnListScreen *>();
        if (!screen || screen->view() == ReturnListScreen::View::loading)
            return false;
        const ReturnListModel *model = screen->model();
        // Looks at no more than ten rows. A row with a contact but no name yet keeps the wait
        // going; a row without a contact has nothing to wait for, and an empty list passes at
        // once.
        for (int row = 0; row < std::min(model->rowCount(), 10); ++row) {
            const ReturnRecord *record = model->recordAt(row);
            if (record && record->contactId && !model->contactNameAt(row))
                return false;
        }
        return true;
    });
}

Scene listScene(const char *name, ReturnKind kind, std::optional<QString> status = {}, bool seeded = true)
{
    return {QString::fromLatin1(name),
            [kind, status, seeded](SceneContext &context) {
                if (seeded)
                    seedReturns(context.scope);
                // Set before the shell is built, so that the screen opens with the filter already
                // chosen.
                context.scope.service<ReturnListState>().setStatusFilter(kind, status);
                return shellAt(context, kind == ReturnKind::sales ? QStringLiteral("/returns/sales")
                                                                  : QStringLiteral("/returns/purchase"));
            },
            listReady};
}

// Takes a pointer to a member because the ids exist only after seeding, which happens later,
// inside the builder. With salesDraft the route is /returns/sales/ followed by that draft's id.
Scene detailScene(const char *name, ReturnKind kind, QString SeededReturns::*shown)
{
    return {QString::fromLatin1(name),
            [kind, shown](SceneContext &context) {
                const SeededReturns seeded = seedReturns(context.scope);
                const QString base =
                    kind == ReturnKind::sales ? QStringLiteral("/returns/sales/") : QStringLiteral("/returns/purchase/");
                return shellAt(context, base + seeded.*shown);
            },
            [](QWidget &window) {
                settleUntil([&] {
                    auto *detail = window.findChild<ReturnDetailScreen *>();
                    return detail && detail->view() != ReturnDetailScreen::View::loading;
                });
            }};
}

} // namespace

// The two return lists (every status, the drafts chip chosen, and a shop with no returns) and the
// detail of a return in each status, one the server sent with a status of its own among them.
void registerReturnListScenes(SceneRegistry &registry)
{
    registry.add(listScene("sales-return-list", ReturnKind::sales));
    registry.add(listScene("sales-return-list-draft", ReturnKind::sales, QStringLiteral("draft")));
    registry.add(listScene("purchase-return-list", ReturnKind::purchase));
    registry.add(listScene("return-list-empty", ReturnKind::sales, std::nullopt, false));
    registry.add(detailScene("sales-return-detail-draft", ReturnKind::sales, &SeededReturns::salesDraft));
    registry.add(detailScene("sales-return-detail-approved", ReturnKind::sales, &SeededReturns::salesApproved));
    registry.add(detailScene("sales-return-detail-reversed", ReturnKind::sales, &SeededReturns::salesReversed));
    registry.add(detailScene("sales-return-detail-unknown", ReturnKind::sales, &SeededReturns::salesUnknown));
    registry.add(
        detailScene("purchase-return-detail-approved", ReturnKind::purchase, &SeededReturns::purchaseApproved));
}
