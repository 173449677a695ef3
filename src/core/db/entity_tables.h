#pragma once

#include <QString>
#include <QStringList>

class TableInfo;

// The one map from an entity type (the text the queue, the server and the pull use, such as
// "product" or "grn") to the local table holding that record, with what the push side needs to
// know of each kind. Entity-type text never becomes SQL: every caller that needs a table for a
// type asks here, and an unknown type has none.
class EntityTables
{
public:
    // How a kind's queue rows name their local row.
    enum class Row {
        Own,      // the entity id is the id of a record of the kind's own table
        Borrowed, // queued under the id of a row of another kind's table (a product, a counted line)
        None,     // no local row
    };
    // What marking the kind synced after the server took it does.
    enum class Mark {
        Row,       // sets the row's synced flag
        NotNeeded, // nothing to set on this device
        Unknown,   // not a kind the push marks
    };

    struct Entry
    {
        const char *entityType;
        const char *table; // nullptr for a kind without a local row
        Row row;
        // The name payload references look the table up by ("stockTakes"); nullptr when none do.
        const char *lookupName;
        // Actions on the document may be queued before the server knows it, with
        // "%LOCAL_<id>%" in the path.
        bool pathPlaceholder;
        // The payload's "id" always names the record itself, whatever the operation.
        bool ownIdByName;
        Mark mark;
        // The server checks the record's version on update.
        bool versioned;
        // The server reads the record's own "id" as text, digits included.
        bool idAsText;

        const TableInfo *tableInfo() const;
    };

    // The entry of the entity type, or nullptr when the type is unknown.
    static const Entry *entry(QStringView entityType);
    // The table of the entity type's own records, or nullptr when the type names none.
    static const TableInfo *tableFor(QStringView entityType);
    // As tableFor, but an unknown type throws DatabaseException.
    static const TableInfo &requireTable(QStringView entityType);
    // The table that payload references call by name, or nullptr.
    static const TableInfo *tableForLookupName(QStringView name);
    // Every entity type whose queued changes name a row of the table by its id.
    static QStringList typesNaming(QStringView table);
};
