#pragma once

#include "core/api/http_request.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

class HttpClient;
class SqlConnection;
class SyncQueueDao;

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
};

// The road of a local write that is posted to the server right after it commits. The write and
// its queue row commit together, the row "in_progress" (QueuedChange::status =
// SyncQueueDao::inProgress) so no push sends it meanwhile; then send() posts it under the row's
// key, and settle() ends the row: completed together with what the answer stores, or handed back
// so the push sends it again under the same key. A kill between the two leaves the row
// "in_progress" for the orphan reset. Either way the change is never lost and the server, which
// honours the key, never holds it twice.
class DirectPost
{
public:
    static QCoro::Task<DirectPostAnswer> send(std::shared_ptr<HttpClient> client, HttpRequest request);

    // What a usable answer writes into the record, in the transaction that completes its row.
    using Store = std::function<void(SqlConnection &)>;
    // With a store: runs it and completes the row in one transaction. Without one, or when that
    // transaction fails: hands the row back to the queue. Never throws; `component` prefixes the
    // log lines ("VoucherRepo: "). Returns whether the row was completed.
    static QCoro::Task<bool> settle(SyncQueueDao &queue, qint64 row, Store store, QString component);

    // The body's "message" when the body is an object holding it as text, else fallback.
    static QString messageOf(const DirectPostAnswer &answer, const QString &fallback);
};
