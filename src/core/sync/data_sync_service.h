#pragma once

#include "core/db/date_time.h"
#include "core/sync/pull/pull_context.h"
#include "core/sync/pull/pull_turns.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppDatabase;
class HttpClient;
class Preferences;
class SyncStateNotifier;
class SyncTrace;

// The pull of the server's data into the local tables: the full pull (a change query, then the
// changed entities in dependency order, or six fixed groups of per-entity pulls), one entity by
// name, the server's deletions, the profile and the roles, and the rejection mark of a refused
// document. Made for one sign-in: its client and id maps belong to it. Pulls run one at a time.
// The pulls are virtual so that the sync engine's tests can watch what the engine asks of them.
class DataSyncService
{
public:
    struct Callbacks
    {
        // After each step of the per-entity road: entity label, record count, error or none.
        std::function<void(const QString &entity, qint64 count, std::optional<QString> error)> onEntitySynced;
        // With the "/profile" reply after a successful profile pull.
        std::function<void(const nlohmann::ordered_json &profile)> onProfileSynced;
        // With the server's currency list, before the currencies are written; `wholeList` when it
        // is all the server has.
        std::function<void(const std::vector<nlohmann::ordered_json> &currencies, bool wholeList)> onCurrenciesSynced;
        // The server answered 429 during a full pull: the engine holds back.
        std::function<void()> onRateLimited;
    };

    // The mappers of products, accounts and contacts; empty ones are the real pulls. Tests put
    // doubles of their own in place.
    struct EntityPulls
    {
        std::function<QCoro::Task<void>(PullContext &)> products;
        std::function<QCoro::Task<void>(PullContext &)> accounts;
        std::function<QCoro::Task<void>(PullContext &)> contacts;
    };

    // What a real pull works with. A service made without a client (a test's double) pulls
    // nothing: its pulls throw.
    struct Wiring
    {
        std::shared_ptr<HttpClient> client;
        Preferences *preferences = nullptr;
        SyncTrace *trace = nullptr;
        Callbacks callbacks;
        PullWaits waits;
        EntityPulls pulls;
    };

    // Without wiring: a double that pulls nothing.
    explicit DataSyncService(AppDatabase &db);
    DataSyncService(AppDatabase &db, Wiring wiring);
    virtual ~DataSyncService();
    DataSyncService(const DataSyncService &) = delete;
    DataSyncService &operator=(const DataSyncService &) = delete;

    // The whole pull of every entity, publishing its progress to state. True when it ran to its
    // end on either road, false when the per-entity road was cut off. Does not throw.
    virtual QCoro::Task<bool> syncAll(std::optional<QString> cycleId, SyncStateNotifier &state, QString tenantDomain);
    // Pulls one entity ("products", "contacts", ...) since its cursor; an unknown name is logged
    // and skipped. A failure of the entity's pull reaches the caller.
    virtual QCoro::Task<void> syncEntityByName(QString entity);
    // The same, for a screen that tells the user its refresh failed: a failure the pull caught
    // and logged itself (a request that failed) reaches the caller too, as a runtime_error with
    // its text. The local rows stay as they were.
    QCoro::Task<void> syncEntityReportingFailures(QString entity);
    // Removes the local rows the server deleted since the deletions cursor. Never throws.
    virtual QCoro::Task<void> syncDeletions();
    // Deletes the local row of the entity ("products", "orders", ...) holding the server id,
    // a document with its lines, in one transaction. Never throws.
    virtual QCoro::Task<void> deleteLocalByServerId(QString entityType, QString serverId);

    // Reads "/profile" and hands it to the profile callback. Never throws.
    QCoro::Task<void> syncCurrentUserProfile();
    // Brings the tenant's roles into admin_roles. Throws what the request or the database throws.
    QCoro::Task<void> syncRoles();

    // Stamps the local document as rejected (time and reason) for the document types that keep
    // a rejection; logs for the others. Never throws and rolls nothing back.
    QCoro::Task<void> markEntityRejected(QString entityType, QString localId, QString reason, int httpStatus);
    // Takes the refused document (queue entity type, local id) off the device with its lines and
    // queued changes, all or nothing. Throws when it could not.
    QCoro::Task<void> rollbackRejectedEntity(QString entityType, QString localId);

    using EntityMapper = QCoro::Task<void> (*)(PullContext &);
    // The mappers a dispatch name runs, in their order; none for products, contacts, accounts,
    // roles and unknown names.
    static std::vector<EntityMapper> mappersOf(const QString &entity);
    // The names the dispatch of syncEntityByName knows, in its order.
    static const QStringList &dispatchNames();
    // A copy of names sorted by dependency; equal ranks keep their order.
    static QStringList orderByDependencies(const QStringList &names);
    // The profile step's phase name, on both roads.
    static constexpr const char *profilePhase = "subscription";

    const PullIdMaps &idMaps() const { return m_maps; }

    // The scope is closing: pauses end at once and every later step of a running pull is
    // refused, so the pull unwinds while what it reports to still exists.
    void stop();
    bool isStopped() const { return m_stopped; }

protected:
    // Runs one step of the per-entity road and reports it to the activity log: "failed" with the
    // error when the step threw (the failure goes on to the caller) or when it reported a
    // failure it caught itself, "completed" otherwise.
    QCoro::Task<void> withLog(QString label, std::function<QCoro::Task<void>()> step);
    // What a pull that catches its own failure calls, so its step is still logged as failed.
    void noteCaughtFailure(QString error);

private:
    struct Step;
    // The dispatch without waiting for a turn: the full pull calls it inside its own.
    QCoro::Task<void> pullEntity(QString entity);
    QCoro::Task<bool> runAll(std::optional<QString> cycleId, SyncStateNotifier &state);
    QCoro::Task<bool> runPerEntity(SyncStateNotifier &state);
    QCoro::Task<bool> runGroup(QString group, const std::vector<Step> &steps, int &rateLimitHits);
    QCoro::Task<void> applyDeletions(std::vector<nlohmann::ordered_json> deletions);
    QCoro::Task<void> pullDeletions();
    QCoro::Task<void> pause(std::chrono::milliseconds ms);
    PullContext context();
    void publish(SyncStateNotifier &state, bool syncing, std::optional<QString> phase, int progress,
                 std::optional<QString> error = std::nullopt, std::optional<DateTime> lastSyncTime = std::nullopt);
    void requirePull() const;
    void trace(const QString &event, std::optional<QString> cycleId, std::optional<QString> entity = std::nullopt,
               std::optional<qint64> durationMs = std::nullopt, std::optional<QString> error = std::nullopt,
               std::optional<qint64> itemCount = std::nullopt,
               nlohmann::ordered_json extra = nlohmann::ordered_json::object());

    AppDatabase &m_db;
    Wiring m_wiring;
    PullIdMaps m_maps;
    PullTurns m_turns;
    std::optional<QString> m_caughtFailure;
    bool m_stopped = false;
    std::vector<PullPause *> m_pauses;
};
