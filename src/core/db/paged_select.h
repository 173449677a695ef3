#pragma once

#include "core/db/sql_value.h"

#include <QString>

// The rows a paged list reads, resolved on the database worker each time its watch runs.
struct PagedSelect
{
    // The table counted and read: a name the program wrote, never one from outside.
    QString table;
    // Without "WHERE"; empty matches every row. Values are bound.
    QString where;
    SqlArgs args;
    // The ORDER BY terms before the key; may be empty.
    QString orderBy;
    // A unique last key ("id DESC", "rowid"): rows that tie on every other term keep one order,
    // so no row shows on two pages or on none.
    QString key;
    // Nothing can match (a scope came out empty): nothing is counted or read.
    bool nothing = false;

    // orderBy with the key after it; a select whose terms already end in the key keeps them.
    QString ordering() const;
    // The ordering with the LIMIT and OFFSET of one page.
    QString pageClause(int page, int pageSize) const;
};
