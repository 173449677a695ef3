#pragma once

#include "core/db/sql_connection.h"

#include <QCoreApplication>
#include <QString>

#include <sqlite3.h>

#include <functional>

// What the list benches set their figures beside: a statement run straight on SQLite, every
// column of every row read, and the UI thread's loop turned until an answer has come.
namespace BenchStatements {

// Steps the statement to its end, reading every column of every row; binds `bound` as ?1 when
// given. The rows stepped.
inline int stepAll(SqlConnection &c, const char *sql, const QString &bound = {})
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(c.handle(), sql, -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("cannot prepare the bare statement: %s", sqlite3_errmsg(c.handle()));
    const QByteArray bytes = bound.toUtf8();
    if (!bound.isNull())
        sqlite3_bind_text(stmt, 1, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int col = 0; col < sqlite3_column_count(stmt); ++col)
            (void)sqlite3_column_text(stmt, col);
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

inline void processUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

} // namespace BenchStatements
