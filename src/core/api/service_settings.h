#pragma once

#include <QString>

class Preferences;

// The service's base domain: one host name (with a port for a loopback server) from which the
// central API, the tenant API used before any sign-in, the host of a tenant name typed without
// a dot, and the registration's captions are all made. Read from the environment variable
// VELTANO_BASE_DOMAIN, else the preference "service_base_domain", else the default.
class ServiceSettings
{
public:
    static constexpr const char *baseDomainKey = "service_base_domain";
    static constexpr const char *baseDomainEnv = "VELTANO_BASE_DOMAIN";
    static constexpr const char *defaultBaseDomain = "veltano.app";

    static QString baseDomain(const Preferences &preferences);
};
