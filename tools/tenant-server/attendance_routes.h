#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class ChangeLog;
class PushStore;

// The attendance records of the tenant, below "/api/v1" (resource "hr/attendance"):
//   "/hr/attendance/store"        POST   creates a record
//   "/hr/attendance/store/<id>"   PUT    changes the record the path names; a member sent as null
//                                        keeps the stored one, as every update does
// The employee, "admin_id", must be a contact the server gave out: one it never did, or a
// device's local id, is refused with 422 and a "message", changing nothing. A path id never
// given out answers 404.
class AttendanceRoutes
{
public:
    static constexpr const char *resource = "hr/attendance";

    // The answer, or nothing when the path is another route's.
    static std::optional<ServerReply> answer(PushStore &store, const QByteArray &method, const QString &path,
                                             const nlohmann::ordered_json &body, ChangeLog &changes,
                                             const QString &idempotencyKey);
};
