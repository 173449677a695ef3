/*
 * Signs a user in to a tenant host and reads the profile, as two coroutines that each build a
 * client, send one request and check the JSON that comes back. The token from the login goes into
 * the second call as its Bearer header. They differ on failure: the login lets exceptions reach
 * its caller, while the profile logs them and answers with nothing. Neither keeps anything in the
 * resolver between calls.
 */
#include "core/auth/tenant_resolver.h"

#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "core/api/tenant_http_client.h"
#include "core/app_scope.h"

#include <QDebug>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

using json = nlohmann::ordered_json;

TenantResolver::TenantResolver(AppScope &scope) : m_scope(scope) {}

std::shared_ptr<HttpClient> TenantResolver::makeClient(const QString &baseUrl, HttpHeaders credentials)
{
    const TenantHttpClient::Timing &timing = m_scope.httpTiming();
    HttpClientOptions options;
    options.baseUrl = baseUrl;
    // The smaller limit wins: a scope limit of 200 ms stays 200 ms, while one of 60000 ms is cut
    // to 15000 ms.
    options.connectTimeout = std::min<std::chrono::milliseconds>(timeout, timing.connectTimeout);
    options.receiveTimeout = std::min<std::chrono::milliseconds>(timeout, timing.receiveTimeout);
    // Worked out from the limits as capped above, so it has to follow them.
    options.deadline = TenantHttpClient::shortCallDeadline(timing, options.connectTimeout, options.receiveTimeout);
    options.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    options.credentialHeaders = std::move(credentials);
    options.network = &m_scope.networkAccessManager();
    return std::make_shared<HttpClient>(std::move(options));
}

QCoro::Task<QString> TenantResolver::tenantLogin(QString tenantDomain, QString email, QString password)
{
    const QString base = Endpoints::tenantBase(tenantDomain);
    qInfo().noquote() << u"TenantResolver: logging in to "_qs + base + u"/login"_qs;
    // The coroutine frame holds this pointer, so the client outlives the suspension until the
    // reply is in.
    std::shared_ptr<HttpClient> client = makeClient(base, {});
    QCoro::Task<HttpResponse> sent =
        client->post(u"/login"_qs, json{{"email", email.toStdString()}, {"password", password.toStdString()}});
    const HttpResponse reply = co_await sent;
    const std::optional<json> body = reply.json();
    // An empty token would be stored as a sign-in that the rest of the application does not
    // take for one.
    if (!body || !body->is_object() || !body->contains("token") || !(*body)["token"].is_string() ||
        (*body)["token"].get_ref<const std::string &>().empty())
        throw std::runtime_error("the login reply carries no token text");
    co_return QString::fromStdString((*body)["token"].get<std::string>());
}

QCoro::Task<std::optional<json>> TenantResolver::fetchProfile(QString tenantDomain, QString token)
{
    try {
        std::shared_ptr<HttpClient> client =
            makeClient(Endpoints::tenantBase(tenantDomain), {{"Authorization", "Bearer " + token.toUtf8()}});
        QCoro::Task<HttpResponse> sent = client->get(u"/profile"_qs);
        const HttpResponse reply = co_await sent;
        std::optional<json> body = reply.json();
        // The throw is caught just below, so a reply of another shape is logged and gives an empty
        // result, like a failed request.
        if (!body || !body->is_object())
            throw std::runtime_error("the profile reply is not a JSON object");
        co_return body;
    } catch (const std::exception &e) {
        qWarning().noquote() << u"TenantResolver: failed to fetch profile: "_qs + QString::fromUtf8(e.what());
    }
    co_return std::nullopt;
}
