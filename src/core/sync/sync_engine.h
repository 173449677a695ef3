#pragma once

#include "core/db/date_time.h"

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
struct PushContext;
struct SyncQueueData;

// Decides when queued changes leave the device and sends them. The push pass is built; the full
// cycle and the change poll stand in until they are: the shell can already ask for a cycle and
// start or stop the poll.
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
        // Waits that long; a test may record the wait instead of spending it.
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> wait;
    };

    // A change waits this long for a reference that is not yet on the server.
    static constexpr qint64 referenceWaitSeconds = 24 * 3600;
    static constexpr int rateLimitMinSeconds = 10;
    static constexpr int rateLimitMaxSeconds = 60;

    explicit SyncEngine(AppScope &scope, QObject *parent = nullptr);
    SyncEngine(AppScope &scope, Timing timing, std::function<DateTime()> clock = &DateTime::now,
               QObject *parent = nullptr);
    ~SyncEngine() override;

    // One push pass; returns at once while one runs or the engine is paused. Fails only with
    // an error that is none of the server's or the network's (a database error).
    QCoro::Task<void> pushPending();

    bool isBusy() const { return m_pushing; }
    bool isPaused() const { return m_paused; }
    void pause();
    void resume();
    bool isBatchPushEnabled() const { return m_batchPush; }
    // The server asked us to slow down: no push or cycle starts for 10 × 2^n seconds (10..60).
    void notifyRateLimited();
    bool isRateLimited() const;
    std::optional<DateTime> rateLimitedUntil() const { return m_rateLimitedUntil; }
    void clearRateLimit();

    // Called after each queued change: a push follows afterEnqueue later when nothing stops it.
    void onEnqueued();

    // Asks for one full cycle; the caller does not wait for it.
    void requestFullSync();
    void startPeriodicSync();
    void stopPeriodicSync();
    bool isPeriodicSyncRunning() const { return m_periodic; }

    // Writes the pass's results to the activity log and sends them to "/sync/log" without
    // waiting for it.
    void reportSyncResults(const std::vector<nlohmann::ordered_json> &entries);
    // Reports to "/sync/log" sent and not yet answered.
    int reportsInFlight() const { return *m_reportsInFlight; }

signals:
    // A push pass has ended (also one that failed).
    void pushFinished();

private:
    QCoro::Task<void> runPass();
    // Sends one row the inline way; false ends the loop (the connection is gone).
    QCoro::Task<bool> pushInline(PushContext &ctx, const SyncQueueData &row,
                                 std::vector<nlohmann::ordered_json> &entries);
    QCoro::Task<void> correctStock(PushContext &ctx, const SyncQueueData &row, const nlohmann::ordered_json &reply);
    void pullInBackground();
    QCoro::Task<void> wait(std::chrono::milliseconds ms);
    qint64 ageSeconds(const SyncQueueData &row) const;

    AppScope &m_scope;
    Timing m_timing;
    std::function<DateTime()> m_clock;
    bool m_pushing = false;
    bool m_paused = false;
    bool m_batchPush = true;
    bool m_periodic = false;
    std::optional<QString> m_cycleId;
    std::optional<DateTime> m_rateLimitedUntil;
    int m_rateLimitCount = 0;
    // Shared with the reports, which may end after the engine.
    std::shared_ptr<int> m_reportsInFlight = std::make_shared<int>(0);
};
