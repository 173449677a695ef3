/*
 * Sends one request and folds a reply, an HttpError or any other exception into a single answer,
 * so callers inspect its fields instead of catching. messageOf then picks the text to show from
 * that answer.
 */
#include "features/vouchers/data/voucher_post.h"

#include "core/api/http_client.h"
#include "core/api/http_error.h"
#include "core/utils/current_error.h"

QCoro::Task<VoucherPostAnswer> VoucherPost::send(std::shared_ptr<HttpClient> client, HttpRequest request)
{
    VoucherPostAnswer answer;
    try {
        QCoro::Task<HttpResponse> sent = client->send(std::move(request));
        const HttpResponse reply = co_await sent;
        answer.status = reply.status;
        answer.accepted = reply.status > 0 && reply.status < 300;
        // A body that does not parse as JSON becomes null, for which messageOf gives the fallback.
        answer.body = reply.json().value_or(nullptr);
        if (!answer.accepted)
            answer.error = QString::fromUtf8(reply.body.left(2000));
    } catch (const HttpError &e) {
        answer.status = e.statusCode();
        if (e.response()) {
            answer.body = e.response()->json().value_or(nullptr);
            answer.error = QString::fromUtf8(e.response()->body.left(2000));
        }
        // Covers both an error without a response and one whose response has an empty body.
        if (answer.error.isEmpty())
            answer.error = QString::fromUtf8(e.what());
    } catch (...) {
        answer.error = currentError();
    }
    co_return answer;
}

QString VoucherPost::messageOf(const VoucherPostAnswer &answer, const QString &fallback)
{
    if (answer.body.is_object()) {
        const auto it = answer.body.find("message");
        if (it != answer.body.end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    }
    return fallback;
}
