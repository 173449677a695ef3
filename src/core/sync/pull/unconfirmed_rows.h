#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

class AppDatabase;

// The rows of a table that the device made and the server never confirmed (no server id), by
// the values a pull claims them with (a code, a phone, a name), read once before the first page:
// looking each server record up in the table instead would read the whole table per record.
// Used on the database worker only, between the pages of one pull.
class UnconfirmedRows
{
public:
    // table and columns are the pull's fixed names, never text from the server.
    static QCoro::Task<std::shared_ptr<UnconfirmedRows>> read(AppDatabase &db, QString table, QStringList columns);

    // The first row made (by rowid) whose column holds value and that was not claimed yet.
    std::optional<QString> match(const QString &column, const QString &value) const;
    // The row now has a server id: no later record may claim it.
    void claimed(const QString &id);

private:
    QHash<QString, QHash<QString, QStringList>> m_byColumn;      // column -> value -> ids in rowid order
    QHash<QString, QList<std::pair<QString, QString>>> m_keysOf; // id -> (column, value)
};
