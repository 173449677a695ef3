/*
 * Keeps a bounded list of batch attempts and signals changed() once the new list is in place.
 */
#include "features/reconcile/data/reconcile_history.h"

ReconcileHistoryNotifier::ReconcileHistoryNotifier(AppScope &) {}

void ReconcileHistoryNotifier::recordAttempt(ReconcileAttempt attempt)
{
    std::vector<ReconcileAttempt> attempts = m_state.attempts;
    attempts.push_back(std::move(attempt));
    // With 26 entries the first goes, leaving 25.
    if (attempts.size() > std::size_t(ReconcileHistoryState::maxAttempts))
        attempts.erase(attempts.begin(), attempts.end() - ReconcileHistoryState::maxAttempts);
    m_state = ReconcileHistoryState{std::move(attempts)};
    emit changed();
}
