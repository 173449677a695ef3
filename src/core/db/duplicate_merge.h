#pragma once

#include "core/db/sql_value.h"

#include <QString>
#include <QStringList>

#include <vector>

class SqlConnection;
struct TableReference;

// Folds records stored twice under one server id into one, and drops line sets written twice.
// The upgrade and the integrity sweep both repair with these, so a record merged on either
// road keeps the same things pointing at it: every reference comes from the table
// declarations, never from a list of our own.
class DuplicateMerge
{
public:
    struct Options
    {
        // Which row of a group survives: the first in this order.
        QString order = QStringLiteral("rowid ASC");
        // Only rows matching this take part (SQL over the table's own columns), when given.
        QString where;
        // Whether the tables changed are announced to the query streams.
        bool announce = false;
    };

    // Every declared reference that can name a record of table: the columns that hold its id,
    // the queued changes of it, and the texts (payloads, paths) that may carry its id.
    static std::vector<const TableReference *> referencesTo(QStringView table);

    // The groups of rows of table sharing a server id, each in the order the options give.
    static std::vector<std::vector<SqlValue>> duplicateGroups(SqlConnection &conn, const QString &table,
                                                              const Options &options);

    // Points everything that names other at survivor, then removes other. A document keeps
    // its lines once: the other copy's lines move over only when the survivor has none of its
    // own, and are removed otherwise; a queued change naming a removed line then names the
    // survivor's line of the same product and variant (or, with none, that line comes over).
    // Runs inside the caller's transaction; throws when a statement fails. A reference whose
    // table or column this file does not have yet is skipped.
    static void fold(SqlConnection &conn, const QString &table, const SqlValue &survivor, const SqlValue &other,
                     bool announce = false);

    // Every group folded into its first row, all groups together: a few statements per
    // reference however many copies there are, so an upgrade of a file with thousands of them
    // takes seconds. A document keeps the lines of the first row in its group's order that has
    // any. The number of rows removed.
    static int mergeAll(SqlConnection &conn, const QString &table, const Options &options);

    // Lines of one kind of document, compared by key to find a set written twice.
    struct LineSet
    {
        QString table;
        QString documentColumn;
        // The expressions over a line that make two lines the same line.
        QStringList key;
        // Limits the documents looked at: SQL over the document column, with its values.
        QString documents;
        SqlArgs documentArgs;
        // When given: sums over one copy of each line ("SUM(total) AS kept_total, …"), and a
        // condition over "doc" (the document's id), "copies" (how many times the set was
        // written) and those sums. Only documents meeting it lose their copies.
        QString keptSums;
        QString keptSetAgrees;
        bool announce = false;
    };

    // A document whose whole set of lines was written two or more times keeps one copy of each
    // line; a document with only some identical lines keeps them all, as two equal lines can
    // be meant. The number of lines removed.
    static int removeRepeatedLineSets(SqlConnection &conn, const LineSet &lines);
};
