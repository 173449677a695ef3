/*
 * Subscribes to the queue's pending count and turns each answer into either a number or a failure,
 * then signals it, so a count and the failed state never stand together.
 */
#include "features/settings/providers/pending_sync_count.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"

PendingSyncCount::PendingSyncCount(AppScope &scope, QObject *parent) : QObject(parent)
{
    m_watch = scope.syncQueueDao().watchPendingCount(
        [this](int count) {
            m_count = count;
            m_failed = false;
            emit changed();
        },
        [this](const QString &) {
            m_count.reset();
            m_failed = true;
            emit changed();
        });
}

// Defined here because the header only forward-declares QueryWatch, which unique_ptr must see
// whole to delete.
PendingSyncCount::~PendingSyncCount() = default;
