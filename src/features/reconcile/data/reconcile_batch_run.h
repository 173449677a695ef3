#pragma once

#include "features/reconcile/data/divergence_reconciler.h"
#include "features/reconcile/data/reconcile_history.h"

#include <QCoroTask>

#include <chrono>

class AppScope;

// What a batch tells the user when it ends: whether the rescan really found fewer divergences.
struct BatchHeadline
{
    enum class Tone {
        nothingFixed,  // the theme's error colour, an error icon
        claimedOnly,   // red, a warning icon: successes the rescan does not confirm
        allInSync,     // green, a check
        someFixed,     // green, a check
    };
    Tone tone = Tone::nothingFixed;
    QString headline;
    QString detail;
};

struct ReconcileBatchOutcome
{
    ReconcileAttempt attempt;
    qint64 countBefore = 0;
    qint64 countAfter = 0;
    qint64 fixedCount = 0;
    BatchHeadline headline;
};

// The screen's batch: up to three passes of the reconciler's batch, each later one over the
// divergences that failed or met a busy engine, then the attempt recorded in the history and a
// rescan. The attempt and the rescan happen whether or not anyone still waits for the outcome.
class ReconcileBatchRun
{
public:
    static constexpr int maxPasses = 3;
    static constexpr std::chrono::milliseconds passPause{300};
    // How long the screen shows the headline.
    static constexpr std::chrono::milliseconds headlineShown{7000};
    static constexpr const char *preparingLabel = "جارٍ التحضير...";

    explicit ReconcileBatchRun(AppScope &scope);

    // onProgress first gets step 0 of the number given, labelled preparingLabel, then every
    // step of every pass. Throws what the reconciler throws; nothing is recorded then.
    QCoro::Task<ReconcileBatchOutcome> run(std::vector<DivergencePtr> divergences, bool confirmed,
                                           DivergenceReconciler::ProgressCallback onProgress);

    static BatchHeadline headlineFor(qint64 countBefore, qint64 countAfter, int succeeded, int failed, int leftOver);

    void setPassPause(std::chrono::milliseconds pause) { m_passPause = pause; }
    void setClock(std::function<DateTime()> clock) { m_clock = std::move(clock); }

private:
    AppScope &m_scope;
    std::chrono::milliseconds m_passPause = passPause;
    std::function<DateTime()> m_clock = &DateTime::now;
};
