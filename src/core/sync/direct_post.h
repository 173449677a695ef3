#pragma once

#include "core/api/http_request.h"
#include "core/sync/sync_queue_dao.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppScope;
class HttpClient;
class SqlConnection;

// What a change posted at once came back with. Nothing is thrown: a failure of the client is an
// answer too.
struct DirectPostAnswer
{
    // A reply with a status below 300.
    bool accepted = false;
    // The reply's status; 0 when none came (offline, refused, timed out).
    int status = 0;
    // The reply's body as JSON (bounded); null when it was empty or not JSON.
    nlohmann::ordered_json body;
    // For the log: the reply's body as text, else the failure's message.
    QString error;
    // The reply's body as text (bounded as error is); empty when it had none or none came.
    QString replyText;
};

// The road of a local write that is posted to the server right after it commits (postOrQueue,
// or post() and settle() for a caller that writes its own row). The write and its queue row
// commit together, the row "in_progress" (QueuedChange::status = SyncQueueDao::inProgress) so no
// push sends it meanwhile; then the change is posted under the row's key, and settle() ends the
// row: completed together with what the answer stores, or handed back so the push sends it again
// under the same key. A kill between the two leaves the row "in_progress" for the orphan reset;
// a post that outlasts timeLimit hands it back itself, so the two never hold one row at once.
// Either way the change is never lost and the server, which honours the key, never holds it
// twice.
class DirectPost
{
public:
    // How long a post at once may take in all, the client's own waits included (a 429's
    // Retry-After, a token renewal and their replays): well inside
    // SyncQueueDao::orphanAgeSeconds, after which the orphan reset gives the row to the push and
    // both would send it. Past it the row is handed back and the late answer dropped.
    static constexpr std::chrono::milliseconds timeLimit{25000};

    // A post that gets no answer within the limit ends as one that got none (status 0).
    static QCoro::Task<DirectPostAnswer> send(std::shared_ptr<HttpClient> client, HttpRequest request,
                                              std::chrono::milliseconds limit = timeLimit);

    // What a usable answer writes into the record, in the transaction that completes its row.
    using Store = std::function<void(SqlConnection &)>;
    // With a store: runs it and completes the row in one transaction. Without one, or when that
    // transaction fails: hands the row back to the queue. Never throws; `component` prefixes the
    // log lines ("VoucherRepo: "). Returns whether the row was completed.
    static QCoro::Task<bool> settle(SyncQueueDao &queue, qint64 row, Store store, QString component);

    // The body's "message" when the body is an object holding it as text, else fallback.
    static QString messageOf(const DirectPostAnswer &answer, const QString &fallback);
    // 400 and 422: the server will not take the change however often it is sent.
    static bool isRefusal(const DirectPostAnswer &answer);

    // What a local write hands postOrQueue, from inside its transaction.
    struct Change
    {
        // The row to enqueue; postOrQueue sets its status.
        QueuedChange queued;
        // Every record it names has a server id; otherwise only the push can resolve them.
        bool resolved = true;
        // The direct post's body; none for a post without one.
        std::optional<nlohmann::ordered_json> body;
    };
    using Write = std::function<Change(SqlConnection &)>;

    // What the caller makes of the answers.
    struct Answers
    {
        // Given an accepted answer: what it writes into the record as the row completes; none
        // (or no function) hands the row back, for the push to send again under its key.
        std::function<Store(const DirectPostAnswer &)> accepted;
        // Undoes the local write of a refused change in the transaction that removes its row.
        // None: a refusal is handed back like any other failure.
        Store undoRefused;
        // Which answers are refusals; none: isRefusal.
        std::function<bool(const DirectPostAnswer &)> refuses;
        // Prefixes the log lines ("VoucherRepo: ").
        QString component;
    };

    enum class Road {
        // Written "pending": offline, unresolved, or behind a change of the record still queued.
        queued,
        // Of post() alone: accepted, the row still "in_progress" for its caller to settle.
        accepted,
        completed,
        // Posted, and left to the push: no usable answer in time, or it could not be stored.
        handedBack,
        // Refused, undone and its row removed: the caller tells why (messageOf).
        refused,
    };
    struct Outcome
    {
        Road road = Road::queued;
        // What the post came back with; empty when there was none.
        DirectPostAnswer answer;
    };

    // The road of a local write told to the server at once: asks whether the device is online,
    // then runs write and enqueues its change in one SyncQueueDao::transaction, "in_progress"
    // when it goes now (online, resolved, nothing of the record waitingIn), else "pending". A
    // change that goes now is posted under the row's key as "Idempotency-Key" for at most the
    // scope's directPostLimit(), then settled with the caller's store.
    static QCoro::Task<Outcome> postOrQueue(AppScope &scope, Write write, Answers answers);

    // The second half, for a caller that wrote its row "in_progress" itself: posts it under key
    // within limit (none, or one above it: the scope's directPostLimit()). Accepted: gives the answer and leaves
    // the row to the caller's settling. Refused with an undo: undone and removed (Road::refused).
    // Anything else: handed back.
    static QCoro::Task<Outcome> post(AppScope &scope, qint64 row, QString key, HttpRequest request, Answers answers,
                                     std::optional<std::chrono::milliseconds> limit = std::nullopt);
};
