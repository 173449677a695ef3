#pragma once

#include "core/db/date_time.h"
#include "core/sync/web_socket_timing.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QTimer;
class SqlConnection;
struct PushContext;
struct SyncQueueData;

// Decides when the client synchronises with its tenant server and sends the queued changes. A
// full cycle pushes, pulls, pushes again, reads the server's last-change marker and then opens
// the real-time channel when the tenant has it. While the channel rests, a change poll asks the
// server every 30 to 300 seconds whether anything changed and pulls only what did. Nothing new
// starts while a cycle runs, while checkout has paused the engine, while the server has
// rate-limited it, or within 30 seconds of the last full cycle.
class SyncEngine : public QObject
{
    Q_OBJECT

public:
    // The delays the engine waits; tests compress them.
    struct Timing
    {
        // After a queued change, before its push.
        std::chrono::milliseconds afterEnqueue{5000};
        // After a 429 on one row of the inline loop.
        std::chrono::milliseconds rateLimitBackoff{5000};
        // After the device comes back online, before the cycle it starts.
        std::chrono::milliseconds afterOnline{5000};
        // One second of the poll interval (which is counted in seconds).
        std::chrono::milliseconds pollSecond{1000};
        // After a pass whose connection was lost, the next comes after reconnectDelay(n) of
        // these units for the n-th lost pass in a row, as the channel reconnects.
        std::chrono::milliseconds reconnectUnit{1000};
        int maxReconnectUnits = 30;
        // Waits that long; a test may record the wait instead of spending it.
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> wait;
    };

    // A change waits this long for a reference that is not yet on the server.
    static constexpr qint64 referenceWaitSeconds = 24 * 3600;
    static constexpr int rateLimitMinSeconds = 10;
    static constexpr int rateLimitMaxSeconds = 60;
    static constexpr qint64 cooldownSeconds = 30;
    static constexpr int minPollSeconds = 30;
    static constexpr int maxPollSeconds = 300;
    static constexpr int defaultPollStartSeconds = 15;

    explicit SyncEngine(AppScope &scope, QObject *parent = nullptr);
    SyncEngine(AppScope &scope, Timing timing, std::function<DateTime()> clock = &DateTime::now,
               QObject *parent = nullptr);
    ~SyncEngine() override;

    // One push pass; returns at once while the engine is paused. A call while a pass runs
    // ends after one more pass that follows it, since the running one may have claimed its rows
    // before the caller's change was queued. Fails only with an error that is none of the
    // server's or the network's (a database error).
    QCoro::Task<void> pushPending();
    // Starts pushPending() without waiting for it, unless paused or rate-limited; its error is
    // logged. For the device or the channel coming back: what waits goes at once.
    void requestPush();

    // One full cycle, unless a cycle runs, the engine is paused or rate-limited, or the last
    // one ended less than 30 s ago (each refusal is traced). An error of the push or the pull
    // ends the cycle and reaches the caller after the cycle's bookkeeping.
    QCoro::Task<void> fullSync();
    // Starts fullSync() without waiting for it; its error is logged.
    void requestFullSync();
    // One whole pull; returns at once while one runs. Its errors are logged, not passed on.
    QCoro::Task<void> pullFromServer();
    // Pulls one entity, unless paused or rate-limited; errors are logged.
    QCoro::Task<void> syncEntityByName(QString entity);

    // (Re)starts the change poll: the integrity sweep first, then the first question after
    // initialIntervalSeconds clamped to 30..300.
    void startPeriodicSync(int initialIntervalSeconds = defaultPollStartSeconds);
    void stopPeriodicSync();
    bool isPeriodicSyncRunning() const { return m_pollActive; }
    std::optional<QString> knownLastChange() const { return m_lastChange; }

    // Pushing, pulling, or a full or targeted cycle running.
    bool isBusy() const { return m_pushing || m_pulling || m_cycleRunning; }
    // Counted: sync stays paused until every pause has been resumed (SyncPauseGuard holds one).
    // A resume with no pause left does nothing.
    void pause();
    void resume();
    bool isPaused() const { return m_pauseHolders > 0; }
    // The server asked us to slow down: no push or cycle starts for 10 × 2^n seconds (10..60).
    void notifyRateLimited();
    bool isRateLimited() const;
    std::optional<DateTime> rateLimitedUntil() const { return m_rateLimitedUntil; }
    void clearRateLimit();

    // Called after each queued change: a push follows afterEnqueue later when the device is
    // online and nothing stops it.
    void onEnqueued();

    // Inside the transaction that settles an accepted row: after a stock adjustment, the stock
    // the server counted (its reply's "new_quantity", else "quantity", else "product"'s) becomes
    // the product's. Both push roads call it. Returns the quantity written, none for any other row
    // or a reply without one.
    static std::optional<double> correctStock(SqlConnection &c, const SyncQueueData &row,
                                              const nlohmann::ordered_json &reply, qint64 nowSeconds);

    // Writes the pass's results to the activity log and sends them to "/sync/log" without
    // waiting for it.
    void reportSyncResults(const std::vector<nlohmann::ordered_json> &entries);
    // Reports to "/sync/log" sent and not yet answered.
    int reportsInFlight() const { return *m_reportsInFlight; }

signals:
    // A push pass has ended (also one that failed).
    void pushFinished();
    // A full cycle has ended, also one refused or failed.
    void fullSyncFinished();
    // The next poll question is due in this many seconds.
    void nextPollScheduled(int seconds);

private:
    // True when the pass lost its connection.
    QCoro::Task<bool> runPass();
    // After a pass: a lost connection brings the next one soon, any other end forgets the
    // lost ones before it.
    void afterPass(bool connectionLost);
    // Sends the claimed rows by the batch or the inline road.
    QCoro::Task<void> sendClaimed(PushContext &ctx, std::vector<SyncQueueData> rows,
                                  std::vector<nlohmann::ordered_json> &entries);
    // Sends one row the inline way; false ends the loop (the connection is gone).
    QCoro::Task<bool> pushInline(PushContext &ctx, const SyncQueueData &row,
                                 std::vector<nlohmann::ordered_json> &entries);
    void pullInBackground();
    void onConnectivity(bool online);
    bool cooldownOver() const;
    // The tenant signed in now, "" while signed out.
    QString currentSignIn() const;
    qint64 secondsSinceLastCycle() const;
    void scheduleNextPoll();
    QCoro::Task<void> pollStep();
    QCoro::Task<void> askServerForChanges();
    QCoro::Task<void> readLastChange();
    void backOffPoll();
    QCoro::Task<void> targetedSync(nlohmann::ordered_json changes);
    QCoro::Task<void> tryWebSocketConnection();
    // A cycle or pull event of the trace, under the current cycle id.
    void traceCycleEvent(const QString &name, std::optional<qint64> durationMs = std::nullopt,
                         std::optional<QString> error = std::nullopt);
    // Pulls one entity; an error is logged after errorPrefix and the entity's name.
    QCoro::Task<void> pullEntity(QString entity, QString errorPrefix);
    // A refused cycle has no id of its own; a started one that finds no sign-in passes its id.
    void traceSkipped(const QString &reason, nlohmann::ordered_json extra = nlohmann::ordered_json::object(),
                      std::optional<QString> cycleId = std::nullopt);
    QCoro::Task<void> wait(std::chrono::milliseconds ms);
    qint64 ageSeconds(const SyncQueueData &row) const;

    AppScope &m_scope;
    Timing m_timing;
    std::function<DateTime()> m_clock;
    bool m_pushing = false;
    quint64 m_passesStarted = 0;
    // Passes in a row that lost their connection, and the timer of the next one.
    int m_lostPasses = 0;
    QTimer *m_lostRetryTimer = nullptr;
    int m_pauseHolders = 0;
    bool m_batchPush = true;
    bool m_pulling = false;
    bool m_cycleRunning = false;
    bool m_wasOffline = false;
    // The first pass has taken back what an earlier process left "in_progress".
    bool m_orphansTaken = false;
    std::optional<QString> m_cycleId;
    std::optional<DateTime> m_lastCycleEnd;
    // The sign-in the last cycle ran under ("" signed out).
    QString m_lastCycleSignIn;
    std::optional<QString> m_lastChange;
    std::optional<QByteArray> m_pollEtag;
    int m_pollInterval = minPollSeconds;
    // The poll runs from startPeriodicSync until stopPeriodicSync; each of them moves the
    // generation on, so a sweep or a question under way knows it was overtaken.
    bool m_pollActive = false;
    quint64 m_pollGeneration = 0;
    QTimer *m_pollTimer = nullptr;
    std::optional<DateTime> m_rateLimitedUntil;
    int m_rateLimitCount = 0;
    // Shared with the reports, which may end after the engine.
    std::shared_ptr<int> m_reportsInFlight = std::make_shared<int>(0);
};
