#include "attendance_routes.h"

#include "change_log.h"
#include "push_store.h"

#include <QRegularExpression>

namespace {

using json = nlohmann::ordered_json;

// Why the body's employee is refused; nothing when it is a stored contact.
std::optional<ServerReply> unknownEmployee(PushStore &store, const json &body)
{
    const std::optional<qint64> id = ServerApi::idOf(ServerApi::member(body, "admin_id"));
    if (id && store.record(u"contact"_qs, *id))
        return std::nullopt;
    return ServerApi::fieldError("admin_id", "The selected admin id is invalid.");
}

} // namespace

std::optional<ServerReply> AttendanceRoutes::answer(PushStore &store, const QByteArray &method, const QString &path,
                                                    const json &body, ChangeLog &changes, const QString &idempotencyKey)
{
    static const QRegularExpression route(u"^/hr/attendance/store(?:/([^/]+))?\\z"_qs);
    const QRegularExpressionMatch match = route.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    const QString resourceName = QString::fromLatin1(resource);
    if (!body.is_object())
        return ServerReply{422, ServerApi::message("The given data was invalid.")};

    if (!match.hasCaptured(1)) {
        if (method != "POST")
            return ServerApi::methodNotAllowed();
        if (auto refused = unknownEmployee(store, body))
            return refused;
        const json stored = store.storeCreated(resourceName, body, changes, idempotencyKey);
        return ServerReply{201, json{{"success", true}, {"id", stored.at("id")}, {"data", stored}}};
    }

    if (method != "PUT")
        return ServerApi::methodNotAllowed();
    const QString pathId = match.captured(1);
    if (!ServerApi::isDecimalId(pathId) || !store.record(resourceName, pathId.toLongLong()))
        return ServerReply{404, ServerApi::message("Record not found")};
    // A null employee keeps the stored one; any other must be a contact the server knows.
    if (!ServerApi::member(body, "admin_id").is_null())
        if (auto refused = unknownEmployee(store, body))
            return refused;
    // The path names the record; the body's "id" is the device's view of the same.
    json changed = body;
    changed["id"] = pathId.toLongLong();
    return store.answer("PUT", u"/hr/attendance/update"_qs, changed, changes);
}
