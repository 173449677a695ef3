#pragma once

#include <QString>

#include <stdexcept>

// A failure of the local database: a statement SQLite refused, a file that cannot be opened,
// a row that cannot be read. The message is English and names what went wrong.
class DatabaseException : public std::runtime_error
{
public:
    explicit DatabaseException(const QString &message, int sqliteCode = 0)
        : std::runtime_error(message.toStdString()), m_code(sqliteCode) {}
    QString message() const { return QString::fromStdString(what()); }
    int sqliteCode() const { return m_code; }

private:
    int m_code;
};

// A typed write refused by the integrity check before anything reached the database.
class InvalidDataException : public DatabaseException
{
public:
    using DatabaseException::DatabaseException;
};
