#pragma once

#include <QString>

#include <vector>

class SqlConnection;

// How a record the server deleted leaves this device.
namespace ServerDeletions {

// One record the server says it deleted.
struct Deletion
{
    QString entityType;
    QString serverId;
};

// What a list of deletions did.
struct Applied
{
    // The list would have taken too much of an entity at once: nothing was deleted.
    bool refused = false;
    int removed = 0;
};

// A list may take at most this share of an entity's rows, and never more than maxRowsAtOnce of
// one entity: a reply that would empty the device is malformed, however it is worded. Up to
// shareFloor rows of an entity may always go, or a shop's last few records could never leave.
inline constexpr double maxShare = 0.5;
inline constexpr int maxRowsAtOnce = 1000;
inline constexpr int shareFloor = 5;

// The local rows of the entity type ("orders", "salaries", ...) whose server_id is serverId,
// a document's lines first and a category's subcategories with it, inside the caller's
// transaction. A row with a change still queued stays: the device's edit is newer news than the
// server's deletion. An entity this device keeps no copy of, or an unknown one, is only logged.
// Returns the rows removed (lines not counted); throws when a statement fails.
int deleteLocal(SqlConnection &conn, const QString &entityType, const QString &serverId);

// A whole list of the server's deletions, each entry in its own savepoint (one that fails is
// logged and leaves nothing of itself), inside the caller's transaction; refused whole, and
// logged, when it would remove more than the bounds above allow of one entity.
Applied applyList(SqlConnection &conn, const std::vector<Deletion> &deletions);

// Whether deleteLocal removes rows for the entity type.
bool isMirrored(const QString &entityType);

} // namespace ServerDeletions
