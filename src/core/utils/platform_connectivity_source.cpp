#include "core/utils/connectivity_source.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// How often the links are read again for change reports. One read costs a few microseconds, so
// the idle application pays nothing it could measure, and a lost link shows within seconds.
constexpr std::chrono::milliseconds rereadInterval = 10s;

LinkKind kindOfInterface(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Wifi:
        return LinkKind::wifi;
    case QNetworkInterface::Ethernet:
        return LinkKind::ethernet;
    case QNetworkInterface::Ppp:
    case QNetworkInterface::Phonet:
    case QNetworkInterface::Ieee802154:
    case QNetworkInterface::SixLoWPAN:
    case QNetworkInterface::Ieee80216:
        return LinkKind::mobile;
    case QNetworkInterface::Virtual:
        return LinkKind::vpn;
    default:
        return LinkKind::other;
    }
}

// The kinds of the interfaces that carry traffic now. Each kind once and in a fixed order, so
// the same links read twice give an equal report whatever order the system lists them in.
ConnectivityReport readInterfaces()
{
    ConnectivityReport links;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = nic.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || nic.type() == QNetworkInterface::Loopback)
            continue;
        const LinkKind kind = kindOfInterface(nic.type());
        if (!links.contains(kind))
            links.append(kind);
    }
    if (links.isEmpty())
        return ConnectivityReport{LinkKind::none};
    std::sort(links.begin(), links.end());
    return links;
}

LinkKind kindOfMedium(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return LinkKind::ethernet;
    case QNetworkInformation::TransportMedium::WiFi:
        return LinkKind::wifi;
    case QNetworkInformation::TransportMedium::Cellular:
        return LinkKind::mobile;
    case QNetworkInformation::TransportMedium::Bluetooth:
        return LinkKind::bluetooth;
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return LinkKind::other;
}

// The system's own network status service, where one answers (always on Windows; on Linux when
// NetworkManager or GLib's monitor is there). It is one object for the whole process.
QNetworkInformation *reachabilityBackend()
{
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *backend = QNetworkInformation::instance();
    if (backend && backend->supports(QNetworkInformation::Feature::Reachability))
        return backend;
    return nullptr;
}

class PlatformConnectivitySource final : public ConnectivitySource
{
public:
    PlatformConnectivitySource() : m_backend(reachabilityBackend())
    {
        if (m_backend) {
            QObject::connect(m_backend, &QNetworkInformation::reachabilityChanged, &m_context, [this] { report(); });
            QObject::connect(m_backend, &QNetworkInformation::transportMediumChanged, &m_context, [this] { report(); });
        }
        // Also with a backend: while it cannot tell (reachability unknown) the interface list
        // answers, and only reading it again notices its changes.
        auto *timer = new QTimer(&m_context);
        timer->setTimerType(Qt::VeryCoarseTimer);
        timer->callOnTimeout(&m_context, [this] { report(); });
        timer->start(rereadInterval);
    }

    QCoro::Task<ConnectivityReport> check() override { co_return current(); }

private:
    ConnectivityReport current() const
    {
        if (!m_backend)
            return readInterfaces();
        switch (m_backend->reachability()) {
        case QNetworkInformation::Reachability::Unknown:
            return readInterfaces();
        case QNetworkInformation::Reachability::Disconnected:
            return ConnectivityReport{LinkKind::none};
        case QNetworkInformation::Reachability::Local:
        case QNetworkInformation::Reachability::Site:
        case QNetworkInformation::Reachability::Online:
            break;
        }
        // A link to the local network counts: the tenant's server may well be on it.
        return ConnectivityReport{kindOfMedium(m_backend->transportMedium())};
    }

    // Every reading goes to the monitor, which passes on only what changed (the first reading
    // included, so it learns of a device that started without any link).
    void report()
    {
        if (onReport)
            onReport(current());
    }

    QPointer<QNetworkInformation> m_backend;
    // Receiver of the timer and the backend's signals; declared last so it goes first, and
    // nothing reaches this source once its destruction has begun.
    QObject m_context;
};

} // namespace

std::unique_ptr<ConnectivitySource> makePlatformConnectivitySource()
{
    return std::make_unique<PlatformConnectivitySource>();
}
