#pragma once

#include "features/reconcile/data/divergence_model.h"

#include <QCoroTask>

#include <chrono>
#include <functional>

class AppScope;

// Applies the fixes a scan proposed, one at a time or as a batch, guarded by each divergence's
// severity and by the sync engine, which it holds paused while it works. Nothing is ever
// deleted on its own: a local delete is always refused.
class DivergenceReconciler
{
public:
    struct Timing
    {
        // A batch waits for a busy engine this long, looking again at this pace.
        std::chrono::milliseconds engineWait{10000};
        std::chrono::milliseconds engineLook{250};
        // An entity's pull within a fix, and the push pass of a batch.
        std::chrono::milliseconds pullLimit{90000};
        std::chrono::milliseconds pushLimit{60000};
    };

    explicit DivergenceReconciler(AppScope &scope);

    // One fix; `confirmed` when the user confirmed a fix that is not safe. Never throws for a
    // fix that failed: the result says so.
    QCoro::Task<ReconcileResult> applyOne(DivergencePtr divergence, bool confirmed = false);

    using ProgressCallback = std::function<void(const ReconcileProgress &)>;
    // The fixes of many divergences, grouped by fix and entity: each entity pulled once per kind
    // of fix, the queue pushed once. One result per divergence handled; onProgress after each
    // finished step. Throws only when the database or the pull fails outside a step's own
    // handling, after resuming the engine.
    QCoro::Task<ReconcileBatchResult> runBatch(std::vector<DivergencePtr> divergences, ProgressCallback onProgress,
                                               bool confirmed);

    void setTiming(Timing timing) { m_timing = timing; }
    const Timing &timing() const { return m_timing; }

private:
    struct Marks;
    QCoro::Task<bool> waitForIdleEngine();
    // Clears the entity's pull cursor, pulls it within the limit and marks each divergence by
    // whether its server id is now in the table.
    QCoro::Task<void> pullGroup(QString entity, std::vector<DivergencePtr> group, QString missingText,
                                QString errorPrefix, Marks &marks);
    QCoro::Task<void> markByLocalPresence(QString entity, std::vector<DivergencePtr> group, QString missingText,
                                          Marks &marks);
    QCoro::Task<void> rollbackOne(DivergencePtr divergence, QString missingText, Marks &marks);

    AppScope &m_scope;
    Timing m_timing;
};
