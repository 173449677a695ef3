#pragma once

#include "core/db/sql_connection.h"
#include "declared_tables.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QThread;
class DbWorker;
class QueryWatch;

// The one local database. Every statement runs on one worker thread, one job after another in
// arrival order; each call hands back an awaitable. The file is opened, and created or
// upgraded, on the first job. A job is a callable taking the SqlConnection: a transaction is one
// job, so a document and its lines commit together. Committed writes announce the tables they
// touched (tablesChanged, on this object's thread) and watched queries run again.
class AppDatabase : public QObject, public DeclaredTables
{
    Q_OBJECT

public:
    static constexpr int schemaVersion = 51;
    static constexpr const char *fileName = "veltano_pos.db";

    // Nothing is opened here: the file is opened by the first job.
    explicit AppDatabase(QString filePath, QObject *parent = nullptr);
    ~AppDatabase() override;

    const QString &filePath() const { return m_path; }

    // Opens the file now rather than on the first query, so start-up can tell the user when it
    // cannot be used; throws the opening's DatabaseException (its fileProblem says why).
    QCoro::Task<void> open();

    // Runs fn(SqlConnection&) on the worker. Exceptions thrown there are rethrown to the awaiter.
    template <class F> auto run(F fn) -> QCoro::Task<std::invoke_result_t<F, SqlConnection &>>
    {
        using R = std::invoke_result_t<F, SqlConnection &>;
        return runJob<R>(std::function<R(SqlConnection &)>(std::move(fn)));
    }
    // Runs fn(SqlConnection&) inside one transaction.
    template <class F> auto transaction(F fn) -> QCoro::Task<std::invoke_result_t<F, SqlConnection &>>
    {
        return run([fn = std::move(fn)](SqlConnection &c) mutable { return c.transaction([&] { return fn(c); }); });
    }

    template <class Companion> QCoro::Task<qint64> insert(Companion c)
    {
        return run([c = std::move(c)](SqlConnection &conn) { return conn.insert(c); });
    }
    template <class Companion> QCoro::Task<int> update(Companion c, QString where, SqlArgs args = {})
    {
        return run([c = std::move(c), where, args](SqlConnection &conn) { return conn.update(c, where, args); });
    }
    template <class Table> QCoro::Task<int> deleteWhere(Table, QString where, SqlArgs args = {})
    {
        return run([where, args](SqlConnection &conn) { return conn.deleteWhere<Table>(where, args); });
    }
    template <class Table>
    QCoro::Task<std::vector<typename Table::Row>> select(Table, QString where = {}, SqlArgs args = {},
                                                         QString orderBy = {})
    {
        return run([where, args, orderBy](SqlConnection &conn) { return conn.select<Table>(where, args, orderBy); });
    }
    QCoro::Task<SqlRows> rawSelect(QString sql, SqlArgs args = {});
    // A raw write; the tables named are announced as changed after it.
    QCoro::Task<int> rawExecute(QString sql, SqlArgs args = {}, QStringList changedTables = {});

    // Watches a query: it runs now and again, on the worker, after every committed write to one
    // of its tables; onResult gets each result on this object's thread. Runs that would pile up
    // while one is in flight are folded into one. Destroying the handle stops the watch.
    template <class R>
    std::unique_ptr<QueryWatch> watch(QStringList tables, std::function<R(SqlConnection &)> query,
                                      std::function<void(const R &)> onResult,
                                      std::function<void(const QString &)> onError = {});

    // Ends the connection and the worker. Every later call fails.
    void close();

    // Marks tables as changed after a raw write made elsewhere.
    void markTablesChanged(const QStringList &tables);

signals:
    void tablesChanged(const QSet<QString> &tables);
    // While the opening upgrades an older file: done of total steps finished, first with 0 before
    // the first step. On this object's thread, before the opening's own answer; never for a file
    // that needs no upgrade.
    void upgradeProgress(int done, int total);

private:
    friend class QueryWatch;

    // One coroutine for each result type, whatever job gives it: the many jobs of the repositories
    // and the tests each cost a std::function, not a coroutine of their own.
    template <class R> QCoro::Task<R> runJob(std::function<R(SqlConnection &)> job)
    {
        // A named awaiter: GCC 12 mishandles temporaries in a co_await expression.
        Call<R> call{this, std::move(job)};
        co_return co_await call;
    }

    template <class R> struct Call
    {
        using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
        struct Slot
        {
            std::optional<Stored> value;
            std::exception_ptr error;
        };
        AppDatabase *db;
        std::function<R(SqlConnection &)> job;
        std::shared_ptr<Slot> slot = std::make_shared<Slot>();

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h)
        {
            auto s = slot;
            auto j = std::move(job);
            db->post(
                [s, j](SqlConnection &c) {
                    if constexpr (std::is_void_v<R>) {
                        j(c);
                        s->value.emplace();
                    } else {
                        s->value.emplace(j(c));
                    }
                },
                [s](std::exception_ptr e) { s->error = e; }, [h] { h.resume(); });
        }
        R await_resume()
        {
            if (slot->error)
                std::rethrow_exception(slot->error);
            if constexpr (!std::is_void_v<R>)
                return std::move(*slot->value);
        }
    };

    // Queues work for the worker. onError runs there when work throws; done runs on this
    // object's thread afterwards, after the changed tables have been announced.
    void post(std::function<void(SqlConnection &)> work, std::function<void(std::exception_ptr)> onError,
              std::function<void()> done);

    QString m_path;
    QThread *m_thread = nullptr;
    DbWorker *m_worker = nullptr;
    bool m_closed = false;
};

// A running watch; see AppDatabase::watch.
class QueryWatch : public QObject
{
    Q_OBJECT

public:
    // runner runs on the worker and returns what to do with its result on the UI thread.
    using Runner = std::function<std::function<void()>(SqlConnection &)>;
    QueryWatch(AppDatabase *db, QStringList tables, Runner runner, std::function<void(const QString &)> onError);

    // Asks for a run now (as a committed write to one of its tables would).
    void refresh();

private:
    void onTablesChanged(const QSet<QString> &tables);
    void start();

    QPointer<AppDatabase> m_db;
    QSet<QString> m_tables;
    Runner m_runner;
    std::function<void(const QString &)> m_onError;
    bool m_running = false;
    bool m_again = false;
};

template <class R>
std::unique_ptr<QueryWatch> AppDatabase::watch(QStringList tables, std::function<R(SqlConnection &)> query,
                                               std::function<void(const R &)> onResult,
                                               std::function<void(const QString &)> onError)
{
    auto runner = [query = std::move(query),
                   onResult = std::move(onResult)](SqlConnection &c) -> std::function<void()> {
        auto result = std::make_shared<R>(query(c));
        return [result, onResult] { onResult(*result); };
    };
    return std::make_unique<QueryWatch>(this, std::move(tables), std::move(runner), std::move(onError));
}
