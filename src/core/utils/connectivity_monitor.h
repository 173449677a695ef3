#pragma once

#include "core/utils/connectivity_source.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

// Whether the device has any network link: online when any reported kind is other than
// "none". It does not ask whether the server can be reached.
class ConnectivityMonitor : public QObject
{
    Q_OBJECT

public:
    explicit ConnectivityMonitor(std::unique_ptr<ConnectivitySource> source, QObject *parent = nullptr);
    ~ConnectivityMonitor() override;

    static bool isOnlineReport(const ConnectivityReport &report);

    // Asks the platform afresh.
    QCoro::Task<bool> isOnline();
    // The latest reported value; true until the first report has arrived.
    bool latestOnline() const { return !m_lastReport || isOnlineReport(*m_lastReport); }

signals:
    // One value per change report of the platform; a report equal to the one before is
    // dropped, but two different online reports give two true values.
    void changed(bool online);

private:
    void report(const ConnectivityReport &report);

    std::unique_ptr<ConnectivitySource> m_source;
    std::optional<ConnectivityReport> m_lastReport;
};
