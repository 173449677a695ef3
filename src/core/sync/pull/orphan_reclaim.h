#pragma once

#include <QString>

#include <optional>

class SqlConnection;

// Claims of local rows that the device made and the server took without the device hearing
// back: found by the key the device sent with the record.
class OrphanReclaim
{
public:
    // The id of a row of table (one of the pull's fixed table names, never text from the server)
    // that has no server id and carries the key; none for an empty key, no match, or a query that
    // failed (logged).
    static std::optional<QString> reclaimOrphanByIdempotencyKey(SqlConnection &conn, const QString &table,
                                                                const std::optional<QString> &key);
};
