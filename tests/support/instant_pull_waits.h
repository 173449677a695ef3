#pragma once

#include "core/sync/pull/pull_context.h"

#include <QCoroTask>

#include <chrono>

// The pull's pauses spent nowhere: a test pulls as fast as the server answers.
inline PullWaits instantPullWaits()
{
    PullWaits waits;
    waits.afterEntity = std::chrono::milliseconds(0);
    waits.afterStep = std::chrono::milliseconds(0);
    waits.afterRateLimit = {};
    waits.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
    return waits;
}
