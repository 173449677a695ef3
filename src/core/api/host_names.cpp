#include "core/api/host_names.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

// A port is the service's own when its base domain carries it (a test server on 8443): the
// base domain itself or a tenant under it, on that port and no other.
bool isUnderBaseDomain(const QString &host, const QString &port, const QString &baseDomain)
{
    const qsizetype colon = baseDomain.indexOf(u':');
    if (colon < 0 || baseDomain.mid(colon + 1) != port)
        return false;
    const QString baseHost = baseDomain.left(colon);
    if (baseHost.isEmpty())
        return false;
    return host.compare(baseHost, Qt::CaseInsensitive) == 0 || host.endsWith(u'.' + baseHost, Qt::CaseInsensitive);
}

} // namespace

namespace HostNames {

QString hostPart(const QString &hostAndPort)
{
    QString s = hostAndPort.trimmed();
    if (s.startsWith(u'[')) {
        const qsizetype close = s.indexOf(u']');
        return close < 0 ? s.mid(1) : s.mid(1, close - 1);
    }
    // More than one colon: a bare IPv6 literal, which has no port.
    if (s.count(u':') == 1)
        return s.left(s.indexOf(u':'));
    return s;
}

bool isLoopback(const QString &host)
{
    const QString h = hostPart(host).toLower();
    if (h == u"localhost"_qs || h.endsWith(u".localhost"_qs))
        return true;
    QHostAddress address;
    return address.setAddress(h) && address.isLoopback();
}

QString schemeFor(const QString &hostAndPort)
{
    return isLoopback(hostAndPort) ? QStringLiteral("http") : QStringLiteral("https");
}

bool isValidTenantHost(const QString &hostAndPort, const QString &baseDomain)
{
    // \z, not $: "$" also matches before a final line break, and "shop\n" is no host name.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\z"));
    static const QRegularExpression port(QStringLiteral("^[0-9]{1,5}\\z"));
    QString host = hostAndPort;
    const qsizetype colon = host.indexOf(u':');
    if (colon >= 0) {
        const QString portText = host.mid(colon + 1);
        host = host.left(colon);
        if (!port.match(portText).hasMatch() || portText.toInt() < 1 || portText.toInt() > 65535)
            return false;
        if (!isLoopback(host) && !isUnderBaseDomain(host, portText, baseDomain))
            return false;
    }
    if (host.isEmpty() || host.size() > 253)
        return false;
    const QStringList labels = host.split(u'.');
    for (const QString &l : labels) {
        if (!label.match(l).hasMatch())
            return false;
    }
    return true;
}

} // namespace HostNames
