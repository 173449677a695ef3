#pragma once

#include "core/api/http_client.h"
#include "core/api/http_request.h"
#include "core/api/http_response.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class AppScope;
class HttpClient;

// A report reply the server got wrong; its message names the path it came from.
class GoodsReportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What the four reports the server alone computes share of their replies: a JSON object holding
// its rows under "data" and its totals under "summary".
namespace GoodsReportReply {

using json = nlohmann::ordered_json;

// The rows and totals of a reply, pointing into its body (which must outlive them). A missing
// or null "data" gives no rows and a missing or null "summary" an empty object; anything else of
// the wrong kind is refused as "Unexpected response shape from " + the path.
struct Rows
{
    std::vector<const json *> rows;
    const json *summary = nullptr;
};
Rows read(const json &body, const QString &path);

// Throws "Unexpected response shape from <path>: <what>".
[[noreturn]] void refuse(const QString &path, const std::string &what);

// The text form of a member (a number 12 as "12", a name per language its "en"); `otherwise`
// when it is missing or null.
QString text(const json &row, const char *key, const QString &otherwise = {});
// The same, none when it is missing or null.
std::optional<QString> optionalText(const json &row, const char *key);

// A real cut toward zero to a whole number; 0 for a value that is not finite, and clamped to
// what a whole number holds.
qint64 cutToInteger(double value);

// "<report>/<id>/line", the path a line's edit goes to; none for an id that is not a plain server
// id (Endpoints::serverPathId), which no edit may put into a path.
std::optional<QString> linePath(const QString &report, const QString &id);

// The client of this moment, for a fetch.
std::shared_ptr<HttpClient> clientOf(AppScope &scope);

// Sends the request on the tenant client of this moment, then reads the reply as JSON and what
// `parse` makes of it on a thread of the pool: a reply of thousands of rows never holds the
// interface thread. A reply that is not JSON is refused as above; what the client or the parser
// fails with passes through.
template <class T> QCoro::Task<T> fetchParsed(AppScope &scope, HttpRequest request, T (*parse)(const json &))
{
    const QString path = request.path.section(u'?', 0, 0);
    std::shared_ptr<HttpClient> client = clientOf(scope);
    auto asked = client->send(std::move(request));
    HttpResponse response = co_await asked;
    // The parsed reply comes back in this slot, not as the future's result, which would be copied
    // out on the interface thread: thousands of rows, each copied there.
    auto parsed = std::make_shared<std::optional<T>>();
    auto promise = std::make_shared<QPromise<void>>();
    const QFuture<void> done = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, parsed, response = std::move(response), path, parse] {
        try {
            const std::optional<json> body = response.json();
            if (!body)
                refuse(path, "the body is not JSON");
            parsed->emplace(parse(*body));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_await done;
    co_return std::move(**parsed);
}

// Sends a change on the tenant client of this moment; done at any accepted status, the reply
// unread.
QCoro::Task<void> change(AppScope &scope, HttpRequest request);

} // namespace GoodsReportReply
