#pragma once

#include <QString>

#include <stdexcept>

// Why the database file cannot be used at all, as the user must be told: each asks for a
// different remedy. none for every other failure (a refused statement, a row that cannot be read).
enum class DatabaseFileProblem {
    none,
    // Not an SQLite file, or one too damaged to read.
    notADatabase,
    // Written by a newer build of the program than this one.
    newerVersion,
    // The file (or its folder) may be read but not written.
    readOnly,
    // Any other reason the file could not be opened, created or brought up to date.
    cannotOpen,
};

// A failure of the local database: a statement SQLite refused, a file that cannot be opened,
// a row that cannot be read. The message is English and names what went wrong.
class DatabaseException : public std::runtime_error
{
public:
    explicit DatabaseException(const QString &message, int sqliteCode = 0,
                               DatabaseFileProblem fileProblem = DatabaseFileProblem::none)
        : std::runtime_error(message.toStdString()), m_code(sqliteCode), m_fileProblem(fileProblem)
    {
    }
    QString message() const { return QString::fromStdString(what()); }
    int sqliteCode() const { return m_code; }
    // Set when the file itself could not be opened for use; every later operation fails alike.
    DatabaseFileProblem fileProblem() const { return m_fileProblem; }

private:
    int m_code;
    DatabaseFileProblem m_fileProblem;
};

// A typed write refused by the integrity check before anything reached the database.
class InvalidDataException : public DatabaseException
{
public:
    using DatabaseException::DatabaseException;
};
