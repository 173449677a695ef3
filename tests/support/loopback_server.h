#pragma once

#include "tenant_server.h"
#include "test_scope.h"

#include "core/api/http_error.h"
#include "core/api/http_request.h"

#include <nlohmann/json.hpp>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <vector>

// The loopback tenant server started in this process on a free port, with the demo tenant
// seeded, and the test scope pointed at it: its base domain, short time-outs, and rate-limit
// waits that are recorded instead of spent.
class LoopbackServer
{
public:
    explicit LoopbackServer(TestScope &scope);

    TenantServer &server() { return m_server; }
    const DemoSignIn &demo() const { return m_demo; }
    // The demo tenant's state on the server.
    ServerTenant &demoTenant() { return *m_server.state().tenant(m_demo.subdomain); }
    // "demo.localhost:<port>".
    QString demoDomain() const { return m_server.tenantDomain(m_demo.subdomain); }
    // Seconds of every rate-limit wait the clients asked for.
    const std::vector<int> &waits() const { return *m_waits; }

    // Points another scope at this same server, as the constructor did its own: a second device
    // of the shop.
    void attach(TestScope &scope);
    // Signs the scope in to the demo tenant with a token the server issued.
    void signInDemo(TestScope &scope);
    // A second user of the demo tenant: a cashier (role 2, four modules).
    ServerUser &addCashier(const QString &firstName, const QString &email, const QString &password);

    static constexpr std::chrono::milliseconds testTimeout{3000};
    // A loopback port nothing listens on: connections to it are refused.
    static quint16 refusedPort();
    // A shop on loopback where nothing answers, for a test that needs a sign-in to exist but no
    // server behind it: whatever it sends fails at once on this machine.
    static QString unansweredDomain();

private:
    TenantServer m_server;
    DemoSignIn m_demo;
    std::shared_ptr<std::vector<int>> m_waits = std::make_shared<std::vector<int>>();
};

// The error a request ends with; fails the test when the request succeeds.
HttpError failureOf(QCoro::Task<HttpResponse> &&task);
// The server's reply, whatever its status; a request that got none throws its error.
HttpResponse replyOf(QCoro::Task<HttpResponse> &&task);

// A request with a JSON body (none when null) and these headers.
HttpRequest jsonRequest(const QByteArray &method, const QString &path, const nlohmann::ordered_json &body = nullptr,
                        const QList<QPair<QByteArray, QByteArray>> &headers = {});
// The same under an "Idempotency-Key" header, none when the key is empty.
HttpRequest keyedRequest(const QByteArray &method, const QString &path, const nlohmann::ordered_json &body,
                         const QByteArray &key);
// What came back, whatever the status: the body as sent and read as JSON (null when it is none),
// and its entity tag.
struct Answer
{
    int status = 0;
    QByteArray raw;
    nlohmann::ordered_json body;
    QByteArray etag;
};
// Sends the request and reads the answer; a request that got no reply throws its error.
Answer answerOf(const std::shared_ptr<HttpClient> &client, HttpRequest request);
