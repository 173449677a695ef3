#pragma once

#include <QString>

// Builds database files as older versions of the application left them, for upgrade tests.
namespace schema_fixtures {
// Writes a file at the given schema version (7 or later, or 1 to 6) with the tables and columns
// that version had, and no rows.
void buildAtVersion(const QString &path, int version);
} // namespace schema_fixtures
