/*
 * Starts an in-process tenant server and points test scopes at it, then offers helpers that turn
 * request coroutines into plain values. The constructor seeds, listens and attaches its scope in
 * that order; signInDemo() and addCashier() then work directly on the tenant's state, without a
 * request. The free functions build on one another: keyedRequest() extends jsonRequest(), and
 * answerOf() flattens what replyOf() gives.
 */
#include "loopback_server.h"

#include "core/api/http_client.h"
#include "core/api/service_settings.h"
#include "core/auth/auth_notifier.h"
#include "core/utils/device_info.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

LoopbackServer::LoopbackServer(TestScope &scope)
{
    // Seeded before the server listens, so no request can arrive while the tenant is absent.
    // demoTenant() and demoDomain() both look it up by the subdomain kept here.
    m_demo = m_server.state().seedDemo();
    // Port 0 lets the system pick a free port, so test processes can run side by side; a returned
    // 0 means that listening failed.
    if (m_server.start(0) == 0)
        throw std::runtime_error("the loopback tenant server could not listen");
    attach(scope);
}

void LoopbackServer::attach(TestScope &scope)
{
    scope.preferences().setString(QString::fromLatin1(ServiceSettings::baseDomainKey), m_server.baseDomain());
    // The process has one device id at a time, so attaching a second scope makes that scope's id
    // the current one. ShopDevice::cycle() therefore runs this again before it syncs.
    DeviceInfo::init(scope.preferences());
    TenantHttpClient::Timing timing;
    timing.connectTimeout = testTimeout;
    timing.receiveTimeout = testTimeout;
    timing.centralTimeout = testTimeout;
    timing.renewalTimeout = testTimeout;
    // The lambda holds its own share of the list, so the list lives as long as either side needs
    // it. All scopes attached to this server record into the same list.
    auto waits = m_waits;
    timing.wait = [waits](std::chrono::seconds seconds) -> QCoro::Task<void> {
        waits->push_back(int(seconds.count()));
        co_return;
    };
    scope.appScope().setHttpTiming(std::move(timing));
    // The pull's pauses (200 ms, 800 ms, seconds after a 429) are not spent in tests.
    PullWaits pullWaits;
    // Only the waiting is replaced here; the durations keep their defaults, whereas
    // instantPullWaits() clears those too.
    pullWaits.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
    scope.appScope().setPullWaits(std::move(pullWaits));
}

void LoopbackServer::signInDemo(TestScope &scope)
{
    ServerTenant &tenant = demoTenant();
    const QString token = tenant.issueToken(tenant.users.front().id);
    await(scope.appScope().authNotifier().setAuth(demoDomain(), token));
}

ServerUser &LoopbackServer::addCashier(const QString &firstName, const QString &email, const QString &password)
{
    ServerTenant &tenant = demoTenant();
    ServerUser cashier;
    // Ids follow the count: with three users present the new one gets 4. This stays unique while
    // the existing ids run from 1 without gaps.
    cashier.id = qint64(tenant.users.size()) + 1;
    cashier.firstName = firstName;
    cashier.email = email;
    cashier.password = password;
    cashier.roleId = 2;
    tenant.users.push_back(cashier);
    // Refers to the stored user rather than the local one, so edits a test makes through it reach
    // the server's state.
    return tenant.users.back();
}

HttpError failureOf(QCoro::Task<HttpResponse> &&task)
{
    try {
        await(std::move(task));
    } catch (const HttpError &error) {
        return error;
    }
    // ADD_FAILURE marks the test as failed but does not stop it, so an error of unknown kind is
    // returned for the caller to go on with. Exceptions other than HttpError pass through.
    ADD_FAILURE() << "the request succeeded";
    return HttpError(HttpError::Kind::unknown, {}, std::nullopt, {});
}

HttpResponse replyOf(QCoro::Task<HttpResponse> &&task)
{
    try {
        return await(std::move(task));
    } catch (const HttpError &error) {
        // An error that carries a response means the server did answer, for example with a 404,
        // and that answer becomes the result. Without one, the bare throw passes on the original
        // exception.
        if (!error.response())
            throw;
        return *error.response();
    }
}

HttpRequest jsonRequest(const QByteArray &method, const QString &path, const nlohmann::ordered_json &body,
                        const QList<QPair<QByteArray, QByteArray>> &headers)
{
    HttpRequest r;
    r.method = method;
    r.path = path;
    // Only a null body is left out: an empty JSON object is still sent, as the two bytes {}.
    if (!body.is_null())
        r.body = QByteArray::fromStdString(body.dump());
    for (const auto &[name, value] : headers)
        r.setHeader(name, value);
    return r;
}

HttpRequest keyedRequest(const QByteArray &method, const QString &path, const nlohmann::ordered_json &body,
                         const QByteArray &key)
{
    HttpRequest r = jsonRequest(method, path, body);
    if (!key.isEmpty())
        r.setHeader("Idempotency-Key", key);
    return r;
}

Answer answerOf(const std::shared_ptr<HttpClient> &client, HttpRequest request)
{
    const HttpResponse reply = replyOf(client->send(std::move(request)));
    return {reply.status, reply.body, reply.json().value_or(nlohmann::ordered_json()), reply.header("ETag")};
}

QString LoopbackServer::unansweredDomain()
{
    return u"shop.localhost:"_qs + QString::number(refusedPort());
}

quint16 LoopbackServer::refusedPort()
{
    // A port that was free a moment ago can be taken by a server of another test process at
    // once. This one stays bound, by a socket that never listens, for the life of the process:
    // no one else gets it, and connections to it are refused.
    static const quint16 port = [] {
        // The descriptor is deliberately not closed, since closing it would give the port up.
        // SOCK_CLOEXEC keeps programs the tests start from inheriting it.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address still has port 0, so bind() chooses a free one and getsockname() reads back
        // which.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("no loopback port could be held for refused connections");
        return ntohs(address.sin_port);
    }();
    return port;
}
