#pragma once

#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>

// The kinds of network link the platform reports as up; "none" alone means no link at all.
enum class LinkKind { none, wifi, ethernet, mobile, vpn, bluetooth, other };

using ConnectivityReport = QList<LinkKind>;

// The platform's view of the device's network links: asked on demand, and told of changes.
class ConnectivitySource
{
public:
    virtual ~ConnectivitySource() = default;

    // The links up now, asked afresh.
    virtual QCoro::Task<ConnectivityReport> check() = 0;

    // Set once by the monitor; the source calls it with every change report it gets, on the
    // interface thread.
    std::function<void(const ConnectivityReport &)> onReport;
};

// The source of this machine.
std::unique_ptr<ConnectivitySource> makePlatformConnectivitySource();
