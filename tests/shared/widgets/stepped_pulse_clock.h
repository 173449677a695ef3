#pragma once

#include "shared/widgets/v_status_pill.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>

// Simulated time for a pulsing pill: advance() walks the clock a millisecond at a time, runs each
// frame that falls due and delivers the repaints it asked for before the next one, the way an
// event loop with a real timer would.
class SteppedPulseClock final : public VPulseClock
{
public:
    std::chrono::milliseconds now() const override { return m_now; }

    void start(std::chrono::milliseconds interval, std::function<void()> frame) override
    {
        m_interval = interval;
        m_frame = std::move(frame);
        m_due = m_now + interval;
        m_running = true;
    }

    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }
    std::chrono::milliseconds interval() const { return m_interval; }

    // Runs a frame without time moving on, as a timer that fires early or a clock that stalls.
    void fireFrame()
    {
        if (!m_running)
            return;
        m_frame();
        QCoreApplication::processEvents();
    }

    void advance(std::chrono::milliseconds span)
    {
        const auto end = m_now + span;
        while (m_now < end) {
            ++m_now;
            if (!m_running || m_now < m_due)
                continue;
            m_due = m_now + m_interval;
            m_frame();
            QCoreApplication::processEvents();
        }
    }

private:
    std::chrono::milliseconds m_now{1'000'000};
    std::chrono::milliseconds m_interval{0};
    std::chrono::milliseconds m_due{0};
    std::function<void()> m_frame;
    bool m_running = false;
};
