/*
 * Tries to deliver a local change to the server at once and falls back on the sync queue when that
 * fails. postOrQueue commits the change and its queue row in one transaction before any request
 * leaves, so a lost answer still finds a row to send again. A row that may go now passes through
 * post, which sends it under a time limit and deals with refusals and failures itself. An accepted
 * answer returns to postOrQueue, where settle stores it and completes the row, or hands the row
 * back if storing fails.
 */
#include "core/sync/direct_post.h"

#include "core/api/http_client.h"
#include "core/api/http_error.h"
#include "core/app_scope.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/connectivity_monitor.h"
#include "core/utils/current_error.h"
#include "core/utils/new_uuid.h"
#include "core/utils/within_limit.h"

#include <QDebug>

#include <algorithm>

static_assert(DirectPost::timeLimit < std::chrono::seconds(SyncQueueDao::orphanAgeSeconds),
              "a post must end before the orphan reset hands its row to the push");

namespace {

// Enough of a refusal's body to say why in a log line.
constexpr qsizetype kErrorTextLimit = 2000;

// Puts a failed send into the answer's fields, so callers look at accepted, status and error
// instead of catching. Client and request are taken by value because the coroutine frame must own
// them across the suspension.
QCoro::Task<DirectPostAnswer> postedAnswerOf(std::shared_ptr<HttpClient> client, HttpRequest request)
{
    DirectPostAnswer answer;
    try {
        QCoro::Task<HttpResponse> sent = client->send(std::move(request));
        const HttpResponse reply = co_await sent;
        answer.status = reply.status;
        // A 204 counts as accepted; a 304 or a status of 0 does not. This is set before the body
        // is parsed, which is why the last handler has to clear it again.
        answer.accepted = reply.status > 0 && reply.status < 300;
        answer.body = reply.json().value_or(nullptr);
        answer.replyText = QString::fromUtf8(reply.body.left(kErrorTextLimit));
        if (!answer.accepted)
            answer.error = answer.replyText;
    } catch (const HttpError &e) {
        answer.status = e.statusCode();
        if (e.response()) {
            answer.body = e.response()->json().value_or(nullptr);
            answer.replyText = QString::fromUtf8(e.response()->body.left(kErrorTextLimit));
            answer.error = answer.replyText;
        }
        // With no response, or one with an empty body, the exception's own text keeps the error
        // from being blank.
        if (answer.error.isEmpty())
            answer.error = QString::fromUtf8(e.what());
    } catch (...) {
        // A body too large or too deep to read is a failed post like any other: the queue keeps it.
        answer.accepted = false;
        // A status already read stays: a 200 whose body cannot be parsed ends as status 200 but
        // not accepted, which isRefusal does not count as a refusal.
        answer.error = currentError();
    }
    co_return answer;
}

// What the transaction of postOrQueue leaves for the post.
struct DirectPostWritten
{
    qint64 row = 0;
    // True when the row was written as in progress and this call must post it; false leaves it
    // pending.
    bool now = false;
    QString method;
    QString endpoint;
    QString key;
    std::optional<nlohmann::ordered_json> body;
};

} // namespace

QCoro::Task<DirectPostAnswer> DirectPost::send(std::shared_ptr<HttpClient> client, HttpRequest request,
                                               std::chrono::milliseconds limit)
{
    auto answering = postedAnswerOf(std::move(client), std::move(request));
    auto inTime = WithinLimit::of(std::move(answering), limit);
    std::optional<DirectPostAnswer> answer = co_await inTime;
    if (answer)
        co_return std::move(*answer);
    // Running out of time does not prove that the server missed the request, so the row has to be
    // sent again under the same key.
    DirectPostAnswer late;
    late.error = u"no answer within %1 ms"_qs.arg(limit.count());
    co_return late;
}

// True only when the store went through together with completing the row. An empty store skips
// straight to handing the row back, and so does a store that throws.
QCoro::Task<bool> DirectPost::settle(SyncQueueDao &queue, qint64 row, Store store, QString component)
{
    if (store) {
        try {
            auto completing = queue.complete(row, std::move(store));
            co_await completing;
            co_return true;
        } catch (...) {
            qWarning().noquote() << component + u"answer not stored, left queued: "_qs + currentError();
        }
    }
    try {
        auto handingBack = queue.handBack(row);
        co_await handingBack;
    } catch (...) {
        // The row stays "in_progress" until the orphan reset frees it.
        qWarning().noquote() << component + u"queue row %1 not handed back: "_qs.arg(row) + currentError();
    }
    co_return false;
}

// The fallback also covers a body that is not an object and a message that is not a string, such
// as {"message": 5}; an empty string is returned as it is.
QString DirectPost::messageOf(const DirectPostAnswer &answer, const QString &fallback)
{
    if (answer.body.is_object()) {
        const auto it = answer.body.find("message");
        if (it != answer.body.end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    }
    return fallback;
}

// Other failures, such as 401, 409 or 500, leave the change queued unless the caller's own refuses
// rule decides otherwise.
bool DirectPost::isRefusal(const DirectPostAnswer &answer)
{
    return answer.status == 400 || answer.status == 422;
}

// On acceptance the row is left untouched, still in progress, and the caller must settle it; on
// the other roads post deals with the row itself.
QCoro::Task<DirectPost::Outcome> DirectPost::post(AppScope &scope, qint64 row, QString key, HttpRequest request,
                                                  Answers answers, std::optional<std::chrono::milliseconds> limit)
{
    request.setHeader("Idempotency-Key", key.toUtf8());
    // A caller's own limit may be shorter, never longer: past the scope's the orphan reset could
    // give the row to the push while this post still holds it.
    const std::chrono::milliseconds within = std::min(limit.value_or(scope.directPostLimit()), scope.directPostLimit());
    auto posting = send(scope.tenantHttpClient(), std::move(request), within);
    Outcome outcome;
    outcome.answer = co_await posting;
    if (outcome.answer.accepted) {
        outcome.road = Road::accepted;
        co_return outcome;
    }
    qWarning().noquote() << answers.component +
                                u"API error %1: %2"_qs.arg(outcome.answer.status).arg(outcome.answer.error);
    const bool refused = answers.refuses ? answers.refuses(outcome.answer) : isRefusal(outcome.answer);
    // Without an undoRefused handler a refusal is handed back to the queue like any other failure.
    if (refused && answers.undoRefused) {
        // Undoing the change and removing its row share one transaction, so neither can be kept
        // without the other.
        auto undoing = scope.syncQueueDao().transaction(
            [undo = answers.undoRefused, row](SqlConnection &c, SyncQueueDao::Writer &) {
                undo(c);
                SyncQueueDao::removeIn(c, row);
            });
        co_await undoing;
        outcome.road = Road::refused;
        co_return outcome;
    }
    auto handingBack = settle(scope.syncQueueDao(), row, {}, answers.component);
    co_await handingBack;
    outcome.road = Road::handedBack;
    co_return outcome;
}

QCoro::Task<DirectPost::Outcome> DirectPost::postOrQueue(AppScope &scope, Write write, Answers answers)
{
    auto checkingLink = scope.connectivityMonitor().isOnline();
    const bool online = co_await checkingLink;

    // The row is written "in_progress" when the change is about to be posted, so no push sends
    // it meanwhile, and a crash before the answer leaves it for the orphan reset to send again
    // under the same key. A change of the record still queued goes first: a direct post would
    // overtake it.
    auto writing = scope.syncQueueDao().transaction(
        [write = std::move(write), online](SqlConnection &c, SyncQueueDao::Writer &queue) -> DirectPostWritten {
            // Runs inside the transaction, so the local change and its queue row are committed
            // together.
            Change change = write(c);
            QueuedChange &queued = change.queued;
            DirectPostWritten written;
            // Online with an earlier change of the same entity still waiting gives false, and the
            // new row queues behind it as pending.
            written.now = online && change.resolved && !SyncQueueDao::waitingIn(c, queued.entityType, queued.entityId);
            queued.status = written.now ? SyncQueueDao::inProgress : SyncQueueDao::pending;
            if (!queued.idempotencyKey || queued.idempotencyKey->isEmpty())
                queued.idempotencyKey = newUuid();
            // Copied before queued is moved into enqueue, since its strings cannot be relied on
            // afterwards.
            written.method = queued.method;
            written.endpoint = queued.endpoint;
            written.key = *queued.idempotencyKey;
            written.body = std::move(change.body);
            written.row = queue.enqueue(std::move(queued));
            return written;
        });
    const DirectPostWritten written = co_await writing;
    Outcome outcome;
    if (!written.now)
        co_return outcome;

    HttpRequest request =
        written.body ? HttpRequest::post(written.endpoint, *written.body) : HttpRequest::post(written.endpoint);
    // Replaces the method set by HttpRequest::post, so a PUT row goes out as PUT.
    request.method = written.method.toUtf8();
    qInfo().noquote() << answers.component + written.method + u' ' + written.endpoint +
                             (written.body ? u" payload="_qs + QString::fromStdString(written.body->dump())
                                           : QString());
    auto posting = post(scope, written.row, written.key, std::move(request), answers);
    outcome = co_await posting;
    if (outcome.road != Road::accepted)
        co_return outcome;
    // Without an accepted handler the store is empty, so settle hands the row back and the road
    // ends as handedBack.
    Store store = answers.accepted ? answers.accepted(outcome.answer) : Store();
    auto settling = settle(scope.syncQueueDao(), written.row, std::move(store), answers.component);
    const bool completed = co_await settling;
    outcome.road = completed ? Road::completed : Road::handedBack;
    co_return outcome;
}
