/*
 * Gives the reconcile tests a shop whose server rows and local rows can be set apart from each
 * other and then scanned by the real services. Server rows go in through the push store and local
 * ones through inserts straight into the app's database; both have to be there before scan() runs.
 * The helpers that write locally wait for the database, so their rows exist when they return,
 * while busyEngineFor() hands back a task that is still running.
 */
#pragma once

#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/sync/sync_engine.h"
#include "features/reconcile/data/divergence_model.h"
#include "features/reconcile/data/divergence_reconciler.h"
#include "features/reconcile/data/divergence_scanner.h"
#include "loopback_server.h"
#include "push_store.h"
#include "table_rows.h"
#include "test_scope.h"

#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

// A shop signed in to the loopback server, whose lists hold only what a test puts there, with
// its local tables open to seeding by hand (duplicates included: the server-id indexes go).
struct ReconcileShop
{
    // Declared first because the server is built from it and `db` refers into it; members are
    // destroyed in reverse, so it also goes last.
    TestScope scope;
    LoopbackServer server{scope};
    AppDatabase &db = scope.database();

    using Values = std::vector<std::pair<QString, SqlValue>>;

    ReconcileShop()
    {
        server.signInDemo(scope);
        scope.appScope().service<DivergenceScanner>().setPageLimit(LoopbackServer::testTimeout);
    }

    // The reconciler with its waits cut to what a test can spend.
    DivergenceReconciler &fastReconciler()
    {
        // This is the scope's own reconciler, so the short waits hold for whoever uses the service
        // afterwards, even if the caller drops the reference.
        DivergenceReconciler &reconciler = scope.appScope().service<DivergenceReconciler>();
        DivergenceReconciler::Timing timing;
        timing.engineWait = std::chrono::milliseconds(200);
        timing.engineLook = std::chrono::milliseconds(10);
        timing.pullLimit = std::chrono::milliseconds(2000);
        timing.pushLimit = std::chrono::milliseconds(2000);
        reconciler.setTiming(timing);
        return reconciler;
    }

    PushStore &store() { return server.demoTenant().push; }

    // Starts a push pass that the server answers only after `delay`: the engine is busy until
    // then. The caller waits for the task it gives.
    QCoro::Task<void> busyEngineFor(std::chrono::milliseconds delay)
    {
        // A push needs something to send, so one row is queued first. Its endpoint,
        // /product/store, is the one the slow reply below is scripted for under /api/v1.
        queued(u"brand"_qs, u"b-slow"_qs);
        ScriptedReply slow = ScriptedReply::json(u"/api/v1/product/store"_qs, 200, nlohmann::ordered_json::object());
        slow.delayMs = int(delay.count());
        tenant().script(slow);
        // Returned without waiting: a QCoro task starts running when it is called, so the push is
        // under way by the time the caller gets it.
        return scope.appScope().syncEngine().pushPending();
    }
    TenantServer &tenant() { return server.server(); }

    void dropServerIdIndex(const QString &table)
    {
        // An identifier cannot be bound as a parameter, so the table name is joined into the
        // statement. For "categories" the index is uq_categories_server_id. IF EXISTS lets a
        // second call pass.
        await(db.rawExecute(u"DROP INDEX IF EXISTS \"uq_"_qs + table + u"_server_id\""_qs));
    }
    void local(const QString &table, Values values)
    {
        // The values are moved into the closure, which then owns them for as long as the database
        // needs to run it.
        await(db.run([table, values = std::move(values)](SqlConnection &conn) {
            TableRows::insertRow(conn, table, values);
        }));
    }
    void queued(const QString &entityType, const QString &entityId, const QString &status = u"pending"_qs)
    {
        // Operation, payload and endpoint are the same whatever the entity type: a test that
        // queues a brand still gets a create for /product/store.
        local(u"sync_queue"_qs, {{u"entity_type"_qs, entityType},
                                 {u"entity_id"_qs, entityId},
                                 {u"status"_qs, status},
                                 {u"operation"_qs, u"create"_qs},
                                 {u"payload"_qs, u"{}"_qs},
                                 {u"endpoint"_qs, u"/product/store"_qs},
                                 {u"method"_qs, u"POST"_qs}});
    }
    void archived(const QString &entityType, const QString &entityId)
    {
        await(db.rawExecute(u"INSERT INTO sync_archive (entity_type, entity_id, operation, payload, endpoint, method, "
                            u"original_created_at) VALUES (?, ?, 'create', '{}', '/product/store', 'POST', 0)"_qs,
                            {entityType, entityId}));
    }
    DivergenceReport scan() { return await(scope.appScope().service<DivergenceScanner>().scan()); }

    static std::vector<DivergencePtr> of(const DivergenceReport &report, const QString &entity)
    {
        std::vector<DivergencePtr> found;
        // Keeps the report's order. The result shares ownership of the differences, so it stays
        // usable after the report is gone.
        std::copy_if(report.divergences.begin(), report.divergences.end(), std::back_inserter(found),
                     [&](const DivergencePtr &d) { return d->entity == entity; });
        return found;
    }
    static DivergencePtr byLocalId(const DivergenceReport &report, const QString &localId)
    {
        // The first match in report order wins, and null means none. A difference without a local
        // id matches nothing, since an empty optional is unequal to a string.
        for (const DivergencePtr &d : report.divergences)
            if (d->localUuid == localId)
                return d;
        return nullptr;
    }
};
