/*
 * Checks that a voucher survives its program being killed between the post and the reply, and that
 * the server ends up holding it once. A kill needs a separate process, so the test starts its own
 * executable twice on one data folder: the first run creates a voucher and dies waiting, the
 * second runs a push. The loopback server lives in the parent throughout, which lets it count the
 * posts of both runs. Parent and child meet only through the environment orders, the printed
 * lines, the server and the database file.
 */
#include "features/vouchers/data/voucher_repository.h"

#include "child_program.h"
#include "fake_connectivity_source.h"
#include "loopback_server.h"
#include "test_scope.h"

#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/utils/device_info.h"
#include "sync_queue_table.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The child is this test program again, running the disabled case below with its orders in
// this variable: data folder, base domain, tenant, token and "create" or "push", one a line.
constexpr char kChildOrders[] = "VELTANO_VOUCHER_KILL_CHILD";
// Local ids of the two accounts the child's voucher names.
const QString kCash = u"0b7c61f4-3a55-4c39-9a5e-6c1d2a0f1110"_qs;
const QString kRevenue = u"0b7c61f4-3a55-4c39-9a5e-6c1d2a0f4100"_qs;

// Base-class arguments are evaluated before the base constructor runs, so the orders are in the
// environment when the child starts, and the constructor body clears them afterwards. The variable
// belongs to the whole parent process, so two clients must not be constructed at the same time.
class VoucherClient : public ChildProgram
{
public:
    VoucherClient(const QString &dataDir, LoopbackServer &server, const QString &token, const QString &mode)
        : ChildProgram(QCoreApplication::applicationFilePath(), arguments(dataDir, server, token, mode))
    {
        qunsetenv(kChildOrders);
    }

private:
    static QStringList arguments(const QString &dataDir, LoopbackServer &server, const QString &token,
                                 const QString &mode)
    {
        // Read from the environment as the child starts: set just before, cleared just after.
        qputenv(
            kChildOrders,
            QStringList{dataDir, server.server().baseDomain(), server.demoDomain(), token, mode}.join(u'\n').toUtf8());
        // Disabled cases do not run without the first flag, and the filter keeps the child from
        // running the parent test and starting children of its own.
        return {u"--gtest_also_run_disabled_tests"_qs, u"--gtest_filter=VoucherCreateKillChild.*"_qs};
    }
};

void say(const char *line)
{
    std::printf("%s\n", line);
    // Output to a pipe is normally held back in a buffer; without the flush the parent would wait
    // for a line that has not left the child.
    std::fflush(stdout);
}

} // namespace

// The application's side, as a process of its own: signs in, then either creates a voucher
// online (and waits for a reply that the test never lets it read) or runs one push pass.
TEST(VoucherCreateKillChild, DISABLED_run)
{
    // An ordinary run that includes disabled tests has no orders and ends here.
    if (qEnvironmentVariableIsEmpty(kChildOrders))
        GTEST_SKIP() << "the child of VoucherCreateKill";
    const QStringList orders = QString::fromUtf8(qgetenv(kChildOrders)).split(u'\n');
    ASSERT_EQ(orders.size(), 5);
    const QString dataDir = orders[0];
    auto preferences = std::make_unique<SettingsPreferences>(QDir(dataDir).filePath(u"prefs.ini"_qs));
    // Stored before the scope is built, so that the scope finds the test server's domain in its
    // preferences.
    preferences->setString(QString::fromLatin1(ServiceSettings::baseDomainKey), orders[1]);
    DeviceInfo::init(*preferences);
    AppScope scope(dataDir, std::move(preferences), std::make_unique<MemorySecureStore>());
    scope.setConnectivitySource(
        std::make_unique<FakeConnectivitySource>(std::make_shared<FakeConnectivitySource::Links>()));
    await(scope.authNotifier().setAuth(orders[2], orders[3]));

    if (orders[4] == u"push") {
        await(scope.syncEngine().pushPending());
        say("pushed");
        return;
    }
    // Keeps the engine from pushing the queue, so the post the parent sees is the one create()
    // makes.
    scope.syncEngine().pause();
    // Both accounts carry numeric server ids, which is what lets create() post at once instead of
    // only queueing.
    await(scope.appDatabase().rawExecute(
        u"INSERT INTO accounts (id, server_id, code, name, type, nature, synced) VALUES "
        u"(?, '101', '1110', 'Main cash', 'asset', 'debit', 1), (?, '105', '4100', 'Sales', 'revenue', 'credit', 1)"_qs,
        {kCash, kRevenue}));
    say("ready");
    VoucherRepository &vouchers = scope.service<VoucherRepository>();
    await(vouchers.create(u"Killed"_qs, {{kCash, u"Cash"_qs, 50, 0, {}, {}}, {kRevenue, u"Sales"_qs, 0, 50, {}, {}}},
                          u"RV"_qs, DateTime::now()));
    say("created");
}

TEST(VoucherCreateKill, aProgramKilledBeforeThePostsReplyGetsTheVoucherToTheServerOnceAfterRestart)
{
    TestScope scope;
    LoopbackServer server(scope);
    ServerTenant &tenant = server.demoTenant();
    const QString token = tenant.issueToken(tenant.users.front().id);
    QTemporaryDir clientDir;
    const QString path = u"/api/v1/vouchers"_qs;

    // The server makes the voucher at once and answers long after the kill.
    ScriptedReply late = ScriptedReply::json(path, 200, nlohmann::ordered_json::object());
    late.afterHandling = true;
    late.delayMs = 20000;
    server.server().script(late);
    {
        VoucherClient client(clientDir.path(), server, token, u"create"_qs);
        ASSERT_TRUE(client.waitForLine("ready")) << client.diagnostics().toStdString();
        // The kill must come after the request has arrived but well inside the 20 s delay; killed
        // sooner, the child might leave no post to repeat.
        ASSERT_TRUE(client.waitUntil([&] { return server.server().requestsTo(path).size() >= 1; }));
        ASSERT_TRUE(client.kill());
    }
    ASSERT_EQ(server.server().pushStore().records(u"vouchers"_qs).size(), 1u);
    const QByteArray firstKey = server.server().requestsTo(path).front().header("Idempotency-Key");

    {
        AppDatabase db(QDir(clientDir.path()).filePath(QString::fromLatin1(AppDatabase::fileName)));
        const auto rows = await(db.run([](SqlConnection &c) { return c.select<SyncQueueTable>({}, {}, u"id"_qs); }));
        ASSERT_EQ(rows.size(), 1u) << "the voucher and its queue row were written before the post";
        EXPECT_EQ(rows.front().status, u"in_progress");
        EXPECT_EQ(rows.front().idempotencyKey.toUtf8(), firstKey);
        // Closed before the next child opens the same file.
        db.close();
    }

    // The second post must get the server's ordinary answer, without the 20 s delay.
    server.server().clearScripts();
    {
        VoucherClient client(clientDir.path(), server, token, u"push"_qs);
        ASSERT_TRUE(client.waitForLine("pushed")) << client.diagnostics().toStdString();
        ASSERT_TRUE(client.finished()) << client.diagnostics().toStdString();
    }

    const std::vector<nlohmann::ordered_json> held = server.server().pushStore().records(u"vouchers"_qs);
    ASSERT_EQ(held.size(), 1u) << "held once";
    const auto posts = server.server().requestsTo(path);
    // Two posts but one record: the server recognised the repeated key.
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts.back().header("Idempotency-Key"), firstKey) << "sent again under its key";

    AppDatabase db(QDir(clientDir.path()).filePath(QString::fromLatin1(AppDatabase::fileName)));
    const SqlRows vouchers = await(db.rawSelect(u"SELECT server_id, synced, idempotency_key FROM vouchers"_qs));
    ASSERT_EQ(vouchers.size(), 1u);
    EXPECT_EQ(vouchers.front().text(u"server_id"), QString::number(held.front()["id"].get<qint64>()));
    EXPECT_EQ(vouchers.front().integer(u"synced"), 1);
    EXPECT_EQ(vouchers.front().text(u"idempotency_key").toUtf8(), firstKey);
    const auto rows = await(db.run([](SqlConnection &c) { return c.select<SyncQueueTable>({}, {}, u"id"_qs); }));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().status, u"completed");
    db.close();
}
