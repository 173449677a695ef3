#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <vector>

class ChangeLog;

// What one tenant's server keeps of the changes devices push: records by resource with ids
// given out per resource, the replies given under each idempotency key, the records that
// batches created by their device's local id, and the entries of the sync log.
//
// Routes, below "/api/v1", answered by answer():
//   "/<resource>/store"              POST          creates a record
//   "/<resource>/update"             PUT or POST   changes the record the body's "id" names
//   "/<resource>/delete"             DELETE, POST  removes the record the body's "id" names
//   "/<resource>/delete/<id>"        DELETE, POST  removes the record the path names
//   "/<resource>/<id>/<action>"      POST          acts on an existing record
//   "/sync/batch"                    POST          creates several records
//   "/sync/log"                      POST          keeps the entries
// A resource is one or more path segments of lower-case letters, digits, "_" and "-"
// ("product", "product-variant", "unit/conversions").
//
// Every record a request creates, updates, acts on or deletes is noted in the tenant's change
// log; a request that changes nothing notes nothing.
class PushStore
{
public:
    using json = nlohmann::ordered_json;

    // The answer to a request, or nothing when the path is none of the routes above; the
    // changes it made go to changes.
    std::optional<ServerReply> answer(const QByteArray &method, const QString &path, const json &body,
                                      ChangeLog &changes);

    // The reply given the first time a key came, or nullptr; a hit counts as a replay.
    const ServerReply *replay(const QString &key);
    // Keeps the reply given under a key. Replies of 500 and above are not kept, so a retry
    // after a server fault is handled anew, and neither is a 409: a version conflict changed
    // nothing, and the same change sent again with the newer version must be taken.
    void remember(const QString &key, const ServerReply &reply);

    // The records of a resource, by ascending id; each holds its "id".
    std::vector<json> records(const QString &resource) const;
    std::optional<json> record(const QString &resource, qint64 id) const;
    // Puts a record in place as a creation would (the next id of the resource); returns the id.
    qint64 insert(const QString &resource, json record);
    // The id the next creation of the resource gets (ids start at 1).
    void setNextId(const QString &resource, qint64 id);

    // Records created by stores and batches (inserts by tests not counted), in all or one resource.
    qint64 creations() const;
    qint64 creations(const QString &resource) const;
    // Requests answered from the idempotency keys instead of being handled.
    qint64 idempotentReplays() const { return m_replays; }
    // The entries of every "/sync/log" request, in arrival order.
    const std::vector<json> &syncLog() const { return m_syncLog; }

private:
    struct Resource
    {
        qint64 nextId = 1;
        qint64 creations = 0;
        std::map<qint64, json> records;
    };

    ServerReply store(const QString &resource, const json &body, ChangeLog &changes);
    ServerReply update(const QString &resource, const json &body, ChangeLog &changes);
    ServerReply remove(const QString &resource, const json &id, ChangeLog &changes);
    ServerReply act(const QString &resource, qint64 id, ChangeLog &changes);
    ServerReply batch(const json &body, ChangeLog &changes);
    ServerReply syncLogEntries(const json &body);
    json batchOperation(const json &operation, ChangeLog &changes);
    // Stores data as a new record of the resource; returns the record with its id. Not counted
    // as a creation: the routes count theirs, an insert by a test is not one.
    const json &create(const QString &resource, const json &data);

    QHash<QString, Resource> m_resources;
    QHash<QString, ServerReply> m_replies;
    qint64 m_replays = 0;
    // Batch creations: entity type + "\n" + local id -> the record's id.
    QHash<QString, qint64> m_batchCreated;
    std::vector<json> m_syncLog;
};
