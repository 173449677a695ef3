/*
 * Stores the new state before signalling, so directly connected slots read it; an equal state
 * signals too.
 */
#include "core/sync/sync_state.h"

void SyncStateNotifier::set(SyncState state)
{
    m_state = std::move(state);
    emit changed();
}
