#pragma once

#include <QString>

class TableInfo;

// The one map from an entity type (the text the queue, the server and the pull use, such as
// "product" or "grn") to the local table holding that record. Entity-type text never becomes
// SQL: every caller that needs a table for a type asks here, and an unknown type has none.
class EntityTables
{
public:
    // The table of the entity type, or nullptr when the type names no local table.
    static const TableInfo *tableFor(QStringView entityType);
    // As tableFor, but an unknown type throws DatabaseException.
    static const TableInfo &requireTable(QStringView entityType);
};
