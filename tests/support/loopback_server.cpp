#include "loopback_server.h"

#include "core/api/service_settings.h"
#include "core/auth/auth_notifier.h"
#include "core/utils/device_info.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>

#include <stdexcept>

LoopbackServer::LoopbackServer(TestScope &scope)
{
    m_demo = m_server.state().seedDemo();
    if (m_server.start(0) == 0)
        throw std::runtime_error("the loopback tenant server could not listen");
    scope.preferences().setString(QString::fromLatin1(ServiceSettings::baseDomainKey), m_server.baseDomain());
    DeviceInfo::init(scope.preferences());
    TenantHttpClient::Timing timing;
    timing.connectTimeout = testTimeout;
    timing.receiveTimeout = testTimeout;
    timing.centralTimeout = testTimeout;
    timing.renewalTimeout = testTimeout;
    auto waits = m_waits;
    timing.wait = [waits](std::chrono::seconds seconds) -> QCoro::Task<void> {
        waits->push_back(int(seconds.count()));
        co_return;
    };
    scope.appScope().setHttpTiming(std::move(timing));
}

void LoopbackServer::signInDemo(TestScope &scope)
{
    ServerTenant *tenant = m_server.state().tenant(m_demo.subdomain);
    const QString token = tenant->issueToken(tenant->users.front().id);
    await(scope.appScope().authNotifier().setAuth(demoDomain(), token));
}

ServerUser &LoopbackServer::addCashier(const QString &firstName, const QString &email, const QString &password)
{
    ServerTenant *tenant = m_server.state().tenant(m_demo.subdomain);
    ServerUser cashier;
    cashier.id = qint64(tenant->users.size()) + 1;
    cashier.firstName = firstName;
    cashier.email = email;
    cashier.password = password;
    cashier.roleId = 2;
    tenant->users.push_back(cashier);
    return tenant->users.back();
}

HttpError failureOf(QCoro::Task<HttpResponse> &&task)
{
    try {
        await(std::move(task));
    } catch (const HttpError &error) {
        return error;
    }
    ADD_FAILURE() << "the request succeeded";
    return HttpError(HttpError::Kind::unknown, {}, std::nullopt, {});
}

HttpResponse replyOf(QCoro::Task<HttpResponse> &&task)
{
    try {
        return await(std::move(task));
    } catch (const HttpError &error) {
        if (!error.response())
            throw;
        return *error.response();
    }
}

quint16 LoopbackServer::refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
