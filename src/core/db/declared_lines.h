#pragma once

#include "core/db/table_info.h"

#include <QStringView>

#include <vector>

// The line tables of a document table and the columns naming their document, as the table
// declarations mark them ("lines").
std::vector<const TableReference *> declaredLinesOf(QStringView table);
