/*
 * Runs the product pull in a child process against a scripted loopback server, kills it while page
 * 3 of the listing is outstanding, and checks what is left on disk. The test process plays the
 * server and, once the child is gone, opens the child's database and preferences file itself. A
 * second child then runs to its end over the same directory. Scripted replies are taken in the
 * order they were queued, so the order of the script calls is the order of the pages.
 */
#include "child_program.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "loopback_server.h"
#include "test_programs.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using json = nlohmann::ordered_json;

const QString kPullKillList = u"/api/v1/product/list"_qs;
constexpr int kTotal = 600;

// The pull client process: the application's product pull, killed or left to finish.
class PullClient : public ChildProgram
{
public:
    PullClient(const QString &dataDir, LoopbackServer &server, const QString &token)
        : ChildProgram(besideTestProgram(VELTANO_PULL_CLIENT),
                       {dataDir, server.server().baseDomain(), server.demoDomain(), token})
    {
    }
};

json page(int number)
{
    json list = json::array();
    // The ids follow from the page number: page 2 gives (2 - 1) * 200 + 1 = 201 up to 400. With a
    // total of 600 the walk needs three pages.
    for (int i = (number - 1) * 200 + 1; i <= number * 200; ++i)
        list.push_back({{"id", i}, {"name", QStringLiteral("P%1").arg(i).toStdString()}, {"selling_price", 1}});
    return json{{"products", list}, {"total", kTotal}};
}

} // namespace

TEST(PullKill, aPullKilledMidWalkKeepsWholePagesAndItsCursorAndTheNextRunStoresEachProductOnce)
{
    TestScope scope;
    LoopbackServer server(scope);
    ServerTenant *tenant = server.server().state().tenant(server.demo().subdomain);
    const QString token = tenant->issueToken(tenant->users.front().id);
    QTemporaryDir clientDir;
    const QString dbPath = QDir(clientDir.path()).filePath(QString::fromLatin1(AppDatabase::fileName));

    // Pages 1 and 2 at once; page 3 answered long after the kill.
    server.server().script(ScriptedReply::json(kPullKillList, 200, page(1)));
    server.server().script(ScriptedReply::json(kPullKillList, 200, page(2)));
    ScriptedReply late = ScriptedReply::json(kPullKillList, 200, page(3));
    late.delayMs = 30000;
    server.server().script(late);
    {
        PullClient client(clientDir.path(), server, token);
        ASSERT_TRUE(client.waitUntil([&] { return server.server().requestsTo(kPullKillList).size() >= 3; }))
            << client.diagnostics().toStdString();
        ASSERT_TRUE(client.kill());
    }
    {
        AppDatabase db(dbPath);
        const SqlRows stored = await(db.rawSelect(u"SELECT COUNT(*) AS n FROM products"_qs));
        // Page 3 was asked for while page 2 was being written: the kill finds page 2 written or
        // not, never in part.
        const qint64 n = stored.front().integer(u"n");
        EXPECT_TRUE(n == 200 || n == 400) << n;
        db.close();
    }
    EXPECT_FALSE(SettingsPreferences(QDir(clientDir.path()).filePath(u"prefs.ini"_qs)).contains(u"sync_ts_products"_qs))
        << "the cursor stays until a listing completes";

    // Drops whatever the first run left scripted, so that the second client's first request is
    // answered with page 1.
    server.server().clearScripts();
    for (int number = 1; number <= 3; ++number)
        server.server().script(ScriptedReply::json(kPullKillList, 200, page(number)));
    {
        PullClient client(clientDir.path(), server, token);
        ASSERT_TRUE(client.finished()) << client.diagnostics().toStdString();
    }
    AppDatabase db(dbPath);
    // The two counts work as a pair. A product stored twice raises n above ids, a lost one lowers
    // both, and a row without a server_id counts in n alone, because COUNT(DISTINCT) skips NULL.
    const SqlRows stored =
        await(db.rawSelect(u"SELECT COUNT(*) AS n, COUNT(DISTINCT server_id) AS ids FROM products"_qs));
    EXPECT_EQ(stored.front().integer(u"n"), kTotal);
    EXPECT_EQ(stored.front().integer(u"ids"), kTotal);
    db.close();
    EXPECT_TRUE(SettingsPreferences(QDir(clientDir.path()).filePath(u"prefs.ini"_qs)).contains(u"sync_ts_products"_qs));
}
