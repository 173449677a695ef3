#pragma once

#include "core/db/sql_connection.h"

#include <QString>

#include <utility>
#include <vector>

namespace TableRows {

// Inserts a row, filling the required columns that the caller does not give with values of
// their type: a text unique to the row, 1.0, or 1. A test that depends on a value gives it.
void insertRow(SqlConnection &conn, const QString &table, const std::vector<std::pair<QString, SqlValue>> &values);

} // namespace TableRows
