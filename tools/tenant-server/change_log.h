#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <span>
#include <vector>

// One change the server made to a record, as the change poll, the deletions list, the
// catch-up and the real-time channel report it.
struct ServerChange
{
    // From 1, one more per change of the tenant.
    qint64 sequence = 0;
    // The plural entity name the pull knows: "products", "unit_conversions".
    QString entityType;
    // "created", "updated" or "deleted".
    QString action;
    // The record's server id as the server gives it (a number for numeric ids).
    nlohmann::ordered_json entityId;
    // UTC.
    QDateTime at;
};

// The changes of one tenant's records, newest last, and the routes that report them, below
// "/api/v1":
//   "/sync/last-change"          GET   the marker of the newest change and the change time of
//                                      each entity; an entity tag, and 304 when it still holds
//   "/sync/deletions"            GET   the records deleted since the "since" query parameter
//   "/sync/events-since/<n>"     GET   the changes after sequence n
//
// Change times are strictly increasing and never at or before a "server_time" already handed
// out, so a client comparing them with its cursors, as texts or as times, misses none.
class ChangeLog
{
public:
    using json = nlohmann::ordered_json;

    // Notes one change now; returns it with its sequence.
    const ServerChange &record(const QString &entityType, const QString &action, const json &entityId);
    // The same at a given time (tests that need a change time to compare with a cursor). A time
    // that would break the order above moves to 1 ms after the last change or handed-out time.
    const ServerChange &record(const QString &entityType, const QString &action, const json &entityId,
                               const QDateTime &at);
    // The answer to a request, or nothing when the path is none of the routes above.
    // ifNoneMatch is the request's "If-None-Match" header, empty when absent.
    std::optional<ServerReply> answer(const QByteArray &method, const QString &path, const QString &query,
                                      const QByteArray &ifNoneMatch);

    const std::vector<ServerChange> &changes() const { return m_changes; }
    // The changes after sequence n, oldest first (none when n is the last or beyond).
    std::span<const ServerChange> changesAfter(qint64 sequence) const;
    qint64 lastSequence() const { return m_changes.empty() ? 0 : m_changes.back().sequence; }

    // A "server_time" to give out now: never behind a change already made nor a time given out
    // before; every later change lands after it.
    QDateTime handOutTime();

    // A time as a client sends it in a query or a body ("...Z", "...+03:00", fractions of any
    // length); invalid when it is none.
    static QDateTime parseTime(const QString &text);
    // The value of a query parameter as a form decodes it ("+" is a blank, "%2B" a plus);
    // empty when absent.
    static QString queryValue(const QString &query, const QString &name);

    // The plural entity name of a pushed resource ("product" -> "products",
    // "unit/conversions" -> "unit_conversions", "product-variant" -> "product_variants").
    static QString entityTypeOf(const QString &resource);
    // A change time as the routes write it: "2026-12-15T13:10:24.123Z".
    static QString timeText(const QDateTime &at);

private:
    ServerReply lastChange(const QByteArray &ifNoneMatch) const;
    ServerReply deletions(const QString &query);
    ServerReply eventsSince(const QString &sequence) const;
    QByteArray entityTag() const;

    std::vector<ServerChange> m_changes;
    // The latest "server_time" given out; a later change must land after it, or a client
    // that asks again from it would never hear of that change.
    QDateTime m_handedOut;
};
