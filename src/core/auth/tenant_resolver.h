#pragma once

#include "core/api/http_request.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <memory>
#include <optional>

class AppScope;
class HttpClient;

// Talks to a tenant before there is a sign-in: asks for a token and reads the user's profile,
// each through a client of its own that carries only the JSON headers (and, for the profile,
// the new token), never the device headers or the tenant client's renewal.
class TenantResolver
{
public:
    // Connect and receive limits of both calls; never longer than the scope's own client limits,
    // which tests shorten.
    static constexpr std::chrono::milliseconds timeout{15000};

    explicit TenantResolver(AppScope &scope);

    // POSTs the e-mail (or user name) and password to the host's "/login" and returns the token.
    // Throws HttpError for a failed request, std::runtime_error for a reply without a text token.
    QCoro::Task<QString> tenantLogin(QString tenantDomain, QString email, QString password);
    // The host's "/profile" reply when it is a JSON object; nothing on any failure. Never throws.
    QCoro::Task<std::optional<nlohmann::ordered_json>> fetchProfile(QString tenantDomain, QString token);

private:
    std::shared_ptr<HttpClient> makeClient(const QString &baseUrl, HttpHeaders credentials);

    AppScope &m_scope;
};
