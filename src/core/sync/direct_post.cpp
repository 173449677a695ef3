#include "core/sync/direct_post.h"

#include "core/api/http_client.h"
#include "core/api/http_error.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/current_error.h"

#include <QDebug>

namespace {

// Enough of a refusal's body to say why in a log line.
constexpr qsizetype kErrorTextLimit = 2000;

} // namespace

QCoro::Task<DirectPostAnswer> DirectPost::send(std::shared_ptr<HttpClient> client, HttpRequest request)
{
    DirectPostAnswer answer;
    try {
        QCoro::Task<HttpResponse> sent = client->send(std::move(request));
        const HttpResponse reply = co_await sent;
        answer.status = reply.status;
        answer.accepted = reply.status > 0 && reply.status < 300;
        answer.body = reply.json().value_or(nullptr);
        if (!answer.accepted)
            answer.error = QString::fromUtf8(reply.body.left(kErrorTextLimit));
    } catch (const HttpError &e) {
        answer.status = e.statusCode();
        if (e.response()) {
            answer.body = e.response()->json().value_or(nullptr);
            answer.error = QString::fromUtf8(e.response()->body.left(kErrorTextLimit));
        }
        if (answer.error.isEmpty())
            answer.error = QString::fromUtf8(e.what());
    } catch (...) {
        // A body too large or too deep to read is a failed post like any other: the queue keeps it.
        answer.accepted = false;
        answer.error = currentError();
    }
    co_return answer;
}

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

QString DirectPost::messageOf(const DirectPostAnswer &answer, const QString &fallback)
{
    if (answer.body.is_object()) {
        const auto it = answer.body.find("message");
        if (it != answer.body.end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    }
    return fallback;
}
