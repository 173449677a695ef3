/*
 * Runs a tenant server inside the process for one scene and points the scene's scope at it; also
 * offers a bounded wait for its answers.
 */
#include "scene_server.h"

#include "scene_registry.h"

#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/storage/preferences.h"
#include "core/utils/device_info.h"
#include "demo_shop.h"
#include "tenant_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <stdexcept>

SceneServer::SceneServer(AppScope &scope, Records records) : m_server(std::make_unique<TenantServer>())
{
    m_subdomain = m_server->state().seedDemo().subdomain;
    if (records == Records::demoShop)
        DemoShop::seed(tenant());
    // Port 0 lets the system pick a free port, and a returned 0 means failure. The server must be
    // listening before its domain is read, as the port is part of it.
    if (m_server->start(0) == 0)
        throw std::runtime_error("the scene's loopback tenant server could not listen");
    scope.preferences().setString(QString::fromLatin1(ServiceSettings::baseDomainKey), m_server->baseDomain());
    DeviceInfo::init(scope.preferences());
}

// Defined here, where TenantServer is a complete type, because the unique_ptr has to delete it.
SceneServer::~SceneServer() = default;

ServerTenant &SceneServer::tenant()
{
    return *m_server->state().tenant(m_subdomain);
}

QString SceneServer::domain() const
{
    return m_server->tenantDomain(m_subdomain);
}

QString SceneServer::ownerToken()
{
    ServerTenant &shop = tenant();
    // Takes the first user as the owner, so the list must not be empty.
    return shop.issueToken(shop.users.front().id);
}

SceneServer &SceneContext::server(SceneServer::Records records)
{
    if (!loopback)
        loopback = std::make_unique<SceneServer>(scope, records);
    return *loopback;
}

SceneContext::~SceneContext() = default;

bool settleWithin(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // Checked after done(), so a condition that already holds gives true even with ms at 0.
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
