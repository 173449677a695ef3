#include "features/reconcile/data/divergence_reconciler.h"

#include "core/app_scope.h"

DivergenceReconciler::DivergenceReconciler(AppScope &scope) : m_scope(scope) {}

QCoro::Task<ReconcileResult> DivergenceReconciler::applyOne(DivergencePtr divergence, bool)
{
    co_return ReconcileResult{std::move(divergence), ReconcileOutcome::skippedManualOnly, std::nullopt};
}

QCoro::Task<ReconcileBatchResult> DivergenceReconciler::runBatch(std::vector<DivergencePtr>, ProgressCallback, bool)
{
    co_return ReconcileBatchResult{};
}
