/*
 * Turns the link reports of the source it owns into online or offline, announced through changed()
 * as reports arrive or fetched through isOnline(), which leaves the stored report alone.
 */
#include "core/utils/connectivity_monitor.h"

ConnectivityMonitor::ConnectivityMonitor(std::unique_ptr<ConnectivitySource> source, QObject *parent)
    : QObject(parent), m_source(std::move(source))
{
    m_source->onReport = [this](const ConnectivityReport &r) { report(r); };
}

ConnectivityMonitor::~ConnectivityMonitor()
{
    // The source outlives this body, so a late report must find no callback into a monitor being
    // destroyed.
    m_source->onReport = nullptr;
}

bool ConnectivityMonitor::isOnlineReport(const ConnectivityReport &report)
{
    for (LinkKind kind : report) {
        if (kind != LinkKind::none)
            return true;
    }
    return false;
}

QCoro::Task<bool> ConnectivityMonitor::isOnline()
{
    auto checked = m_source->check();
    const ConnectivityReport now = co_await checked;
    co_return isOnlineReport(now);
}

void ConnectivityMonitor::report(const ConnectivityReport &report)
{
    if (m_lastReport == report)
        return;
    // Stored before the signal, so that a slot calling latestOnline() sees the new state.
    m_lastReport = report;
    emit changed(isOnlineReport(report));
}
