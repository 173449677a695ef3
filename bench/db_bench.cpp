// Database figures, each against a baseline measured in the same run (the machines are shared,
// so absolute times drift):
//  - 100,000 product rows inserted in one transaction through the typed layer, against a bare
//    sqlite3 prepared-statement loop inserting the same rows, each until its commit has returned;
//  - a watched product list re-delivered after a one-row update, with 100,000 rows in the table;
//  - creating a new file at the current version, and upgrading the oldest fixture.
#include "core/db/app_database.h"
#include "schema_fixtures.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// VELTANO_BENCH_ROWS shrinks the tables for a run under a profiler.
const int kRows =
    qEnvironmentVariableIsSet("VELTANO_BENCH_ROWS") ? qEnvironmentVariableIntValue("VELTANO_BENCH_ROWS") : 100000;

QString rowId(int i)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

// CPU time of the calling thread: the typed loop runs on the database worker, the bare one on
// the main thread, and a shared machine disturbs thread CPU time far less than wall time.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

template <class T> T wait(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

// One insert of the rows, timed from its start until its commit has returned: the worker's CPU
// time, which a shared machine disturbs far less than wall time, and the wall time beside it.
struct InsertCost
{
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

InsertCost typedInsertOnce()
{
    QTemporaryDir dir;
    AppDatabase db(QDir(dir.path()).filePath(QStringLiteral("bench.db")));
    wait(db.run([](SqlConnection &c) { return c.userVersion(); }));
    // Read on the worker before and after, so the commit that follows the callable is counted.
    const double cpuBefore = wait(db.run([](SqlConnection &) { return threadCpuSeconds(); }));
    QElapsedTimer wall;
    wall.start();
    wait(db.transaction([](SqlConnection &c) {
        for (int i = 0; i < kRows; ++i) {
            auto p = ProductsCompanion::insert(rowId(i), QStringLiteral("Product %1").arg(i), 1.5 + i);
            p.quantity = double(i % 50);
            p.code = QStringLiteral("C%1").arg(i);
            c.insert(p);
        }
        return 0;
    }));
    const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpuAfter = wait(db.run([](SqlConnection &) { return threadCpuSeconds(); }));
    return {cpuAfter - cpuBefore, wallSeconds};
}

// The same rows through a bare prepared statement on the same kind of file: made by the typed
// layer, so its schema and journal mode are the same, and with the typed connection's
// synchronous level, so both commits wait for the disk alike.
InsertCost bareInsertOnce()
{
    QTemporaryDir dir;
    const QByteArray path = QDir(dir.path()).filePath(QStringLiteral("bench.db")).toUtf8();
    qint64 synchronous = 0;
    {
        AppDatabase db(QString::fromUtf8(path));
        synchronous = wait(db.run([](SqlConnection &c) {
            return c.select(QStringLiteral("PRAGMA synchronous")).at(0).integer(u"synchronous");
        }));
    }
    sqlite3 *raw = nullptr;
    if (sqlite3_open(path.constData(), &raw) != SQLITE_OK)
        qFatal("the bare connection did not open");
    sqlite3_exec(raw, QByteArray("PRAGMA synchronous = " + QByteArray::number(synchronous)).constData(), nullptr,
                 nullptr, nullptr);
    const double cpuBefore = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(
        raw,
        "INSERT INTO \"products\" (\"id\", \"name\", \"code\", \"selling_price\", \"quantity\") VALUES (?, ?, ?, ?, ?)",
        -1, &stmt, nullptr);
    for (int i = 0; i < kRows; ++i) {
        // The same work of making the values as the typed loop, so only the layer differs.
        const QByteArray id = rowId(i).toUtf8();
        const QByteArray name = QStringLiteral("Product %1").arg(i).toUtf8();
        const QByteArray code = QStringLiteral("C%1").arg(i).toUtf8();
        sqlite3_bind_text(stmt, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(stmt, 4, 1.5 + i);
        sqlite3_bind_double(stmt, 5, double(i % 50));
        if (sqlite3_step(stmt) != SQLITE_DONE)
            qFatal("a bare insert failed: %s", sqlite3_errmsg(raw));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("the bare commit failed: %s", sqlite3_errmsg(raw));
    const InsertCost cost{threadCpuSeconds() - cpuBefore, double(wall.nsecsElapsed()) / 1e9};
    sqlite3_close(raw);
    return cost;
}

void insertBenchmark(benchmark::State &state, InsertCost (*once)())
{
    double wallSeconds = 0;
    for (auto _ : state) {
        const InsertCost cost = once();
        state.SetIterationTime(cost.cpuSeconds);
        wallSeconds += cost.wallSeconds;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["wall_ms"] = benchmark::Counter(wallSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}

void typedInsert(benchmark::State &state)
{
    insertBenchmark(state, typedInsertOnce);
}
void bareInsert(benchmark::State &state)
{
    insertBenchmark(state, bareInsertOnce);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The ratio from the two kinds in turn, so both see the same machine from moment to moment.
void printInsertRatio()
{
    constexpr int kTurns = 7;
    std::vector<double> typedCpu, bareCpu, typedWall, bareWall;
    for (int turn = 0; turn < kTurns; ++turn) {
        const InsertCost typed = typedInsertOnce();
        const InsertCost bare = bareInsertOnce();
        typedCpu.push_back(typed.cpuSeconds);
        typedWall.push_back(typed.wallSeconds);
        bareCpu.push_back(bare.cpuSeconds);
        bareWall.push_back(bare.wallSeconds);
    }
    std::printf("insert %d rows, commit included (medians of %d, in turn): typed %.1f ms CPU / %.1f ms wall, "
                "bare sqlite %.1f ms CPU / %.1f ms wall\n",
                kRows, kTurns, median(typedCpu) * 1000, median(typedWall) * 1000, median(bareCpu) * 1000,
                median(bareWall) * 1000);
    std::printf("typed/bare insert ratio (thread CPU time, commit included): %.2f (wall %.2f; target at most 1.3)\n",
                median(typedCpu) / median(bareCpu), median(typedWall) / median(bareWall));
}

void watchRedelivery(benchmark::State &state)
{
    QTemporaryDir dir;
    AppDatabase db(QDir(dir.path()).filePath(QStringLiteral("bench.db")));
    wait(db.transaction([](SqlConnection &c) {
        for (int i = 0; i < kRows; ++i)
            c.insert(ProductsCompanion::insert(rowId(i), QStringLiteral("Product %1").arg(i), 1.0));
        return 0;
    }));
    int deliveries = 0;
    QEventLoop loop;
    auto watch = db.watch<size_t>(
        {QStringLiteral("products")},
        [](SqlConnection &c) { return c.select<ProductsTable>(QStringLiteral("active = 1")).size(); },
        [&](const size_t &) {
            ++deliveries;
            loop.quit();
        });
    loop.exec();
    int n = 0;
    for (auto _ : state) {
        const int before = deliveries;
        ProductsCompanion change;
        change.quantity = double(++n);
        wait(db.update(change, QStringLiteral("id = ?"), {rowId(n % kRows)}));
        // Timed from the commit (the update's answer) to the re-delivered list.
        while (deliveries == before)
            loop.exec();
    }
}

void createNewFile(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        AppDatabase db(QDir(dir.path()).filePath(QStringLiteral("bench.db")));
        wait(db.run([](SqlConnection &c) { return c.userVersion(); }));
    }
}

void upgradeOldestFixture(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("bench.db"));
        schema_fixtures::buildAtVersion(path, 1);
        state.ResumeTiming();
        AppDatabase db(path);
        wait(db.run([](SqlConnection &c) { return c.userVersion(); }));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("insert_100k/typed", typedInsert)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5)
        ->UseManualTime();
    benchmark::RegisterBenchmark("insert_100k/bare_sqlite", bareInsert)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5)
        ->UseManualTime();
    benchmark::RegisterBenchmark("watch_100k/commit_to_delivery", watchRedelivery)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10)
        ->UseRealTime();
    benchmark::RegisterBenchmark("schema/create_new", createNewFile)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10)
        ->UseRealTime();
    benchmark::RegisterBenchmark("schema/upgrade_from_1", upgradeOldestFixture)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);

    benchmark::RunSpecifiedBenchmarks();
    printInsertRatio();
    benchmark::Shutdown();
    return 0;
}
