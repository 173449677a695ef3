#include "features/reconcile/data/reconcile_batch_run.h"

#include "core/app_scope.h"

ReconcileBatchRun::ReconcileBatchRun(AppScope &scope) : m_scope(scope) {}

QCoro::Task<ReconcileBatchOutcome> ReconcileBatchRun::run(std::vector<DivergencePtr>, bool,
                                                          DivergenceReconciler::ProgressCallback)
{
    co_return ReconcileBatchOutcome{};
}

BatchHeadline ReconcileBatchRun::headlineFor(qint64, qint64, int, int, int)
{
    return {};
}
