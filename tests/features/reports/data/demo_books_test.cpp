#include "demo_shop.h"
#include "ledger_report_routes.h"
#include "tenant_state.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

// What a new user sees after the first sync: the demo shop's books balance, with the owner's
// capital among the equity, and its trial balance agrees.
TEST(DemoBooks, TheDemoShopsBooksBalanceWithCapital)
{
    TenantState state;
    state.seedDemo();
    ServerTenant &tenant = *state.tenant(u"demo"_qs);
    DemoShop::seed(tenant);
    const std::optional<ServerReply> sheet =
        LedgerReportRoutes::answer("GET", u"/report/balance-sheet"_qs, QString(), tenant.push);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->status, 200);
    const json &data = sheet->body.at("data");
    EXPECT_TRUE(data.at("is_balanced").get<bool>()) << data.dump();
    bool capital = false;
    for (const json &entry : data.at("equity_accounts"))
        capital = capital || (entry.at("account_code") == "3100" && entry.at("balance").get<double>() > 0);
    EXPECT_TRUE(capital);
    EXPECT_TRUE(sheet->body.contains("computed_at"));

    const std::optional<ServerReply> trial =
        LedgerReportRoutes::answer("GET", u"/report/trial-balance"_qs, QString(), tenant.push);
    ASSERT_TRUE(trial);
    EXPECT_TRUE(trial->body.at("data").at("is_balanced").get<bool>());
    EXPECT_EQ(LedgerReportRoutes::answer("POST", u"/report/trial-balance"_qs, QString(), tenant.push)->status, 405);
}

} // namespace
