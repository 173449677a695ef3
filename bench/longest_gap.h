#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

// Runs `work` with a 1 ms timer ticking on this thread; the longest gap between its ticks: how
// long the thread was kept from its event loop meanwhile.
inline qint64 longestGapDuring(const std::function<void()> &work)
{
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QElapsedTimer since;
    qint64 longest = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
    since.start();
    tick.start();
    work();
    return std::max(longest, since.elapsed());
}

// The same over running the event loop until done() holds.
inline qint64 longestGap(const std::function<bool()> &done)
{
    return longestGapDuring([&] {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
}
