// A database writer for the crash tests, which kill it with SIGKILL in the middle of its work.
//
//   crash_writer transaction FILE
//       Makes FILE at the present schema, commits 100 orders, then writes more orders in one
//       transaction without end. Prints "writing" once that transaction has reached the file.
//   crash_writer upgrade FILE PREFIX
//       Opens an older FILE and upgrades it. When the upgrade runs a statement that starts with
//       PREFIX it lets that statement work for a while, prints "inside" and stops there.
//
// Both give up after a minute (exit code 3), so a test that fails to kill them leaves nothing
// running. The page cache is kept small so that the pages of the open transaction are written
// to the file before the kill, as they are for a transaction larger than the cache.

#include "core/db/database_error.h"
#include "core/db/schema_migrator.h"
#include "core/db/sql_connection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr qint64 kGiveUpMs = 60000;

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

[[noreturn]] void waitForTheKill()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kGiveUpMs)
        QThread::msleep(20);
    std::_Exit(3);
}

int writeUntilKilled(const QString &path)
{
    SqlConnection conn(path);
    SchemaMigrator(conn).migrate();
    conn.useWriteAheadLog();
    conn.executeScript(QStringLiteral("PRAGMA cache_size = 16"));
    const QString insert =
        QStringLiteral("INSERT INTO orders (id, order_amount, coupon_code) VALUES (?, ?, hex(randomblob(200)))");
    conn.transaction([&] {
        for (int i = 0; i < 100; ++i)
            conn.execute(insert, {QStringLiteral("committed-%1").arg(i), double(i)});
    });
    say("committed");
    QElapsedTimer timer;
    timer.start();
    conn.transaction([&] {
        for (qint64 i = 0; timer.elapsed() < kGiveUpMs; ++i) {
            conn.execute(insert, {QStringLiteral("open-%1").arg(i), double(i)});
            if (i == 5000) {
                if (!QFile::exists(path + QStringLiteral("-wal")))
                    std::_Exit(4);
                say("writing");
            }
        }
    });
    return 3;
}

struct UpgradeWatch
{
    QByteArray prefix;
    bool started = false;
    int ticks = 0;
};

int traceStatement(unsigned, void *context, void *, void *sql)
{
    auto *watch = static_cast<UpgradeWatch *>(context);
    if (!watch->started &&
        std::strncmp(static_cast<const char *>(sql), watch->prefix.constData(), size_t(watch->prefix.size())) == 0)
        watch->started = true;
    return 0;
}

int progress(void *context)
{
    auto *watch = static_cast<UpgradeWatch *>(context);
    if (watch->started && ++watch->ticks == 50) {
        say("inside");
        waitForTheKill();
    }
    return 0;
}

int upgradeUntilKilled(const QString &path, const QByteArray &prefix)
{
    SqlConnection conn(path);
    conn.executeScript(QStringLiteral("PRAGMA cache_size = 16"));
    UpgradeWatch watch{prefix};
    sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, traceStatement, &watch);
    sqlite3_progress_handler(conn.handle(), 1000, progress, &watch);
    SchemaMigrator(conn).migrate();
    // The statement never came, or ended before the watch stopped it.
    return 5;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        if (argc == 3 && std::strcmp(argv[1], "transaction") == 0)
            return writeUntilKilled(QString::fromLocal8Bit(argv[2]));
        if (argc == 4 && std::strcmp(argv[1], "upgrade") == 0)
            return upgradeUntilKilled(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]));
    } catch (const DatabaseException &e) {
        std::fprintf(stderr, "crash_writer: %s\n", e.what());
        return 2;
    }
    std::fprintf(stderr, "usage: crash_writer transaction FILE | crash_writer upgrade FILE PREFIX\n");
    return 1;
}
