#include "core/sync/batch_pusher.h"

#include "core/api/http_client.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/push_context.h"
#include "core/sync/push_failures.h"
#include "core/sync/push_request.h"
#include "core/sync/push_trace.h"
#include "core/sync/server_id_extraction_exception.h"
#include "core/sync/server_id_write_back.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_engine.h"
#include "core/sync/synced_marks.h"
#include "core/utils/current_error.h"
#include "core/utils/json_text.h"
#include "sync_queue_table.h"

#include <QDebug>
#include <QSet>

using json = nlohmann::ordered_json;

namespace {

const QString batchPath = QStringLiteral("/sync/batch");
const QString batchMethod = QStringLiteral("POST");
const QString localPlaceholder = QStringLiteral("%LOCAL_");
const QString batchCleanupError = QStringLiteral("batch cleanup: HTTP or response failure");
const QString extractionFailed = QStringLiteral("server_id extraction failed");
const QString batchUnavailable = QStringLiteral("batch cleanup: batch endpoint not available");
const QString unusablePathId = QStringLiteral("server id not usable in a path");
const QString signedOutError = QStringLiteral("Signed out: kept for the next sign-in");
const QString rateLimitedError = QStringLiteral("Rate limited, will retry");
// Attempts counted for a single push the server refused for good: the row is exhausted at once.
constexpr int permanentAttempts = 99;

void logInfo(const QString &text)
{
    qInfo().noquote() << text;
}

void logWarning(const QString &text)
{
    qWarning().noquote() << text;
}

std::string str(const QString &text)
{
    return text.toStdString();
}

qint64 millisSince(const DateTime &start)
{
    return (DateTime::now().micros() - start.micros()) / 1000;
}

QString ageMinutes(const SyncQueueData &row)
{
    return QString::number((DateTime::now().micros() - row.createdAt.micros()) / 60'000'000);
}

QString rowTag(const SyncQueueData &row)
{
    return u"["_qs + row.entityType + u"/"_qs + row.entityId + u"]"_qs;
}

// Push result entries, with their members in the order the sync log expects: most are these
// first members with others appended.
json resultEntry(const SyncQueueData &row, const char *status, const QString &endpoint, const QString &method)
{
    return json{{"entity_type", str(row.entityType)},
                {"local_entity_id", str(row.entityId)},
                {"status", status},
                {"operation", str(row.operation)},
                {"endpoint", str(endpoint)},
                {"http_method", str(method)}};
}

json batchEntry(const SyncQueueData &row, const char *status)
{
    return resultEntry(row, status, batchPath, batchMethod);
}

json batchFailedEntry(const SyncQueueData &row, const std::optional<QString> &error)
{
    return json{{"entity_type", str(row.entityType)},
                {"local_entity_id", str(row.entityId)},
                {"status", "failed"},
                {"error_message", error ? json(str(*error)) : json(nullptr)},
                {"operation", str(row.operation)},
                {"endpoint", str(batchPath)},
                {"http_method", str(batchMethod)}};
}

json parseFailureEntry(const SyncQueueData &row, const QString &endpoint, const QString &method)
{
    json entry = resultEntry(row, "retry_pending_parse_failure", endpoint, method);
    entry["error_message"] = str(extractionFailed);
    return entry;
}

json singleEntry(const SyncQueueData &row, const char *status, qint64 durationMs)
{
    json entry = resultEntry(row, status, row.endpoint, row.method);
    entry["duration_ms"] = durationMs;
    return entry;
}

// The payload as JSON. A payload that is not JSON can never be sent: rather than fail every
// later pass on it, the row is given up at once so that the next pass archives it.
QCoro::Task<std::optional<json>> decodePayload(PushContext &ctx, const SyncQueueData &row)
{
    QString problem;
    try {
        co_return json::parse(row.payload.toStdString());
    } catch (const json::exception &e) {
        problem = QString::fromUtf8(e.what());
    }
    logWarning(u"SyncEngine: unreadable payload "_qs + rowTag(row) + u" — "_qs + problem);
    auto givenUp =
        ctx.queue.settle(row.id, SyncQueueDao::failed, u"Invalid payload: not JSON"_qs, SyncQueueDao::maxRetries);
    co_await givenUp;
    co_return std::nullopt;
}

// The payload ready to send: decoded and re-resolved. Nothing while a reference has not reached
// the server yet (the row stays "in_progress") or when the payload is unreadable.
QCoro::Task<std::optional<json>> sendablePayload(PushContext &ctx, const SyncQueueData &row)
{
    auto decoding = decodePayload(ctx, row);
    std::optional<json> payload = co_await decoding;
    if (!payload || !payload->is_object())
        co_return payload;
    auto resolving = PayloadResolver::reResolvePayload(ctx.db, row.entityType, row.operation, row.entityId, *payload);
    if (!co_await resolving)
        co_return std::nullopt;
    co_return payload;
}

// What one answered operation of a batch does to its row, decided before anything is written.
struct BatchOutcome
{
    const SyncQueueData *row = nullptr;
    // Set for a created or reclaimed record: its server id, and the result to take it from.
    std::optional<QString> serverId;
    // Taken without an id, for a kind that keeps none.
    bool takenWithoutId = false;
    json result;
    // Otherwise the row fails with this error, one attempt counted.
    std::optional<QString> error;
    std::optional<json> entry;
};

BatchOutcome createdOutcome(const SyncQueueData &row, QString serverId, json result, const char *entryStatus)
{
    BatchOutcome o;
    o.row = &row;
    o.serverId = std::move(serverId);
    o.result = std::move(result);
    o.entry = batchEntry(row, entryStatus);
    return o;
}

BatchOutcome failedOutcome(const SyncQueueData &row, std::optional<QString> error, std::optional<json> entry = {})
{
    BatchOutcome o;
    o.row = &row;
    o.error = std::move(error);
    o.entry = std::move(entry);
    return o;
}

BatchOutcome outcomeOf(PushContext &ctx, const SyncQueueData &row, const json &result)
{
    const auto success = result.find("success");
    if (success != result.end() && success->is_boolean() && success->get<bool>()) {
        try {
            return createdOutcome(row, ServerIdWriteBack::extractServerId(row.entityType, row.entityId, result), result,
                                  "success");
        } catch (const ServerIdExtractionException &noId) {
            if (!SyncedMarks::needsServerId(row.entityType)) {
                BatchOutcome taken = createdOutcome(row, {}, result, "success");
                taken.serverId.reset();
                taken.takenWithoutId = true;
                return taken;
            }
            logWarning(u"SyncEngine batch: "_qs + noId.text() + u" — keeping item "_qs + QString::number(row.id) +
                       u" pending"_qs);
            PushTrace::keptPendingInBatch(ctx, row, noId.responsePreview());
            // Failed, not pending: the attempt counts, so a server that never gives an id does
            // not get the change sent every pass for ever. The server made the record under its
            // local id: only a batch can reclaim it.
            return failedOutcome(
                row,
                SyncQueueDao::sentInBatchBut(extractionFailed + u": "_qs + noId.responsePreview().value_or(u"null"_qs)),
                parseFailureEntry(row, batchPath, batchMethod));
        }
    }

    if (BatchPusher::isConflictWithExistingId(result)) {
        const std::optional<QString> existing = BatchPusher::extractExistingId(result);
        // The server says the record exists: a later batch reclaims it, the single road would
        // make it again.
        if (!existing)
            return failedOutcome(row, SyncQueueDao::sentInBatchBut(u"conflict without existing_id"_qs));
        const json reclaimed{{"id", existing->toStdString()}};
        try {
            return createdOutcome(row, ServerIdWriteBack::extractServerId(row.entityType, row.entityId, reclaimed),
                                  reclaimed, "success_conflict_reclaimed");
        } catch (const ServerIdExtractionException &) {
            return failedOutcome(row, SyncQueueDao::sentInBatchBut(u"conflict existing_id unextractable"_qs));
        }
    }

    const std::optional<QString> reason = jsonMemberText(result, "error");
    return failedOutcome(row, reason, batchFailedEntry(row, reason));
}

// Writes the outcomes of one reply in one transaction. A row whose own writes fail (its server id
// cannot be stored, its queue row refuses the update) is rolled back alone and left out of what
// this returns, so it goes back as a row the reply did not settle; the others commit. Returns the
// settled ones.
std::vector<size_t> settleOutcomes(SqlConnection &c, const std::vector<BatchOutcome> &outcomes)
{
    std::vector<size_t> settled;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const BatchOutcome &o = outcomes[i];
        try {
            c.transaction([&] {
                if (o.serverId || o.takenWithoutId) {
                    const QString record = o.serverId
                                               ? ServerIdWriteBack::storeServerId(c, o.row->entityType, o.row->entityId,
                                                                                  *o.serverId, o.result)
                                               : o.row->entityId;
                    SyncedMarks::markSynced(c, o.row->entityType, record);
                    SyncQueueDao::settleIn(c, o.row->id, SyncQueueDao::completed);
                } else {
                    SyncQueueDao::settleIn(c, o.row->id, SyncQueueDao::failed, o.error, 1);
                }
            });
            settled.push_back(i);
        } catch (const ServerIdWriteBackException &) {
            // Logged where it failed.
        } catch (const DatabaseException &e) {
            logWarning(u"SyncEngine: batch settle failed for item "_qs + QString::number(o.row->id) + u": "_qs +
                       e.message());
        }
    }
    return settled;
}

// Writes the outcome of each answered operation; results beyond the operations are ignored and
// operations without a result stay out of the handled set. Throws for a result that is no
// object, after settling the ones before it, and when the settling transaction fails, which then
// settles none.
QCoro::Task<void> applyBatchResults(PushContext &ctx, const std::vector<SyncQueueData> &noted, const json &results,
                                    QSet<qint64> &handled, std::vector<json> &entries)
{
    const size_t answered = std::min(results.size(), noted.size());
    std::vector<BatchOutcome> outcomes;
    outcomes.reserve(answered);
    std::optional<std::string> malformed;
    for (size_t i = 0; i < answered; ++i) {
        if (!results[i].is_object()) {
            malformed = "batch result " + std::to_string(i) + " is not an object";
            break;
        }
        outcomes.push_back(outcomeOf(ctx, noted[i], results[i]));
    }
    if (!outcomes.empty()) {
        auto settling = ctx.db.transaction([&outcomes](SqlConnection &c) { return settleOutcomes(c, outcomes); });
        const std::vector<size_t> settled = co_await settling;
        for (const size_t i : settled) {
            const BatchOutcome &o = outcomes[i];
            if (o.serverId)
                ServerIdWriteBack::logSaved(o.row->entityType, o.row->entityId, *o.serverId);
            handled.insert(o.row->id);
            if (o.entry)
                entries.push_back(*o.entry);
        }
    }
    if (malformed)
        throw std::runtime_error(*malformed);
    logInfo(u"SyncEngine: batch pushed "_qs + QString::number(noted.size()) + u" items"_qs);
}

// The request of a single push: the row's own request, except that a method other than "PUT"
// and "DELETE" goes as "POST" with the push headers.
HttpRequest singleRequest(const SyncQueueData &row, const QString &path, const json &payload)
{
    const QString method = row.method.toUpper();
    if (method == u"PUT" || method == u"DELETE")
        return PushRequest::make(row, path, payload);
    SyncQueueData asPost = row;
    asPost.method = u"POST"_qs;
    return PushRequest::make(asPost, path, payload);
}

// What one send ended with: a reply of any status, an error of the HTTP client, or another error.
struct SendOutcome
{
    std::optional<HttpResponse> reply;
    std::optional<HttpError> httpError;
    QString otherError;

    int status() const
    {
        if (reply)
            return reply->status;
        return httpError ? httpError->statusCode() : 0;
    }
    const HttpResponse *response() const
    {
        if (reply)
            return &*reply;
        return httpError && httpError->response() ? &*httpError->response() : nullptr;
    }
    json body() const
    {
        const HttpResponse *r = response();
        return r ? r->jsonOrText() : json(nullptr);
    }
    QString errorText() const { return httpError ? QString::fromUtf8(httpError->what()) : otherError; }
};

QCoro::Task<SendOutcome> sendRequest(PushContext &ctx, HttpRequest request)
{
    SendOutcome outcome;
    try {
        auto sending = ctx.client->send(std::move(request));
        outcome.reply = co_await sending;
    } catch (const HttpError &e) {
        outcome.httpError = e;
    } catch (...) {
        outcome.otherError = currentError();
    }
    co_return outcome;
}

// A single push that ended in an error: logged, traced and written to the row, permanent
// refusals also to the record. Failures while writing these outcomes are ignored.
// Takes its values by copy: the caller's temporaries end before this resumes.
QCoro::Task<void> recordSingleError(PushContext &ctx, const SyncQueueData &row, DateTime start, int status,
                                    const HttpResponse *response, json body, QString error, bool permanent,
                                    QString keptPrefix = {})
{
    logWarning(u"SyncEngine: push failed for item "_qs + QString::number(row.id) + u" ("_qs + row.entityType + u"/"_qs +
               row.entityId + u"): "_qs + error);
    PushTrace::failed(ctx, row, response, millisSince(start), error, permanent);

    try {
        if (!keptPrefix.isEmpty()) {
            // The server took the change but its id could not be stored: try again later, under
            // the same key.
            auto kept = ctx.queue.settle(row.id, SyncQueueDao::failed, keptPrefix + error, 1);
            co_await kept;
        } else if (permanent) {
            auto failed = ctx.queue.settle(row.id, SyncQueueDao::failed,
                                           u"HTTP "_qs + QString::number(status) + u" (permanent): "_qs + error,
                                           permanentAttempts);
            co_await failed;
            const std::optional<QString> message = BatchPusher::extractErrorMessage(body);
            auto rejected = PushFailures::rejectEntityWithRollback(ctx.db, ctx.dataSync, row, status,
                                                                   message.value_or(u"network error: "_qs + error));
            co_await rejected;
        } else {
            auto failed = ctx.queue.settle(row.id, SyncQueueDao::failed, error, 1);
            co_await failed;
        }
    } catch (const std::exception &) {
        logWarning(u"SyncEngine: could not record the failure of item "_qs + QString::number(row.id) + u": "_qs +
                   currentError());
    }
}

// Records a failed single push on the row: "HTTP <status>" (+ " (permanent)").
QCoro::Task<void> reportPushFailure(PushContext &ctx, SyncQueueData row, DateTime start, bool permanent,
                                    HttpResponse reply)
{
    // The reply is first traced as the failure it is, then as the failure report.
    PushTrace::failed(ctx, row, &reply, millisSince(start), u"HTTP "_qs + QString::number(reply.status));
    const QString text = PushTrace::reported(ctx, row, reply, millisSince(start), permanent);
    auto failed = ctx.queue.settle(row.id, SyncQueueDao::failed, text, permanent ? permanentAttempts : 1);
    co_await failed;
}

} // namespace

QCoro::Task<std::vector<json>> BatchPusher::pushBatch(PushContext &ctx, std::vector<SyncQueueData> rows)
{
    std::vector<json> entries;
    if (rows.empty())
        co_return entries;

    std::vector<SyncQueueData> noted;
    json operations = json::array();
    for (const SyncQueueData &row : rows) {
        auto preparing = sendablePayload(ctx, row);
        std::optional<json> payload = co_await preparing;
        if (!payload)
            continue;
        operations.push_back(json{{"entity_type", str(row.entityType)},
                                  {"operation", str(row.operation)},
                                  {"data", std::move(*payload)},
                                  {"local_id", str(row.entityId)}});
        noted.push_back(row);
    }
    if (noted.empty())
        co_return entries;

    // Marked before the request leaves: whatever stops this pass from reading the reply (a lost
    // connection, a kill), the rows are known to be on the server perhaps, under their local ids.
    try {
        std::vector<qint64> ids;
        ids.reserve(noted.size());
        for (const SyncQueueData &row : noted)
            ids.push_back(row.id);
        auto marked = ctx.queue.markStatus(std::move(ids), SyncQueueDao::inProgress, SyncQueueDao::sentInBatch);
        co_await marked;
    } catch (const std::exception &) {
        logWarning(u"SyncEngine: _pushBatch pre-claim DB error: "_qs + currentError() + u" — aborting batch"_qs);
        co_return entries;
    }

    HttpRequest request = HttpRequest::post(batchPath, json{{"operations", std::move(operations)}});
    request.setHeader("Content-Type", "application/json");
    request.setHeader("X-Sync-Push", "true");
    auto sending = sendRequest(ctx, std::move(request));
    const SendOutcome sent = co_await sending;

    QSet<qint64> handled;
    const bool fromClient = sent.reply || sent.httpError;
    std::optional<QString> unexpected = fromClient ? std::nullopt : std::optional(sent.otherError);
    const PushVerdict verdict =
        fromClient ? PushFailures::classify(u"create"_qs, sent.response(), sent.httpError ? &*sent.httpError : nullptr)
                   : PushVerdict::retry;
    // How the rows the reply did not settle go back: the server never had them (the batch
    // endpoint is missing), it may have them (the reply was lost or unreadable), or nothing
    // reached it that counts against the change (no connection, signed out, slowed down).
    enum class Back { notSent, mayBeThere, unpunished } back = Back::mayBeThere;
    if (verdict == PushVerdict::done && sent.reply) {
        try {
            const json body = sent.reply->jsonOrText();
            if (!body.is_object())
                throw std::runtime_error("batch reply is not an object");
            const auto results = body.find("results");
            const json none = json::array();
            const json &list = results == body.end() || results->is_null() ? none : *results;
            if (!list.is_array())
                throw std::runtime_error("batch reply's results is not a list");
            auto applying = applyBatchResults(ctx, noted, list, handled, entries);
            co_await applying;
        } catch (const std::exception &) {
            unexpected = currentError();
        }
    } else if (sent.reply) {
        ctx.batchPushEnabled = false;
        back = Back::notSent;
        logWarning(u"SyncEngine: batch endpoint returned "_qs + QString::number(sent.reply->status) +
                   u", disabling batch"_qs);
    } else if (sent.httpError) {
        const int status = sent.httpError->statusCode();
        const QString stranded = QString::number(noted.size() - size_t(handled.size()));
        if (status == 404 || status == 405) {
            ctx.batchPushEnabled = false;
            back = Back::notSent;
            logWarning(u"SyncEngine: batch API not available ("_qs + QString::number(status) +
                       u"), falling back — "_qs + stranded + u" items reset to pending for individual retry"_qs);
        } else {
            if (verdict == PushVerdict::connectionLost || verdict == PushVerdict::signedOut ||
                verdict == PushVerdict::rateLimited)
                back = Back::unpunished;
            if (verdict == PushVerdict::connectionLost)
                ctx.connectionLost = true;
            if (verdict == PushVerdict::rateLimited && ctx.rateLimited)
                ctx.rateLimited();
            logWarning(u"SyncEngine: batch DioException "_qs +
                       QString::fromLatin1(HttpError::kindName(sent.httpError->kind())) + u" status="_qs +
                       QString::number(status) + u" — "_qs + stranded + u" items reset to pending"_qs);
        }
    }
    if (unexpected)
        logWarning(u"SyncEngine: batch unexpected error: "_qs + *unexpected);

    int reset = 0;
    for (const SyncQueueData &row : noted) {
        if (handled.contains(row.id))
            continue;
        ++reset;
        try {
            switch (back) {
            case Back::notSent: {
                auto again = ctx.queue.settle(row.id, SyncQueueDao::pending, batchUnavailable, 1);
                co_await again;
                break;
            }
            case Back::mayBeThere: {
                // Failed keeps the attempt counted (a row that never gets an answer is given up
                // in the end); the mark sends it again in a batch, where its local id reclaims
                // a record the server made.
                auto again = ctx.queue.settle(row.id, SyncQueueDao::failed, SyncQueueDao::sentInBatch, 1);
                co_await again;
                break;
            }
            case Back::unpunished: {
                auto again = ctx.queue.settle(row.id, SyncQueueDao::pending, SyncQueueDao::sentInBatch, 0);
                co_await again;
                break;
            }
            }
        } catch (const std::exception &) {
            logWarning(u"SyncEngine: _pushBatch finally reset failed for "_qs + QString::number(row.id) + u": "_qs +
                       currentError());
        }
    }
    if (reset > 0)
        logWarning(u"SyncEngine: _pushBatch reset "_qs + QString::number(reset) + u" stranded items (of "_qs +
                   QString::number(noted.size()) + u" claimed) to pending — will retry under same idempotency_key"_qs);
    co_return entries;
}

QCoro::Task<std::vector<json>> BatchPusher::pushIndividual(PushContext &ctx, std::vector<SyncQueueData> rows)
{
    std::vector<json> entries;
    for (const SyncQueueData &row : rows) {
        const DateTime start = DateTime::now();
        auto preparing = sendablePayload(ctx, row);
        std::optional<json> payload = co_await preparing;
        if (!payload)
            continue;

        QString path = row.endpoint;
        if (path.contains(localPlaceholder)) {
            auto resolving = PayloadResolver::resolveLocalPlaceholder(ctx.db, row.endpoint, row.entityType);
            std::optional<QString> resolved = co_await resolving;
            if (!resolved) {
                logInfo(u"SyncEngine: skip "_qs + rowTag(row) +
                        u" — LOCAL placeholder unresolved, waiting for parent create (age: "_qs + ageMinutes(row) +
                        u"m)"_qs);
                continue;
            }
            const std::optional<QString> checked = PushRequest::checkedPath(row.endpoint, *resolved);
            if (!checked) {
                logWarning(u"SyncEngine: "_qs + rowTag(row) + u" — "_qs + unusablePathId);
                auto failed = ctx.queue.settle(row.id, SyncQueueDao::failed, unusablePathId, 1);
                co_await failed;
                continue;
            }
            path = *checked;
        }
        auto versioning = PushRequest::currentVersion(ctx.db, row, *payload);
        const std::optional<qint64> sentVersion = co_await versioning;

        auto sending = sendRequest(ctx, singleRequest(row, path, *payload));
        const SendOutcome sent = co_await sending;
        const int status = sent.status();
        const json body = sent.body();
        const bool isDelete = row.operation == u"delete";
        const bool fromClient = sent.reply || sent.httpError;
        const PushVerdict verdict = fromClient ? PushFailures::classify(row.operation, sent.response(),
                                                                        sent.httpError ? &*sent.httpError : nullptr)
                                               : PushVerdict::retry;

        if (verdict == PushVerdict::done) {
            PushTrace::accepted(ctx, row, *sent.response(), millisSince(start));

            std::optional<ServerIdExtractionException> noId;
            std::optional<QString> serverId;
            if (row.method.toUpper() == u"POST" && row.operation == u"create") {
                try {
                    serverId = ServerIdWriteBack::extractServerId(row.entityType, row.entityId, body);
                } catch (const ServerIdExtractionException &e) {
                    if (SyncedMarks::needsServerId(row.entityType))
                        noId = e;
                }
            }
            if (noId) {
                const QString preview = noId->responsePreview().value_or(u"null"_qs);
                logWarning(u"SyncEngine: "_qs + noId->text() + u" — keeping item "_qs + QString::number(row.id) +
                           u" pending"_qs);
                PushTrace::keptPending(ctx, row, sent.response(), millisSince(start), noId->responsePreview());
                auto kept = ctx.queue.settle(row.id, SyncQueueDao::failed, extractionFailed + u": "_qs + preview, 1);
                co_await kept;
                entries.push_back(parseFailureEntry(row, row.endpoint, row.method));
                continue;
            }
            std::optional<QString> writeBackError;
            std::optional<QString> finishError;
            try {
                if (isDelete) {
                    auto marked = SyncedMarks::markEntitySynced(ctx.db, row.entityType, row.entityId);
                    co_await marked;
                    auto finished = PushFailures::finalizeSafeDelete(ctx.db, row.entityType, row.entityId);
                    co_await finished;
                    auto done = ctx.queue.settle(row.id, SyncQueueDao::completed);
                    co_await done;
                } else {
                    // The server id, the synced mark and the end of the queue row commit together.
                    std::optional<double> stock;
                    const qint64 now = DateTime::now().toUnixSeconds();
                    auto settle = [&row, &body, serverId, &stock, now](SqlConnection &c) {
                        const QString record =
                            serverId
                                ? ServerIdWriteBack::storeServerId(c, row.entityType, row.entityId, *serverId, body)
                                : row.entityId;
                        SyncedMarks::markSynced(c, row.entityType, record);
                        stock = SyncEngine::correctStock(c, row, body, now);
                    };
                    auto done = ctx.queue.complete(row.id, std::move(settle));
                    co_await done;
                    if (serverId)
                        ServerIdWriteBack::logSaved(row.entityType, row.entityId, *serverId);
                    if (stock)
                        logInfo(u"SyncEngine: stock corrected to %1 for %2"_qs.arg(*stock).arg(row.entityId));
                }
            } catch (const ServerIdWriteBackException &) {
                writeBackError = currentError();
            } catch (const std::exception &) {
                finishError = currentError();
            }
            if (writeBackError) {
                // Never marked synced nor completed without its server id.
                auto recording = recordSingleError(ctx, row, start, status, sent.response(), body, *writeBackError,
                                                   false, u"server_id write-back failed: "_qs);
                co_await recording;
                continue;
            }
            if (finishError) {
                auto recording = recordSingleError(ctx, row, start, 0, nullptr, nullptr, *finishError, false);
                co_await recording;
                continue;
            }
            entries.push_back(singleEntry(row, "success", millisSince(start)));
            continue;
        }

        if (verdict == PushVerdict::deletionGone) {
            PushTrace::alreadyGone(ctx, row, sent.response(), millisSince(start));
            auto finished = PushFailures::finalizeSafeDelete(ctx.db, row.entityType, row.entityId);
            co_await finished;
            auto done = ctx.queue.settle(row.id, SyncQueueDao::completed);
            co_await done;
            entries.push_back(singleEntry(row, "success_idempotent", millisSince(start)));
            continue;
        }

        if (verdict == PushVerdict::alreadyProcessed) {
            logInfo(u"SyncEngine: state conflict "_qs + rowTag(row) + u" — already processed, marking done"_qs);
            auto done = ctx.queue.settle(row.id, SyncQueueDao::completed);
            co_await done;
            continue;
        }

        if (verdict == PushVerdict::conflict) {
            const std::optional<qint64> version = PushFailures::conflictVersion(sent.response());
            if (PushFailures::conflictIsNew(sentVersion, version)) {
                auto noted = SyncedMarks::updateLocalVersion(ctx.db, row.entityType, row.entityId, *version);
                co_await noted;
                logInfo(u"SyncEngine: 409 conflict "_qs + rowTag(row) + u" — updated local version to "_qs +
                        QString::number(*version) + u", will retry"_qs);
                auto kept = ctx.queue.settle(row.id, SyncQueueDao::pending);
                co_await kept;
                continue;
            }
        }

        if (verdict == PushVerdict::rateLimited || verdict == PushVerdict::signedOut ||
            verdict == PushVerdict::connectionLost) {
            // Nothing the change did: kept, no attempt counted.
            std::optional<QString> error;
            if (verdict == PushVerdict::rateLimited)
                error = rateLimitedError;
            else if (verdict == PushVerdict::signedOut)
                error = signedOutError;
            logWarning(u"SyncEngine: push of item "_qs + QString::number(row.id) + u" "_qs + rowTag(row) +
                       u" kept for later: "_qs + sent.errorText());
            auto kept = ctx.queue.settle(row.id, SyncQueueDao::pending, error);
            co_await kept;
            if (verdict == PushVerdict::rateLimited) {
                if (ctx.rateLimited)
                    ctx.rateLimited();
                continue;
            }
            // The rest would meet the same: they wait for the next pass.
            if (verdict == PushVerdict::connectionLost)
                ctx.connectionLost = true;
            break;
        }

        const bool permanent = verdict == PushVerdict::refused;
        if (sent.reply) {
            auto reporting = reportPushFailure(ctx, row, start, permanent, *sent.reply);
            co_await reporting;
            if (permanent) {
                const std::optional<QString> message = extractErrorMessage(body);
                auto rejected = PushFailures::rejectEntityWithRollback(
                    ctx.db, ctx.dataSync, row, status, message.value_or(u"HTTP "_qs + QString::number(status)));
                co_await rejected;
            }
            continue;
        }

        auto recording = recordSingleError(ctx, row, start, status, sent.response(), body, sent.errorText(), permanent);
        co_await recording;
    }
    co_return entries;
}

bool BatchPusher::isConflictWithExistingId(const json &result)
{
    if (!result.is_object())
        return false;
    const auto conflict = result.find("conflict");
    const auto existing = result.find("existing_id");
    if (conflict != result.end() && conflict->is_boolean() && conflict->get<bool>() && existing != result.end() &&
        !existing->is_null())
        return true;
    const auto statusCode = result.find("status_code");
    if (statusCode != result.end() && statusCode->is_number() && statusCode->get<double>() == 409.0 &&
        extractExistingId(result))
        return true;
    return jsonMemberText(result, "error").value_or(QString()).contains(u"existing_id") &&
           extractExistingId(result).has_value();
}

std::optional<QString> BatchPusher::extractExistingId(const json &result)
{
    if (!result.is_object())
        return std::nullopt;
    // The first "existing_id" present decides; one that is no server id gives nothing.
    if (const auto existing = result.find("existing_id"); existing != result.end() && !existing->is_null())
        return ServerIdWriteBack::serverIdText(*existing);
    const auto data = result.find("data");
    if (data == result.end() || !data->is_object())
        return std::nullopt;
    const auto nested = data->find("existing_id");
    if (nested == data->end() || nested->is_null())
        return std::nullopt;
    return ServerIdWriteBack::serverIdText(*nested);
}

std::optional<QString> BatchPusher::extractErrorMessage(const json &body)
{
    if (body.is_object()) {
        for (const char *name : {"message", "error", "detail"}) {
            const auto it = body.find(name);
            if (it == body.end() || it->is_null())
                continue;
            if (it->is_string() && !it->get<std::string>().empty())
                return QString::fromStdString(it->get<std::string>());
            break;
        }
        const auto errors = body.find("errors");
        if (errors != body.end() && errors->is_object()) {
            for (const auto &value : *errors) {
                if (value.is_string())
                    return QString::fromStdString(value.get<std::string>());
                if (value.is_array())
                    return value.empty() ? std::nullopt : std::optional<QString>(jsonText(value.front()));
            }
        }
        return std::nullopt;
    }
    if (body.is_string()) {
        const QString text = QString::fromStdString(body.get<std::string>());
        if (!text.isEmpty() && text.size() < 200)
            return text;
    }
    return std::nullopt;
}
