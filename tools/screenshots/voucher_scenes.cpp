/*
 * Builds the voucher screenshot scenes: each pairs a builder, which seeds the ledger and opens a
 * route, with a step that waits for the screen to be filled. The waiting goes through
 * settleUntil(), which keeps the event loop turning while the screens load. listReady() and
 * detailReady() only supply the condition, and look their widgets up afresh on each pass.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "features/vouchers/providers/voucher_list_model.h"
#include "features/vouchers/ui/screens/voucher_detail_screen.h"
#include "features/vouchers/ui/screens/voucher_list_screen.h"
#include "features/vouchers/ui/widgets/voucher_reversal_link_banner.h"
#include "shared/widgets/list_view_mode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

namespace {
// Gives up after 3 seconds without telling the caller, so a condition that never holds delays a
// scene but does not hang it. A condition that already holds returns without processing an event.
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The list once its first cards have been read.
void listReady(QWidget &window)
{
    settleUntil([&] {
        auto *list = window.findChild<VoucherListScreen *>();
        if (!list || list->view() == VoucherListScreen::View::loading)
            return false;
        VoucherListModel *model = list->model();
        // Only the first 12 rows are waited for: with 40 vouchers, rows 0 to 11 must be read, and
        // an empty list is ready at once.
        const int shown = std::min(model->rowCount(), 12);
        for (int row = 0; row < shown; ++row)
            if (!model->voucherAt(row))
                return false;
        return true;
    });
}

// The detail once its voucher, and its banner when it has one, have been read.
void detailReady(QWidget &window)
{
    settleUntil([&] {
        auto *detail = window.findChild<VoucherDetailScreen *>();
        if (!detail || detail->view() == VoucherDetailScreen::View::loading)
            return false;
        auto *banner = window.findChild<VoucherReversalLinkBanner *>();
        // A visible kind of banner counts as read only when its text has arrived; no banner, or
        // mode none, needs no wait.
        return !banner || banner->mode() == VoucherReversalLinkBanner::Mode::none || !banner->text().isEmpty();
    });
}

Scene listScene(const char *name, ListViewMode mode)
{
    return {QString::fromLatin1(name),
            [mode](SceneContext &context) {
                seedLedger(context.scope);
                // Set before the shell is created, so that the mode is already stored when the
                // list opens.
                context.scope.service<ListViewModeStore>().setMode(QStringLiteral("vouchers"), mode);
                return shellAt(context, QStringLiteral("/vouchers"));
            },
            listReady};
}

Scene detailScene(const char *name, const char *id)
{
    // The name is copied into a QString here, but the lambda keeps only the id pointer, so the id
    // must outlive the scene; a string literal does.
    return {QString::fromLatin1(name),
            [id](SceneContext &context) {
                seedLedger(context.scope);
                return shellAt(context, QStringLiteral("/vouchers/") + QString::fromLatin1(id));
            },
            detailReady};
}
} // namespace

// The voucher list in two of its modes, and the detail of a draft, of a reversed voucher and of
// its reversal.
void registerVoucherScenes(SceneRegistry &registry)
{
    registry.add(listScene("voucher-list", ListViewMode::list));
    registry.add(listScene("voucher-list-grid2", ListViewMode::grid2));
    registry.add(detailScene("voucher-detail-draft", "v-jv2"));
    registry.add(detailScene("voucher-detail-reversed", "v-pv2"));
    registry.add(detailScene("voucher-detail-reversal", "v-pv2r"));
}
