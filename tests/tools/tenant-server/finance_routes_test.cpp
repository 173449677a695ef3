/*
 * Drives the push store directly, with no HTTP in between, and checks both the reply and the
 * record left behind. The fixture gives each test its own store and change log, a builder for a
 * valid asset and a helper that sends a body through the store. Tests store an asset first,
 * because updating and disposing need the server id carried in that reply.
 */
#include "change_log.h"
#include "finance_routes.h"
#include "push_store.h"

#include <gtest/gtest.h>

#include <QDate>

#include <nlohmann/json.hpp>

// What the loopback server does with the finance registers' pushes: assets depreciated to the
// day they arrive, disposed by id, and names and codes required.

namespace {

using json = nlohmann::ordered_json;

struct FinanceRoutesTest : ::testing::Test
{
    // An empty optional fails the expectation and turns into a reply with status 0, so reading it
    // stays defined and a later status check fails as well.
    ServerReply post(const QString &path, const json &body)
    {
        const std::optional<ServerReply> reply = store.answer("POST", path, body, changes);
        EXPECT_TRUE(reply.has_value()) << path.toStdString();
        return reply.value_or(ServerReply{0, json()});
    }
    // The purchase date is counted back from today, so the expected depreciation does not drift
    // with the day of the run. The name is JSON so that a test can pass plain text, a translation
    // object or null.
    json asset(const json &name, qint64 daysOld = 365)
    {
        return json{{"local_id", "6a1f3c2e-0b4d-4e8f-9a7c-5d2b1e0f3a4c"},
                    {"name", name},
                    {"purchase_date", QDate::currentDate().addDays(-daysOld).toString(Qt::ISODate).toStdString()},
                    {"purchase_price", 12000.0},
                    {"salvage_value", 2000.0},
                    {"useful_life_months", 60},
                    {"depreciation_method", "straight_line"}};
    }

    PushStore store;
    ChangeLog changes;
};

} // namespace

TEST_F(FinanceRoutesTest, anAssetIsStoredWithItsDepreciationToDate)
{
    const ServerReply stored = post(u"/asset/store"_qs, asset("Van"));
    ASSERT_EQ(stored.status, 201);
    const json record = *store.record(u"asset"_qs, stored.body.at("id").get<qint64>());
    // Price less salvage is 10000 over 60 months, or 166.67 a month. 365 days at 30 days to the
    // month make 12.17 months, hence 2027.78 written off and 9972.22 left.
    EXPECT_NEAR(record.at("accumulated_depreciation").get<double>(), 2027.78, 0.005);
    EXPECT_NEAR(record.at("current_value").get<double>(), 9972.22, 0.005);
    EXPECT_EQ(record.at("status"), "active");

    // 3700 days run far past the 60 months, so the value stops at the salvage of 2000 and the
    // status changes without a disposal.
    const ServerReply old = post(u"/asset/store"_qs, asset({{"en", "Till"}, {"ar", "صندوق"}}, 3700));
    ASSERT_EQ(old.status, 201);
    const json written = *store.record(u"asset"_qs, old.body.at("id").get<qint64>());
    EXPECT_DOUBLE_EQ(written.at("current_value").get<double>(), 2000);
    EXPECT_EQ(written.at("status"), "fully_depreciated");
}

TEST_F(FinanceRoutesTest, aNameOrCodeLeftOutIsRefusedWithAMessage)
{
    const qint64 van = post(u"/asset/store"_qs, asset("Van")).body.at("id").get<qint64>();
    // The blank country is accepted in the last case below, while a blank code is refused.
    json currency = {{"country", ""}, {"currency_code", "KWD"}, {"currency_symbol", "د.ك"},
                     {"exchange_rate", 12.2},  {"name", "Kuwaiti Dinar"},  {"decimal_places", 3}};
    json noCode = currency;
    noCode["currency_code"] = " ";
    json noName = currency;
    noName.erase("name");
    json blankAsset = asset("  ");
    json unnamedAsset = asset(nullptr);
    unnamedAsset.erase("name");

    struct Case
    {
        const char *what;
        QString path;
        json body;
        int status;
    };
    const Case cases[] = {
        {"an asset with a blank name", u"/asset/store"_qs, blankAsset, 422},
        {"an asset without one", u"/asset/store"_qs, unnamedAsset, 422},
        {"an asset renamed blank", u"/asset/update"_qs, json{{"id", std::to_string(van)}, {"name", ""}}, 422},
        {"an asset update that leaves the name as null", u"/asset/update"_qs,
         json{{"id", std::to_string(van)}, {"name", nullptr}, {"notes", "Serviced"}}, 200},
        {"a currency without a code", u"/currency/store"_qs, noCode, 422},
        {"a currency without a name", u"/currency/store"_qs, noName, 422},
        {"a currency with both", u"/currency/store"_qs, currency, 201},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ServerReply reply = post(c.path, c.body);
        EXPECT_EQ(reply.status, c.status);
        if (c.status == 422) {
            EXPECT_TRUE(reply.body.at("message").is_string());
        }
    }
    // The van and the one complete currency are what remains: the refused pushes stored nothing.
    EXPECT_EQ(store.records(u"asset"_qs).size(), 1u);
    EXPECT_EQ(store.record(u"asset"_qs, van)->at("notes"), "Serviced");
    EXPECT_EQ(store.records(u"currency"_qs).size(), 1u);
}

TEST_F(FinanceRoutesTest, disposingSetsTheStatusOfTheAssetNamed)
{
    const qint64 van = post(u"/asset/store"_qs, asset("Van")).body.at("id").get<qint64>();
    // Counted after the asset was stored, so growth beyond it comes from the disposal.
    const std::size_t logged = changes.changes().size();
    // Devices name the asset by its server id as text.
    const ServerReply disposed = post(u"/asset/dispose"_qs, json{{"id", std::to_string(van)}, {"local_id", "x"}});
    EXPECT_EQ(disposed.status, 200);
    const json record = *store.record(u"asset"_qs, van);
    EXPECT_EQ(record.at("status"), "disposed");
    // Disposal leaves the book value where depreciation had put it.
    EXPECT_NEAR(record.at("current_value").get<double>(), 9972.22, 0.005);
    EXPECT_GT(changes.changes().size(), logged);

    // An id that matches nothing gives 404, while a body with no id gives 422 even though it has a
    // local_id.
    EXPECT_EQ(post(u"/asset/dispose"_qs, json{{"id", "999"}}).status, 404);
    EXPECT_EQ(post(u"/asset/dispose"_qs, json{{"local_id", "x"}}).status, 422);
    const std::optional<ServerReply> wrongMethod = store.answer("GET", u"/asset/dispose"_qs, json(), changes);
    ASSERT_TRUE(wrongMethod.has_value());
    EXPECT_EQ(wrongMethod->status, 405);
}
