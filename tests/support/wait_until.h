#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

// How long a test waits for what should happen. A wait ends as soon as its condition holds, so
// the bound costs nothing when all is well; it is generous so that a machine running two suites
// on two cores still passes, and finite so that a broken watch fails its test instead of hanging.
constexpr int kTestWaitMs = 30000;

// Runs the event loop until the condition holds, for at most kTestWaitMs. Widgets closed along
// the way are deleted too, as the application's own loop would.
inline bool waitUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > kTestWaitMs)
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
