#include "schema_fixtures.h"

namespace schema_fixtures {
void buildAtVersion(const QString &, int) {}
} // namespace schema_fixtures
