// The sync trace's cost to the synchronisation that writes it: 100,000 lines as the push writes
// them (a success with its request members and a reply preview, sixty kinds in turn), traced
// with tracing on,
// against a bare buffered append of the very same lines to a file in the same run; and the
// same calls with tracing off. The rounds alternate which goes first, so both see the machine
// in the same state; the figures printed are the medians of the rounds.
#include "bench_stats.h"
#include "core/storage/preferences.h"
#include "core/sync/debug/sync_trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

constexpr int kLines = 100000;
constexpr int kRounds = 5;
// Distinct lines the caller makes in turn; each differs in its ids and duration.
constexpr int kKinds = 60;

SyncTraceEvent pushLine(int i)
{
    SyncTraceEvent e;
    e.event = QStringLiteral("push.success");
    e.cycleId = QStringLiteral("7d1c2a4e-8f3b-4c55-9a61-0b2f3c4d5e6f");
    e.entity = QStringLiteral("order");
    e.localId = QStringLiteral("3f2e1d0c-4b5a-4978-8695-a4b3c2d1e%1").arg(i, 3, 10, QLatin1Char('0'));
    e.idempotencyKey = QStringLiteral("9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7%1").arg(i, 3, 10, QLatin1Char('0'));
    e.httpStatus = 201;
    e.durationMs = 40 + i % 60;
    e.extra = json{{"operation", "create"},
                   {"endpoint", "/order/store"},
                   {"method", "POST"},
                   {"response_preview", R"({"success":true,"order_id":48213,"data":{"id":48213,"number":"INV-2026-0481"}})"}};
    return e;
}

// Starts the folder afresh, so each round writes the same amount into new files.
void clear(const QString &folder)
{
    QDir(folder).removeRecursively();
}

struct Figures
{
    std::vector<qint64> traced, bare, off;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SettingsPreferences preferences(dir.filePath(QStringLiteral("bench.ini")));
    preferences.setBoolean(QString::fromLatin1(SyncTrace::enabledKey), true);
    SyncTrace trace(preferences, dir.path());
    trace.init(QStringLiteral("bench-device"), QStringLiteral("demo.veltano.app"));

    // The same lines, as the trace wrote them, for the bare append.
    std::vector<QByteArray> written;
    {
        for (int i = 0; i < kLines; ++i)
            trace.log(pushLine(i % kKinds));
        trace.flush();
        for (const QFileInfo &file : trace.listFiles()) {
            QFile in(file.filePath());
            if (!in.open(QIODevice::ReadOnly))
                qFatal("cannot read the trace back");
            for (const QByteArray &line : in.readAll().split('\n'))
                if (!line.isEmpty())
                    written.push_back(line + '\n');
        }
        if (written.size() != size_t(kLines))
            qFatal("the trace wrote %zu lines of %d", written.size(), kLines);
        trace.purge();
    }
    const QString bareFolder = dir.filePath(QStringLiteral("bare"));

    // The events are made before the clock starts: the caller's own values are not the trace's
    // cost. A caller traces what it has just made, so the few kinds of line stay at hand.
    std::vector<SyncTraceEvent> events;
    for (int i = 0; i < kKinds; ++i)
        events.push_back(pushLine(i));
    const auto traced = [&]() -> qint64 {
        trace.purge();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kLines; ++i)
            trace.log(events[size_t(i % kKinds)]);
        trace.flush();
        return timer.nsecsElapsed();
    };
    const auto bare = [&]() -> qint64 {
        clear(bareFolder);
        QElapsedTimer timer;
        timer.start();
        QDir().mkpath(bareFolder);
        QFile out(QDir(bareFolder).filePath(QStringLiteral("bare.jsonl")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
            qFatal("cannot open the bare file");
        for (const QByteArray &line : written)
            out.write(line);
        out.flush();
        return timer.nsecsElapsed();
    };

    Figures f;
    alternate(1, kRounds, traced, bare, f.traced, f.bare);

    preferences.setBoolean(QString::fromLatin1(SyncTrace::enabledKey), false);
    trace.refreshEnabled();
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kLines; ++i)
            trace.log(events[size_t(i % kKinds)]);
        f.off.push_back(timer.nsecsElapsed());
    }

    const double tracedNs = median(f.traced);
    const double bareNs = median(f.bare);
    const double offNs = median(f.off);
    std::printf("sync trace, %d lines of %lld bytes on average, median of %d rounds\n", kLines,
                static_cast<long long>(written.empty() ? 0 : (written.front().size() + written.back().size()) / 2),
                kRounds);
    std::printf("  traced, tracing on:   %8.1f ms  %6.3f us a line\n", tracedNs / 1e6, tracedNs / 1e3 / kLines);
    std::printf("  bare buffered append: %8.1f ms  %6.3f us a line\n", bareNs / 1e6, bareNs / 1e3 / kLines);
    std::printf("  traced / bare:        %8.2f x  (at most 2)\n", tracedNs / bareNs);
    std::printf("  tracing off:          %8.1f ms  %6.3f us a line (under 0.5)\n", offNs / 1e6,
                offNs / 1e3 / kLines);
    return 0;
}
