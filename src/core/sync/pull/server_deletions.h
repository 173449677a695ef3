#pragma once

#include <QString>

class SqlConnection;

// How a record the server deleted leaves this device.
namespace ServerDeletions {

// The local rows of the entity type ("orders", "salaries", ...) whose server_id is serverId,
// a document's lines first and a category's subcategories with it, inside the caller's
// transaction. An entity this device keeps no copy of, or an unknown one, is only logged.
// Throws when a statement fails.
void deleteLocal(SqlConnection &conn, const QString &entityType, const QString &serverId);

// Whether deleteLocal removes rows for the entity type.
bool isMirrored(const QString &entityType);

} // namespace ServerDeletions
