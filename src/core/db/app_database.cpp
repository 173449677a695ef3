#include "core/db/app_database.h"

#include "core/db/schema_migrator.h"

#include <QLoggingCategory>
#include <QThread>

#include <sqlite3.h>

namespace {

int storedVersionOr(SqlConnection &conn, int fallback)
{
    try {
        return conn.userVersion();
    } catch (const DatabaseException &) {
        return fallback;
    }
}

// What the user has to be told about a file that would not open: the schema steps report in
// their own words, the kind of remedy is read from SQLite's code and the stored version.
DatabaseFileProblem problemOf(const DatabaseException &e, SqlConnection &conn)
{
    const int primary = e.sqliteCode() & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return DatabaseFileProblem::notADatabase;
    if (storedVersionOr(conn, 0) > AppDatabase::schemaVersion)
        return DatabaseFileProblem::newerVersion;
    if (primary == SQLITE_READONLY || conn.isReadOnly())
        return DatabaseFileProblem::readOnly;
    return DatabaseFileProblem::cannotOpen;
}

std::unique_ptr<SqlConnection> openForUse(const QString &path, const SchemaMigrator::Progress &progress)
{
    std::unique_ptr<SqlConnection> conn;
    try {
        conn = std::make_unique<SqlConnection>(path);
    } catch (const DatabaseException &e) {
        throw DatabaseException(e.message(), e.sqliteCode(), DatabaseFileProblem::cannotOpen);
    }
    try {
        SchemaMigrator(*conn, progress).migrate();
    } catch (const DatabaseException &e) {
        throw DatabaseException(e.message(), e.sqliteCode(), problemOf(e, *conn));
    }
    // A file of the current version needs no write to open, so a read-only one gets this far;
    // every save would fail later, one by one, so it is refused here as a whole.
    if (conn->isReadOnly())
        throw DatabaseException(QStringLiteral("The database file %1 can be read but not written. It has been left "
                                               "untouched.")
                                    .arg(path),
                                SQLITE_READONLY, DatabaseFileProblem::readOnly);
    // Switched only once the file is known to be ours and writable, so a refused file is left
    // exactly as it was.
    conn->useWriteAheadLog();
    conn->takeCommittedChanges(); // the schema work announces nothing
    return conn;
}

} // namespace

// Owns the connection on the worker thread and opens it on the first job.
class DbWorker : public QObject
{
public:
    DbWorker(QString path, SchemaMigrator::Progress progress) : m_path(std::move(path)), m_progress(std::move(progress))
    {
    }

    SqlConnection &ready()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (!m_conn) {
            try {
                m_conn = openForUse(m_path, m_progress);
            } catch (...) {
                m_failure = std::current_exception();
                throw;
            }
        }
        return *m_conn;
    }

    void shutDown() { m_conn.reset(); }

private:
    QString m_path;
    SchemaMigrator::Progress m_progress;
    std::unique_ptr<SqlConnection> m_conn;
    std::exception_ptr m_failure;
};

AppDatabase::AppDatabase(QString filePath, QObject *parent) : QObject(parent), m_path(std::move(filePath))
{
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("database"));
    // Runs on the worker while it upgrades; the object outlives the worker's jobs, as closing
    // waits for them.
    QPointer<AppDatabase> self(this);
    m_worker = new DbWorker(m_path, [self, db = this](int done, int total) {
        QMetaObject::invokeMethod(
            db,
            [self, done, total] {
                if (self)
                    emit self->upgradeProgress(done, total);
            },
            Qt::QueuedConnection);
    });
    m_worker->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

AppDatabase::~AppDatabase()
{
    close();
}

void AppDatabase::post(std::function<void(SqlConnection &)> work, std::function<void(std::exception_ptr)> onError,
                       std::function<void()> done)
{
    QPointer<AppDatabase> self(this);
    if (m_closed) {
        onError(std::make_exception_ptr(
            DatabaseException(QStringLiteral("The database has been closed and cannot be re-opened."))));
        QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
        return;
    }
    DbWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [self, worker, work = std::move(work), onError = std::move(onError), done = std::move(done)]() mutable {
            QSet<QString> changed;
            try {
                SqlConnection &conn = worker->ready();
                try {
                    work(conn);
                } catch (...) {
                    changed = conn.takeCommittedChanges();
                    throw;
                }
                changed = conn.takeCommittedChanges();
            } catch (...) {
                onError(std::current_exception());
            }
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self.data(),
                [self, changed = std::move(changed), done = std::move(done)] {
                    if (self && !changed.isEmpty())
                        emit self->tablesChanged(changed);
                    done();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> AppDatabase::open()
{
    return run([](SqlConnection &) {});
}

QCoro::Task<SqlRows> AppDatabase::rawSelect(QString sql, SqlArgs args)
{
    return run([sql, args](SqlConnection &c) { return c.select(sql, args); });
}

QCoro::Task<int> AppDatabase::rawExecute(QString sql, SqlArgs args, QStringList changedTables)
{
    return run([sql, args, changedTables](SqlConnection &c) {
        const int n = c.execute(sql, args);
        c.markTablesChanged(changedTables);
        return n;
    });
}

void AppDatabase::markTablesChanged(const QStringList &tables)
{
    if (!tables.isEmpty())
        emit tablesChanged(QSet<QString>(tables.begin(), tables.end()));
}

void AppDatabase::close()
{
    if (m_closed)
        return;
    m_closed = true;
    DbWorker *worker = m_worker;
    // The worker stops after the work already queued, so a write asked for just before closing is
    // not dropped and every caller gets its answer.
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->shutDown();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_worker = nullptr;
}

QueryWatch::QueryWatch(AppDatabase *db, QStringList tables, Runner runner, std::function<void(const QString &)> onError)
    : m_db(db), m_tables(tables.begin(), tables.end()), m_runner(std::move(runner)), m_onError(std::move(onError))
{
    connect(db, &AppDatabase::tablesChanged, this, &QueryWatch::onTablesChanged);
    start();
}

void QueryWatch::refresh()
{
    if (m_running)
        m_again = true;
    else
        start();
}

void QueryWatch::onTablesChanged(const QSet<QString> &tables)
{
    if (tables.intersects(m_tables))
        refresh();
}

void QueryWatch::start()
{
    if (!m_db)
        return;
    m_running = true;
    m_again = false;
    QPointer<QueryWatch> self(this);
    auto deliver = std::make_shared<std::function<void()>>();
    auto error = std::make_shared<QString>();
    Runner runner = m_runner;
    m_db->post([deliver, runner](SqlConnection &c) { *deliver = runner(c); },
               [error](std::exception_ptr e) {
                   try {
                       std::rethrow_exception(e);
                   } catch (const std::exception &ex) {
                       *error = QString::fromUtf8(ex.what());
                   }
               },
               [self, deliver, error] {
                   if (!self)
                       return;
                   self->m_running = false;
                   if (*deliver)
                       (*deliver)();
                   else if (self && self->m_onError)
                       self->m_onError(*error);
                   else
                       qWarning().noquote() << "AppDatabase: watched query failed:" << *error;
                   if (self && self->m_again)
                       self->start();
               });
}
