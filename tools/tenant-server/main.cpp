// The loopback tenant server as a program: seeds a demo tenant and the same shop under the debug
// tenant "canary", prints where it listens and both sign-ins, and serves until stopped.
#include "demo_shop.h"
#include "tenant_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltano-tenant-server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback tenant server with a demo tenant."));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 for a free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!ok || port > 65535) {
        err << "veltano-tenant-server: --port takes a number from 0 to 65535\n";
        return 2;
    }

    TenantServer server;
    const DemoSignIn demo = server.state().seedDemo();
    ServerTenant &shop = *server.state().tenant(demo.subdomain);
    // A newcomer signs in to a shop with its shelves and books filled, and the real-time
    // channel, as a tenant with it enabled would have.
    DemoShop::seed(shop);
    shop.websocketEnabled = true;
    // The same shop under the debug tenant's word, whose sign-in shows the sync debug entry.
    const DemoSignIn canary = server.state().seedDemo(QStringLiteral("canary"));
    ServerTenant &canaryShop = *server.state().tenant(canary.subdomain);
    DemoShop::seed(canaryShop);
    canaryShop.websocketEnabled = true;
    server.state().setDefaultTenant(demo.subdomain);
    if (server.start(quint16(port)) == 0) {
        err << "veltano-tenant-server: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    out << "port " << server.port() << "\n"
        << "base domain " << server.baseDomain() << "\n"
        << "tenant " << demo.subdomain << " (" << server.tenantDomain(demo.subdomain) << ")\n"
        << "sign in as " << demo.email << " with password " << demo.password << "\n"
        << "tenant " << canary.subdomain << " (" << server.tenantDomain(canary.subdomain) << ")\n"
        << "sign in as " << canary.email << " with password " << canary.password << "\n";
    out.flush();

    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
    return app.exec();
}
