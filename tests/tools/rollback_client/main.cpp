// A rollback of a refused document for the kill tests, which stop it with SIGKILL midway.
//
//   rollback_client FILE TYPE ID
//       Rolls the document of that entity type and local id back in FILE. When the rollback
//       starts purging the queue, every other step written inside its open transaction, it
//       prints "inside" and stops there.
//
// It gives up after a minute (exit code 3), so a test that fails to kill it leaves nothing
// running. The page cache is kept small so that the pages of the open transaction are written
// to the file before the kill, as they are for a rollback larger than the cache.

#include "core/db/app_database.h"
#include "core/sync/pull/rejected_rollback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

constexpr qint64 kGiveUpMs = 60000;

int stopAtThePurge(unsigned, void *, void *, void *sql)
{
    if (std::strncmp(static_cast<const char *>(sql), "DELETE FROM sync_queue", 22) != 0)
        return 0;
    std::printf("inside\n");
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kGiveUpMs)
        QThread::msleep(20);
    std::_Exit(3);
}

QCoro::Task<int> rollBack(AppDatabase &db, QString type, QString id)
{
    try {
        QCoro::Task<void> watched = db.run([](SqlConnection &c) {
            c.executeScript(QStringLiteral("PRAGMA cache_size = 16"));
            sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, stopAtThePurge, nullptr);
        });
        co_await std::move(watched);
        QCoro::Task<void> rolledBack = RejectedRollback::run(db, type, id);
        co_await std::move(rolledBack);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "rollback_client: %s\n", e.what());
        co_return 2;
    }
    // The purge never came.
    co_return 5;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: rollback_client FILE TYPE ID\n");
        return 1;
    }
    AppDatabase db(QString::fromLocal8Bit(argv[1]));
    const int code = QCoro::waitFor(rollBack(db, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])));
    db.close();
    return code;
}
