#pragma once

#include "core/api/http_request.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

class AppScope;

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

// Sends the request on the tenant client of this moment and reads the reply as JSON; a reply
// that is not JSON is refused as above. What the client fails with passes through.
QCoro::Task<json> fetch(AppScope &scope, HttpRequest request);
// Sends a change on the tenant client of this moment; done at any accepted status, the reply
// unread.
QCoro::Task<void> change(AppScope &scope, HttpRequest request);

} // namespace GoodsReportReply
