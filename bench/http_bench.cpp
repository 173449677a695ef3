// Server-access figures against the loopback tenant server started in this process on a thread
// of its own, each against a baseline in the same run (the machines are shared, so absolute
// times drift):
//  - a tenant request through HttpClient against a bare QNetworkAccessManager request to the
//    same endpoint on the same kept-alive connection kind, as two benchmark loops and then
//    request by request in turn.
#include "core/api/http_client.h"
#include "core/api/tenant_http_client.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "tenant_server.h"
#include "threaded_loopback.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroSignal>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Loopback = ThreadedLoopback;

// Made in main, after the application object, and gone before it.
Loopback *g_loopback = nullptr;

Loopback &loopback()
{
    return *g_loopback;
}

// The sign-in state the tenant client is made from; its error handler is never reached here.
struct Auth
{
    QTemporaryDir dir;
    MemorySecureStore store;
    SettingsPreferences preferences{dir.filePath(QStringLiteral("bench.ini"))};
    AuthNotifier notifier{store, preferences};
};

std::shared_ptr<HttpClient> benchClient(Auth &auth, QNetworkAccessManager &nam)
{
    Loopback &lb = loopback();
    const AuthState state{lb.token, lb.server->tenantDomain(lb.demo.subdomain), false};
    return TenantHttpClient::make(state, QStringLiteral("bench"), lb.server->baseDomain(), auth.notifier, {}, &nam);
}

QUrl bareUrl()
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/tenant/features").arg(loopback().server->port()));
}

QByteArray bareHost()
{
    return loopback().server->tenantDomain(loopback().demo.subdomain).toLatin1();
}

QCoro::Task<void> bareRequests(QNetworkAccessManager &nam, const QUrl &url, const QByteArray &host,
                               const QByteArray &token, int count)
{
    for (int i = 0; i < count; ++i) {
        QNetworkRequest request(url);
        request.setRawHeader("Host", host);
        // The same headers the tenant client sends, so only the client's own work differs.
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Accept-Encoding", "gzip, deflate");
        request.setRawHeader("Authorization", "Bearer " + token);
        request.setRawHeader("X-Device-Id", "bench");
        request.setRawHeader("X-App-Version", "1.0.0");
        request.setRawHeader("X-Client-Version", "1.0.0");
        request.setRawHeader("X-Platform", "mobile");
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        QNetworkReply *reply = nam.get(request);
        auto finished = qCoro(reply, &QNetworkReply::finished);
        co_await finished;
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            qFatal("bare request failed");
        reply->readAll();
        reply->deleteLater();
    }
}

QCoro::Task<void> clientRequests(std::shared_ptr<HttpClient> client, int count)
{
    for (int i = 0; i < count; ++i) {
        QCoro::Task<HttpResponse> t = client->get(QStringLiteral("/tenant/features"));
        const HttpResponse reply = co_await t;
        if (reply.status != 200)
            qFatal("client request failed");
    }
}

constexpr int kRequests = 200;

void bareQNetworkAccessManager(benchmark::State &state)
{
    QNetworkAccessManager nam;
    const QByteArray token = loopback().token.toLatin1();
    QCoro::waitFor(bareRequests(nam, bareUrl(), bareHost(), token, 10));
    for (auto _ : state)
        QCoro::waitFor(bareRequests(nam, bareUrl(), bareHost(), token, kRequests));
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(bareQNetworkAccessManager)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void tenantHttpClient(benchmark::State &state)
{
    QNetworkAccessManager nam;
    Auth auth;
    auto client = benchClient(auth, nam);
    QCoro::waitFor(clientRequests(client, 10));
    for (auto _ : state)
        QCoro::waitFor(clientRequests(client, kRequests));
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(tenantHttpClient)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The two kinds request by request in turn, so both see the same machine from moment to moment;
// the median request of each.
void printOverhead()
{
    QNetworkAccessManager bareNam;
    QNetworkAccessManager clientNam;
    Auth auth;
    auto client = benchClient(auth, clientNam);
    const QByteArray token = loopback().token.toLatin1();
    QCoro::waitFor(bareRequests(bareNam, bareUrl(), bareHost(), token, 20));
    QCoro::waitFor(clientRequests(client, 20));
    std::vector<double> bare;
    std::vector<double> ours;
    for (int i = 0; i < 4000; ++i) {
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(bareRequests(bareNam, bareUrl(), bareHost(), token, 1));
        bare.push_back(double(t.nsecsElapsed()) / 1000.0);
        t.restart();
        QCoro::waitFor(clientRequests(client, 1));
        ours.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    std::sort(bare.begin(), bare.end());
    std::sort(ours.begin(), ours.end());
    const double b = bare[bare.size() / 2];
    const double o = ours[ours.size() / 2];
    std::printf("per request (median of %zu each, in turn): bare QNetworkAccessManager %.1f us, HttpClient %.1f us, "
                "ratio %.3f (target at most 1.2)\n",
                bare.size(), b, o, o / b);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Loopback server;
    g_loopback = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printOverhead();
    g_loopback = nullptr;
    return 0;
}
