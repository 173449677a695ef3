#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class ChangeLog;
class PushStore;

// The salary and payroll routes beside the generic store, below "/api/v1":
//   "/hr/salary/store"                  POST  checked here ("admin_id" must name a contact this
//                                             server gave out), then stored by the generic store,
//                                             which also takes PUT and DELETE of ".../store/<id>"
//   "/hr/payroll/generate"              POST  {"local_id", "reference", "period", "month", "year"}:
//                                             a draft payroll of that month with one line per
//                                             active salary, paid by the month's attendance
//   "/hr/payroll/list/<id>/approve"     PUT   a draft payroll becomes approved
//   "/hr/payroll/pay/<line id>"         PUT   one line is paid; the payroll with its last one
//   "/hr/payroll/pay/<id>/all"          PUT   every line and the payroll are paid
// An id never given out is 404; a month that has a payroll, a payroll in the wrong status or a
// reference that is unknown or still a device's local id is 422 with a "message". Every record
// changed is noted in the change log, so the pull brings it back with its lines' ids.
class PayrollRoutes
{
public:
    using json = nlohmann::ordered_json;

    static constexpr const char *salaries = "hr/salary";
    static constexpr const char *attendance = "hr/attendance";
    static constexpr const char *payrolls = "hr/payroll";
    // A line's id is its payroll's times this, plus its place among the payroll's lines.
    static constexpr qint64 linesPerPayroll = 100000;

    // The answer, or nothing when the path is none of these routes or the generic store is to
    // answer it.
    static std::optional<ServerReply> answer(PushStore &store, const QByteArray &method, const QString &path,
                                             const json &body, ChangeLog &changes, const QString &idempotencyKey);

    // A draft payroll of the month made from the stored salaries and attendance, its lines
    // numbered; returns the stored record. What the demo tenant's months are made with too.
    static json generate(PushStore &store, int month, int year, const json &fields, ChangeLog *changes,
                         const QString &idempotencyKey = {});
};
