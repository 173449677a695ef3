#pragma once

#include "core/utils/connectivity_source.h"

#include <memory>

// The links a test says are up. report() announces a change the way the platform would.
class FakeConnectivitySource final : public ConnectivitySource
{
public:
    struct Links
    {
        ConnectivityReport now{LinkKind::ethernet};
        int checks = 0;
    };

    explicit FakeConnectivitySource(std::shared_ptr<Links> links) : m_links(std::move(links)) {}

    QCoro::Task<ConnectivityReport> check() override
    {
        ++m_links->checks;
        // A copy: GCC 12 moves from a member named in co_return.
        ConnectivityReport now = m_links->now;
        co_return now;
    }

private:
    std::shared_ptr<Links> m_links;
};
