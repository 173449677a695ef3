#pragma once

#include "core/db/sql_connection.h"

#include <QCoreApplication>
#include <QString>

#include <sqlite3.h>

#include <functional>

// What the list benches set their figures beside: a statement run straight on SQLite, every
// column of every row read, and the UI thread's loop turned until an answer has come.
namespace BenchStatements {

// Binds args as ?1, ?2, and so on.
inline void bindAll(sqlite3_stmt *stmt, const SqlArgs &args)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const int at = int(i) + 1;
        if (const auto *n = std::get_if<qint64>(&args[i]))
            sqlite3_bind_int64(stmt, at, *n);
        else if (const auto *d = std::get_if<double>(&args[i]))
            sqlite3_bind_double(stmt, at, *d);
        else if (const auto *s = std::get_if<QString>(&args[i])) {
            const QByteArray utf8 = s->toUtf8();
            sqlite3_bind_text(stmt, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else
            sqlite3_bind_null(stmt, at);
    }
}

// Steps the statement to its end, reading every column of every row, args bound. The rows
// stepped.
inline int stepAll(SqlConnection &c, const char *sql, const SqlArgs &args)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(c.handle(), sql, -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("cannot prepare the bare statement: %s", sqlite3_errmsg(c.handle()));
    bindAll(stmt, args);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int col = 0; col < sqlite3_column_count(stmt); ++col)
            (void)sqlite3_column_text(stmt, col);
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The same, `bound` as ?1 when given.
inline int stepAll(SqlConnection &c, const char *sql, const QString &bound = {})
{
    return stepAll(c, sql, bound.isNull() ? SqlArgs{} : SqlArgs{bound});
}

inline void processUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

} // namespace BenchStatements
