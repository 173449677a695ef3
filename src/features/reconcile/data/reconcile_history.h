#pragma once

#include "features/reconcile/data/divergence_model.h"

#include <QObject>

#include <chrono>
#include <vector>

class AppScope;

// One batch run of the screen, all its passes.
struct ReconcileAttempt
{
    DateTime startedAt;
    std::chrono::milliseconds duration{0};
    QString trigger; // "applyAllSafe" or "applyConfirmed"
    bool userConfirmed = false;
    std::vector<ReconcileResult> items;
    int succeeded = 0;
    int failed = 0;
    // Divergences still left to retry when the passes stopped.
    int skipped = 0;
};

struct ReconcileHistoryState
{
    static constexpr int maxAttempts = 25;
    // Oldest first.
    std::vector<ReconcileAttempt> attempts;
};

// The batch runs of this sign-in, in memory only: the report file is the one durable trace.
// Kept while the screen is closed and opened again; given up with the sign-in, as its results
// name the tenant's records.
class ReconcileHistoryNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr bool dependsOnSignIn = true;
    static constexpr const char *triggerAllSafe = "applyAllSafe";
    static constexpr const char *triggerConfirmed = "applyConfirmed";

    explicit ReconcileHistoryNotifier(AppScope &scope);

    const ReconcileHistoryState &state() const { return m_state; }
    // Appends attempt, dropping the oldest past 25.
    void recordAttempt(ReconcileAttempt attempt);

signals:
    void changed();

private:
    ReconcileHistoryState m_state;
};
