// Push and numbering figures against the loopback tenant server started in this process, on a
// thread of its own:
//  - 10,000 queued creations pushed by the engine's passes, against the same requests sent by a
//    bare loop of QNetworkAccessManager requests in the same run: changes per second, and the
//    share of the engine's time that is the client's own work (queue, payload, write-back and
//    synced marks) rather than the request itself;
//  - 10,000 document numbers issued from the pool, refills from the server included.
// The two push kinds run in alternating rounds, so both see the machine in the same state.
#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/number_pool_service.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/device_info.h"
#include "tenant_server.h"
#include "threaded_loopback.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <cstdio>

using json = nlohmann::ordered_json;

namespace {

constexpr int kChanges = 10000;
constexpr int kRounds = 4;
constexpr int kNumbers = 10000;

struct Bench
{
    // Made first and gone last: the scope talks to it until it is reset.
    ThreadedLoopback loopback;
    QTemporaryDir dir;
    std::unique_ptr<AppScope> scope;

    Bench()
    {
        auto preferences = std::make_unique<SettingsPreferences>(dir.filePath(u"bench.ini"_qs));
        preferences->setString(QString::fromLatin1(ServiceSettings::baseDomainKey), loopback.server->baseDomain());
        DeviceInfo::init(*preferences);
        scope = std::make_unique<AppScope>(dir.path(), std::move(preferences), std::make_unique<MemorySecureStore>());
        QCoro::waitFor(
            scope->authNotifier().setAuth(loopback.server->tenantDomain(loopback.demo.subdomain), loopback.token));
    }
    ~Bench() { scope.reset(); }
};

// Queues count contact creations, each with its local row, in one transaction.
QCoro::Task<void> enqueue(AppScope &scope, int count)
{
    co_await scope.syncQueueDao().transaction([count](SqlConnection &c, SyncQueueDao::Writer &queue) {
        for (int i = 0; i < count; ++i) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            c.execute(u"INSERT INTO contacts (id, name, is_customer) VALUES (?, ?, 1)"_qs,
                      {id, u"Customer %1"_qs.arg(i)});
            queue.enqueue({u"/contact/store"_qs, id, u"contact"_qs, u"POST"_qs, u"create"_qs,
                           QString::fromStdString(
                               json{{"id", id.toStdString()}, {"name", "Customer"}, {"is_customer", true}}.dump())});
        }
    });
}

// The same requests as the engine sends, with the same headers, one after another.
QCoro::Task<void> bareRequests(Bench &b, QNetworkAccessManager &nam, int count)
{
    const QUrl url(u"http://127.0.0.1:%1/api/v1/contact/store"_qs.arg(b.loopback.server->port()));
    const QByteArray host = b.loopback.server->tenantDomain(b.loopback.demo.subdomain).toLatin1();
    for (int i = 0; i < count; ++i) {
        QNetworkRequest request(url);
        request.setRawHeader("Host", host);
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Accept-Encoding", "gzip, deflate");
        request.setRawHeader("Authorization", "Bearer " + b.loopback.token.toLatin1());
        request.setRawHeader("X-Device-Id", DeviceInfo::deviceId().toLatin1());
        request.setRawHeader("X-App-Version", "1.0.0");
        request.setRawHeader("X-Client-Version", "1.0.0");
        request.setRawHeader("X-Platform", "mobile");
        request.setRawHeader("Idempotency-Key", QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1());
        request.setRawHeader("X-Sync-Push", "true");
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        const QByteArray body = QByteArray::fromStdString(json{
            {"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
            {"name", "Customer"},
            {"is_customer", true}}.dump());
        QNetworkReply *reply = nam.post(request, body);
        auto finished = qCoro(reply, &QNetworkReply::finished);
        co_await finished;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300)
            qFatal("bare request failed with %d", status);
        reply->readAll();
        reply->deleteLater();
    }
}

QCoro::Task<int> completedRows(AppScope &scope)
{
    const SqlRows rows =
        co_await scope.appDatabase().rawSelect(u"SELECT COUNT(*) AS n FROM sync_queue WHERE status = 'completed'"_qs);
    co_return int(rows.front().integer(u"n"));
}

QCoro::Task<void> issueNumbers(AppScope &scope, int count)
{
    for (int i = 0; i < count; ++i) {
        QCoro::Task<QString> next = scope.numberPoolService().getNumberAndTag(u"order"_qs, u"bench-%1"_qs.arg(i));
        co_await next;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qSetMessagePattern(u"%{if-critical}%{message}%{endif}%{if-fatal}%{message}%{endif}"_qs);
    Bench b;
    AppScope &scope = *b.scope;
    SyncEngine engine(scope);
    QNetworkAccessManager bareNam;

    // Warm both roads up: connections, prepared statements, the first file pages.
    QCoro::waitFor(enqueue(scope, 50));
    QCoro::waitFor(engine.pushPending());
    QCoro::waitFor(bareRequests(b, bareNam, 50));

    qint64 engineMs = 0, bareMs = 0, enqueueMs = 0;
    const int perRound = kChanges / kRounds;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(bareRequests(b, bareNam, perRound));
        bareMs += t.elapsed();

        t.restart();
        QCoro::waitFor(enqueue(scope, perRound));
        enqueueMs += t.elapsed();
        t.restart();
        QCoro::waitFor(engine.pushPending());
        engineMs += t.elapsed();
    }
    const int done = QCoro::waitFor(completedRows(scope));
    if (done < kChanges)
        qFatal("only %d of %d changes were pushed", done, kChanges);

    std::printf("push: %d changes in %lld ms: %.0f changes/s (bare loop: %lld ms, %.0f requests/s)\n", kChanges,
                engineMs, kChanges * 1000.0 / engineMs, bareMs, kChanges * 1000.0 / bareMs);
    std::printf("push: engine/bare ratio %.2f (target at most 2.5); client share of the engine's time: %.0f%%\n",
                double(engineMs) / double(bareMs), 100.0 * double(engineMs - bareMs) / double(engineMs));
    std::printf("enqueue: %d changes in %lld ms (%.1f us each, in transactions of %d)\n", kChanges, enqueueMs,
                enqueueMs * 1000.0 / kChanges, perRound);

    QElapsedTimer t;
    t.start();
    QCoro::waitFor(issueNumbers(scope, kNumbers));
    const qint64 numbersMs = t.elapsed();
    std::printf("numbers: %d issued in %lld ms: %.1f us per number (ranges of %d, refills included)\n", kNumbers,
                numbersMs, numbersMs * 1000.0 / kNumbers, NumberPoolService::reserveCount);
    return 0;
}
