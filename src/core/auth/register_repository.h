#pragma once

#include "core/auth/register_result.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

class AppScope;

// Creates a tenant on the central service and asks whether a subdomain is still free. Keeps no
// state and stores nothing on the device: the central client and the base domain are read from
// the scope at each call.
class RegisterRepository
{
public:
    static constexpr std::chrono::milliseconds defaultFallbackTimeout{5000};

    struct Options
    {
        // Connect and receive limit of the direct check on the tenant host.
        std::chrono::milliseconds fallbackTimeout = defaultFallbackTimeout;
        // The domain the direct check puts the subdomain under; the scope's base domain when
        // not given. Tests aim it at a host apart from the central service.
        std::optional<QString> fallbackBaseDomain;
    };

    explicit RegisterRepository(AppScope &scope) : RegisterRepository(scope, Options{}) {}
    RegisterRepository(AppScope &scope, Options options);

    // POST "/register". Every reply and every transport failure ends in a result; never throws.
    // The texts are sent as given.
    QCoro::Task<RegisterResult> registerTenant(QString companyName, QString email, QString name, QString password,
                                               QString subdomain);

    // True when the subdomain is free, false when it is taken or refused, none when the answer
    // could not be settled. Never throws.
    QCoro::Task<std::optional<bool>> checkSubdomain(QString subdomain);

private:
    // Asks the host the subdomain would become, for a central service that does not know the
    // check.
    QCoro::Task<std::optional<bool>> checkSubdomainFallback(QString subdomain);

    AppScope &m_scope;
    Options m_options;
};
