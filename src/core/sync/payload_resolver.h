#pragma once

#include "core/db/sql_value.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class AppDatabase;
class QRegularExpression;

// Puts the server ids that have arrived since a change was queued in place of the local ids
// its path and payload carry, just before it is sent. A change whose needed server id is
// still missing waits.
class PayloadResolver
{
public:
    // The endpoint with the document's server id in place of "%LOCAL_<uuid>%"; the endpoint
    // unchanged without a placeholder; nothing while the server id has not arrived.
    static QCoro::Task<std::optional<QString>> resolveLocalPlaceholder(AppDatabase &db, QString endpoint,
                                                                       QString entityType);
    // Rewrites the payload's references in place. Returns false when the change must wait
    // (members treated before the missing one keep their server ids), and for every change but
    // a creation while the record's own creation is still queued. entityId and operation
    // are the queue row's: an update or deletion whose "id" is the record's own local id goes
    // out with the record's server id.
    static QCoro::Task<bool> reResolvePayload(AppDatabase &db, QString entityType, QString operation, QString entityId,
                                              nlohmann::ordered_json &payload);
    // The stored `server_id` of the row whose id is localId, in the table called by the name
    // the callers use ("contacts", "stockTakes", …); nothing when missing, NULL or on failure.
    static QCoro::Task<std::optional<QString>> lookupServerId(AppDatabase &db, QString tableName, QString localId);
    // "%LOCAL_<id>%" in a queued path, the id of 36 hexadecimal digits and hyphens captured.
    static const QRegularExpression &localPlaceholder();
    // Exactly 36 characters with a hyphen.
    static bool looksLikeUuid(const QString &text);
    // An integer when the whole text is a decimal integer, else the text.
    static SqlValue coerceLocalId(const QString &text);
    // A server id as it goes into a payload: an integer when decimal digits, else the text.
    static nlohmann::ordered_json serverIdJson(const QString &serverId);
};
