// Real-time channel figures, with the loopback tenant server on a thread of its own so that its
// work is not counted as the application's:
//  - idle: the channel connected and subscribed, nothing happening, for 20 s: the process's CPU
//    time as a share of one core, against the same span of a bare event loop in the same run;
//  - burst: 1,000 "entity.changed" events sent at once: the time until every pull was asked
//    for, the longest stretch the interface thread was blocked (a 1 ms probe timer's longest
//    gap, against its longest gap while idle), and the resident memory before the burst, after
//    it and after a second one.
#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_engine.h"
#include "core/sync/web_socket_service.h"
#include "core/utils/device_info.h"
#include "tenant_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

using json = nlohmann::ordered_json;

namespace {

constexpr int kEvents = 1000;
constexpr int kIdleSeconds = 20;

// A pull that only counts what it was asked.
class CountingPull final : public DataSyncService
{
public:
    CountingPull(AppDatabase &db, int &count) : DataSyncService(db), m_count(count) {}
    QCoro::Task<void> syncEntityByName(QString) override
    {
        ++m_count;
        co_return;
    }
    QCoro::Task<bool> syncAll(std::optional<QString>, SyncStateNotifier &, QString) override { co_return true; }

private:
    int &m_count;
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : -1;
}

// Runs the event loop (sleeping while it has nothing to do) until the condition holds or the
// time is up.
void spin(const std::function<bool()> &until, int limitMs)
{
    QEventLoop loop;
    QTimer check;
    QElapsedTimer t;
    t.start();
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (until() || t.elapsed() >= limitMs)
            loop.quit();
    });
    check.start(5);
    loop.exec();
}

// The event loop alone for that long: no timer of ours wakes it.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The longest gap between ticks of a 1 ms timer, in ms.
struct Probe
{
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    Probe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    void start()
    {
        longest = 0;
        clock.restart();
        last = 0;
        timer.start();
    }
    qint64 stop()
    {
        timer.stop();
        return longest;
    }
};

// Idle CPU share of one core over the given seconds, running the event loop.
double idleShare(int seconds)
{
    const double before = cpuSeconds();
    QElapsedTimer t;
    t.start();
    idleFor(seconds * 1000);
    return (cpuSeconds() - before) / (double(t.elapsed()) / 1000.0) * 100.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    // The server lives on its own thread; everything asked of it goes there.
    QThread serverThread;
    serverThread.start();
    TenantServer *server = nullptr;
    DemoSignIn demo;
    QObject anchor;
    anchor.moveToThread(&serverThread);
    QMetaObject::invokeMethod(
        &anchor,
        [&] {
            server = new TenantServer;
            demo = server->state().seedDemo();
            server->state().tenant(demo.subdomain)->websocketEnabled = true;
            server->start(0);
        },
        Qt::BlockingQueuedConnection);
    auto onServer = [&](std::function<void()> fn) {
        QMetaObject::invokeMethod(server, fn, Qt::BlockingQueuedConnection);
    };

    QString token;
    onServer([&] {
        ServerTenant *tenant = server->state().tenant(demo.subdomain);
        token = tenant->issueToken(tenant->users.front().id);
    });

    QTemporaryDir dir;
    auto preferences = std::make_unique<SettingsPreferences>(dir.filePath(QStringLiteral("bench.ini")));
    preferences->setString(QString::fromLatin1(ServiceSettings::baseDomainKey), server->baseDomain());
    DeviceInfo::init(*preferences);
    AppScope scope(dir.path(), std::move(preferences), std::make_unique<MemorySecureStore>());
    int pulls = 0;
    scope.setDataSyncServiceFactory([&pulls](AppDatabase &db) -> std::shared_ptr<DataSyncService> {
        return std::make_shared<CountingPull>(db, pulls);
    });
    QCoro::waitFor(scope.authNotifier().setAuth(server->tenantDomain(demo.subdomain), token));

    // A bare event loop first, for the baseline of both figures; the probe runs apart from the
    // CPU reading, since its own ticks would be most of an idle loop's work.
    Probe probe;
    const double bareShare = idleShare(kIdleSeconds);
    probe.start();
    idleFor(2000);
    const qint64 bareGap = probe.stop();

    QCoro::waitFor(scope.syncEngine().fullSync());
    WebSocketService &channel = scope.webSocketService();
    spin([&] { return channel.isSubscribed(); }, 10000);
    if (!channel.isSubscribed()) {
        std::fprintf(stderr, "realtime_bench: the channel did not subscribe\n");
        return 1;
    }

    const double idleWithChannel = idleShare(kIdleSeconds);
    probe.start();
    idleFor(2000);
    const qint64 idleGap = probe.stop();
    std::printf("idle: channel connected: %.3f%% of one core over %d s (bare event loop: %.3f%%)\n", idleWithChannel,
                kIdleSeconds, bareShare);

    const auto burst = [&](const char *label, long &rssAfter) {
        const int target = pulls + kEvents;
        probe.start();
        QElapsedTimer t;
        t.start();
        onServer([&] {
            for (int i = 0; i < kEvents; ++i)
                server->realtime().broadcast(demo.subdomain, QStringLiteral("entity.changed"),
                                             json{{"entityType", i % 2 ? "products" : "contacts"},
                                                  {"action", "updated"},
                                                  {"entityId", i + 1},
                                                  {"sequence", i + 1}});
        });
        spin([&] { return pulls >= target; }, 30000);
        const qint64 ms = t.elapsed();
        const qint64 gap = probe.stop();
        // Let what the burst left behind go before memory is read.
        idleFor(1000);
        rssAfter = residentKiB();
        std::printf("%s: %d events, every pull asked for in %lld ms (%d asked); longest interface block %lld ms "
                    "(idle probe: %lld ms, bare loop: %lld ms)\n",
                    label, kEvents, static_cast<long long>(ms), pulls - (target - kEvents), static_cast<long long>(gap),
                    static_cast<long long>(idleGap), static_cast<long long>(bareGap));
    };
    const long rssBefore = residentKiB();
    long rssFirst = 0;
    long rssSecond = 0;
    burst("burst 1", rssFirst);
    burst("burst 2", rssSecond);
    std::printf("memory: resident %ld KiB before, %ld KiB after the first burst, %ld KiB after the second\n", rssBefore,
                rssFirst, rssSecond);

    scope.webSocketService().close();
    onServer([&] { delete server; });
    serverThread.quit();
    serverThread.wait();
    return 0;
}
