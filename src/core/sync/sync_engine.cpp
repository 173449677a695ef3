/*
 * Moves queued local changes to the server and server changes into the local database. A full
 * cycle pushes, pulls, pushes again and then reads the server's change marker; a poll timer asks
 * for that marker and starts a targeted or full sync when it differs. Pushes go through
 * pushPending, which lets one pass run at a time: the pass claims rows, sends them batched or
 * singly, settles each outcome and releases what is left. The pause count, rate limit, cooldown
 * and cycle flag decide what may start, and are tested again after waits.
 */
#include "core/sync/sync_engine.h"

#include "core/api/http_client.h"
#include "core/api/http_error.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/sync/batch_pusher.h"
#include "core/sync/data_integrity_sweep.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/debug/sync_activity_notifier.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/push_context.h"
#include "core/sync/push_failures.h"
#include "core/sync/push_request.h"
#include "core/sync/push_trace.h"
#include "core/sync/server_id_extraction_exception.h"
#include "core/sync/server_id_write_back.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_state.h"
#include "core/sync/sync_timestamps.h"
#include "core/sync/synced_marks.h"
#include "core/sync/web_socket_service.h"
#include "core/utils/connectivity_monitor.h"
#include "core/utils/current_error.h"
#include "core/utils/json_text.h"
#include "sync_queue_table.h"

#include <QCoroSignal>
#include <QDebug>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QUuid>
#include <qcorotimer.h>

#include <algorithm>

using json = nlohmann::ordered_json;

namespace {

const QSet<QString> &batchableTypes()
{
    static const QSet<QString> types = {u"product"_qs,         u"category"_qs, u"brand"_qs, u"unit"_qs,
                                        u"product_variant"_qs, u"refund"_qs,   u"grn"_qs};
    return types;
}

// Creations alone qualify: an update or deletion of the same types stays out of the batch list in
// sendClaimed.
bool isBatchable(const SyncQueueData &row)
{
    return row.operation == u"create" && batchableTypes().contains(row.entityType);
}

std::string str(const QString &s)
{
    return s.toStdString();
}

// A missing member and one of another type both give nothing, so a quantity sent as the text "5"
// is ignored, not converted.
std::optional<double> jsonNumber(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// The quantity the server counted after a stock adjustment, where its reply gives one.
std::optional<double> countedStock(const json &reply)
{
    if (!reply.is_object())
        return std::nullopt;
    // A top-level number wins over the nested product: {"quantity": 7, "product": {"quantity": 9}}
    // gives 7. A count of 0 is a result and ends the search, because the optional is tested and
    // not the number in it.
    std::optional<double> quantity = jsonNumber(reply, "new_quantity");
    if (!quantity)
        quantity = jsonNumber(reply, "quantity");
    if (!quantity) {
        const auto product = reply.find("product");
        if (product != reply.end() && product->is_object())
            quantity = jsonNumber(*product, "quantity");
    }
    return quantity;
}

} // namespace

// Overwrites the local quantity with the server's count, for stock adjustments only, whose
// entityId is used as the product's id. It runs on the caller's connection, so in pushInline it
// commits or fails together with the end of the queue row. Returns the quantity written, or
// nothing when the reply holds no count.
std::optional<double> SyncEngine::correctStock(SqlConnection &c, const SyncQueueData &row, const json &reply,
                                               qint64 nowSeconds)
{
    if (row.entityType != u"stock_adjustment")
        return std::nullopt;
    const std::optional<double> stock = countedStock(reply);
    if (!stock)
        return std::nullopt;
    c.execute(u"UPDATE products SET quantity = ?, last_synced = ? WHERE id = ?"_qs, {*stock, nowSeconds, row.entityId});
    // The update is raw SQL, so the changed table is announced by hand.
    c.markTablesChanged({u"products"_qs});
    return stock;
}

SyncEngine::SyncEngine(AppScope &scope, QObject *parent) : SyncEngine(scope, Timing(), &DateTime::now, parent) {}

// Timing and clock come from the caller, so the rate limit, the cooldown and row ages follow the
// supplied clock and not the system's.
SyncEngine::SyncEngine(AppScope &scope, Timing timing, std::function<DateTime()> clock, QObject *parent)
    : QObject(parent), m_scope(scope), m_timing(std::move(timing)), m_clock(std::move(clock))
{
    m_pollTimer = new QTimer(this);
    // The timer fires once and pollStep arms it again when it ends, with the interval as it stands
    // by then. A repeating timer could put a new question while the last one was still open.
    m_pollTimer->setSingleShot(true);
    connect(m_pollTimer, &QTimer::timeout, this, [this] {
        // The pointer is a parameter and not a capture: a coroutine keeps its parameters in its
        // own frame, while captures live in the lambda object, which is gone once this statement
        // ends. The other detached tasks here follow the same rule.
        [](QPointer<SyncEngine> self) -> QCoro::Task<void> {
            // The task gets a name before it is awaited, here and throughout the engine, because
            // GCC 12 destroys a temporary of a co_await expression twice.
            auto step = self->pollStep();
            co_await step;
        }(QPointer<SyncEngine>(this));
    });
    m_lostRetryTimer = new QTimer(this);
    m_lostRetryTimer->setSingleShot(true);
    connect(m_lostRetryTimer, &QTimer::timeout, this, [this] {
        // Held back, not dropped: the pass comes once the engine may push again.
        if (isPaused() || isRateLimited()) {
            // m_lostPasses is not raised, as no pass was tried, so being held back does not
            // lengthen the delay.
            m_lostRetryTimer->start(reconnectDelay(m_timing.reconnectUnit, m_timing.maxReconnectUnits, m_lostPasses));
            return;
        }
        requestPush();
    });
    // For the life of the engine: coming back online starts a cycle.
    connect(&m_scope.connectivityMonitor(), &ConnectivityMonitor::changed, this, &SyncEngine::onConnectivity);
}

SyncEngine::~SyncEngine() = default;

void SyncEngine::pause()
{
    // Holders are counted, so two pause() calls need two resume() calls before work starts again.
    // A pause keeps new cycles and passes from starting; a pass already sending rows goes on to
    // its end.
    if (m_pauseHolders++ == 0)
        qInfo().noquote() << "SyncEngine: PAUSED (checkout active)";
}

void SyncEngine::resume()
{
    // A resume() without a matching pause() is ignored; otherwise the count would drop below zero
    // and the next pause() would be lost.
    if (m_pauseHolders == 0)
        return;
    if (--m_pauseHolders == 0)
        qInfo().noquote() << "SyncEngine: RESUMED (checkout done)";
}

void SyncEngine::notifyRateLimited()
{
    // n is the count before this limit, so the first pause lasts rateLimitMinSeconds, the second
    // twice that and the third four times, until rateLimitMaxSeconds caps it. The shift stops at
    // 8, a factor of 256, so that a long run of limits cannot overflow it.
    const int n = m_rateLimitCount++;
    const qint64 seconds =
        std::clamp<qint64>(qint64(rateLimitMinSeconds) << std::min(n, 8), rateLimitMinSeconds, rateLimitMaxSeconds);
    m_rateLimitedUntil = m_clock().addSecs(seconds);
    qInfo().noquote() << u"SyncEngine: rate limited — pausing all sync for %1s (consecutive: %2)"_qs.arg(seconds).arg(
        m_rateLimitCount);
}

bool SyncEngine::isRateLimited() const
{
    // The limit runs out by itself when the clock reaches the stored moment. The count stays until
    // clearRateLimit, so a further limit before then pauses for longer.
    return m_rateLimitedUntil && m_clock() < *m_rateLimitedUntil;
}

void SyncEngine::clearRateLimit()
{
    m_rateLimitCount = 0;
    m_rateLimitedUntil.reset();
}

void SyncEngine::onEnqueued()
{
    // The monitor is passed beside the pointer so that the first step needs nothing from the
    // engine. After the await the engine may be gone, hence the test of self before anything else.
    [](QPointer<SyncEngine> self, ConnectivityMonitor &monitor) -> QCoro::Task<void> {
        auto asked = monitor.isOnline();
        const bool online = co_await asked;
        // A pass under way may have claimed before this change: the push asked for here follows it.
        if (!self || !online || self->isPaused() || self->isRateLimited())
            co_return;
        // The engine is the timer's context object, so the callback is dropped if the engine is
        // destroyed first and self needs no test inside it. requestPush checks pause and rate
        // limit again when the delay is over.
        QTimer::singleShot(self->m_timing.afterEnqueue, self.data(), [self] { self->requestPush(); });
    }(QPointer<SyncEngine>(this), m_scope.connectivityMonitor());
}

void SyncEngine::onConnectivity(bool online)
{
    // Going offline only sets the flag; work starts on the first online report after it. Repeated
    // online reports with the flag clear do nothing.
    if (!online) {
        m_wasOffline = true;
        return;
    }
    if (!m_wasOffline)
        return;
    // A report that finds a cycle running leaves the flag set: the next online report tries again.
    const bool cycleMayFollow = !m_cycleRunning;
    if (cycleMayFollow)
        m_wasOffline = false;
    // What waits in the queue goes shortly after, whether or not a cycle may run: the cooldown
    // and a running cycle hold back the cycle, never the changes.
    QTimer::singleShot(m_timing.afterOnline, this, [this, cycleMayFollow] {
        // The conditions are tested again because a cycle or a rate limit may have begun during
        // the delay. Whatever forbids the cycle leads to requestPush, which makes its own checks.
        if (cycleMayFollow && !m_cycleRunning && !isRateLimited() && cooldownOver())
            requestFullSync();
        else
            requestPush();
    });
}

// Whole seconds, cut down: 59.9 seconds count as 59. The 0 given before any cycle has ended does
// not block the first one, since cooldownOver returns true before it asks for this value.
qint64 SyncEngine::secondsSinceLastCycle() const
{
    if (!m_lastCycleEnd)
        return 0;
    return (m_clock().micros() - m_lastCycleEnd->micros()) / 1000000;
}

// Lower-casing makes two spellings of one domain the same sign-in. Only the tenant is compared, so
// another user of the same tenant shares its cooldown.
QString SyncEngine::currentSignIn() const
{
    const AuthState auth = m_scope.authNotifier().state();
    return auth.isSignedIn() ? auth.tenantDomain.value_or(QString()).toLower() : QString();
}

bool SyncEngine::cooldownOver() const
{
    // The cooldown keeps cycles of one sign-in apart; a new sign-in's first cycle is never
    // held back by the cycle of the state before it (a signed-out start-up above all).
    if (!m_lastCycleEnd || currentSignIn() != m_lastCycleSignIn)
        return true;
    return secondsSinceLastCycle() >= cooldownSeconds;
}

// A cycle id is passed only for a cycle that had already begun; the refusals at the top of
// fullSync happen before an id exists.
void SyncEngine::traceSkipped(const QString &reason, json extra, std::optional<QString> cycleId)
{
    SyncTraceEvent event;
    event.event = u"cycle.skipped"_qs;
    event.cycleId = std::move(cycleId);
    json fields = json::object();
    fields["reason"] = str(reason);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        fields[it.key()] = it.value();
    event.extra = std::move(fields);
    m_scope.syncTrace().log(std::move(event));
}

void SyncEngine::requestFullSync()
{
    qInfo().noquote() << "SyncEngine: full sync requested";
    // Nobody waits for this task, so an error that fullSync rethrows is logged here, where it
    // would otherwise go unnoticed.
    [](QPointer<SyncEngine> self) -> QCoro::Task<void> {
        try {
            auto cycle = self->fullSync();
            co_await cycle;
        } catch (const std::exception &e) {
            qWarning().noquote() << u"SyncEngine: fullSync error: "_qs + QString::fromUtf8(e.what());
        }
    }(QPointer<SyncEngine>(this));
}

// Runs one cycle, or refuses it before any state has changed. An error from a push is held until
// flag, cooldown and trace are back in order and is then rethrown to the caller. Pull errors do
// not arrive here, as pullFromServer logs them itself, and so the second push still takes place.
QCoro::Task<void> SyncEngine::fullSync()
{
    // A refused cycle is traced with its reason and still ends, for those who wait for it.
    const auto refuse = [this](const QString &reason, json extra = json::object()) {
        traceSkipped(reason, std::move(extra));
        emit fullSyncFinished();
    };
    if (m_cycleRunning) {
        refuse(u"already_running"_qs);
        co_return;
    }
    if (isPaused()) {
        qInfo().noquote() << "SyncEngine: fullSync skipped — paused (checkout active)";
        refuse(u"paused"_qs);
        co_return;
    }
    if (isRateLimited()) {
        const QString until = m_rateLimitedUntil->toString();
        qInfo().noquote() << u"SyncEngine: fullSync skipped — rate limited until "_qs + until;
        refuse(u"rate_limited"_qs, json{{"until", str(until)}});
        co_return;
    }
    if (!cooldownOver()) {
        const qint64 since = secondsSinceLastCycle();
        qInfo().noquote() << u"SyncEngine: fullSync skipped — cooldown active (last sync %1s ago)"_qs.arg(since);
        refuse(u"cooldown"_qs, json{{"since_last_s", since}});
        co_return;
    }

    // Set before the first co_await: no other caller can get between the checks above and this
    // line, so two cycles cannot both pass them.
    m_cycleRunning = true;
    // Without the stored ETag the next poll sends no If-None-Match, so the server gives the marker
    // itself, to be compared with the one readLastChange stores.
    m_pollEtag.reset();
    m_cycleId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QElapsedTimer started;
    started.start();
    traceCycleEvent(u"cycle.start"_qs);

    std::exception_ptr failure;
    const QString signIn = currentSignIn();
    try {
        const AuthState auth = m_scope.authNotifier().state();
        if (auth.isSignedIn()) {
            auto first = pushPending();
            co_await first;
            auto pull = pullFromServer();
            co_await pull;
            // The pull may have brought the records that rows skipped by the first push were
            // waiting for, so the queue is gone through once more.
            auto second = pushPending();
            co_await second;
            // Read after the second push: a marker taken earlier would not cover what this cycle
            // itself sent, and the next poll could answer the engine's own changes with another
            // sync.
            auto snapshot = readLastChange();
            co_await snapshot;
            clearRateLimit();
            // After this task, on its own: the channel never holds the cycle up.
            QTimer::singleShot(0, this, [this] {
                [](QPointer<SyncEngine> self) -> QCoro::Task<void> {
                    auto attempt = self->tryWebSocketConnection();
                    co_await attempt;
                }(QPointer<SyncEngine>(this));
            });
        } else {
            traceSkipped(u"unauthenticated"_qs, json::object(), m_cycleId);
        }
    } catch (...) {
        failure = std::current_exception();
    }

    m_cycleRunning = false;
    // A failed cycle starts the cooldown too; one without a sign-in holds back only the cycles
    // of that same state (see cooldownOver).
    m_lastCycleEnd = m_clock();
    // The sign-in was read before the awaits, so the cooldown belongs to the tenant the cycle
    // began with, even if the user changed meanwhile.
    m_lastCycleSignIn = signIn;
    traceCycleEvent(u"cycle.end"_qs, started.elapsed());
    m_cycleId.reset();
    // Emitted once the engine's state is settled, since directly connected slots run inside the
    // emit and may query it. It comes before the rethrow, so those who wait are woken after a
    // failed cycle too.
    emit fullSyncFinished();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SyncEngine::readLastChange()
{
    // The marker changes only on a 200 reply with a JSON object. Any other reply or a logged error
    // leaves the old one in place and does not fail the cycle.
    try {
        const std::shared_ptr<HttpClient> client = m_scope.tenantHttpClient();
        auto sent = client->get(u"/sync/last-change"_qs);
        const HttpResponse reply = co_await sent;
        const std::optional<json> body = reply.json();
        if (reply.status == 200 && body && body->is_object())
            m_lastChange = jsonMemberText(*body, "last_change");
    } catch (const std::exception &e) {
        qWarning().noquote() << u"SyncEngine: last-change snapshot failed: "_qs + QString::fromUtf8(e.what());
    }
}

QCoro::Task<void> SyncEngine::tryWebSocketConnection()
{
    // The channel is an extra: errors end here in the log, and polling does not depend on it.
    try {
        const AuthState auth = m_scope.authNotifier().state();
        if (!auth.isSignedIn())
            co_return;
        const QString domain = *auth.tenantDomain;
        WebSocketService &channel = m_scope.webSocketService();
        auto checked = channel.checkFeatureFlag(domain);
        const bool enabled = co_await checked;
        if (!enabled) {
            qInfo().noquote() << "SyncEngine: WebSocket not enabled for this tenant";
            co_return;
        }
        // The sign-in may have moved on while the server was asked; the old tenant's channel
        // must not open for the new one.
        const AuthState now = m_scope.authNotifier().state();
        if (!now.isSignedIn() || now.tenantDomain != domain)
            co_return;
        // The second argument is the part of the domain before its first dot: "a.b.c" gives "a".
        channel.connect(domain, domain.section(u'.', 0, 0));
        qInfo().noquote() << "SyncEngine: WebSocket connection initiated";
    } catch (const std::exception &e) {
        qWarning().noquote() << u"SyncEngine: WebSocket setup failed (non-fatal): "_qs + QString::fromUtf8(e.what());
    }
}

QCoro::Task<void> SyncEngine::pullFromServer()
{
    // A second caller returns at once; it does not wait for the pull that is under way.
    if (m_pulling)
        co_return;
    m_pulling = true;
    QElapsedTimer started;
    started.start();
    traceCycleEvent(u"pull.start"_qs);
    std::optional<QString> error;
    // Errors are caught, not passed on, so that m_pulling is cleared below. Left set, it would
    // turn each later pull away.
    try {
        const AuthState auth = m_scope.authNotifier().state();
        if (auth.isSignedIn()) {
            const std::shared_ptr<DataSyncService> pull = m_scope.dataSyncService();
            auto all = pull->syncAll(m_cycleId, m_scope.syncState(), *auth.tenantDomain);
            co_await all;
        }
    } catch (...) {
        error = currentError();
    }
    if (error) {
        qWarning().noquote() << u"SyncEngine.pullFromServer error: "_qs + *error;
        traceCycleEvent(u"pull.done"_qs, std::nullopt, error);
    }
    m_pulling = false;
    traceCycleEvent(u"pull.done"_qs, started.elapsed());
}

void SyncEngine::traceCycleEvent(const QString &name, std::optional<qint64> durationMs, std::optional<QString> error)
{
    SyncTraceEvent event;
    event.event = name;
    event.cycleId = m_cycleId;
    event.durationMs = durationMs;
    event.error = std::move(error);
    m_scope.syncTrace().log(std::move(event));
}

// Pulls one entity and logs its failure under the caller's prefix. Because the error stops here,
// one failing entity does not end the loop in targetedSync.
QCoro::Task<void> SyncEngine::pullEntity(QString entity, QString errorPrefix)
{
    try {
        const std::shared_ptr<DataSyncService> pull = m_scope.dataSyncService();
        auto one = pull->syncEntityByName(entity);
        co_await one;
    } catch (const std::exception &) {
        qWarning().noquote() << errorPrefix + entity + u": "_qs + currentError();
    }
}

QCoro::Task<void> SyncEngine::syncEntityByName(QString entity)
{
    // A request that comes while the engine is paused or rate limited is dropped, not kept for
    // later. The cycle flag is neither tested nor set, so this pull may run beside a cycle.
    if (isPaused() || isRateLimited())
        co_return;
    auto one = pullEntity(entity, u"SyncEngine: WebSocket entity sync error for "_qs);
    co_await one;
}

void SyncEngine::startPeriodicSync(int initialIntervalSeconds)
{
    m_pollTimer->stop();
    m_pollActive = true;
    // Starting and stopping both raise the generation. A sweep or poll that began under an older
    // number sees the difference after its await and schedules nothing. m_pollActive alone would
    // not do: after a stop and a new start it is true again.
    const quint64 generation = ++m_pollGeneration;
    m_pollInterval = std::clamp(initialIntervalSeconds, minPollSeconds, maxPollSeconds);
    [](QPointer<SyncEngine> self, quint64 generation) -> QCoro::Task<void> {
        // The integrity sweep runs to its end before the first poll is scheduled, so the first
        // question comes one full interval after it.
        auto sweep = DataIntegritySweep::run(self->m_scope.appDatabase());
        co_await sweep;
        // Stopped or started again meanwhile: that call decides.
        if (!self || !self->m_pollActive || self->m_pollGeneration != generation)
            co_return;
        self->scheduleNextPoll();
        qInfo().noquote() << u"SyncEngine: adaptive change detection started (%1s)"_qs.arg(self->m_pollInterval);
    }(QPointer<SyncEngine>(this), generation);
}

void SyncEngine::stopPeriodicSync()
{
    m_pollTimer->stop();
    m_pollActive = false;
    ++m_pollGeneration;
    qInfo().noquote() << "SyncEngine: change detection stopped";
}

void SyncEngine::scheduleNextPoll()
{
    // Starting a running QTimer restarts it, so a second call moves the pending poll and does not
    // add another. pollSecond is the length of one interval second: at 10 ms, an interval of 30
    // waits 300 ms, while the signal still reports 30.
    m_pollTimer->start(m_timing.pollSecond * m_pollInterval);
    emit nextPollScheduled(m_pollInterval);
}

void SyncEngine::backOffPoll()
{
    // An unchanged server is asked ever less often: 30 becomes 60, then 120, until maxPollSeconds.
    // askServerForChanges returns to the minimum when the marker moves.
    m_pollInterval = std::clamp(m_pollInterval * 2, minPollSeconds, maxPollSeconds);
}

// One turn of the poll. While paused it asks nothing but keeps the timer going, so polling resumes
// by itself after the pause.
QCoro::Task<void> SyncEngine::pollStep()
{
    const quint64 generation = m_pollGeneration;
    if (isPaused()) {
        if (m_pollActive)
            scheduleNextPoll();
        co_return;
    }
    auto asked = m_scope.connectivityMonitor().isOnline();
    const bool online = co_await asked;
    // If any of these conditions fails, the turn ends without a question and the interval stays as
    // it is.
    if (online && !m_cycleRunning && !isRateLimited() && cooldownOver()) {
        try {
            auto ask = askServerForChanges();
            co_await ask;
        } catch (const std::exception &e) {
            // The interval stays; the next question tries again.
            qDebug().noquote() << u"SyncEngine: change poll failed: "_qs + QString::fromUtf8(e.what());
        }
    }
    // A stop or restart during the awaits has raised the generation; this older turn must then
    // leave the timer alone, or it would shift the newer schedule.
    if (m_pollActive && m_pollGeneration == generation)
        scheduleNextPoll();
}

QCoro::Task<void> SyncEngine::askServerForChanges()
{
    HttpRequest request = HttpRequest::get(u"/sync/last-change"_qs);
    // With the last ETag the server can answer 304 when nothing has changed, which is handled
    // below as a reason to back off.
    if (m_pollEtag)
        request.setHeader("If-None-Match", *m_pollEtag);
    const std::shared_ptr<HttpClient> client = m_scope.tenantHttpClient();
    std::optional<HttpResponse> reply;
    // The client may throw for a 304, so the reply can arrive as a value or inside the exception.
    // Both end up in reply, and only real errors and lost connections go on to pollStep.
    try {
        auto sent = client->send(std::move(request));
        reply = co_await sent;
    } catch (const HttpError &e) {
        // Every status below 400 is an answer here; 304 above all.
        if (!e.response() || e.response()->status >= 400)
            throw;
        reply = e.response();
    }
    if (reply->status == 304) {
        backOffPoll();
        co_return;
    }
    const std::optional<json> body = reply->json();
    if (reply->status != 200 || !body || !body->is_object())
        co_return;
    const QByteArray etag = reply->header("etag");
    // The ETag is kept only from a usable 200 reply. A reply without the header clears it, so a
    // stale tag is not sent with the next question.
    m_pollEtag = etag.isEmpty() ? std::nullopt : std::optional<QByteArray>(etag);
    const std::optional<QString> marker = jsonMemberText(*body, "last_change");
    // A reply without a marker counts as unchanged, since it gives nothing to compare.
    if (!marker || marker == m_lastChange) {
        backOffPoll();
        co_return;
    }
    qInfo().noquote() << "SyncEngine: server changed → targeted sync (interval reset to 30s)";
    m_lastChange = marker;
    m_pollInterval = minPollSeconds;
    const auto changes = body->find("changes");
    // A map of changed entities allows pulling just those; without one the whole cycle runs.
    // targetedSync sets no cycle end, so it starts no cooldown, while fullSync does and reads the
    // marker again.
    if (changes != body->end() && changes->is_object()) {
        auto targeted = targetedSync(*changes);
        co_await targeted;
    } else {
        auto cycle = fullSync();
        co_await cycle;
    }
}

// Pushes, pulls the entities whose change time is newer than their cursor, syncs deletions and
// pushes again. It shares m_cycleRunning with fullSync, so the two exclude each other, but it
// emits no fullSyncFinished.
QCoro::Task<void> SyncEngine::targetedSync(json changes)
{
    if (m_cycleRunning)
        co_return;
    m_cycleRunning = true;
    // The guard clears the flag on each way out, early returns and exceptions included. A flag
    // left set would block all later cycles.
    const auto done = qScopeGuard([this] { m_cycleRunning = false; });
    if (!m_scope.authNotifier().state().isSignedIn())
        co_return;

    auto first = pushPending();
    co_await first;
    SyncStateNotifier &progress = m_scope.syncState();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const std::optional<QString> changedAt = it->is_null() ? std::nullopt : std::optional(jsonText(*it));
        if (!changedAt)
            continue;
        const QString name = QString::fromStdString(it.key());
        // An entity without a cursor is pulled whatever its change time. Equal texts count as up
        // to date; only a later one leads to a pull.
        const std::optional<QString> cursor = SyncTimestamps::get(m_scope.preferences(), name);
        // Texts of one format order like their times.
        if (cursor && !(*changedAt > *cursor))
            continue;
        qInfo().noquote() << u"SyncEngine: entity \"%1\" changed → syncing"_qs.arg(name);
        // The state is read, altered and set again, so that the fields not named here keep their
        // values.
        SyncState running = progress.state();
        running.isSyncing = true;
        running.currentPhase = name;
        running.progress = 0;
        progress.set(std::move(running));
        auto one = pullEntity(name, u"SyncEngine: targeted sync error for "_qs);
        co_await one;
    }
    // Deletions are asked for even when no entity was pulled. A failure is only logged, so the
    // second push still runs and the progress below still leaves its syncing state.
    try {
        const std::shared_ptr<DataSyncService> pull = m_scope.dataSyncService();
        auto deletions = pull->syncDeletions();
        co_await deletions;
    } catch (const std::exception &) {
        qWarning().noquote() << u"SyncEngine: deletion sync error: "_qs + currentError();
    }
    auto second = pushPending();
    co_await second;
    SyncState ended = progress.state();
    ended.isSyncing = false;
    ended.progress = 100;
    ended.lastSyncTime = m_clock();
    progress.set(std::move(ended));
}

QCoro::Task<void> SyncEngine::wait(std::chrono::milliseconds ms)
{
    // A wait function given in the timing replaces the real sleep, so a backoff can pass without
    // real time going by.
    if (m_timing.wait) {
        auto injected = m_timing.wait(ms);
        co_await injected;
        co_return;
    }
    auto slept = QCoro::sleepFor(ms);
    co_await slept;
}

qint64 SyncEngine::ageSeconds(const SyncQueueData &row) const
{
    // Age counts from the row's creation and not from its last attempt, so retries do not lengthen
    // the time a row may wait for a reference.
    return m_clock().toUnixSeconds() - row.createdAt.toUnixSeconds();
}

QCoro::Task<void> SyncEngine::pushPending()
{
    // Any pass that starts from now on sees every change queued before this call. Callers that
    // arrive during one pass share the one pass after it.
    const quint64 covering = m_passesStarted + 1;
    // Say pass 5 runs when two callers arrive: both need pass 6. When 5 ends, the first starts
    // pass 6; the second finds m_pushing set again, waits once more, then sees 6 started and
    // returns without a seventh. One signal wakes several waiters, so this must be a loop and not
    // a single test.
    while (m_pushing) {
        auto ended = qCoro(this, &SyncEngine::pushFinished);
        co_await ended;
    }
    if (m_passesStarted >= covering || isPaused())
        co_return;
    m_pushing = true;
    ++m_passesStarted;
    bool lost = false;
    // A guard, so that a pass that throws also frees m_pushing; otherwise later callers would wait
    // for ever. The signal comes last because it wakes those callers, and one of them may start
    // the next pass straight away.
    const auto done = qScopeGuard([this, &lost] {
        m_pushing = false;
        afterPass(lost);
        emit pushFinished();
    });
    auto pass = runPass();
    lost = co_await pass;
}

void SyncEngine::requestPush()
{
    // A request held back here is dropped, but its rows stay in the queue for a later pass.
    // pushPending itself tests only the pause, so the rate limit has to be tested here.
    if (isPaused() || isRateLimited())
        return;
    [](QPointer<SyncEngine> self) -> QCoro::Task<void> {
        try {
            QCoro::Task<void> pass = self->pushPending();
            co_await pass;
        } catch (const std::exception &e) {
            qWarning().noquote() << u"SyncEngine: push error: "_qs + QString::fromUtf8(e.what());
        }
    }(QPointer<SyncEngine>(this));
}

void SyncEngine::afterPass(bool connectionLost)
{
    // A pass that kept its connection ends the series: the count starts again from zero, and a
    // retry still pending is cancelled.
    if (!connectionLost) {
        m_lostPasses = 0;
        m_lostRetryTimer->stop();
        return;
    }
    // The server or the link may be back in seconds: waiting for the next periodic trigger
    // would hold the changes for minutes while the channel stays up.
    ++m_lostPasses;
    const std::chrono::milliseconds delay =
        reconnectDelay(m_timing.reconnectUnit, m_timing.maxReconnectUnits, m_lostPasses);
    qInfo().noquote() << u"SyncEngine: connection lost during the push — next pass in %1 ms (attempt %2)"_qs
                             .arg(delay.count())
                             .arg(m_lostPasses);
    m_lostRetryTimer->start(delay);
}

// Prepares the queue, claims the tenant's rows, has them sent, then releases and reports them. The
// result is true only when the connection was lost, which makes afterPass set the retry timer.
QCoro::Task<bool> SyncEngine::runPass()
{
    SyncQueueDao &queue = m_scope.syncQueueDao();
    AppDatabase &db = m_scope.appDatabase();
    // The client and the tenant are read together: the rows claimed below are this tenant's
    // and go to this tenant's server, whatever happens to the sign-in meanwhile.
    const QString tenant = queue.currentTenant();
    // Held for the pass: a change of sign-in makes a new one meanwhile.
    const std::shared_ptr<DataSyncService> pull = m_scope.dataSyncService();
    // The pass reports back through this context: connectionLost, set while sending, becomes the
    // result below, and the callback lets the push helpers raise the engine's own rate limit.
    PushContext ctx{db,        queue,       m_scope.tenantHttpClient(),     *pull, m_scope.syncTrace(),
                    m_cycleId, m_batchPush, [this] { notifyRateLimited(); }};

    // Rows an earlier process left "in_progress" cannot be on their way any more: the first pass
    // takes every one of them back at once instead of waiting for them to age.
    auto orphanReset = queue.resetOrphanedInProgress(m_orphansTaken ? SyncQueueDao::orphanAgeSeconds : 0);
    const int orphans = co_await orphanReset;
    // Set only after the reset has succeeded. If it throws, the next pass again takes back rows of
    // any age.
    m_orphansTaken = true;
    if (orphans > 0) {
        qInfo().noquote() << u"SyncEngine: reset %1 orphaned in_progress items"_qs.arg(orphans);
        SyncTraceEvent event;
        event.event = u"push.orphan_reset"_qs;
        event.cycleId = m_cycleId;
        event.itemCount = orphans;
        ctx.trace.log(std::move(event));
    }
    auto rollingBack = PushFailures::rollbackDeletionsBeforeArchive(db, queue);
    co_await rollingBack;
    // Revival comes before archiving: an exhausted row whose reference can now be resolved gets
    // another chance before archiveExhausted takes it away.
    auto revival = PushFailures::reviveResolvableFailedItems(db, queue);
    const int revived = co_await revival;
    if (revived > 0)
        qInfo().noquote() << u"SyncEngine: revived %1 failed item(s) whose FK now resolves"_qs.arg(revived);
    auto archiving = queue.archiveExhausted();
    const int archived = co_await archiving;
    if (archived > 0)
        qInfo().noquote() << u"SyncEngine: auto-archived %1 exhausted items"_qs.arg(archived);

    auto otherTenants = queue.countWaitingForOtherTenants();
    const int waiting = co_await otherTenants;
    if (waiting > 0)
        qInfo().noquote() << u"SyncEngine: %1 queued change(s) belong to another tenant; they wait until that tenant "
                             "signs in again"_qs.arg(waiting);

    auto claiming = queue.claimPendingFor(tenant);
    std::vector<SyncQueueData> rows = co_await claiming;
    if (rows.empty())
        co_return false;
    qInfo().noquote() << u"SyncEngine: pushing %1 pending items"_qs.arg(rows.size());
    {
        SyncTraceEvent event;
        event.event = u"push.claim"_qs;
        event.cycleId = m_cycleId;
        event.itemCount = qint64(rows.size());
        ctx.trace.log(std::move(event));
    }
    // The ids are copied now because rows is moved into sendClaimed, while releaseClaimed needs
    // them afterwards.
    std::vector<qint64> claimed;
    claimed.reserve(rows.size());
    for (const SyncQueueData &row : rows)
        claimed.push_back(row.id);

    // An output argument and not a return value: after an exception the entries gathered so far
    // are still here to be reported.
    std::vector<json> entries;
    std::exception_ptr failure;
    try {
        auto roads = sendClaimed(ctx, std::move(rows), entries);
        co_await roads;
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever way the pass ends, nothing it claimed stays "in_progress": what was not settled
    // (a row waiting for a reference, the rest after a lost connection, an error) goes back to
    // pending as it was.
    try {
        // If the release itself fails, the error is only logged; the rows stay claimed until
        // resetOrphanedInProgress takes them back in a later pass, once they are old enough.
        auto released = queue.releaseClaimed(std::move(claimed));
        co_await released;
    } catch (const std::exception &e) {
        qWarning().noquote() << u"SyncEngine: releasing the pass's rows failed: "_qs + QString::fromUtf8(e.what());
    }
    if (failure) {
        reportSyncResults(entries);
        std::rethrow_exception(failure);
    }
    auto clearing = queue.clearCompleted();
    co_await clearing;
    reportSyncResults(entries);
    co_return ctx.connectionLost;
}

// Chooses between the batch and the one-by-one road for the claimed rows and collects the result
// entries for the report.
QCoro::Task<void> SyncEngine::sendClaimed(PushContext &ctx, std::vector<SyncQueueData> rows, std::vector<json> &entries)
{
    // A row whose batch reply was never read goes again only in a batch, where its local id
    // reclaims the record the server may have made; sent alone, its idempotency key is one the
    // server never saw and the record would be made twice.
    const auto mustBatch = [](const SyncQueueData &row) {
        return isBatchable(row) && SyncQueueDao::wasSentInBatch(row.errorMessage);
    };
    const bool anyMarked = std::any_of(rows.begin(), rows.end(), mustBatch);
    // A batch needs two batchable rows, or one that must go in a batch. Five rows with one
    // unmarked creation among them go one by one; with two such creations those two are batched; a
    // single marked row is a batch of one.
    const bool batch =
        m_batchPush && ((rows.size() >= 2 && std::count_if(rows.begin(), rows.end(), isBatchable) >= 2) || anyMarked);
    if (batch) {
        std::vector<SyncQueueData> batchable, others;
        // When this is false the batch exists only for a marked row, so just that row goes into it
        // and the rest are sent individually.
        const bool together = std::count_if(rows.begin(), rows.end(), isBatchable) >= 2;
        for (SyncQueueData &row : rows)
            ((together ? isBatchable(row) : mustBatch(row)) ? batchable : others).push_back(std::move(row));
        auto batchPush = BatchPusher::pushBatch(ctx, std::move(batchable));
        entries = co_await batchPush;
        if (!others.empty()) {
            auto singlePushes = BatchPusher::pushIndividual(ctx, std::move(others));
            std::vector<json> single = co_await singlePushes;
            entries.insert(entries.end(), std::make_move_iterator(single.begin()),
                           std::make_move_iterator(single.end()));
        }
        co_return;
    }
    for (const SyncQueueData &row : rows) {
        if (mustBatch(row))
            continue; // the batch is off for this engine: it waits rather than go without its key
        auto inlinePush = pushInline(ctx, row, entries);
        // False means the connection or the sign-in is gone, so the following rows would fare no
        // better. Those not tried are set back to pending by releaseClaimed in runPass.
        const bool goOn = co_await inlinePush;
        if (!goOn)
            break;
    }
}

// Sends one row and settles it according to the verdict on the reply. True lets the caller go on
// with the next row, also after this one failed; false, for a lost connection or a lost sign-in,
// ends the loop. A return without settling the row relies on runPass to release it to pending.
QCoro::Task<bool> SyncEngine::pushInline(PushContext &ctx, const SyncQueueData &row, std::vector<json> &entries)
{
    QElapsedTimer started;
    started.start();
    const QString tag = row.entityType + u'/' + row.entityId;
    const auto minutes = [&] { return QString::number(ageSeconds(row) / 60); };

    // A row that can never be sent must not come back at every pass: it is exhausted at once,
    // so the next pass archives it.
    json payload = json::parse(row.payload.toStdString(), nullptr, false);
    // With exceptions switched off, the parser reports bad text as a discarded value. Passing
    // maxRetries as the attempt count uses up all the row's retries in one step.
    if (payload.is_discarded()) {
        qWarning().noquote() << u"SyncEngine: unreadable payload [%1] — not JSON"_qs.arg(tag);
        auto unreadableSettled =
            ctx.queue.settle(row.id, SyncQueueDao::failed, u"Invalid payload: not JSON"_qs, SyncQueueDao::maxRetries);
        co_await unreadableSettled;
        co_return true;
    }

    if (payload.is_object()) {
        auto reResolution =
            PayloadResolver::reResolvePayload(ctx.db, row.entityType, row.operation, row.entityId, payload);
        const bool ready = co_await reResolution;
        if (!ready) {
            // Up to and including referenceWaitSeconds the row is left unsettled, so no attempt is
            // counted and it returns to pending. Beyond that it is exhausted, so a reference that
            // never resolves does not keep it in the queue for ever.
            if (ageSeconds(row) <= referenceWaitSeconds) {
                qInfo().noquote() << u"SyncEngine: skip [%1] — unresolved FK, leaving pending (age: %2m)"_qs.arg(
                    tag, minutes());
            } else {
                qWarning().noquote()
                    << u"SyncEngine: FK timeout [%1] — stuck >24h, marking as permanently failed"_qs.arg(tag);
                auto timeoutSettled = ctx.queue.settle(row.id, SyncQueueDao::failed,
                                                       u"FK resolution timeout: dependency not synced within 24h"_qs,
                                                       SyncQueueDao::maxRetries);
                co_await timeoutSettled;
            }
            co_return true;
        }
    }

    QString path = row.endpoint;
    // A placeholder in the path stands for a parent's server id. Unlike a payload reference it has
    // no time limit here: the row stays pending until the parent has its id.
    if (path.contains(u"%LOCAL_")) {
        auto placeholderResolution = PayloadResolver::resolveLocalPlaceholder(ctx.db, path, row.entityType);
        const std::optional<QString> resolved = co_await placeholderResolution;
        if (!resolved) {
            qInfo().noquote()
                << u"SyncEngine: skip [%1] — LOCAL placeholder unresolved, waiting for parent create (age: %2m)"_qs.arg(
                       tag, minutes());
            co_return true;
        }
        // The resolved id becomes part of a URL, so the path is compared with the row's endpoint
        // before use. A refusal counts one attempt and not all of them, leaving the row its
        // remaining retries.
        const std::optional<QString> checked = PushRequest::checkedPath(row.endpoint, *resolved);
        if (!checked) {
            qWarning().noquote() << u"SyncEngine: [%1] — server id not usable in a path"_qs.arg(tag);
            auto unusable = ctx.queue.settle(row.id, SyncQueueDao::failed, u"server id not usable in a path"_qs, 1);
            co_await unusable;
            co_return true;
        }
        path = *checked;
    }
    auto versioning = PushRequest::currentVersion(ctx.db, row, payload);
    // Kept for the 409 case, where conflictIsNew compares it with the version the server reports.
    const std::optional<qint64> sentVersion = co_await versioning;

    HttpRequest request = PushRequest::make(row, path, payload);
    std::optional<HttpResponse> reply;
    std::optional<HttpError> failure;
    try {
        QCoro::Task<HttpResponse> sent = ctx.client->send(std::move(request));
        reply = co_await sent;
    } catch (const HttpError &e) {
        failure = e;
    }
    // Brings both outcomes together: the returned reply, else the response inside the error, else
    // null when none arrived. In that last case status is 0, also in logs and report entries. The
    // pointer looks into reply or failure, which must therefore outlive it.
    const HttpResponse *answer = reply ? &*reply : (failure && failure->response() ? &*failure->response() : nullptr);
    const PushVerdict verdict = PushFailures::classify(row.operation, answer, failure ? &*failure : nullptr);
    const int status = answer ? answer->status : 0;

    // Adds a line to the report for a change that did not go through. Rows kept for a lost
    // connection, a lost sign-in or a rate limit add none, as they were not judged.
    const auto failedEntry = [&](const QString &entryStatus, int code, const QString &error) {
        json entry = json::object();
        entry["entity_type"] = str(row.entityType);
        entry["local_entity_id"] = str(row.entityId);
        entry["operation"] = str(row.operation);
        entry["endpoint"] = str(row.endpoint);
        entry["http_method"] = str(row.method);
        entry["status"] = str(entryStatus);
        entry["status_code"] = code;
        entry["error_message"] = str(error);
        entry["duration_ms"] = started.elapsed();
        entries.push_back(std::move(entry));
    };

    if (verdict == PushVerdict::done) {
        qInfo().noquote() << u"SyncEngine: push OK [%1] %2"_qs.arg(tag).arg(status);
        // answer is dereferenced without a test in this branch, so classify must give done only
        // when there is a reply.
        PushTrace::accepted(ctx, row, *answer, started.elapsed());
        const json body = answer->jsonOrText();
        // Both the method and the operation must say creation; replies to other requests are not
        // searched for a new id.
        const bool creation = row.method.toUpper() == u"POST" && row.operation == u"create";
        std::optional<ServerIdExtractionException> missing;
        std::optional<QString> newServerId;
        if (creation) {
            try {
                newServerId = ServerIdWriteBack::extractServerId(row.entityType, row.entityId, body);
            } catch (const ServerIdExtractionException &e) {
                // A missing id is a failure only for types that need one. For the others the row
                // completes without a new id.
                if (SyncedMarks::needsServerId(row.entityType))
                    missing = e;
            }
        }
        bool stored = true;
        if (!missing) {
            // The server id, the synced mark, the stock the server counted and the end of the
            // queue row commit together: a failure part-way leaves none of them, and the row is
            // sent again under its key.
            const std::optional<double> stock =
                row.entityType == u"stock_adjustment" ? countedStock(body) : std::nullopt;
            const qint64 now = m_clock().toUnixSeconds();
            // row and body are captured by reference: both belong to coroutine frames that stay
            // alive until the awaited complete() has finished.
            auto settle = [&row, &body, newServerId, now](SqlConnection &c) {
                QString record = row.entityId;
                // storeServerId may fold the local row into another that already holds this server
                // id. It returns the id of the surviving row, and the synced mark has to go to
                // that one.
                if (newServerId)
                    record = ServerIdWriteBack::storeServerId(c, row.entityType, row.entityId, *newServerId, body);
                SyncedMarks::markSynced(c, row.entityType, record);
                correctStock(c, row, body, now);
            };
            // Only a failed id write is handled here. Any other error leaves this function and
            // ends the pass; runPass then releases the rows, reports what it has and rethrows.
            try {
                auto settled = ctx.queue.complete(row.id, std::move(settle));
                co_await settled;
            } catch (const ServerIdWriteBackException &) {
                stored = false;
            }
            // Logged only after complete() has returned, since until then the transaction could
            // still roll back.
            if (stored && newServerId)
                ServerIdWriteBack::logSaved(row.entityType, row.entityId, *newServerId);
            if (stored && stock)
                qInfo().noquote() << u"SyncEngine: stock corrected to %1 for %2"_qs.arg(*stock).arg(row.entityId);
        }
        if (missing || !stored) {
            QString error;
            if (missing) {
                qWarning().noquote() << u"SyncEngine: %1 — keeping item %2 pending"_qs.arg(missing->text()).arg(row.id);
                error = u"server_id extraction failed: "_qs + missing->responsePreview().value_or(u"<null>"_qs);
            } else {
                // The server has the record but we could not note its id: marking it synced now
                // would lose the link, so the change is sent again later and the idempotency key
                // keeps the server from making a second record.
                qWarning().noquote()
                    << u"SyncEngine: server id of [%1] not stored — keeping item %2 pending"_qs.arg(tag).arg(row.id);
                error = u"server_id write-back failed"_qs;
            }
            if (missing)
                PushTrace::keptPending(ctx, row, answer, started.elapsed(), missing->responsePreview());
            else
                PushTrace::failed(ctx, row, answer, started.elapsed(), error);
            // Failed with its retries left: sent again under the same key, and given up in the
            // end when the server never answers with a usable id.
            auto badPathSettled = ctx.queue.settle(row.id, SyncQueueDao::failed, error, 1);
            co_await badPathSettled;
            json entry = json::object();
            entry["entity_type"] = str(row.entityType);
            entry["local_entity_id"] = str(row.entityId);
            entry["status"] = "retry_pending_parse_failure";
            entry["operation"] = str(row.operation);
            entry["endpoint"] = str(row.endpoint);
            entry["http_method"] = str(row.method);
            entry["error_message"] = missing ? "server_id extraction failed" : "server_id write-back failed";
            entries.push_back(std::move(entry));
            co_return true;
        }

        json entry = json::object();
        entry["entity_type"] = str(row.entityType);
        json serverId = nullptr;
        if (body.is_object()) {
            // order_id goes before id: {"order_id": 12, "id": 3} is reported as 12, and null when
            // neither is there. This value serves the report only; the stored id came from
            // extractServerId.
            for (const char *key : {"order_id", "id"}) {
                const auto it = body.find(key);
                if (it != body.end() && !it->is_null()) {
                    serverId = str(jsonText(*it));
                    break;
                }
            }
        }
        entry["entity_id"] = serverId;
        entry["local_entity_id"] = str(row.entityId);
        entry["operation"] = str(row.operation);
        entry["endpoint"] = str(row.endpoint);
        entry["http_method"] = str(row.method);
        entry["status"] = "success";
        entry["status_code"] = status;
        entry["duration_ms"] = started.elapsed();
        entries.push_back(std::move(entry));
        co_return true;
    }

    if (verdict == PushVerdict::connectionLost) {
        // Not the change's fault: no attempt counted, and the rest waits for the next pass.
        ctx.connectionLost = true;
        auto keptPending = ctx.queue.markStatus(row.id, SyncQueueDao::pending);
        co_await keptPending;
        // Ends the loop in sendClaimed; through ctx.connectionLost the pass then returns true and
        // afterPass plans the retry.
        co_return false;
    }

    const QString body = answer && !answer->body.isEmpty() ? QString::fromUtf8(answer->body) : u"null"_qs;
    const QString what = failure ? QString::fromUtf8(failure->what()) : u"HTTP "_qs + QString::number(status);
    qWarning().noquote() << u"SyncEngine: push ERROR [%1] %2 %3\n  body: %4"_qs.arg(tag).arg(status).arg(what, body);

    // The cases that return have their own way of settling the row. A refusal and the remaining
    // failures leave the switch and are settled below.
    switch (verdict) {
    case PushVerdict::deletionGone: {
        // The server no longer has the record: the deletion is done, as on the single road.
        qInfo().noquote() << u"SyncEngine: [%1] already gone on the server (%2) — deletion done"_qs.arg(tag).arg(
            status);
        PushTrace::alreadyGone(ctx, row, answer, started.elapsed());
        // The queue row is completed last: if a step before it throws, the row goes back to
        // pending and the deletion is tried again.
        auto marked = SyncedMarks::markEntitySynced(ctx.db, row.entityType, row.entityId);
        co_await marked;
        auto finished = PushFailures::finalizeSafeDelete(ctx.db, row.entityType, row.entityId);
        co_await finished;
        auto done = ctx.queue.markStatus(row.id, SyncQueueDao::completed);
        co_await done;
        co_return true;
    }
    case PushVerdict::signedOut: {
        qInfo().noquote() << u"SyncEngine: [%1] refused as signed out — kept for the next sign-in"_qs.arg(tag);
        // No attempt is counted. The pass stops because the rows after this one would go out under
        // the same lost sign-in.
        auto kept = ctx.queue.markStatus(row.id, SyncQueueDao::pending, u"Signed out: kept for the next sign-in"_qs);
        co_await kept;
        co_return false;
    }
    case PushVerdict::conflict: {
        const std::optional<qint64> version = PushFailures::conflictVersion(answer);
        pullInBackground();
        if (PushFailures::conflictIsNew(sentVersion, version)) {
            // The newer version is stored before the row returns to pending, so the next attempt
            // can send it; no attempt is counted. version is dereferenced, so conflictIsNew must
            // be false when the reply gave none. Without a newer version the other branch counts
            // an attempt, which bounds the repetition.
            auto versionStored = SyncedMarks::updateLocalVersion(ctx.db, row.entityType, row.entityId, *version);
            co_await versionStored;
            qInfo().noquote()
                << u"SyncEngine: 409 conflict [%1] — updated local version to %2, will retry"_qs.arg(tag).arg(*version);
            auto conflictKept = ctx.queue.markStatus(row.id, SyncQueueDao::pending);
            co_await conflictKept;
        } else {
            // Nothing new to send with: the same change would meet the same answer.
            qInfo().noquote() << u"SyncEngine: 409 conflict [%1] — nothing newer in response, scheduling pull"_qs.arg(
                tag);
            PushTrace::failed(ctx, row, answer, started.elapsed(), what);
            auto counted = ctx.queue.settle(row.id, SyncQueueDao::failed, u"Version conflict (HTTP 409)"_qs, 1);
            co_await counted;
        }
        failedEntry(u"conflict"_qs, 409, u"Version conflict — will retry after pull"_qs);
        co_return true;
    }
    case PushVerdict::rateLimited: {
        qInfo().noquote() << u"SyncEngine: rate limited [%1], backing off 5s"_qs.arg(tag);
        // The limit holds back new cycles and requested pushes, while this pass only waits for the
        // backoff and goes on with its next row. m_pushing stays set meanwhile, so other callers
        // of pushPending wait too. No attempt is counted.
        notifyRateLimited();
        auto backoff = wait(m_timing.rateLimitBackoff);
        co_await backoff;
        auto rateLimitedKept = ctx.queue.markStatus(row.id, SyncQueueDao::pending, u"Rate limited, will retry"_qs);
        co_await rateLimitedKept;
        co_return true;
    }
    case PushVerdict::alreadyProcessed: {
        qInfo().noquote() << u"SyncEngine: state conflict [%1] — already processed, marking done"_qs.arg(tag);
        auto alreadyDone = ctx.queue.markStatus(row.id, SyncQueueDao::completed);
        co_await alreadyDone;
        co_return true;
    }
    default:
        break;
    }

    if (reply) {
        // A client that hands every status back (the tenant client throws for them instead).
        const QString error = u"HTTP "_qs + QString::number(status);
        // A refused change would be refused again, so all its retries are used up at once; any
        // other failure costs one.
        const bool permanent = verdict == PushVerdict::refused;
        PushTrace::failed(ctx, row, answer, started.elapsed(), error);
        PushTrace::reported(ctx, row, *reply, started.elapsed(), permanent);
        auto failedReplySettled =
            ctx.queue.settle(row.id, SyncQueueDao::failed, error, permanent ? SyncQueueDao::maxRetries : 1);
        co_await failedReplySettled;
        failedEntry(u"failed"_qs, status, error);
        co_return true;
    }

    const QString error = u"Server error (%1): %2"_qs.arg(status).arg(body);
    const bool permanent = verdict == PushVerdict::refused;
    PushTrace::failed(ctx, row, answer, started.elapsed(), what, permanent);
    auto failureSettled =
        ctx.queue.settle(row.id, SyncQueueDao::failed, error, permanent ? SyncQueueDao::maxRetries : 1);
    co_await failureSettled;
    // Only a refusal rolls the local record back. After a temporary failure the record stays as it
    // is, because the row will be sent again.
    if (permanent) {
        qWarning().noquote() << u"SyncEngine: PERMANENT fail [%1] %2 — exhausted retries"_qs.arg(tag).arg(status);
        // The document carries the server's reason, for the repair panel and the reconciliation.
        const std::optional<QString> message =
            answer ? BatchPusher::extractErrorMessage(answer->jsonOrText()) : std::nullopt;
        auto rejected = PushFailures::rejectEntityWithRollback(ctx.db, ctx.dataSync, row, status,
                                                               message.value_or(u"network error: "_qs + what));
        co_await rejected;
    }
    failedEntry(permanent ? u"validation_error"_qs : u"server_error"_qs, status, error);
    co_return true;
}

void SyncEngine::pullInBackground()
{
    // A task of its own, which may overlap the rest of the pass; the pull logs its own failure.
    [](QPointer<SyncEngine> self) -> QCoro::Task<void> {
        // m_pulling keeps these from piling up: when several rows of a pass meet a conflict, a
        // pull that is still running turns the later ones away.
        auto pull = self->pullFromServer();
        co_await pull;
    }(QPointer<SyncEngine>(this));
}

// Hands the results to the local activity log and then to the server. Each half catches its own
// errors, so a failing log does not stop the report and neither can fail the pass.
void SyncEngine::reportSyncResults(const std::vector<json> &entries)
{
    if (entries.empty())
        return;
    try {
        SyncActivityNotifier &activity = m_scope.syncActivity();
        for (const json &entry : entries) {
            const auto text = [&](const char *key) { return jsonMemberText(entry, key); };
            SyncLogEntry log;
            log.entityType = text("entity_type").value_or(u"unknown"_qs);
            log.operation = text("operation").value_or(u"sync"_qs);
            log.direction = u"push"_qs;
            // The log knows two outcomes: whatever is not "success", retry_pending_parse_failure
            // and conflict included, shows as failed.
            log.status = text("status") == u"success"_qs ? u"completed"_qs : u"failed"_qs;
            log.timestamp = m_clock().toLocal();
            log.errorMessage = text("error_message");
            log.entityId = text("local_entity_id");
            activity.add(std::move(log));
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "SyncEngine: activity log write failed:" << e.what();
    }

    try {
        json body = json::object();
        body["entries"] = entries;
        // The counter is held by a shared pointer, because the detached task may outlive the
        // engine and still has to count itself out.
        ++*m_reportsInFlight;
        // The task owns its client, body and counter and holds no pointer to the engine, so a
        // sign-in change or the engine's end does not pull anything from under it.
        [](std::shared_ptr<HttpClient> client, json body, std::shared_ptr<int> inFlight) -> QCoro::Task<void> {
            try {
                QCoro::Task<HttpResponse> sent = client->post(u"/sync/log"_qs, std::move(body));
                co_await sent;
            } catch (const std::exception &e) {
                qWarning().noquote() << "SyncEngine: sync report failed (non-critical):" << e.what();
            }
            --*inFlight;
        }(m_scope.tenantHttpClient(), std::move(body), m_reportsInFlight);
    } catch (const std::exception &e) {
        qWarning().noquote() << "SyncEngine: sync report error (non-critical):" << e.what();
    }
}
