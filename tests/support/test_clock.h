#pragma once

#include "core/db/date_time.h"

// A clock a test moves by hand; components take a clock so their timing can be compressed.
class TestClock
{
public:
    explicit TestClock(DateTime start = DateTime::fromUnixSeconds(1767225600)) : m_now(start) {}
    DateTime now() const { return m_now; }
    void advanceSecs(qint64 s) { m_now = m_now.addSecs(s); }
    void set(DateTime t) { m_now = t; }

private:
    DateTime m_now;
};
