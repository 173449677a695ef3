/*
 * Brings server state into the local database by one of two roads. runAll first asks one change
 * query which entities changed and pulls just those, ordered so that referenced records come
 * first; when that query or its handling fails, runPerEntity walks a fixed sequence of groups
 * instead. Both roads, and the single-entity calls, get a fresh PullContext from context(), which
 * refuses once stop() has been called. Pulls may swallow a failure and note it in m_caughtFailure,
 * which withLog and syncEntityReportingFailures reset before a pull and read after it. Deletions
 * and rejection marks are handled by separate methods that write through the database directly.
 */
#include "core/sync/data_sync_service.h"

#include "core/api/http_client.h"
#include "core/db/app_database.h"
#include "core/db/entity_tables.h"
#include "core/db/schema_migrator.h"
#include "core/storage/preferences.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/pull/account_pull.h"
#include "core/sync/pull/contact_pull.h"
#include "core/sync/pull/entity_mappers.h"
#include "core/sync/pull/product_pull.h"
#include "core/sync/pull/pull_query.h"
#include "core/sync/pull/rejected_rollback.h"
#include "core/sync/pull/role_pull.h"
#include "core/sync/pull/server_deletions.h"
#include "core/sync/sync_state.h"
#include "core/sync/sync_timestamps.h"
#include "core/sync/unified_pull_service.h"
#include "core/utils/current_error.h"
#include "core/utils/json_text.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

using json = nlohmann::ordered_json;

namespace {

// The documents whose tables keep a rejection mark (rejected_at, rejection_reason): the entity
// type's own table when it is one of those.
std::optional<QString> rejectionTableFor(const QString &entityType)
{
    // The table must also be on the migrator's list, because markEntityRejected writes two columns
    // that only those tables have. An unknown type and a table without the columns give the same
    // empty result.
    const TableInfo *table = EntityTables::tableFor(entityType);
    if (!table || !SchemaMigrator::rejectionTables().contains(table->sqlName()))
        return std::nullopt;
    return table->sqlName();
}

// Lower ranks are pulled first: what a record references arrives before it.
int dependencyRank(const QString &name)
{
    // The position in the outer list is the rank, so moving a row changes the pull order. Names in
    // one row have no order among themselves.
    static const QList<QStringList> ranks{
        {u"roles"_qs, u"currencies"_qs},
        {u"categories"_qs, u"brands"_qs, u"units"_qs, u"unit_conversions"_qs},
        {u"accounts"_qs, u"contacts"_qs},
        {u"products"_qs},
        {u"product_variants"_qs},
        {u"orders"_qs, u"purchase_orders"_qs, u"stock_takes"_qs, u"vouchers"_qs, u"employee_salaries"_qs,
         u"salaries"_qs, u"attendance"_qs, u"attendances"_qs, u"fixed_assets"_qs},
        {u"sales_returns"_qs, u"purchase_returns"_qs, u"purchase_invoices"_qs, u"payrolls"_qs},
        {u"supplier_payments"_qs, u"goods_received_notes"_qs},
    };
    for (int rank = 0; rank < ranks.size(); ++rank)
        if (ranks[rank].contains(name))
            return rank;
    // The listed ranks run from 0 to 7, so 9 puts every unlisted name, such as partners or
    // cost_centers, after all the listed ones.
    return 9;
}

void publishState(SyncStateNotifier &state, bool syncing, std::optional<QString> phase, int progress,
                  std::optional<QString> error, std::optional<DateTime> lastSyncTime)
{
    // A whole new state is built for each report, so an error or phase from the previous report
    // does not linger unless it is passed again.
    SyncState next;
    next.isSyncing = syncing;
    next.currentPhase = std::move(phase);
    next.progress = progress;
    next.error = std::move(error);
    next.lastSyncTime = std::move(lastSyncTime);
    state.set(std::move(next));
}

// How a failed step of the per-entity road is taken.
enum class StepFailure { connectionLost, rateLimited, other };

// Rethrows the stored exception to sort it by type, and fills message on every path. An HttpError
// that is neither a connection failure nor a 429, such as a 500, drops out of its handler and ends
// as other with its own text.
StepFailure classify(std::exception_ptr failure, QString &message)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError &e) {
        message = QString::fromUtf8(e.what());
        if (e.kind() == HttpError::Kind::connectionError || e.kind() == HttpError::Kind::connectionTimeout)
            return StepFailure::connectionLost;
        if (e.statusCode() == 429)
            return StepFailure::rateLimited;
    } catch (...) {
        // currentError() takes no argument and reads the exception being handled, so it has to be
        // called inside a handler.
        message = currentError();
    }
    return StepFailure::other;
}

// The entries of a deletion list that name a type and an id.
std::vector<ServerDeletions::Deletion> listedDeletions(const std::vector<json> &entries)
{
    std::vector<ServerDeletions::Deletion> listed;
    listed.reserve(entries.size());
    for (const json &entry : entries) {
        std::optional<QString> type = jsonMemberText(entry, "entity_type");
        std::optional<QString> id = jsonMemberText(entry, "entity_id");
        // An entry lacking either text is left out rather than failing the list, since without
        // both there is no row to look for.
        if (type && id)
            listed.push_back({std::move(*type), std::move(*id)});
    }
    return listed;
}

} // namespace

// The pulls report through this method and not through publishState, because the notifier is held
// by reference across many suspensions.
void DataSyncService::publish(SyncStateNotifier &state, bool syncing, std::optional<QString> phase, int progress,
                              std::optional<QString> error, std::optional<DateTime> lastSyncTime)
{
    // A stopped pull outlives the scope that holds the state.
    if (!m_stopped)
        publishState(state, syncing, std::move(phase), progress, std::move(error), std::move(lastSyncTime));
}

// One unit of the per-entity road. run is a function and not a task, so building the list of steps
// starts nothing; label is what onEntitySynced receives.
struct DataSyncService::Step
{
    QString label;
    std::function<QCoro::Task<void>()> run;
};

// Uses the default wiring. deleteLocalByServerId, rollbackRejectedEntity and markEntityRejected
// need only the database; everything that pulls goes through requirePull and needs a client and
// preferences.
DataSyncService::DataSyncService(AppDatabase &db) : DataSyncService(db, Wiring{}) {}

DataSyncService::DataSyncService(AppDatabase &db, Wiring wiring) : m_db(db), m_wiring(std::move(wiring))
{
    // Only pulls the caller left empty are filled in. Afterwards all three can be called, which
    // pullEntity and runPerEntity rely on: they invoke them without a check, and an empty
    // std::function would throw.
    EntityPulls &pulls = m_wiring.pulls;
    if (!pulls.products)
        pulls.products = [](PullContext &ctx) { return ProductPull::run(ctx); };
    if (!pulls.accounts)
        pulls.accounts = [](PullContext &ctx) { return AccountPull::run(ctx); };
    if (!pulls.contacts)
        pulls.contacts = [](PullContext &ctx) { return ContactPull::run(ctx); };
}

DataSyncService::~DataSyncService() = default;

// Each name here has either a wired pull in pullEntity or a row in mappersOf. A name added without
// one of these would only be logged as unknown and skipped. pullEntity also takes roles, which is
// not listed.
const QStringList &DataSyncService::dispatchNames()
{
    static const QStringList names{
        u"products"_qs,
        u"contacts"_qs,
        u"orders"_qs,
        u"vouchers"_qs,
        u"accounts"_qs,
        u"purchase_orders"_qs,
        u"categories"_qs,
        u"brands"_qs,
        u"units"_qs,
        u"unit_conversions"_qs,
        u"currencies"_qs,
        u"stock_takes"_qs,
        u"fixed_assets"_qs,
        u"partners"_qs,
        u"sales_returns"_qs,
        u"purchase_returns"_qs,
        u"tax_configurations"_qs,
        u"cost_centers"_qs,
        u"product_variants"_qs,
        u"goods_received_notes"_qs,
        u"purchase_invoices"_qs,
        u"supplier_payments"_qs,
        u"attendances"_qs,
        u"attendance"_qs,
        u"payrolls"_qs,
        u"payroll"_qs,
        u"employee_salaries"_qs,
        u"salaries"_qs,
    };
    return names;
}

QStringList DataSyncService::orderByDependencies(const QStringList &names)
{
    QStringList sorted = names;
    // The sort is stable, so names of equal rank keep the order they came in. For example orders,
    // partners, products, roles have ranks 5, 9, 3, 0 and come out as roles, products, orders,
    // partners.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return dependencyRank(a) < dependencyRank(b); });
    return sorted;
}

void DataSyncService::requirePull() const
{
    // The stop is tested first, so a stopped service reports that it was stopped even when it has
    // no client either. Both cases throw, which lets callers treat them like any failed pull.
    if (m_stopped)
        throw std::runtime_error("the pull was stopped");
    if (!m_wiring.client || !m_wiring.preferences)
        throw std::logic_error("DataSyncService: no tenant client to pull with");
}

PullContext DataSyncService::context()
{
    // Checking here means that no pull which needs a context can begin after stop(), whichever
    // road asked for it.
    requirePull();
    // The two callbacks capture this, so a context must not outlive the service. The first lets a
    // pull report a failure it has handled itself; the second rechecks m_stopped because a pull
    // may still be running when stop() is called.
    return PullContext{m_db,
                       m_wiring.client,
                       *m_wiring.preferences,
                       m_maps,
                       [this](QString error) { noteCaughtFailure(std::move(error)); },
                       [this](const std::vector<json> &currencies, bool wholeList) {
                           if (m_wiring.callbacks.onCurrenciesSynced && !m_stopped)
                               m_wiring.callbacks.onCurrenciesSynced(currencies, wholeList);
                       }};
}

// Waits for the given time but ends early on stop(). A wait function given in the wiring replaces
// the timer completely.
QCoro::Task<void> DataSyncService::pause(std::chrono::milliseconds ms)
{
    if (m_stopped)
        co_return;
    if (m_wiring.waits.wait) {
        auto waited = m_wiring.waits.wait(ms);
        co_await waited;
        co_return;
    }
    if (ms.count() <= 0)
        co_return;
    // The coroutine frame owns the pause while m_pauses holds a bare pointer to it, so that stop()
    // can find and wake it.
    const auto pause = std::make_shared<PullPause>();
    m_pauses.push_back(pause.get());
    // The pause is also the timer's context object, so if stop() ends the wait first and the pause
    // is destroyed, the timer no longer calls into it.
    QTimer::singleShot(ms, pause.get(), [raw = pause.get()] { emit raw->over(); });
    auto over = qCoro(pause.get(), &PullPause::over);
    co_await over;
    // The entry has to go before the pause is destroyed at the end of this coroutine, or stop()
    // would emit on a dangling pointer.
    std::erase(m_pauses, pause.get());
}

void DataSyncService::stop()
{
    // Set before anyone is woken, so a pull that resumes from its pause already sees the stop. A
    // request in flight is not cancelled; its pull meets the flag at its next check.
    m_stopped = true;
    // The loop walks a copy because a woken pause erases itself from m_pauses, which could
    // invalidate iterators over the member.
    const std::vector<PullPause *> waiting = m_pauses;
    for (PullPause *pause : waiting)
        emit pause->over();
}

void DataSyncService::trace(const QString &event, std::optional<QString> cycleId, std::optional<QString> entity,
                            std::optional<qint64> durationMs, std::optional<QString> error,
                            std::optional<qint64> itemCount, json extra)
{
    if (!m_wiring.trace || m_stopped)
        return;
    SyncTraceEvent line;
    line.event = event;
    line.cycleId = std::move(cycleId);
    line.entity = std::move(entity);
    line.durationMs = durationMs;
    line.error = std::move(error);
    line.itemCount = itemCount;
    line.extra = std::move(extra);
    m_wiring.trace->log(std::move(line));
}

// ---- the full pull ----

QCoro::Task<bool> DataSyncService::syncAll(std::optional<QString> cycleId, SyncStateNotifier &state, QString)
{
    // Whatever escapes runAll ends here, including a refusal by requirePull and a failure of the
    // fallback road, so callers get false and a published error instead of an exception.
    try {
        auto all = m_turns.run(u"all"_qs, [this, cycleId, &state] { return runAll(cycleId, state); });
        co_return co_await all;
    } catch (...) {
        qWarning().noquote() << u"DataSyncService: full sync failed: "_qs + currentError();
        // The time is set on failure too, so lastSyncTime says when the last attempt ended;
        // whether it worked is told by error.
        publish(state, false, std::nullopt, 0, currentError(), DateTime::now());
    }
    co_return false;
}

// Takes the change-query road and falls back to runPerEntity when the query gives no result or
// something outside the entity loop throws. A single entity that fails is only logged and traced:
// the others still run and the result is still true.
QCoro::Task<bool> DataSyncService::runAll(std::optional<QString> cycleId, SyncStateNotifier &state)
{
    requirePull();
    qInfo().noquote() << "DataSyncService: starting full sync";
    trace(u"pull.unified_start"_qs, cycleId);
    // Has to come before the first context() of this run, since each pull is handed m_maps.
    m_maps.clearForFullPull();
    publish(state, true, u"unified_pull"_qs, 5);

    // These events arrive ready-made and bypass trace(), so the same checks for a trace sink and
    // for stop() are repeated here.
    UnifiedPullService unified(m_wiring.client, *m_wiring.preferences, [this](SyncTraceEvent event) {
        if (m_wiring.trace && !m_stopped)
            m_wiring.trace->log(std::move(event));
    });
    auto asked = unified.pull();
    std::optional<UnifiedPullResult> changes = co_await asked;
    // No result is different from a result without entities: the first leads to the full
    // per-entity pull, the second means that nothing changed.
    if (!changes) {
        auto perEntity = runPerEntity(state);
        co_return co_await perEntity;
    }

    // The text is carried out of the handler because C++ does not allow co_await inside a catch
    // block, and the fallback below has to be awaited.
    std::optional<QString> failure;
    try {
        qInfo().noquote() << u"DataSyncService: unified pull — %1 entities changed"_qs.arg(changes->entities.size());
        publish(state, true, QString::fromLatin1(profilePhase), 10);
        // This handles its own failures, so a missing profile does not send the run to the
        // fallback road.
        auto profile = syncCurrentUserProfile();
        co_await profile;

        QStringList named;
        for (const auto &entity : changes->entities)
            named << entity.first;
        const QStringList ordered = orderByDependencies(named);
        const int n = int(ordered.size());
        if (n > 0) {
            publish(state, true, u"syncing_changes"_qs, 30);
            // The entities share the range from 30 to 90 by integer division. With 7 of them the
            // step is 8 and the reports read 30, 38 and so on up to 78; with more than 60 the step
            // is 0 and progress stays at 30.
            const int step = 60 / n;
            int position = 30;
            for (const QString &name : ordered) {
                publish(state, true, name, position);
                trace(u"pull.entity_start"_qs, cycleId, name);
                QElapsedTimer took;
                took.start();
                // Kept for each entity, so that pull.entity_done is traced with the elapsed time
                // whether the pull worked or threw.
                std::optional<QString> error;
                try {
                    auto one = pullEntity(name);
                    co_await one;
                } catch (...) {
                    error = currentError();
                }
                if (error)
                    qWarning().noquote() << u"DataSyncService: unified targeted sync "_qs + name + u" failed: "_qs +
                                                *error;
                trace(u"pull.entity_done"_qs, cycleId, name, took.elapsed(), error);
                auto rest = pause(m_wiring.waits.afterEntity);
                co_await rest;
                position += step;
            }
        } else {
            qInfo().noquote() << "DataSyncService: no changes detected — sync complete";
        }
        // Deletions come after the pulls, so that a row one of them has just written can still be
        // removed by the list.
        if (!changes->deletions.empty()) {
            auto applied = applyDeletions(std::move(changes->deletions));
            co_await applied;
        }
        // The last phase is shown at 100 while still syncing; the next report then returns to
        // idle, without phase or error and with the finishing time.
        publish(state, true, u"complete"_qs, 100);
        publish(state, false, std::nullopt, 0, std::nullopt, DateTime::now());
        qInfo().noquote() << u"DataSyncService: full sync complete (unified — %1 entities synced)"_qs.arg(n);
        // The item count here is the number of entity names the server gave, not a number of
        // records.
        trace(u"pull.unified_done"_qs, cycleId, std::nullopt, std::nullopt, std::nullopt, n, json{{"path", "unified"}});
        co_return true;
    } catch (...) {
        failure = currentError();
    }
    qWarning().noquote() << u"DataSyncService: unified pull failed, falling back to legacy: "_qs + *failure;
    trace(u"pull.unified_done"_qs, cycleId, std::nullopt, std::nullopt, failure, std::nullopt,
          json{{"path", "fallback"}});
    // Nothing done so far is undone: the per-entity road starts from its beginning and pulls
    // everything again. If it throws, syncAll handles it.
    auto perEntity = runPerEntity(state);
    co_return co_await perEntity;
}

QCoro::Task<bool> DataSyncService::runPerEntity(SyncStateNotifier &state)
{
    qInfo().noquote() << "DataSyncService: using legacy per-entity sync";
    // One counter serves the whole run and successful steps do not reset it, so hits in different
    // groups add up.
    int rateLimitHits = 0;
    publish(state, true, QString::fromLatin1(profilePhase), 5);
    auto profile = syncCurrentUserProfile();
    co_await profile;

    // Turns a mapper into a step function. The context is created when the step runs, which is
    // when the stop check has to happen, and lives in the coroutine frame because the mapper takes
    // it by reference across suspensions.
    const auto run = [this](EntityMapper pull) {
        return [this, pull]() -> QCoro::Task<void> {
            PullContext ctx = context();
            auto pulled = pull(ctx);
            co_await pulled;
        };
    };
    // The subcategories follow only categories pulled without failure.
    const auto categories = [this]() -> QCoro::Task<void> {
        // Both pulls form one step, so they share a context and are reported once, under the
        // category label. An exception from the first keeps the second from starting.
        PullContext ctx = context();
        auto pulled = EntityMappers::syncCategories(ctx);
        co_await pulled;
        auto children = EntityMappers::syncSubcategories(ctx);
        co_await children;
    };
    // Does the same as run, but for the replaceable pulls. The pointer stays valid because it
    // points into m_wiring, which lives as long as the service.
    const auto mapper = [this](std::function<QCoro::Task<void>(PullContext &)> *pull) {
        return [this, pull]() -> QCoro::Task<void> {
            PullContext ctx = context();
            auto pulled = (*pull)(ctx);
            co_await pulled;
        };
    };
    EntityPulls &pulls = m_wiring.pulls;
    // phase and progress are published before the steps start, name appears in the warnings, and
    // cutOff becomes the published error when runGroup returns false.
    struct Group
    {
        const char *phase;
        int progress;
        const char *name;
        std::vector<Step> steps;
        const char *cutOff;
    };
    // The order matters: contacts and accounts come before products, products before orders, and
    // orders before grn and returns. Groups and steps run strictly one after another, so a new
    // step belongs after whatever its records refer to.
    const std::vector<Group> groups{
        {"master_data",
         15,
         "phase2",
         {{u"role"_qs, [this] { return syncRoles(); }},
          {u"currency"_qs, run(EntityMappers::syncCurrencies)},
          {u"brand"_qs, run(EntityMappers::syncBrands)},
          {u"unit"_qs, run(EntityMappers::syncUnits)},
          {u"unit_conversion"_qs, run(EntityMappers::syncUnitConversions)},
          {u"subscription_type"_qs, run(EntityMappers::syncSubscriptionTypes)},
          {u"tax_config"_qs, run(EntityMappers::syncTaxConfigurations)},
          {u"cost_center"_qs, run(EntityMappers::syncCostCenters)}},
         "Connection lost during master data sync"},
        {"contacts_accounts",
         35,
         "phase3",
         {{u"category"_qs, categories},
          {u"contact"_qs, mapper(&pulls.contacts)},
          {u"account"_qs, mapper(&pulls.accounts)},
          {u"employee_salary"_qs, run(EntityMappers::syncSalaries)},
          {u"attendance"_qs, run(EntityMappers::syncAttendance)},
          {u"payroll"_qs, run(EntityMappers::syncPayroll)}},
         "Connection lost during contacts/accounts sync"},
        {"products",
         55,
         "phase4",
         {{u"product"_qs, mapper(&pulls.products)},
          {u"product_variant"_qs, run(EntityMappers::syncProductVariants)},
          {u"fixed_asset"_qs, run(EntityMappers::syncFixedAssets)},
          {u"partner"_qs, run(EntityMappers::syncPartners)},
          {u"subscription"_qs, run(EntityMappers::syncCustomerSubscriptions)},
          {u"subscription_invoice"_qs, run(EntityMappers::syncSubscriptionInvoices)}},
         "Connection lost during products sync"},
        {"orders",
         72,
         "phase5",
         {{u"order"_qs, run(EntityMappers::syncOrders)},
          {u"purchase_order"_qs, run(EntityMappers::syncPurchaseOrders)},
          {u"stock_take"_qs, run(EntityMappers::syncStockTakes)}},
         "Connection lost during orders sync"},
        {"grn",
         78,
         "phase5b",
         {{u"grn"_qs, run(EntityMappers::syncGoodsReceivedNotes)}},
         "Connection lost during GRN sync"},
        {"returns",
         88,
         "phase6",
         {{u"sales_return"_qs, run(EntityMappers::syncSalesReturns)},
          {u"purchase_return"_qs, run(EntityMappers::syncPurchaseReturns)},
          {u"voucher"_qs, run(EntityMappers::syncVouchers)},
          {u"purchase_invoice"_qs, run(EntityMappers::syncPurchaseInvoices)},
          {u"supplier_payment"_qs, run(EntityMappers::syncSupplierPayments)}},
         "Connection lost during returns/vouchers sync"},
    };

    for (const Group &group : groups) {
        publish(state, true, QString::fromLatin1(group.phase), group.progress);
        auto ran = runGroup(QString::fromLatin1(group.name), group.steps, rateLimitHits);
        // False ends the whole run: later groups are not tried and the deletions are not asked
        // for.
        if (!co_await ran) {
            publish(state, false, std::nullopt, 0, QString::fromLatin1(group.cutOff), DateTime::now());
            co_return false;
        }
    }
    // Without the change query nothing else tells this road what the server deleted.
    auto deletions = pullDeletions();
    // pullDeletions logs its own failures, so the success published next does not depend on it.
    co_await deletions;
    publish(state, false, std::nullopt, 100, std::nullopt, DateTime::now());
    qInfo().noquote() << "DataSyncService: full sync complete";
    co_return true;
}

// True means that every step was tried, not that every step worked, since ordinary failures are
// logged and passed over. False means a lost connection, the last allowed rate limit hit, or
// stop(). steps and rateLimitHits are references into the caller's frame, which has to stay alive
// until this is awaited.
QCoro::Task<bool> DataSyncService::runGroup(QString group, const std::vector<Step> &steps, int &rateLimitHits)
{
    for (const Step &step : steps) {
        if (m_stopped)
            co_return false;
        // Saved for classify, which needs the exception itself, and because the pauses below
        // cannot be awaited inside the handler.
        std::exception_ptr failure;
        try {
            auto logged = withLog(step.label, step.run);
            co_await logged;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            auto rest = pause(m_wiring.waits.afterStep);
            co_await rest;
            continue;
        }
        QString message;
        switch (classify(failure, message)) {
        case StepFailure::connectionLost:
            co_return false;
        case StepFailure::rateLimited: {
            ++rateLimitHits;
            const auto &waits = m_wiring.waits.afterRateLimit;
            // The waiting times are taken in turn, one for each hit. With three entries, hits 1, 2
            // and 3 use entries 0, 1 and 2.
            const std::chrono::milliseconds wait = waits[std::min<std::size_t>(rateLimitHits - 1, waits.size() - 1)];
            qWarning().noquote() << u"DataSyncService: rate limited in %1 (hit #%2), waiting %3s..."_qs.arg(group)
                                        .arg(rateLimitHits)
                                        .arg(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
            // A throwing callback is only logged, so it cannot end the pull or skip the wait that
            // the server asked for with its 429.
            try {
                if (m_wiring.callbacks.onRateLimited && !m_stopped)
                    m_wiring.callbacks.onRateLimited();
            } catch (...) {
                qWarning().noquote() << u"DataSync.notifyRateLimited: failed: "_qs + currentError();
            }
            auto waited = pause(wait);
            co_await waited;
            // Checked after the pause, so the last hit is waited out as well. With three waiting
            // times, the third hit of the run returns false.
            if (rateLimitHits >= int(waits.size()))
                co_return false;
            // The step that was refused is not repeated in this run; the loop goes on with the
            // next one.
            continue;
        }
        case StepFailure::other:
            qWarning().noquote() << u"DataSyncService: error in "_qs + group + u": "_qs + message;
            auto rest = pause(m_wiring.waits.afterStep);
            co_await rest;
            continue;
        }
    }
    co_return true;
}

// Runs one step, reports its outcome through onEntitySynced and passes a thrown failure on to
// runGroup. step is taken by value on purpose: the lambdas are coroutines whose captures live in
// the closure, so this frame has to keep the closure alive until the task ends.
QCoro::Task<void> DataSyncService::withLog(QString label, std::function<QCoro::Task<void>()> step)
{
    // Clears what an earlier pull may have noted, so that it is not charged to this step.
    m_caughtFailure.reset();
    std::exception_ptr failure;
    std::optional<QString> error;
    try {
        auto ran = step();
        co_await ran;
    } catch (...) {
        failure = std::current_exception();
        error = currentError();
    }
    // A thrown error takes precedence. Otherwise a failure the pull handled itself is reported to
    // the callback, yet the step still counts as done for runGroup.
    if (!error)
        error = std::exchange(m_caughtFailure, std::nullopt);
    // Needed when the step both noted a failure and threw, because the exchange above was then
    // skipped.
    m_caughtFailure.reset();
    if (m_wiring.callbacks.onEntitySynced && !m_stopped)
        m_wiring.callbacks.onEntitySynced(label, 0, error);
    // Rethrowing the original pointer keeps the HttpError type, without which classify could not
    // tell a lost connection or a 429 from other failures.
    if (failure)
        std::rethrow_exception(failure);
}

void DataSyncService::noteCaughtFailure(QString error)
{
    // Only the latest note survives: a pull that handles several failures reports the last one.
    m_caughtFailure = std::move(error);
}

// ---- one entity ----

QCoro::Task<void> DataSyncService::syncEntityByName(QString entity)
{
    // The key contains the name, so different entities have different turns. Exceptions from
    // pullEntity reach the caller, while failures that a pull merely noted stay unreported here.
    auto one = m_turns.run(u"entity:"_qs + entity, [this, entity]() -> QCoro::Task<bool> {
        auto pulled = pullEntity(entity);
        co_await pulled;
        co_return true;
    });
    co_await one;
}

QCoro::Task<void> DataSyncService::syncEntityReportingFailures(QString entity)
{
    // A turn of its own: a call joining a plain syncEntityByName would take its silence.
    auto one = m_turns.run(u"reporting:"_qs + entity, [this, entity]() -> QCoro::Task<bool> {
        m_caughtFailure.reset();
        auto pulled = pullEntity(entity);
        co_await pulled;
        // Turns a noted failure into an exception, so the caller learns of it. Only the text
        // survives; a failure that pullEntity throws itself passes through with its own type.
        if (std::optional<QString> caught = std::exchange(m_caughtFailure, std::nullopt))
            throw std::runtime_error(caught->toStdString());
        co_return true;
    });
    co_await one;
}

// Looks for the name first among the wired pulls, then roles, then the table in mappersOf. A name
// found nowhere is logged and not thrown, so an entity this client does not know cannot fail the
// run.
QCoro::Task<void> DataSyncService::pullEntity(QString entity)
{
    EntityPulls &pulls = m_wiring.pulls;
    std::function<QCoro::Task<void>(PullContext &)> *pull = entity == u"products"_qs   ? &pulls.products
                                                            : entity == u"contacts"_qs ? &pulls.contacts
                                                            : entity == u"accounts"_qs ? &pulls.accounts
                                                                                       : nullptr;
    if (pull) {
        PullContext ctx = context();
        auto pulled = (*pull)(ctx);
        co_await pulled;
        co_return;
    }
    // The change query names the roles too; nothing else would refresh them between full pulls.
    if (entity == u"roles"_qs) {
        auto roles = syncRoles();
        co_await roles;
        co_return;
    }
    const std::vector<EntityMapper> mappers = mappersOf(entity);
    if (!mappers.empty()) {
        // All mappers of one name share this context and run in table order; if one throws, those
        // after it are not run.
        PullContext ctx = context();
        for (const EntityMapper mapper : mappers) {
            auto pulled = mapper(ctx);
            co_await pulled;
        }
        co_return;
    }
    qInfo().noquote() << u"DataSyncService: unknown entity \"%1\", skipping"_qs.arg(entity);
}

std::vector<DataSyncService::EntityMapper> DataSyncService::mappersOf(const QString &entity)
{
    using namespace EntityMappers;
    // One name may need several mappers in a fixed order. units and unit_conversions both lead to
    // the same pair, so units arrive before their conversions under either name; when both names
    // are in a change list, the pair runs twice. Singular and plural spellings such as payroll and
    // payrolls share a mapper.
    struct Dispatch
    {
        const char *name;
        std::vector<EntityMapper> mappers;
    };
    // Products, contacts, accounts and roles have pulls of their own; the rest, by name.
    static const std::vector<Dispatch> table{
        {"orders", {syncOrders}},
        {"vouchers", {syncVouchers}},
        {"purchase_orders", {syncPurchaseOrders}},
        {"categories", {syncCategories, syncSubcategories}},
        {"brands", {syncBrands}},
        {"units", {syncUnits, syncUnitConversions}},
        {"unit_conversions", {syncUnits, syncUnitConversions}},
        {"currencies", {syncCurrencies}},
        {"stock_takes", {syncStockTakes}},
        {"fixed_assets", {syncFixedAssets}},
        {"partners", {syncPartners}},
        {"sales_returns", {syncSalesReturns}},
        {"purchase_returns", {syncPurchaseReturns}},
        {"tax_configurations", {syncTaxConfigurations}},
        {"cost_centers", {syncCostCenters}},
        {"product_variants", {syncProductVariants}},
        {"goods_received_notes", {syncGoodsReceivedNotes}},
        {"purchase_invoices", {syncPurchaseInvoices}},
        {"supplier_payments", {syncSupplierPayments}},
        {"attendances", {syncAttendance}},
        {"attendance", {syncAttendance}},
        {"payrolls", {syncPayroll}},
        {"payroll", {syncPayroll}},
        {"employee_salaries", {syncSalaries}},
        {"salaries", {syncSalaries}},
    };
    for (const Dispatch &d : table)
        if (entity == QLatin1String(d.name))
            return d.mappers;
    // The empty list is how pullEntity recognises an unknown name.
    return {};
}

QCoro::Task<void> DataSyncService::syncRoles()
{
    PullContext ctx = context();
    auto roles = RolePull::run(ctx);
    co_await roles;
}

// Failures are logged and go no further, even a refusal by requirePull, so both roads can await
// this without guarding against it.
QCoro::Task<void> DataSyncService::syncCurrentUserProfile()
{
    try {
        requirePull();
        auto asked = m_wiring.client->get(u"/profile"_qs);
        const HttpResponse response = co_await asked;
        const std::optional<json> profile = response.json();
        // A reply that is not a JSON object is dropped without calling back, so onProfileSynced
        // can count on receiving an object.
        if (!profile || !profile->is_object())
            co_return;
        // Checked again after the request, since stop() may have been called while it was under
        // way.
        if (m_wiring.callbacks.onProfileSynced && !m_stopped)
            m_wiring.callbacks.onProfileSynced(*profile);
        qInfo().noquote() << u"DataSyncService: user profile synced (role_id="_qs +
                                 jsonMemberText(*profile, "role_id").value_or(u"null"_qs) + u')';
    } catch (...) {
        qWarning().noquote() << u"DataSyncService: profile sync failed: "_qs + currentError();
    }
}

// ---- deletions ----

QCoro::Task<void> DataSyncService::syncDeletions()
{
    // pullDeletions swallows its failures, so finishing here means that the attempt is over, not
    // that deletions were stored.
    auto deletions = m_turns.run(u"deletions"_qs, [this]() -> QCoro::Task<bool> {
        auto pulled = pullDeletions();
        co_await pulled;
        co_return true;
    });
    co_await deletions;
}

QCoro::Task<void> DataSyncService::pullDeletions()
{
    try {
        requirePull();
        const QString cursorKey = u"deletions"_qs;
        // Without a stored cursor the request carries no since parameter, which asks for the list
        // without a starting point.
        const std::optional<QString> since = SyncTimestamps::get(*m_wiring.preferences, cursorKey);
        auto asked = m_wiring.client->get(since ? PullQuery::path(u"/sync/deletions"_qs, {{u"since"_qs, *since}})
                                                : u"/sync/deletions"_qs);
        const HttpResponse response = co_await asked;
        const std::optional<json> reply = response.json();
        if (!reply || !reply->is_object())
            co_return;
        // The next cursor is the server's own time and not the local clock, so a wrong clock on
        // this machine cannot make later requests skip deletions.
        const std::optional<QString> serverTime = jsonMemberText(*reply, "server_time");
        std::vector<json> entries;
        // An absent or null list counts as empty and is not an error.
        if (const auto listed = reply->find("deletions"); listed != reply->end() && !listed->is_null()) {
            if (!listed->is_array())
                throw std::runtime_error("\"deletions\" is not a list");
            for (const json &entry : *listed) {
                // One malformed entry rejects the whole reply before anything is written, and the
                // cursor stays where it was.
                if (!entry.is_object())
                    throw std::runtime_error("a deletion entry is not an object");
                entries.push_back(entry);
            }
        }
        // Stays false when the list is empty, so a reply without deletions still moves the cursor
        // on.
        bool refused = false;
        if (!entries.empty()) {
            // The lambda owns its copy of the list, so it does not depend on entries while the
            // transaction runs. If the transaction throws, the handler below is reached before the
            // cursor is touched, and the next call asks for the same span again.
            auto applying = m_db.transaction([deletions = listedDeletions(entries)](SqlConnection &conn) {
                return ServerDeletions::applyList(conn, deletions);
            });
            const ServerDeletions::Applied applied = co_await applying;
            refused = applied.refused;
        }
        // A refused list is asked for again: the cursor moves only past what was stored.
        if (serverTime && !refused)
            SyncTimestamps::touch(*m_wiring.preferences, cursorKey, *serverTime);
        if (refused)
            co_return;
        if (!entries.empty())
            qInfo().noquote() << u"DataSyncService: processed %1 server deletions"_qs.arg(entries.size());
    } catch (...) {
        qWarning().noquote() << u"DataSyncService: deletion sync failed: "_qs + currentError();
    }
}

QCoro::Task<void> DataSyncService::deleteLocalByServerId(QString entityType, QString serverId)
{
    // A failure is only logged, so the caller cannot tell from the finished task whether the row
    // was deleted.
    try {
        auto deleted = m_db.transaction(
            [entityType, serverId](SqlConnection &conn) { ServerDeletions::deleteLocal(conn, entityType, serverId); });
        co_await deleted;
    } catch (...) {
        qWarning().noquote() << u"DataSyncService: failed to delete "_qs + entityType + u'/' + serverId + u": "_qs +
                                    currentError();
    }
}

QCoro::Task<void> DataSyncService::applyDeletions(std::vector<json> deletions)
{
    // The handler here matters to runAll: a failure that escaped would be taken for a failed
    // unified pull and start the whole per-entity road. The cursor of pullDeletions is left alone,
    // because this list came with the change query.
    try {
        auto applying = m_db.transaction([listed = listedDeletions(deletions)](SqlConnection &conn) {
            return ServerDeletions::applyList(conn, listed);
        });
        co_await applying;
    } catch (...) {
        qWarning().noquote() << u"DataSyncService: deletion sync failed: "_qs + currentError();
    }
}

// ---- rejections ----

QCoro::Task<void> DataSyncService::rollbackRejectedEntity(QString entityType, QString localId)
{
    // Nothing is caught here, so unlike in markEntityRejected a failure reaches the caller.
    auto rolledBack = RejectedRollback::run(m_db, std::move(entityType), std::move(localId));
    co_await rolledBack;
}

QCoro::Task<void> DataSyncService::markEntityRejected(QString entityType, QString localId, QString reason,
                                                      int httpStatus)
{
    // SQL placeholders cannot stand for a table name, so it is joined into the statement below. It
    // comes from the known tables and never from the raw entityType.
    const std::optional<QString> table = rejectionTableFor(entityType);
    if (!table) {
        qInfo().noquote() << u"DataSyncService: markEntityRejected: no table for "_qs + entityType;
        co_return;
    }
    const qint64 rejectedAt = QDateTime::currentMSecsSinceEpoch();
    // A status of 0 or less means there is no HTTP answer to quote. For example 422 with the
    // reason "Duplicate" is stored as "HTTP 422: Duplicate", while status 0 stores just
    // "Duplicate".
    const QString storedReason =
        httpStatus > 0 ? u"HTTP "_qs + QString::number(httpStatus) + u": "_qs + reason : reason;

    std::optional<QString> failure;
    try {
        // The rejection columns are added by the migration and have no typed form; the table is
        // announced so that lists reading it show the mark at once.
        // A named task: GCC 12 mishandles temporaries in a co_await expression.
        QCoro::Task<int> update =
            m_db.rawExecute(u"UPDATE "_qs + *table + u" SET rejected_at = ?, rejection_reason = ? WHERE id = ?"_qs,
                            SqlArgs{rejectedAt, storedReason, localId}, QStringList{*table});
        co_await std::move(update);
    } catch (...) {
        failure = currentError();
    }
    // The failure ends with this warning and the method returns normally, so a caller cannot rely
    // on the mark having been written.
    if (failure) {
        qWarning().noquote() << u"DataSyncService: markEntityRejected "_qs + entityType + u"/"_qs + localId +
                                    u" failed: "_qs + *failure;
        co_return;
    }
    qInfo().noquote() << u"DataSyncService: marked "_qs + entityType + u"/"_qs + localId + u" REJECTED ("_qs +
                             storedReason + u")"_qs;
}
