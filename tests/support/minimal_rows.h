#pragma once

#include "core/db/app_database.h"
#include "table_rows.h"
#include "test_scope.h"

#include <utility>
#include <vector>

// One row of a table with only the columns it cannot do without, for tests about something
// else of that row (its marks, its server id, its version).
namespace MinimalRows {

// Inserts the row with its id, the extra columns given (a server id, a version …) and made-up
// values in the other required ones.
inline void insert(AppDatabase &db, const QString &table, const QString &id,
                   const std::vector<std::pair<QString, SqlValue>> &extra = {})
{
    std::vector<std::pair<QString, SqlValue>> values{{u"id"_qs, id}};
    values.insert(values.end(), extra.begin(), extra.end());
    await(db.run([table, values](SqlConnection &c) { TableRows::insertRow(c, table, values); }));
}

} // namespace MinimalRows
