/*
 * Gives each test an AppScope over its own data folder, an in-memory secure store and scripted
 * connectivity, and limits HTTP to loopback hosts. The constructor redirects the data folder
 * through the environment and the destructor restores it, so scopes that overlap must end in
 * reverse order.
 */
#include "test_scope.h"

#include "core/api/host_names.h"
#include "core/api/http_client.h"
#include "core/utils/connectivity_monitor.h"
#include "core/utils/data_paths.h"
#include "fake_connectivity_source.h"

#include <gtest/gtest.h>

#include <QDir>

QString outsideHostRefusal(const QString &host)
{
    if (HostNames::isLoopback(host))
        return {};
    return u"tests may not reach %1: use the loopback server"_qs.arg(host);
}

void keepTestsOnLoopback()
{
    // An empty string lets the request through; other text refuses it. The failure is recorded
    // here as well, so the test fails even if the code under test swallows the refusal.
    HttpClient::setHostPolicy([](const QString &host) {
        QString refusal = outsideHostRefusal(host);
        if (!refusal.isEmpty())
            ADD_FAILURE() << refusal.toStdString();
        return refusal;
    });
}

TestScope::TestScope()
{
    m_previousDataDir = qgetenv("VELTANO_DATA_DIR");
    // Set before AppScope is built, so that its construction already sees the test's folder.
    qputenv("VELTANO_DATA_DIR", m_dir.path().toUtf8());
    auto secure = std::make_unique<MemorySecureStore>();
    // AppScope takes ownership below; this plain pointer is valid only as long as m_scope lives.
    m_secure = secure.get();
    m_scope = std::make_unique<AppScope>(
        m_dir.path(),
        std::make_unique<SettingsPreferences>(QDir(m_dir.path()).filePath(QStringLiteral("preferences.ini"))),
        std::move(secure));
    // The machine's own links never decide a test: the device is online on a wire until the
    // test says otherwise.
    auto source = std::make_unique<FakeConnectivitySource>(m_links);
    m_connectivity = source.get();
    m_scope->setConnectivitySource(std::move(source));
}

void TestScope::reportLinks(ConnectivityReport links)
{
    // Updated before the announcement, so a check() made in response agrees with what was
    // reported.
    m_links->now = links;
    // The monitor hands its report callback to the source when it is made.
    m_scope->connectivityMonitor();
    if (m_connectivity->onReport)
        m_connectivity->onReport(links);
}

void TestScope::setOnline(bool online)
{
    reportLinks(online ? ConnectivityReport{LinkKind::ethernet} : ConnectivityReport{LinkKind::none});
}

TestScope::~TestScope()
{
    // The scope goes first, while the variable still names the folder it was using.
    m_scope.reset();
    if (m_previousDataDir.isEmpty())
        qunsetenv("VELTANO_DATA_DIR");
    else
        qputenv("VELTANO_DATA_DIR", m_previousDataDir);
}

QString TestScope::databasePath() const
{
    return DataPaths::databasePath();
}
