// The longest time the UI thread is kept from its event loop during a full pull on the unified
// road of 20,000 products, 5,000 contacts and 500 accounts from the loopback tenant server (on a
// thread of its own), with the pull's pauses zeroed. A 1 ms timer on the UI thread notes the
// largest gap between its ticks. The baseline, in alternating rounds of the same run, is the same
// timer's largest gap over the same time with nothing to do: what the machine itself takes from
// the thread. Target: below 50 ms.
#include "change_log.h"
#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/pull/pull_context.h"
#include "core/sync/sync_state.h"
#include "core/utils/device_info.h"
#include "longest_gap.h"
#include "tenant_server.h"
#include "threaded_loopback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using json = nlohmann::ordered_json;

namespace {

constexpr int kProducts = 20000;
constexpr int kContacts = 5000;
constexpr int kAccounts = 500;
constexpr int kRounds = 3;

// The shop's records, put in place on the server's own thread.
void seed(ThreadedLoopback &loopback)
{
    QMetaObject::invokeMethod(
        &loopback.anchor,
        [&loopback] {
            PushStore &store = loopback.server->pushStore(loopback.demo.subdomain);
            const std::string at = ChangeLog::timeText(QDateTime::currentDateTimeUtc().addSecs(-60)).toStdString();
            for (int i = 0; i < kProducts; ++i)
                store.insert(u"product"_qs, {{"name", {{"en", "Product " + std::to_string(i)}, {"ar", "منتج"}}},
                                             {"product_code", "P-" + std::to_string(100000 + i)},
                                             {"selling_price", 5.0 + i % 50},
                                             {"purchase_price", 3.0 + i % 40},
                                             {"quantity", i % 120},
                                             {"version", 1},
                                             {"updated_at", at}});
            for (int i = 0; i < kContacts; ++i)
                store.insert(u"contact"_qs, {{"name", "Customer " + std::to_string(i)},
                                             {"phone", "05" + std::to_string(10000000 + i)},
                                             {"type", i % 10 == 0 ? "supplier" : "customer"},
                                             {"balance", double(i % 300)},
                                             {"version", 1},
                                             {"updated_at", at}});
            // Ten top accounts, each with the rest of the chart spread under them.
            std::vector<qint64> tops;
            for (int i = 0; i < kAccounts; ++i) {
                json account = {{"code", std::to_string(1000 + i)},
                                {"name", "Account " + std::to_string(i)},
                                {"type", i % 2 ? "asset" : "expense"},
                                {"updated_at", at}};
                if (tops.size() < 10) {
                    tops.push_back(store.insert(u"account"_qs, std::move(account)));
                    continue;
                }
                account["parent_id"] = tops[std::size_t(i) % tops.size()];
                store.insert(u"account"_qs, std::move(account));
            }
        },
        Qt::BlockingQueuedConnection);
}

struct Round
{
    qint64 pullMs = 0;
    qint64 longestBlockMs = 0;
    qint64 products = 0;
    qint64 contacts = 0;
    qint64 accounts = 0;
};

// One full pull into a new data folder, as a device signing in to the shop for the first time.
Round pullOnce(ThreadedLoopback &loopback)
{
    QTemporaryDir dir;
    auto preferences = std::make_unique<SettingsPreferences>(dir.filePath(u"bench.ini"_qs));
    preferences->setString(QString::fromLatin1(ServiceSettings::baseDomainKey), loopback.server->baseDomain());
    DeviceInfo::init(*preferences);
    AppScope scope(dir.path(), std::move(preferences), std::make_unique<MemorySecureStore>());
    PullWaits waits;
    waits.afterEntity = std::chrono::milliseconds(0);
    waits.afterStep = std::chrono::milliseconds(0);
    waits.afterRateLimit = {};
    waits.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
    scope.setPullWaits(waits);
    const QString domain = loopback.server->tenantDomain(loopback.demo.subdomain);
    QCoro::waitFor(scope.authNotifier().setAuth(domain, loopback.token));
    // The database opens before the clock starts: the first query of a new file is not the pull's.
    QCoro::waitFor(scope.appDatabase().rawSelect(u"SELECT 1"_qs));

    Round r;
    bool finished = false;
    std::shared_ptr<DataSyncService> pull = scope.dataSyncService();
    QElapsedTimer t;
    t.start();
    auto run = [&]() -> QCoro::Task<void> {
        auto all = pull->syncAll(std::nullopt, scope.syncState(), domain);
        co_await all;
        finished = true;
    };
    QCoro::Task<void> running = run();
    r.longestBlockMs = longestGap([&] { return finished; });
    r.pullMs = t.elapsed();
    const auto rows = [&](const char *table) {
        const SqlRows found = QCoro::waitFor(scope.appDatabase().rawSelect(
            u"SELECT COUNT(*) AS n FROM "_qs + QString::fromLatin1(table) + u" WHERE server_id IS NOT NULL"_qs));
        return found.front().integer(u"n");
    };
    r.products = rows("products");
    r.contacts = rows("contacts");
    r.accounts = rows("accounts");
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qSetMessagePattern(u"%{if-critical}%{message}%{endif}%{if-fatal}%{message}%{endif}"_qs);
    ThreadedLoopback loopback;
    seed(loopback);

    qint64 worstPull = 0, worstIdle = 0, pullMs = 0;
    for (int round = 0; round < kRounds; ++round) {
        const Round r = pullOnce(loopback);
        if (r.products != kProducts || r.contacts != kContacts || r.accounts != kAccounts)
            qFatal("the pull stored %lld products, %lld contacts and %lld accounts", r.products, r.contacts,
                   r.accounts);
        worstPull = std::max(worstPull, r.longestBlockMs);
        pullMs += r.pullMs;

        QElapsedTimer idle;
        idle.start();
        worstIdle = std::max(worstIdle, longestGap([&] { return idle.elapsed() >= r.pullMs; }));
        std::printf("round %d: pull %lld ms, longest UI block %lld ms\n", round + 1, r.pullMs, r.longestBlockMs);
    }
    std::printf("pull UI block: longest %lld ms over %d unified pulls of %d products, %d contacts, %d accounts "
                "(%.1f s each); idle baseline %lld ms; target below 50 ms\n",
                worstPull, kRounds, kProducts, kContacts, kAccounts, pullMs / 1000.0 / kRounds, worstIdle);
    return worstPull < 50 ? 0 : 1;
}
