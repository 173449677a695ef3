/*
 * Registers pictures of the reconciliation page, each made of one page in a bare window and a
 * stage that puts it into its state. A scene's first callback builds the window and stores the
 * stage; its second waits for the page to leave the loading view, runs the stage and lets the
 * result settle. Stages publish hand-written reports through the scope's DivergenceReportNotifier,
 * and some then open a sheet, ask a question or set progress. The stage has to follow the page's
 * own scan, whose result could otherwise replace the published report.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "features/reconcile/data/divergence_report_notifier.h"
#include "features/reconcile/data/reconcile_batch_run.h"
#include "features/reconcile/ui/screens/reconciliation_screen.h"
#include "features/reconcile/ui/widgets/divergence_card_view.h"
#include "features/reconcile/ui/widgets/divergence_list_model.h"
#include "shared/widgets/v_button.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <memory>

// The reconciliation page in each of its states, its sheet, its two questions, a batch under
// way and a batch's outcome. The page's own first scan finds no shop to ask, so each scene
// hands the page the report a scan of a shop with a few differences would give.

namespace {

// Runs the event loop until `ready` holds, for about three seconds at most, and returns either way
// without saying which. A predicate that stays false turns it into a plain three-second wait,
// which gives sheets and dialogs time to appear.
void settleUntil(const std::function<bool()> &ready)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000 && !ready())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // `ready` may turn true in the middle of an update, so a few more passes run the work it
    // queued, such as layout and painting.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

DivergencePtr made(const QString &entity, const QString &id, DivergenceCategory category, DivergenceCause cause,
                   DivergenceFixAction fix, DivergenceSeverity severity, const QString &title,
                   std::optional<QString> subtitle = std::nullopt, std::vector<FieldDifference> diff = {})
{
    auto d = std::make_shared<Divergence>();
    d->entity = entity;
    d->id = id;
    // A row found only on the server has no local uuid. For the others the id is padded with zeros
    // to the twelve characters of a uuid's last group, so 118 becomes 000000000118; a longer id
    // would not be cut.
    if (category != DivergenceCategory::onlyServer)
        d->localUuid = u"5f0c2a9e-8d4b-4c1e-9a57-"_qs + id.rightJustified(12, u'0');
    d->givenTitle = title;
    d->subtitle = std::move(subtitle);
    d->category = category;
    d->cause = cause;
    d->suggestedFix = fix;
    d->severity = severity;
    d->fieldDiff = std::move(diff);
    return d;
}

// A shop whose device missed two products, holds a changed contact, a duplicate unit, an unsent
// order and a voucher the server no longer lists; the orders' list came only in part.
std::shared_ptr<const DivergenceReport> shopReport(bool arabic, bool partial)
{
    // The sheet scenes open cards by row number: reconcile-sheet-manual asks for row 0, the
    // voucher here, and reconcile-sheet for row 1, the contact with two differing fields.
    // Reordering the list can change what they show.
    std::vector<DivergencePtr> list = {
        made(u"vouchers"_qs, u"3307"_qs, DivergenceCategory::onlyLocal, DivergenceCause::serverDeletedMissedLocally,
             DivergenceFixAction::manual, DivergenceSeverity::manual, u"سند receipt #RV-0412"_qs, u"1250.00"_qs),
        made(u"contacts"_qs, u"118"_qs, DivergenceCategory::modifiedDiffers, DivergenceCause::concurrentEdit,
             DivergenceFixAction::overwriteFromServer, DivergenceSeverity::needsConfirm,
             arabic ? u"مؤسسة النخيل للتجارة"_qs : u"Palm Trading Est."_qs, u"0551234567"_qs,
             {{u"phone"_qs, u"0551234567"_qs, u"0557654321"_qs}, {u"email"_qs, QString(), u"sales@palm.example"_qs}}),
        made(u"orders"_qs, u"b71e"_qs, DivergenceCategory::unsyncedLocal, DivergenceCause::pendingPush,
             DivergenceFixAction::pushToServer, DivergenceSeverity::safe, u"طلب # — 86.25"_qs, u"completed"_qs),
        made(u"products"_qs, u"2041"_qs, DivergenceCategory::onlyServer, DivergenceCause::missingFromPull,
             DivergenceFixAction::pullFromServer, DivergenceSeverity::safe,
             arabic ? u"عطر العود الملكي 100 مل"_qs : u"Royal Oud Perfume 100 ml"_qs, u"كود: P-2041"_qs),
        made(u"products"_qs, u"2042"_qs, DivergenceCategory::onlyServer, DivergenceCause::missingFromPull,
             DivergenceFixAction::pullFromServer, DivergenceSeverity::safe,
             arabic ? u"مسك الطهارة 50 مل"_qs : u"White Musk 50 ml"_qs, u"كود: P-2042"_qs),
        made(u"units"_qs, u"7"_qs, DivergenceCategory::duplicateLocal, DivergenceCause::orphanClaimDuplicate,
             DivergenceFixAction::mergeDuplicates, DivergenceSeverity::safe, arabic ? u"علبة"_qs : u"Box"_qs),
    };
    auto report = std::make_shared<DivergenceReport>();
    DivergenceSummary &s = report->summary;
    s.totalLocalRows = 1482;
    s.totalServerRows = 1479;
    s.inSyncCount = 1474;
    // Read before the list is moved into the report below. The counts that follow are written by
    // hand and have to be changed with the list: both breakdowns add up to its six entries, and
    // four of those are of safe severity (the order, both products and the unit).
    s.divergenceCount = qint64(list.size());
    s.byCategory = {{DivergenceCategory::onlyLocal, 1},
                    {DivergenceCategory::onlyServer, 2},
                    {DivergenceCategory::modifiedDiffers, 1},
                    {DivergenceCategory::duplicateLocal, 1},
                    {DivergenceCategory::unsyncedLocal, 1}};
    s.byEntity = {{u"vouchers"_qs, 1}, {u"contacts"_qs, 1}, {u"orders"_qs, 1}, {u"products"_qs, 2}, {u"units"_qs, 1}};
    s.safeAutoFixable = 4;
    s.partial = partial;
    if (partial)
        s.partialReason = u"network error fetching orders: Operation timed out"_qs;
    report->divergences = std::move(list);
    return report;
}

std::shared_ptr<const DivergenceReport> inSyncReport()
{
    auto report = std::make_shared<DivergenceReport>();
    DivergenceSummary &s = report->summary;
    s.totalLocalRows = 1482;
    s.totalServerRows = 1482;
    s.inSyncCount = 1482;
    for (DivergenceCategory category : allDivergenceCategories)
        s.byCategory.emplace_back(category, 0);
    return report;
}

using Stage = std::function<void(SceneContext &, ReconciliationScreen &)>;

// The page alone in a window; once its own first scan has ended, `stage` sets the scene up.
Scene reconcileScene(const QString &name, Stage stage)
{
    // Shared by both callbacks, because the second gets only the window and not the context a
    // stage needs. The stored function refers to `context` without copying it, so the context has
    // to live until the second callback has run.
    auto pending = std::make_shared<std::function<void()>>();
    return {name,
            [stage, pending](SceneContext &context) {
                auto *window = new QWidget;
                auto *layout = new QVBoxLayout(window);
                layout->setContentsMargins(0, 0, 0, 0);
                auto *screen = new ReconciliationScreen(context.scope, window);
                layout->addWidget(screen);
                *pending = [stage, &context, screen] { stage(context, *screen); };
                return window;
            },
            [pending](QWidget &window) {
                auto *screen = window.findChild<ReconciliationScreen *>();
                // When the scan takes longer than the limit, the stage runs all the same.
                settleUntil([&] { return screen && screen->view() != ReconciliationScreen::View::loading; });
                if (*pending)
                    (*pending)();
                settleUntil([] { return false; });
            }};
}

void publish(SceneContext &context, DivergenceReportNotifier::Status status,
             std::shared_ptr<const DivergenceReport> report = {}, const QString &error = {})
{
    context.scope.service<DivergenceReportNotifier>()->publish(status, std::move(report), error);
}

void showShopReport(SceneContext &context, bool partial = true)
{
    // Only the contact, the products and the unit change their names with the language; the
    // voucher and the order keep one title.
    publish(context, DivergenceReportNotifier::Status::data, shopReport(context.language == u"ar", partial));
}

// The stages call this straight after publishing, with no turn of the event loop between, so it
// relies on the card model having the report by then.
void openCard(ReconciliationScreen &screen, int row)
{
    (void)screen.openDetail(screen.cardModel()->divergencePtrAt(row));
}

} // namespace

void registerReconcileScenes(SceneRegistry &registry)
{
    // The page has already left its loading view when this puts it back, so its first scan has no
    // result still to come that would end the state early.
    registry.add(reconcileScene(u"reconcile-loading"_qs, [](SceneContext &context, ReconciliationScreen &) {
        publish(context, DivergenceReportNotifier::Status::loading);
    }));
    registry.add(reconcileScene(u"reconcile-error"_qs, [](SceneContext &context, ReconciliationScreen &) {
        publish(context, DivergenceReportNotifier::Status::error, {},
                u"database error: no such table: sync_archive"_qs);
    }));
    registry.add(reconcileScene(u"reconcile-in-sync"_qs, [](SceneContext &context, ReconciliationScreen &) {
        publish(context, DivergenceReportNotifier::Status::data, inSyncReport());
    }));
    registry.add(reconcileScene(u"reconcile-report"_qs,
                                [](SceneContext &context, ReconciliationScreen &) { showShopReport(context); }));
    registry.add(reconcileScene(u"reconcile-report-cards"_qs, [](SceneContext &context, ReconciliationScreen &screen) {
        showShopReport(context);
        // The cards need their layout before the last row can be scrolled to, hence a full wait
        // here on top of the one after the stage.
        settleUntil([] { return false; });
        screen.cards()->scrollToRow(screen.cardModel()->rowCount() - 1);
    }));
    registry.add(reconcileScene(u"reconcile-sheet"_qs, [](SceneContext &context, ReconciliationScreen &screen) {
        showShopReport(context);
        openCard(screen, 1);
    }));
    registry.add(reconcileScene(u"reconcile-sheet-manual"_qs, [](SceneContext &context, ReconciliationScreen &screen) {
        showShopReport(context);
        openCard(screen, 0);
    }));
    registry.add(
        reconcileScene(u"reconcile-fix-safe-dialog"_qs, [](SceneContext &context, ReconciliationScreen &screen) {
            showShopReport(context);
            (void)screen.applyAllSafe();
        }));
    registry.add(
        reconcileScene(u"reconcile-fix-all-dialog"_qs, [](SceneContext &context, ReconciliationScreen &screen) {
            showShopReport(context);
            (void)screen.applyAllFixable();
        }));
    registry.add(reconcileScene(u"reconcile-progress"_qs, [](SceneContext &context, ReconciliationScreen &screen) {
        showShopReport(context, false);
        screen.setProgress(ReconcileProgress{2, 4, u"سحب products"_qs});
    }));
    registry.add(reconcileScene(u"reconcile-batch-snack"_qs, [](SceneContext &context, ReconciliationScreen &screen) {
        publish(context, DivergenceReportNotifier::Status::data, shopReport(context.language == u"ar", false));
        // No batch runs: the outcome is filled in by hand to fit the report, with six differences
        // before, two after and 6 - 2 = 4 fixed. The page behind the message still lists all six.
        ReconcileBatchOutcome outcome;
        outcome.countBefore = 6;
        outcome.countAfter = 2;
        outcome.fixedCount = 4;
        outcome.attempt.succeeded = 5;
        outcome.attempt.failed = 1;
        outcome.attempt.skipped = 1;
        outcome.headline.tone = BatchHeadline::Tone::someFixed;
        screen.showBatchSnack(outcome);
    }));
}
