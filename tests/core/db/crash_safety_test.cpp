/*
 * Kills a separate writer process while its database is half changed, then opens the same file
 * here and checks what is left. The writer prints a line at each agreed point, and the test blocks
 * on those lines so that the kill lands at a known place. One test interrupts a plain transaction;
 * the parameterized one interrupts a schema upgrade at a chosen statement and then lets
 * AppDatabase finish it. In both, the child has ended before the file is opened again, so what is
 * read is the result of recovery.
 */
#include "schema_fixtures.h"
#include "std_text.h"
#include "test_programs.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace schema_fixtures;

namespace {

// Runs the crash writer and waits for the line that says it is where it should be killed.
class Writer
{
public:
    explicit Writer(const QStringList &args)
    {
        // Keeps error output out of the lines waitFor() compares and leaves it for diagnostics().
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(besideTestProgram(VELTANO_CRASH_WRITER), args);
    }
    ~Writer()
    {
        // A failed ASSERT leaves the test early; the child is still ended here, before the
        // temporary directory declared ahead of it is removed.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Lines ahead of the awaited one are read and dropped, so successive calls must ask in the
    // order the writer prints.
    bool waitFor(const QByteArray &line, int ms = 60000)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine())
                if (m_process.readLine().trimmed() == line)
                    return true;
            // Looked at only after the buffered lines are read, so a line printed just before the
            // writer exits still counts.
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(100);
        }
        return false;
    }

    // SIGKILL on Unix: no handler, no clean-up, the file as the kill found it.
    bool kill()
    {
        m_process.kill();
        // A writer that ended by itself gives false: the test needs a real interruption.
        return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::CrashExit;
    }

    QString diagnostics()
    {
        return QStringLiteral("exit code %1, stderr: %2")
            .arg(m_process.exitCode())
            .arg(QString::fromLocal8Bit(m_process.readAllStandardError()));
    }

private:
    QProcess m_process;
};

QString integrity(SqlConnection &c)
{
    // SQLite answers with the single row "ok" when it finds nothing wrong; otherwise the first row
    // describes a problem.
    return c.select(u"PRAGMA integrity_check"_qs).at(0).text(u"integrity_check");
}

qint64 count(SqlConnection &c, const QString &sql)
{
    return c.select(sql).at(0).integer(u"n");
}

} // namespace

TEST(CrashSafety, aWriterKilledInsideALargeTransactionLeavesOnlyWhatItCommitted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"veltano_pos.db"_qs);
    {
        Writer writer({u"transaction"_qs, path});
        ASSERT_TRUE(writer.waitFor("committed")) << s(writer.diagnostics());
        ASSERT_TRUE(writer.waitFor("writing")) << s(writer.diagnostics());
        ASSERT_TRUE(writer.kill());
    }
    // The writer runs as the application does, in write-ahead mode, and its open transaction had
    // already spilled into the log when it was killed.
    EXPECT_TRUE(QFile::exists(path + u"-wal"_qs)) << "the kill should have found a transaction under way";

    AppDatabase db(path);
    const auto [check, version, orders, open] = await(db.run([](SqlConnection &c) {
        return std::make_tuple(integrity(c), c.userVersion(), count(c, u"SELECT count(*) AS n FROM orders"_qs),
                               count(c, u"SELECT count(*) AS n FROM orders WHERE id LIKE 'open-%'"_qs));
    }));
    EXPECT_EQ(s(check), "ok");
    EXPECT_EQ(version, AppDatabase::schemaVersion);
    EXPECT_EQ(orders, 100);
    EXPECT_EQ(open, 0);
    // And the file takes writes again.
    EXPECT_EQ(await(db.rawExecute(u"INSERT INTO orders (id, order_amount) VALUES ('after', 1)"_qs)), 1);
}

namespace {

struct KilledUpgrade
{
    // Also becomes the suffix of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char *name;
    int from;
    const char *fill;      // many rows, so that the step is large
    const char *statement; // the statement of the step during which the writer is killed
    // Steps finished before the kill stay: a file built at 3 and killed in a later step can be
    // left at 6.
    int versionAfterKill;
    const char *undone; // a query (returning n) that is 0 while the killed step is undone
    const char *rows;   // the rows that must survive, counted
};

void PrintTo(const KilledUpgrade &k, std::ostream *os)
{
    *os << k.name;
}

constexpr qint64 kRows = 20000;

} // namespace

class CrashDuringUpgrade : public ::testing::TestWithParam<KilledUpgrade>
{
};

TEST_P(CrashDuringUpgrade, leavesTheFileWholeAtTheLastFinishedStepAndTheNextOpeningFinishes)
{
    const KilledUpgrade &k = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"veltano_pos.db"_qs);
    buildAtVersion(path, k.from);
    {
        // Closed at the end of this block, before the writer opens the file.
        SqlConnection c(path);
        c.executeScript(QString::fromLatin1(k.fill).arg(kRows));
    }
    {
        Writer writer({u"upgrade"_qs, path, QString::fromLatin1(k.statement)});
        ASSERT_TRUE(writer.waitFor("inside")) << s(writer.diagnostics());
        ASSERT_TRUE(writer.kill());
    }
    EXPECT_TRUE(QFile::exists(path + u"-journal"_qs)) << "the kill should have found the step under way";
    {
        // A plain connection rolls the journal back without upgrading, so the state between the
        // kill and the next opening can be seen.
        SqlConnection c(path);
        EXPECT_EQ(s(integrity(c)), "ok");
        EXPECT_EQ(c.userVersion(), k.versionAfterKill);
        EXPECT_EQ(count(c, QString::fromLatin1(k.undone)), 0) << k.undone;
        EXPECT_EQ(count(c, QString::fromLatin1(k.rows)), kRows);
    }

    AppDatabase db(path);
    const auto [check, version, rows] = await(db.run([&](SqlConnection &c) {
        return std::make_tuple(integrity(c), c.userVersion(), count(c, QString::fromLatin1(k.rows)));
    }));
    EXPECT_EQ(s(check), "ok");
    EXPECT_EQ(version, AppDatabase::schemaVersion);
    EXPECT_EQ(rows, kRows);
}

// Each filled row can be checked from its own id: 'p-7' must still have the name 'product 7' and
// the price 7, so the count reaches kRows only if no row was lost or altered. The random blob adds
// 200 hex characters a row, about 4 MB over 20000 rows, which makes the interrupted step large.
INSTANTIATE_TEST_SUITE_P(
    Steps, CrashDuringUpgrade,
    ::testing::Values(KilledUpgrade{"inTheRebuildOfProducts", 3,
                                    "INSERT INTO products (id, name, selling_price, image) "
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "SELECT 'p-' || i, 'product ' || i, i, hex(randomblob(100)) FROM n",
                                    "INSERT INTO \"products\" (", 6,
                                    "SELECT count(*) AS n FROM sqlite_master WHERE name = 'products_tmp'",
                                    "SELECT count(*) AS n FROM products WHERE name = 'product ' || substr(id, 3) AND "
                                    "selling_price = CAST(substr(id, 3) AS REAL)"},
                      KilledUpgrade{
                          "inTheKeysOfOrders", 39,
                          "INSERT INTO orders (id, order_amount, synced, coupon_code) "
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "SELECT 'o-' || i, i, 0, hex(randomblob(100)) FROM n",
                          "UPDATE \"orders\" SET idempotency_key", 39,
                          "SELECT count(*) AS n FROM pragma_table_info('orders') WHERE name = 'idempotency_key'",
                          "SELECT count(*) AS n FROM orders WHERE order_amount = CAST(substr(id, 3) AS REAL)"}),
    [](const auto &info) { return std::string(info.param.name); });
