/*
 * Runs a batch of fixes in passes and measures its effect by comparing the divergence count before
 * the first pass with the count of a rescan at the end. The results of the passes gather in one
 * attempt, which goes into the history before the rescan starts. headlineFor() then turns both
 * counts and the attempt's totals into a tone and texts. The two counts decide what is called
 * fixed; the reconciler's own successes are only claims to hold against them.
 */
#include "features/reconcile/data/reconcile_batch_run.h"

#include "core/app_scope.h"
#include "features/reconcile/data/divergence_report_notifier.h"

#include <QCoroTimer>

#include <algorithm>

ReconcileBatchRun::ReconcileBatchRun(AppScope &scope) : m_scope(scope) {}

// Example: 10 before, 4 after, 8 succeeded, 1 failed and 1 left over give fixed 6, tone someFixed
// and a detail that names 2 claimed fixes.
BatchHeadline ReconcileBatchRun::headlineFor(qint64 countBefore, qint64 countAfter, int succeeded, int failed,
                                             int leftOver)
{
    // More divergences after than before, say 5 and then 7, would give -2; that counts as 0 fixed.
    const qint64 fixed = std::clamp<qint64>(countBefore - countAfter, 0, std::max<qint64>(countBefore, 0));
    BatchHeadline headline;
    if (fixed == 0 && succeeded == 0) {
        headline.tone = BatchHeadline::Tone::nothingFixed;
        headline.headline = u"لم يُصلَح شيء"_qs;
    } else if (fixed == 0) {
        headline.tone = BatchHeadline::Tone::claimedOnly;
        headline.headline = u"إدعاء إصلاح بدون نتيجة"_qs;
    } else if (countAfter == 0 && failed == 0) {
        // A count of zero is not enough: a failed total above 0, even from an early pass, leads to
        // someFixed instead.
        headline.tone = BatchHeadline::Tone::allInSync;
        headline.headline = u"اكتمل الإصلاح — التطابق 100%"_qs;
    } else {
        headline.tone = BatchHeadline::Tone::someFixed;
        headline.headline = u"أُصلحت "_qs + QString::number(fixed);
    }
    QString detail = u"قبل: %1 • بعد: %2 • فرق: -%3"_qs.arg(countBefore).arg(countAfter).arg(fixed);
    if (succeeded > fixed)
        detail += u" • ⚠ إدعاء: "_qs + QString::number(succeeded - fixed);
    if (failed > 0)
        detail += u" • فشل: "_qs + QString::number(failed);
    if (leftOver > 0)
        detail += u" • مُؤجَّل: "_qs + QString::number(leftOver);
    headline.detail = detail;
    return headline;
}

QCoro::Task<ReconcileBatchOutcome> ReconcileBatchRun::run(std::vector<DivergencePtr> divergences, bool confirmed,
                                                          DivergenceReconciler::ProgressCallback onProgress)
{
    if (onProgress)
        onProgress(ReconcileProgress{0, int(divergences.size()), QString::fromUtf8(preparingLabel)});
    const DateTime startedAt = m_clock();
    // Held for the whole run: a sign-out meanwhile leaves this run its own report and history.
    std::shared_ptr<DivergenceReportNotifier> reports = m_scope.service<DivergenceReportNotifier>();
    std::shared_ptr<ReconcileHistoryNotifier> history = m_scope.service<ReconcileHistoryNotifier>();
    ReconcileBatchOutcome outcome;
    const std::shared_ptr<const DivergenceReport> before = reports->report();
    outcome.countBefore = before ? before->summary.divergenceCount : qint64(divergences.size());

    std::vector<DivergencePtr> toDo = std::move(divergences);
    ReconcileAttempt &attempt = outcome.attempt;
    DivergenceReconciler &reconciler = m_scope.service<DivergenceReconciler>();
    for (int pass = 1; pass <= maxPasses && !toDo.empty(); ++pass) {
        auto batched = reconciler.runBatch(toDo, onProgress, confirmed);
        ReconcileBatchResult result = co_await batched;
        // Totals add up over the passes, and items takes the results of each, so a retried
        // divergence can appear more than once.
        attempt.succeeded += result.succeeded;
        attempt.failed += result.failed;
        std::vector<DivergencePtr> retry;
        for (ReconcileResult &item : result.results) {
            // The divergence is taken out here because item is moved away right after.
            if (item.outcome == ReconcileOutcome::failed || item.outcome == ReconcileOutcome::skippedEngineBusy)
                retry.push_back(item.divergence);
            attempt.items.push_back(std::move(item));
        }
        if (retry.size() == toDo.size())
            break; // no progress: another pass would meet the same
        auto paused = QCoro::sleepFor(m_passPause);
        co_await paused;
        toDo = std::move(retry);
    }
    attempt.skipped = int(toDo.size());
    attempt.startedAt = startedAt;
    // Covers passes and pauses but not the rescan, cut to whole milliseconds: 1234567 µs give
    // 1234.
    attempt.duration = std::chrono::milliseconds((m_clock().micros() - startedAt.micros()) / 1000);
    attempt.trigger = QString::fromLatin1(confirmed ? ReconcileHistoryNotifier::triggerConfirmed
                                                    : ReconcileHistoryNotifier::triggerAllSafe);
    attempt.userConfirmed = confirmed;
    // The history gets a copy, as the headline and the caller still need attempt.
    history->recordAttempt(attempt);

    auto rescanned = reports->runDivergenceScan();
    co_await rescanned;
    const std::shared_ptr<const DivergenceReport> after = reports->report();
    // Without a report the old count stands, so fixedCount becomes 0.
    outcome.countAfter = after ? after->summary.divergenceCount : outcome.countBefore;
    outcome.fixedCount = std::clamp<qint64>(outcome.countBefore - outcome.countAfter, 0, outcome.countBefore);
    outcome.headline =
        headlineFor(outcome.countBefore, outcome.countAfter, attempt.succeeded, attempt.failed, attempt.skipped);
    co_return outcome;
}
