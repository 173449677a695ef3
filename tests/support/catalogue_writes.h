#pragma once

#include "loopback_server.h"
#include "test_scope.h"

#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"

#include <QCoroTask>

#include <vector>

// What the catalogue's writers are tested against: a signed-in tenant (a change must know its
// server) where nothing answers, with the engine paused so no push starts on its own.
inline void signInOffline(TestScope &scope)
{
    scope.appScope().syncEngine().pause();
    auto signedIn =
        scope.appScope().authNotifier().setAuth(LoopbackServer::unansweredDomain(), QStringLiteral("token"));
    QCoro::waitFor(signedIn);
}

// Every queued change, oldest first.
inline std::vector<SyncQueueData> queuedChanges(TestScope &scope)
{
    auto rows = scope.database().select(SyncQueueTable{}, {}, {}, QStringLiteral("id"));
    return QCoro::waitFor(rows);
}

// From now on every insert into the queue fails, as a full disk or a broken file would make it:
// a writer whose row and change commit together leaves neither behind.
inline void refuseQueueInserts(TestScope &scope)
{
    auto made = scope.database().rawExecute(QStringLiteral(
        "CREATE TRIGGER refuse_queue BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'queue refused'); END"));
    QCoro::waitFor(made);
}
