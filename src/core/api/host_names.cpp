#include "core/api/host_names.h"

#include <QHostAddress>
#include <QRegularExpression>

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

bool isValidTenantHost(const QString &hostAndPort)
{
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression port(QStringLiteral("^[0-9]{1,5}$"));
    QString host = hostAndPort;
    const qsizetype colon = host.indexOf(u':');
    if (colon >= 0) {
        const QString portText = host.mid(colon + 1);
        host = host.left(colon);
        if (!isLoopback(host) || !port.match(portText).hasMatch() || portText.toInt() < 1 || portText.toInt() > 65535)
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
