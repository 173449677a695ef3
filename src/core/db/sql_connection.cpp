/*
 * Runs SQL on one SQLite handle and keeps track of which tables were written. SQL text goes
 * through prepare(), which caches statements by their text; values are then bound, the statement
 * is stepped, and a StatementReset readies it for its next use. Inserts built from columns have a
 * second cache, keyed by table and set of columns. begin(), commit() and rollback() nest through
 * savepoints, and each open level holds its own set of touched tables, which reaches m_committed
 * once the outermost level commits and is handed out by takeCommittedChanges().
 */
#include "core/db/sql_connection.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// With a handle the text is that of its latest failed call, so it must be read before another call
// on the same handle replaces it. Without one, only the general text for the code is left.
QString sqliteMessage(sqlite3 *db, int code)
{
    const char *msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return QString::fromUtf8(msg ? msg : sqlite3_errstr(code));
}

// Resets a statement after use; one that was not kept in the cache is finalized instead.
struct StatementReset
{
    // Being released in a destructor, the statement is also given back when binding, stepping or a
    // row callback throws.
    sqlite3_stmt *stmt;
    bool owned = false;
    ~StatementReset()
    {
        if (owned) {
            sqlite3_finalize(stmt);
            return;
        }
        // A reset keeps the bound values, so they are cleared as well: a later use that binds
        // fewer values then finds NULL in the rest, not leftovers.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// Prepared statements kept for reuse; texts beyond this (SQL made with varying lists) are
// prepared for one use.
constexpr qsizetype kStatementCacheLimit = 256;

// The case follows the type of the value stored in this row, not the declared type of the column,
// so one column may give different alternatives from row to row. NULL comes back as a
// default-built SqlValue.
SqlValue columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    default:
        return SqlValue();
    }
}

} // namespace

SqlConnection::SqlConnection(const QString &filePath) : m_path(filePath)
{
    const QByteArray path = filePath.toUtf8();
    // SQLITE_OPEN_NOMUTEX drops SQLite's own locking of the handle, so two threads must not use
    // one connection at the same time.
    const int rc = sqlite3_open_v2(path.constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. Its message is read first,
        // then it is closed here, because the destructor does not run for an object whose
        // constructor throws.
        const QString msg = sqliteMessage(m_db, rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseException(QStringLiteral("Cannot open the database file %1: %2").arg(filePath, msg), rc);
    }
    // From here on the codes carried by exceptions are the extended ones, such as
    // SQLITE_CONSTRAINT_UNIQUE (2067) instead of plain SQLITE_CONSTRAINT (19).
    sqlite3_extended_result_codes(m_db, 1);
    // A lock held by another connection is waited for up to 5000 ms before a call fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
}

SqlConnection::~SqlConnection()
{
    // Both caches must be emptied before the close: sqlite3_close refuses, and leaves the handle
    // open, while statements of it remain.
    for (sqlite3_stmt *s : std::as_const(m_statements))
        sqlite3_finalize(s);
    for (sqlite3_stmt *s : std::as_const(m_inserts))
        sqlite3_finalize(s);
    sqlite3_close(m_db);
}

void SqlConnection::fail(const QString &what, int code)
{
    throw DatabaseException(QStringLiteral("%1: %2").arg(what, sqliteMessage(m_db, code)), code);
}

// Returns a statement ready for binding. When *owned comes back true the statement is not in the
// cache and the caller must finalize it, which the callers here leave to StatementReset.
sqlite3_stmt *SqlConnection::prepare(const QString &sql, bool *owned)
{
    *owned = false;
    if (sqlite3_stmt *cached = m_statements.value(sql))
        return cached;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(m_db, text.constData(), int(text.size()),
                           (m_statements.size() >= kStatementCacheLimit ? 0 : SQLITE_PREPARE_PERSISTENT), &stmt, &tail);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("Cannot prepare \"%1\"").arg(sql), rc);
    // Text holding only blanks or a comment prepares without an error but yields no statement.
    if (!stmt)
        throw DatabaseException(QStringLiteral("Empty statement: \"%1\"").arg(sql));
    // SQLite compiles just the first statement and points tail at what follows. Blanks or one more
    // semicolon are let through; for "DELETE FROM a; DELETE FROM b" the tail is the second DELETE,
    // which would otherwise be dropped silently.
    if (tail && *tail && QByteArray(tail).trimmed() != "" && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(stmt);
        throw DatabaseException(QStringLiteral("Only one statement may be run at a time: \"%1\"").arg(sql));
    }
    // Nothing is evicted: the first 256 texts stay until the connection closes, and each new text
    // after them is prepared again at every use.
    if (m_statements.size() >= kStatementCacheLimit) {
        *owned = true;
        return stmt;
    }
    m_statements.insert(sql, stmt);
    return stmt;
}

namespace {
int bindOne(sqlite3_stmt *stmt, int i, const SqlValue &v)
{
    if (auto n = std::get_if<qint64>(&v))
        return sqlite3_bind_int64(stmt, i, *n);
    if (auto d = std::get_if<double>(&v))
        return sqlite3_bind_double(stmt, i, *d);
    if (auto s = std::get_if<QString>(&v)) {
        // Qt's UTF-8 conversion is quicker than SQLite's own from UTF-16.
        const QByteArray utf8 = s->toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because utf8 is
        // gone when this function returns. A null QString is bound as empty text, not as NULL.
        return sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    if (auto b = std::get_if<QByteArray>(&v))
        return sqlite3_bind_blob(stmt, i, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    return sqlite3_bind_null(stmt, i);
}
} // namespace

// Placeholders count from 1. A value too many fails with SQLITE_RANGE, while a placeholder left
// without a value reads as NULL.
void SqlConnection::bindArgs(sqlite3_stmt *stmt, const SqlArgs &args, int firstIndex)
{
    int i = firstIndex;
    for (const SqlValue &v : args) {
        if (const int rc = bindOne(stmt, i, v); rc != SQLITE_OK)
            fail(QStringLiteral("Cannot bind value %1").arg(i), rc);
        ++i;
    }
}

void SqlConnection::bindAll(sqlite3_stmt *stmt, const ColumnMap &columns, int firstIndex)
{
    int i = firstIndex;
    for (const ColumnValue &c : columns) {
        // The index does not move for an expression, as it has no placeholder: for a = 5, b = an
        // expression, c = 7, the 5 goes to index 1 and the 7 to index 2. An expression must
        // therefore hold no "?" of its own.
        if (!c.expression.isEmpty())
            continue; // written into the statement itself
        if (const int rc = bindOne(stmt, i, c.value); rc != SQLITE_OK)
            fail(QStringLiteral("Cannot bind value %1").arg(i), rc);
        ++i;
    }
}

int SqlConnection::stepDone(sqlite3_stmt *stmt, const QString &sql)
{
    int rc;
    // Rows that the statement gives back are stepped over, since the work is finished only at
    // SQLITE_DONE.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Statement failed \"%1\"").arg(sql), rc);
    // SQLite keeps this count from the latest INSERT, UPDATE or DELETE, so after any other kind of
    // statement it says nothing about that statement.
    return sqlite3_changes(m_db);
}

// Does not record a touched table, as the SQL is not parsed; a caller that writes this way names
// the tables through markTablesChanged().
int SqlConnection::execute(const QString &sql, const SqlArgs &args)
{
    bool owned = false;
    sqlite3_stmt *stmt = prepare(sql, &owned);
    StatementReset reset{stmt, owned};
    bindArgs(stmt, args, 1);
    return stepDone(stmt, sql);
}

// Hands rows over one at a time while the statement is still open. The callback must not run the
// same SQL text on this connection, because it would get the same cached statement and disturb
// this loop.
void SqlConnection::forEachRow(const QString &sql, const SqlArgs &args, const std::function<void(const SqlRow &)> &fn)
{
    bool owned = false;
    sqlite3_stmt *stmt = prepare(sql, &owned);
    StatementReset reset{stmt, owned};
    bindArgs(stmt, args, 1);
    const int n = sqlite3_column_count(stmt);
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(sqlite3_column_name(stmt, i));
    // The column names are built once and shared by the rows, which also keeps them alive for rows
    // that outlast this call.
    auto columns = std::make_shared<const SqlColumns>(names);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<SqlValue> values;
        values.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            values.push_back(columnValue(stmt, i));
        fn(SqlRow(columns, std::move(values)));
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Query failed \"%1\"").arg(sql), rc);
}

SqlRows SqlConnection::select(const QString &sql, const SqlArgs &args)
{
    SqlRows rows;
    forEachRow(sql, args, [&](const SqlRow &r) { rows.push_back(r); });
    return rows;
}

// The whole result is read before the first row is taken, so a LIMIT 1 in the text saves work on
// large tables.
std::optional<SqlRow> SqlConnection::selectFirst(const QString &sql, const SqlArgs &args)
{
    SqlRows rows = select(sql, args);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// Must be called outside a transaction, where SQLite allows these settings to change. With FULL
// the log is synced at each commit, so a committed change survives a power loss.
void SqlConnection::useWriteAheadLog()
{
    executeScript(QStringLiteral("PRAGMA journal_mode = WAL"));
    executeScript(QStringLiteral("PRAGMA synchronous = FULL"));
}

// Takes several statements in one text, binds no values, drops result rows and bypasses the cache.
// If a later statement fails, the earlier ones stay done unless an open transaction is rolled
// back.
void SqlConnection::executeScript(const QString &sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
        // The message was allocated by SQLite and must go back to sqlite3_free, after it has been
        // copied into msg.
        sqlite3_free(err);
        throw DatabaseException(QStringLiteral("Statement failed \"%1\": %2").arg(sql, msg), rc);
    }
}

qint64 SqlConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

// A file asked for as writable may still be opened read-only by SQLite, for instance when it is
// write-protected.
bool SqlConnection::isReadOnly() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

int SqlConnection::userVersion()
{
    return int(select(QStringLiteral("PRAGMA user_version")).at(0).integer(u"user_version"));
}

// The version is part of the file's transactional content: set inside a transaction, it commits or
// rolls back with the other changes.
void SqlConnection::setUserVersion(int version)
{
    // PRAGMA takes no bound values; the version is an integer of ours.
    executeScript(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Opens a transaction, or a savepoint inside one. BEGIN IMMEDIATE takes the write lock at once, so
// a busy file fails here and not at a later write. The depth grows only after the statement
// worked, which keeps it equal to the size of m_pending.
void SqlConnection::begin()
{
    // Adding or removing a level may move the sets in memory, so the remembered address must not
    // be compared again.
    m_lastTouchedSet = nullptr;
    if (m_depth == 0)
        executeScript(QStringLiteral("BEGIN IMMEDIATE"));
    else
        executeScript(QStringLiteral("SAVEPOINT sp_%1").arg(m_depth));
    ++m_depth;
    m_pending.emplace_back();
}

// A level opened at depth 1 made sp_1 and raised the depth to 2, so its commit releases sp_1. If
// the statement throws, depth and pending tables are unchanged and the caller can still roll back.
void SqlConnection::commit()
{
    m_lastTouchedSet = nullptr;
    if (m_depth == 1)
        executeScript(QStringLiteral("COMMIT"));
    else
        executeScript(QStringLiteral("RELEASE sp_%1").arg(m_depth - 1));
    --m_depth;
    QSet<QString> done = std::move(m_pending.back());
    m_pending.pop_back();
    // An inner level passes its tables to the level around it, as they may still be undone there;
    // only the outermost commit makes them final.
    if (m_pending.empty())
        m_committed.unite(done);
    else
        m_pending.back().unite(done);
}

// Drops the tables noted at this level along with its changes. Depth and m_pending are put right
// before any SQL runs, so they hold even if SQLite reports an error.
void SqlConnection::rollback()
{
    m_lastTouchedSet = nullptr;
    --m_depth;
    m_pending.pop_back();
    try {
        if (m_depth == 0) {
            // Autocommit is on again when SQLite has already ended the transaction, and a ROLLBACK
            // would then be an error.
            if (!sqlite3_get_autocommit(m_db))
                executeScript(QStringLiteral("ROLLBACK"));
        } else {
            // ROLLBACK TO undoes the changes but leaves the savepoint open, so it has to be
            // released as well.
            executeScript(QStringLiteral("ROLLBACK TO sp_%1").arg(m_depth));
            executeScript(QStringLiteral("RELEASE sp_%1").arg(m_depth));
        }
    } catch (const DatabaseException &) {
        // SQLite may already have rolled back on its own (a full disk, an interrupted write).
    }
}

// Outside a transaction the write is already final, so the table goes straight to m_committed.
void SqlConnection::touched(const QString &table)
{
    QSet<QString> &set = m_pending.empty() ? m_committed : m_pending.back();
    // A bulk write touches one table many times; the set already holds it.
    if (m_lastTouchedSet == &set && m_lastTouched.constData() == table.constData())
        return;
    set.insert(table);
    m_lastTouchedSet = &set;
    m_lastTouched = table;
}

void SqlConnection::markTablesChanged(const QStringList &tables)
{
    for (const QString &t : tables)
        touched(t);
}

QSet<QString> SqlConnection::takeCommittedChanges()
{
    // Without this, the next write to the last touched table would take the shortcut in touched()
    // and be missing from the emptied set.
    m_lastTouchedSet = nullptr;
    return std::exchange(m_committed, {});
}

// Finds or makes the INSERT for one set of columns. The caches are keyed by the table's address,
// so a TableInfo must stay in place as long as the connection uses it.
sqlite3_stmt *SqlConnection::preparedInsert(const TableInfo &table, const ColumnMap &columns, bool *owned)
{
    *owned = false;
    quint64 mask = 0;
    bool cacheable = table.columns().size() <= 64;
    for (const ColumnValue &c : columns) {
        // An expression is part of the SQL text, so the set of columns alone no longer identifies
        // the statement.
        if (!c.expression.isEmpty())
            cacheable = false;
        // Each column sets the bit of its position in the table, so c.column must point into this
        // table's columns. Columns 0 and 2 give 1 + 4 = 5.
        mask |= quint64(1) << (c.column - table.columns().data());
    }
    if (cacheable && m_lastInsertTable == &table && m_lastInsertMask == mask)
        return m_lastInsert; // a bulk insert repeats one form
    if (cacheable)
        if (sqlite3_stmt *s = m_inserts.value({&table, mask})) {
            m_lastInsertTable = &table;
            m_lastInsertMask = mask;
            return m_lastInsert = s;
        }

    QStringList names, values;
    for (const ColumnValue &c : columns) {
        names << quoteIdentifier(c.column->sqlName);
        values << (c.expression.isEmpty() ? QStringLiteral("?") : c.expression);
    }
    const QString sql = names.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table.sqlName()))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoteIdentifier(table.sqlName()), names.join(u", "), values.join(u", "));
    if (!cacheable)
        return prepare(sql, owned);
    // Kept in m_inserts until the destructor and not counted against kStatementCacheLimit; *owned
    // stays false, so it is only reset after use.
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc =
        sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("Cannot prepare \"%1\"").arg(sql), rc);
    m_inserts.insert({&table, mask}, stmt);
    m_lastInsertTable = &table;
    m_lastInsertMask = mask;
    return m_lastInsert = stmt;
}

qint64 SqlConnection::insertColumns(const TableInfo &table, const ColumnMap &given)
{
    // Prepared inserts are kept by the set of their columns, so values must be bound in one
    // order for one set: the table's. A companion gives that order already; a row built column
    // by column (a pull's) may not, and would fill one column with another's value.
    const auto byDeclaration = [](const ColumnValue &a, const ColumnValue &b) { return a.column < b.column; };
    std::optional<ColumnMap> sorted;
    if (!std::is_sorted(given.begin(), given.end(), byDeclaration)) {
        // Indexes are sorted, not the values: moving the values about is slower and confuses
        // the optimiser's warnings.
        std::vector<std::size_t> order(given.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // For columns given at positions 2, 0, 1 the order becomes 1, 2, 0, which copies them out
        // as 0, 1, 2.
        std::sort(order.begin(), order.end(),
                  [&given](std::size_t a, std::size_t b) { return given[a].column < given[b].column; });
        sorted.emplace();
        sorted->reserve(given.size());
        for (const std::size_t i : order)
            sorted->push_back(given[i]);
    }
    const ColumnMap &columns = sorted ? *sorted : given;
    bool owned = false;
    sqlite3_stmt *stmt = preparedInsert(table, columns, &owned);
    StatementReset reset{stmt, owned};
    bindAll(stmt, columns, 1);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Cannot insert into %1").arg(table.sqlName()), rc);
    touched(table.sqlName());
    return sqlite3_last_insert_rowid(m_db);
}

// Values go into the SET list first and the condition's arguments after them. An empty condition
// updates every row, and the table counts as touched only if a row matched.
int SqlConnection::updateColumns(const TableInfo &table, const ColumnMap &columns, const QString &where,
                                 const SqlArgs &args)
{
    if (columns.empty())
        return 0;
    QStringList sets;
    for (const ColumnValue &c : columns)
        sets << quoteIdentifier(c.column->sqlName) + QStringLiteral(" = ") +
                    (c.expression.isEmpty() ? QStringLiteral("?") : c.expression);
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoteIdentifier(table.sqlName()), sets.join(u", "));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    bool owned = false;
    sqlite3_stmt *stmt = prepare(sql, &owned);
    StatementReset reset{stmt, owned};
    bindAll(stmt, columns, 1);
    // With three columns of which one is an expression, bound is 2 and the first argument of the
    // condition gets index 3.
    int bound = 0;
    for (const ColumnValue &c : columns)
        bound += c.expression.isEmpty() ? 1 : 0;
    bindArgs(stmt, args, bound + 1);
    const int changed = stepDone(stmt, sql);
    if (changed > 0)
        touched(table.sqlName());
    return changed;
}

// An empty condition deletes all rows of the table. The condition is put into the text as it
// stands, so its values belong in args.
int SqlConnection::deleteRows(const TableInfo &table, const QString &where, const SqlArgs &args)
{
    QString sql = QStringLiteral("DELETE FROM ") + quoteIdentifier(table.sqlName());
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    const int changed = execute(sql, args);
    if (changed > 0)
        touched(table.sqlName());
    return changed;
}

// Only builds the text. A negative limit means no limit, whereas 0 is written out and gives no
// rows.
QString SqlConnection::selectSql(const TableInfo &table, const QString &where, const QString &orderBy, int limit)
{
    QString sql = QStringLiteral("SELECT * FROM ") + quoteIdentifier(table.sqlName());
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    if (limit >= 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    return sql;
}
