#pragma once

#include <QString>
#include <QUrl>

// Rules about host names shared by the clients, the sign-in and the registration.
namespace HostNames {

// 127.0.0.0/8, ::1, "localhost" and names under it.
bool isLoopback(const QString &host);
// The host part of "host" or "host:port" (brackets of an IPv6 literal removed).
QString hostPart(const QString &hostAndPort);
// "http" for a loopback host, "https" for every other.
QString schemeFor(const QString &hostAndPort);
// A tenant host as the sign-in accepts it: letters, digits, hyphens and dots in labels that
// neither start nor end with a hyphen; no scheme, path, user info or port, except that a
// loopback host may carry a port, and so may a host under a base domain that carries one
// ("shop.test.example:8443" under "test.example:8443").
bool isValidTenantHost(const QString &hostAndPort, const QString &baseDomain = {});

} // namespace HostNames
