#pragma once

#include "core/db/date_time.h"

#include <QString>

#include <optional>

// Base URLs and the tenant paths that take a parameter. Every other path is written where it
// is called.
class Endpoints
{
public:
    // "https://" + domain + "/api/v1" ("http://" for a loopback host).
    static QString tenantBase(const QString &domain);
    // "https://" + the base domain + "/api/central".
    static QString centralBase(const QString &baseDomain);

    static QString accountStatement(const QString &accountId);
    static QString contactStatement(const QString &contactId);
    static QString purchaseReturnApprove(const QString &id);
    static QString purchaseReturnReverse(const QString &id);
    static QString salesReturnApprove(const QString &id);
    static QString salesReturnReverse(const QString &id);

    // An id joined into a path: a plain id (letters, digits, "-", "_", or the local placeholder
    // "%LOCAL_<id>%" the push engine fills in) percent-encoded; anything else throws
    // std::invalid_argument, so a stray "/" or "?" can never change which resource is asked.
    static QString pathId(const QString &id);
    // An id the server gave, joined into a path: checked and encoded as pathId does, except that
    // it may never take the placeholder's form (a server could otherwise steer what the push
    // engine fills in).
    static QString serverPathId(const QString &id);

    // The path with the days of a period asked for: "from" and "to" as "yyyy-MM-dd", the calendar
    // day each bound falls on, each only when it is set.
    static QString withDays(QString path, const std::optional<DateTime> &from, const std::optional<DateTime> &to);
};
