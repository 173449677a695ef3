#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <ctime>

// What the process spends while it waits: the idle benches run the event loop for a round and
// read the CPU time it took.
namespace IdleCpu {

inline double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs the event loop for a round and returns the CPU milliseconds it took per wall second.
inline double perSecond(std::chrono::milliseconds round)
{
    QEventLoop loop;
    QTimer::singleShot(round, &loop, &QEventLoop::quit);
    const double before = processCpuMs();
    loop.exec();
    return (processCpuMs() - before) * 1000.0 / double(round.count());
}

} // namespace IdleCpu
