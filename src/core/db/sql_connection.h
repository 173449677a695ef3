#pragma once

#include "core/db/database_error.h"
#include "core/db/sql_row.h"
#include "core/db/table_support.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The one native SQLite connection. It lives on the database worker thread and every method is
// called there; AppDatabase hands callables to it. Typed writes record the tables they touch,
// and the tables of a committed write are announced afterwards.
class SqlConnection
{
public:
    // Opens (or creates) the file. Throws DatabaseException when it cannot.
    explicit SqlConnection(const QString &filePath);
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    const QString &filePath() const { return m_path; }

    // Raw SQL, always with bound values. execute returns the number of changed rows.
    int execute(const QString &sql, const SqlArgs &args = {});
    SqlRows select(const QString &sql, const SqlArgs &args = {});
    std::optional<SqlRow> selectFirst(const QString &sql, const SqlArgs &args = {});
    // Several statements separated by semicolons, no values (schema scripts).
    void executeScript(const QString &sql);
    qint64 lastInsertRowId() const;
    // Write-ahead logging with a full sync at each commit, as the application runs: one disk
    // sync per commit instead of the rollback journal's four, and a commit that returned survives
    // a power loss (a normal sync could lose confirmed sales). The mode stays with the file;
    // anything that copies it must checkpoint first, as recent commits live in its "-wal" file.
    void useWriteAheadLog();

    // SQLite may only read the file (its permissions, or a format this library may not write);
    // known once the first page has been read.
    bool isReadOnly() const;

    int userVersion();
    void setUserVersion(int version);

    // Runs fn inside a transaction (a savepoint when one is already open): commits when fn
    // returns, rolls back and rethrows when it throws.
    template <class F> auto transaction(F &&fn) -> decltype(fn())
    {
        begin();
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                commit();
            } else {
                auto result = fn();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }
    bool inTransaction() const { return m_depth > 0; }

    // Typed writes: the integrity check runs first; only present columns are written.
    template <class Companion> qint64 insert(const Companion &c)
    {
        // One column map reused by every insert: a bulk insert allocates nothing per row.
        checkedColumnsInto(c, true, m_insertScratch);
        return insertColumns(Companion::Table::info(), m_insertScratch);
    }
    template <class Companion> int update(const Companion &c, const QString &where = {}, const SqlArgs &args = {})
    {
        return updateColumns(Companion::Table::info(), checkedColumns(c, false), where, args);
    }
    template <class Table> int deleteWhere(const QString &where, const SqlArgs &args = {})
    {
        return deleteRows(Table::info(), where, args);
    }

    // Typed reads: where and orderBy are SQL text written by the program, values are bound.
    template <class Table>
    std::vector<typename Table::Row> select(const QString &where = {}, const SqlArgs &args = {},
                                            const QString &orderBy = {}, int limit = -1)
    {
        std::vector<typename Table::Row> rows;
        forEachRow(selectSql(Table::info(), where, orderBy, limit), args,
                   [&](const SqlRow &r) { rows.push_back(Table::map(r)); });
        return rows;
    }
    template <class Table>
    std::optional<typename Table::Row> selectSingle(const QString &where, const SqlArgs &args = {})
    {
        auto rows = select<Table>(where, args, {}, 2);
        if (rows.size() > 1)
            throw DatabaseException(
                QStringLiteral("Expected at most one row of %1, found more.").arg(Table::sqlName()));
        if (rows.empty())
            return std::nullopt;
        return std::move(rows.front());
    }

    // After a raw write: the query streams reading these tables run again.
    void markTablesChanged(const QStringList &tables);
    // The tables of writes committed since the last call (the worker announces them).
    QSet<QString> takeCommittedChanges();

    qint64 insertColumns(const TableInfo &table, const ColumnMap &columns);
    int updateColumns(const TableInfo &table, const ColumnMap &columns, const QString &where, const SqlArgs &args);
    int deleteRows(const TableInfo &table, const QString &where, const SqlArgs &args);
    void forEachRow(const QString &sql, const SqlArgs &args, const std::function<void(const SqlRow &)> &fn);

    sqlite3 *handle() const { return m_db; }

private:
    // The statement for sql; *owned tells the caller to finalize it after use.
    sqlite3_stmt *prepare(const QString &sql, bool *owned);
    sqlite3_stmt *preparedInsert(const TableInfo &table, const ColumnMap &columns, bool *owned);
    void bindAll(sqlite3_stmt *stmt, const ColumnMap &columns, int firstIndex);
    void bindArgs(sqlite3_stmt *stmt, const SqlArgs &args, int firstIndex);
    int stepDone(sqlite3_stmt *stmt, const QString &sql);
    [[noreturn]] void fail(const QString &what, int code);
    static QString selectSql(const TableInfo &table, const QString &where, const QString &orderBy, int limit);
    void touched(const QString &table);
    void begin();
    void commit();
    void rollback();

    QString m_path;
    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_statements;
    QHash<QPair<const TableInfo *, quint64>, sqlite3_stmt *> m_inserts;
    const TableInfo *m_lastInsertTable = nullptr;
    quint64 m_lastInsertMask = 0;
    sqlite3_stmt *m_lastInsert = nullptr;
    ColumnMap m_insertScratch;
    int m_depth = 0;
    std::vector<QSet<QString>> m_pending; // touched tables per open transaction level
    QSet<QString> m_committed;
    const QSet<QString> *m_lastTouchedSet = nullptr;
    QString m_lastTouched;
};
