// Database figures, each against a baseline measured in the same run (the machines are shared,
// so absolute times drift):
//  - 100,000 product rows inserted in one transaction through the typed layer, against a bare
//    sqlite3 prepared-statement loop inserting the same rows;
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

#include <cstdio>
#include <ctime>

namespace {

// VELTANO_BENCH_ROWS shrinks the tables for a run under a profiler.
const int kRows = qEnvironmentVariableIsSet("VELTANO_BENCH_ROWS") ? qEnvironmentVariableIntValue("VELTANO_BENCH_ROWS") : 100000;

QString rowId(int i) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }

// CPU time of the calling thread: the typed loop runs on the database worker, the bare one on
// the main thread, and a shared machine disturbs thread CPU time far less than wall time.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

template <class T>
T wait(QCoro::Task<T> &&task) { return QCoro::waitFor(std::move(task)); }

void typedInsert(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        AppDatabase db(QDir(dir.path()).filePath(QStringLiteral("bench.db")));
        wait(db.run([](SqlConnection &c) { return c.userVersion(); }));
        state.ResumeTiming();
        const double cpu = wait(db.transaction([](SqlConnection &c) {
            const double start = threadCpuSeconds();
            for (int i = 0; i < kRows; ++i) {
                auto p = ProductsCompanion::insert(rowId(i), QStringLiteral("Product %1").arg(i), 1.5 + i);
                p.quantity = double(i % 50);
                p.code = QStringLiteral("C%1").arg(i);
                c.insert(p);
            }
            return threadCpuSeconds() - start;
        }));
        state.SetIterationTime(cpu);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void bareInsert(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        {
            AppDatabase db(QDir(dir.path()).filePath(QStringLiteral("bench.db")));
            wait(db.run([](SqlConnection &c) { return c.userVersion(); }));
        }
        sqlite3 *raw = nullptr;
        sqlite3_open(QDir(dir.path()).filePath(QStringLiteral("bench.db")).toUtf8().constData(), &raw);
        state.ResumeTiming();
        const double start = threadCpuSeconds();
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO \"products\" (\"id\", \"name\", \"code\", \"selling_price\", \"quantity\") VALUES (?, ?, ?, ?, ?)", -1, &stmt, nullptr);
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
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        state.SetIterationTime(threadCpuSeconds() - start);
        state.PauseTiming();
        sqlite3_close(raw);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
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
    auto watch = db.watch<size_t>({QStringLiteral("products")},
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
    benchmark::RegisterBenchmark("insert_100k/typed", typedInsert)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
    benchmark::RegisterBenchmark("insert_100k/bare_sqlite", bareInsert)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
    benchmark::RegisterBenchmark("watch_100k/commit_to_delivery", watchRedelivery)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
    benchmark::RegisterBenchmark("schema/create_new", createNewFile)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
    benchmark::RegisterBenchmark("schema/upgrade_from_1", upgradeOldestFixture)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
    benchmark::Initialize(&argc, argv);

    struct Collect : benchmark::ConsoleReporter
    {
        double typed = 0, bare = 0;
        void ReportRuns(const std::vector<Run> &runs) override
        {
            for (const Run &r : runs) {
                if (r.benchmark_name().rfind("insert_100k/typed", 0) == 0)
                    typed = r.GetAdjustedRealTime();
                if (r.benchmark_name().rfind("insert_100k/bare_sqlite", 0) == 0)
                    bare = r.GetAdjustedRealTime();
            }
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.bare > 0)
        std::printf("typed/bare insert ratio (thread CPU time, commit included): %.2f (target at most 1.3)\n", reporter.typed / reporter.bare);
    benchmark::Shutdown();
    return 0;
}
