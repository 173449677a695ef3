#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/sync/debug/sync_snapshot.h"
#include "core/sync/debug/sync_snapshot_rows.h"
#include "core/sync/sync_engine.h"
#include "core/utils/bounded_json.h"
#include "demo_shop.h"
#include "loopback_server.h"
#include "test_scope.h"

#include <QFile>

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

json readJson(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    return parseBoundedJson({bytes.constData(), std::size_t(bytes.size())}).value_or(json());
}

} // namespace

// What a developer signed in to the debug tenant sees: the device has just made its first full
// sync of the demo shop, and a snapshot with the server finds every row on both sides, read in
// full, with no table unreadable. Where the server spells a member as the device's column does,
// the fingerprints agree too: the returns and the payroll, pulled with their amounts, times and
// statuses. The other tables' fingerprints differ by what is compared: the server's members of
// the device's column names, which the server names or shapes otherwise (a name per language
// against the English "name", "status" against "active", a date against a stored time).
TEST(CanarySnapshot, afterTheFirstFullSyncTheDemoShopHasNoRowOnOneSideOnly)
{
    TestScope scope;
    LoopbackServer server{scope};
    TenantState &state = server.server().state();
    const DemoSignIn canary = state.seedDemo(u"canary"_qs);
    state.setDefaultTenant(server.demo().subdomain);
    ServerTenant &shop = *state.tenant(canary.subdomain);
    DemoShop::seed(shop);
    const QString domain = server.server().tenantDomain(canary.subdomain);
    await(scope.appScope().authNotifier().setAuth(domain, shop.issueToken(shop.users.front().id)));

    await(scope.appScope().syncEngine().fullSync());
    const SyncSnapshotResult result =
        await(scope.appScope().syncSnapshotService().generate(u"canary-device"_qs, true, domain));
    ASSERT_TRUE(result.diffFile.has_value()) << "the server fetch failed";

    const json diff = readJson(*result.diffFile);
    EXPECT_EQ(diff["server_fetch_stats"]["incomplete"], json::array()) << diff["server_fetch_stats"].dump(1);
    const QStringList sameSpelling{u"sales_returns"_qs, u"payroll"_qs};
    for (const SnapshotRows::Entity &entity : SnapshotRows::entities()) {
        SCOPED_TRACE(entity.key);
        const json &e = diff["entities"][entity.key];
        EXPECT_FALSE(e.contains("local_error")) << e.dump(1);
        EXPECT_FALSE(e.contains("server_error")) << e.dump(1);
        EXPECT_EQ(e["only_local"], json::array());
        EXPECT_EQ(e["only_server"], json::array());
        EXPECT_EQ(e["local_count"], e["server_count"]);
        EXPECT_GT(e["local_count"].get<qint64>(), 0) << "the demo shop holds some";
        if (sameSpelling.contains(QString::fromLatin1(entity.key))) {
            EXPECT_EQ(e["hash_mismatch"], json::array()) << e.value("sample_mismatches", json::array()).dump(1);
        }
    }
    EXPECT_GT(diff["entities"]["products"]["local_count"].get<qint64>(), 200);
}
