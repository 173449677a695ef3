#pragma once

#include <QString>

#include <functional>
#include <memory>

class AppScope;
class TenantServer;
struct ServerTenant;

// The loopback tenant server a scene asks its context for: started in this process on a free
// port, with one tenant, and the scene's scope pointed at it. shellAt signs the scope in to that
// tenant with a token the server issued, so the screens that ask the server get its answers.
class SceneServer
{
public:
    enum class Records {
        // The demo shop ./run starts with.
        demoShop,
        // Only the owner and the usual roles: the scene puts in what it shows.
        none,
    };

    SceneServer(AppScope &scope, Records records);
    ~SceneServer();
    SceneServer(const SceneServer &) = delete;
    SceneServer &operator=(const SceneServer &) = delete;

    TenantServer &server() { return *m_server; }
    ServerTenant &tenant();
    // "demo.localhost:<port>".
    QString domain() const;
    // A fresh token of the tenant's owner.
    QString ownerToken();

private:
    std::unique_ptr<TenantServer> m_server;
    QString m_subdomain;
};

// Runs the event loop until `done` holds or `ms` have passed; whether it holds. For a scene
// waiting on the server's answer before its picture is taken.
bool settleWithin(const std::function<bool()> &done, int ms = 5000);
