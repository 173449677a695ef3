#pragma once

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

class AppDatabase;

// After a complete listing without a cursor, the server's list is the whole of the entity:
// local rows with a server id it did not list are gone on the server and go here too. Rows
// without a server id (not sent yet) always stay.
class MirrorSweep
{
public:
    // Deletes, in one transaction, every row of table whose server id is set and not listed,
    // except the rows matching spare (SQL over the table's columns, written by the program).
    // Their entries leave map; with withLines their declared lines go with them. The number of
    // rows deleted.
    static QCoro::Task<int> run(AppDatabase &db, QString table, QSet<QString> listed, QString spare,
                                QHash<QString, QString> &map, bool withLines = false);
};
