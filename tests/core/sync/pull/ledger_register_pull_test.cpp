/*
 * Feeds scripted replies to the cost centre, tax configuration and currency pulls, then compares
 * each stored row with one joined string of its columns. The fixture's pull template builds a new
 * context per call and collects what the pull passes out: currency lists, whether each list was
 * whole, and failures it caught itself. Further tests follow the cursors, the walk over several
 * pages and the removal of dropped currencies. One test goes through DataSyncService instead, to
 * see the list arrive in CurrencyRepository.
 */
#include "core/app_scope.h"
#include "core/auth/log_capture.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/pull/cost_center_pull.h"
#include "core/sync/pull/currency_pull.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/tax_configuration_pull.h"
#include "core/sync/sync_timestamps.h"
#include "features/currency/data/currency_repository.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

const QString kCentres = u"/cost-centers/list"_qs;
const QString kCurrencies = u"/currency/list"_qs;
const QString kTaxes = u"/tax-configurations"_qs;
// Differs from the fixture's noted time, so a cursor that moved can be told from one that stayed.
const QString kOldCursor = u"2026-01-01T00:00:00.000Z"_qs;

class LedgerRegisterPullTest : public ::testing::Test, public PullFixture
{
protected:
    // These are the accounts a tax configuration can be linked to: server ids 21 and 22 lead to
    // a21 and a22. Any other id, such as 99, has no match.
    void SetUp() override
    {
        await(db().transaction([](SqlConnection &c) {
            TableRows::insertRow(c, u"accounts"_qs, {{u"id"_qs, u"a21"_qs}, {u"server_id"_qs, u"21"_qs}});
            TableRows::insertRow(c, u"accounts"_qs, {{u"id"_qs, u"a22"_qs}, {u"server_id"_qs, u"22"_qs}});
        }));
    }
    // Works for any type with a static run that takes a context and a clock. The callbacks append,
    // so handed, wholeLists and caught keep growing over several pulls in one test unless the test
    // clears them.
    template <class Pull> void pull()
    {
        PullContext ctx = context();
        ctx.currencies = [this](const std::vector<json> &list, bool wholeList) {
            handed.push_back(list);
            wholeLists.push_back(wholeList);
        };
        ctx.caughtFailure = [this](const QString &error) { caught << error; };
        await(Pull::run(ctx, clock()));
    }
    std::optional<QString> cursor(const char *key)
    {
        return SyncTimestamps::get(scope.preferences(), QString::fromLatin1(key));
    }
    // Runs parallel to wholeLists: the callback pushes to both, so entry n of one describes entry
    // n of the other.
    std::vector<std::vector<json>> handed;
    std::vector<bool> wholeLists;
    QStringList caught;
};

} // namespace

TEST_F(LedgerRegisterPullTest, costCentresTakeTheirNamesCodesAndParents)
{
    struct Case
    {
        json record;
        const char *expected; // name|name_ar|code|type|parent's code|is_active|sort_order
    };
    // Text "3" is read as sort order 3, but "2.5" is not a whole number and gives 0. True and 1
    // mean active; "yes" or a missing key gives 0. An object with just an Arabic name fills both
    // name columns, one with neither language leaves both empty, and a name that is a number gives
    // way to the server id. A missing code also becomes the server id, which is why the parent of
    // record 4 shows as 2. Parent 9 is in no list, so that link stays NULL.
    const std::vector<Case> cases{
        {{{"id", 1}, {"name", "Head office"}, {"code", "HO"}, {"is_active", true}, {"sort_order", "3"}},
         "Head office|NULL|HO|cost_center|NULL|1|3"},
        {{{"id", 2},
          {"name", {{"en", "Shop"}, {"ar", "متجر"}}},
          {"type", "profit_center"},
          {"parent_id", 1},
          {"is_active", 1},
          {"sort_order", "2.5"}},
         "Shop|متجر|2|profit_center|HO|1|0"},
        {{{"id", 3}, {"name", {{"ar", "مخزن"}}}, {"code", "WH"}, {"parent_id", "9"}, {"is_active", "yes"}},
         "مخزن|مخزن|WH|cost_center|NULL|0|0"},
        {{{"id", "4"}, {"name", 77}, {"code", 5}, {"parent_id", 2}, {"sort_order", 7}}, "4|NULL|5|cost_center|2|0|7"},
        // The parent comes later in the list: the link waits for the child's next listing.
        {{{"id", 5}, {"name", "Early"}, {"parent_id", 6}}, "Early|NULL|5|cost_center|NULL|0|0"},
        {{{"id", 6}, {"name", {{"fr", "x"}}}}, "||6|cost_center|NULL|0|0"},
    };
    // Entries that are not objects are passed over and not counted: the log line below still says
    // 6.
    json list = json::array({"junk", 3});
    for (const Case &c : cases)
        list.push_back(c.record);
    reply(kCentres, {{"data", list}});
    LogCapture log;
    pull<CostCenterPull>();
    for (const Case &c : cases) {
        const QString serverId = PullReaders::idText(c.record).value();
        // The LEFT JOIN keeps centres without a parent. IFNULL is needed because joining text with
        // NULL in SQLite makes the whole result NULL, which would hide the other columns.
        EXPECT_EQ(one(u"SELECT c.name || '|' || IFNULL(c.name_ar, 'NULL') || '|' || c.code || '|' || c.type || '|' || "
                      "IFNULL(p.code, 'NULL') || '|' || c.is_active || '|' || c.sort_order || '|' || c.synced FROM "
                      "cost_centers c LEFT JOIN cost_centers p ON p.id = c.parent_id WHERE c.server_id = ?"_qs,
                      {serverId}),
                  QString::fromUtf8(c.expected) + u"|1"_qs)
            << serverId.toStdString();
    }
    EXPECT_TRUE(log.contains(u"DataSync: synced 6 cost centers"_qs));
    EXPECT_EQ(cursor("cost_centers"), PullFixture::notedText());

    // Pulled again, a centre is updated in place and its late parent found.
    reply(kCentres, {{"data", json::array({{{"id", 5}, {"name", "Early"}, {"parent_id", 6}}})}});
    pull<CostCenterPull>();
    // A plain JOIN this time: it yields a row only if the link to centre 6 has been set.
    EXPECT_EQ(one(u"SELECT p.code FROM cost_centers c JOIN cost_centers p ON p.id = c.parent_id "
                  "WHERE c.server_id = '5'"_qs),
              u"6"_qs);
    EXPECT_EQ(one(u"SELECT count(*) FROM cost_centers"_qs), u"6"_qs);
    // The first pull had no cursor and sent no updated_since, shown as "-". The second sends the
    // time the first one stored.
    EXPECT_EQ(sent(kCentres, u"updated_since"_qs), (QStringList{u"-"_qs, PullFixture::notedText()}));
}

TEST_F(LedgerRegisterPullTest, theRegistersCursorsMoveOnAnEmptyListAndStayOnAFailure)
{
    struct Case
    {
        const char *name;
        QString path;
        const char *key;
        std::function<void()> pull;
        QByteArray body;
        int status;
        bool moves;
        const char *failureLine; // nullptr: none written
    };
    // Naming the template call in a lambda lets pulls of different types share one std::function
    // field.
    const auto centres = [this] { pull<CostCenterPull>(); };
    const auto taxes = [this] { pull<TaxConfigurationPull>(); };
    // Three endings are told apart. A readable but empty list moves the cursor. A 200 reply of the
    // wrong shape leaves it and writes no failure line. An HTTP error leaves it, writes the line
    // and reports one caught failure. Taxes are expected under a nested data key, so a bare array
    // counts as the wrong shape even though it holds a record.
    const std::vector<Case> cases{
        {"centres, empty", kCentres, "cost_centers", centres, R"({"data": []})", 200, true, nullptr},
        {"centres, html", kCentres, "cost_centers", centres, "<html>down</html>", 200, false, nullptr},
        {"centres, 403", kCentres, "cost_centers", centres, R"({"message": "no"})", 403, false,
         "DataSync: cost center sync failed: "},
        {"taxes, empty", kTaxes, "tax_configurations", taxes, R"({"data": {"data": []}})", 200, true, nullptr},
        {"taxes, a list", kTaxes, "tax_configurations", taxes, R"([{"id": 1}])", 200, false, nullptr},
        {"taxes, 404", kTaxes, "tax_configurations", taxes, R"({"message": "no"})", 404, false,
         "DataSync: tax config sync failed: "},
    };
    for (const Case &c : cases) {
        // The cases share one fixture, so each starts by putting the old cursor back; otherwise a
        // move made by an earlier case would carry over.
        SyncTimestamps::touch(scope.preferences(), QString::fromLatin1(c.key), kOldCursor);
        replyRaw(c.path, c.body, c.status);
        caught.clear();
        LogCapture log;
        // Even a 403 or 404 must not escape from the pull. The test learns of it through the log
        // and the caughtFailure callback.
        EXPECT_NO_THROW(c.pull()) << c.name;
        EXPECT_EQ(cursor(c.key), c.moves ? PullFixture::notedText() : kOldCursor) << c.name;
        // Where no line is expected, the search is for "sync failed", a phrase both failure lines
        // contain, so either of them would fail the case.
        EXPECT_EQ(log.contains(QString::fromLatin1(c.failureLine ? c.failureLine : "sync failed")),
                  c.failureLine != nullptr)
            << c.name;
        EXPECT_EQ(caught.size(), c.failureLine ? 1 : 0) << c.name;
    }
    // The record with id 1 in the bare array was not stored either.
    EXPECT_EQ(one(u"SELECT count(*) FROM tax_configurations"_qs), u"0"_qs);
}

TEST_F(LedgerRegisterPullTest, aRegisterListLongerThanAPageIsWalkedToItsEnd)
{
    // The reply gives no total, so the 500 records themselves must signal a full page and lead to
    // a second request. The single record there ends the walk.
    json first = json::array();
    for (int i = 1; i <= 500; ++i)
        first.push_back({{"id", i}, {"name", "c"}});
    reply(kCentres, {{"data", first}});
    reply(kCentres, {{"data", json::array({{{"id", 501}, {"name", "last"}}})}});
    pull<CostCenterPull>();
    // The offset parameter carries page numbers, 1 then 2, not record positions.
    EXPECT_EQ(sent(kCentres, u"offset"_qs), (QStringList{u"1"_qs, u"2"_qs}));
    EXPECT_EQ(one(u"SELECT count(*) FROM cost_centers"_qs), u"501"_qs);
}

TEST_F(LedgerRegisterPullTest, taxConfigurationsTakeTheirDefaultsAndTheAccountsTheDeviceHolds)
{
    struct Case
    {
        json record;
        const char *expected; // name|type|rate|scope|is_default|is_active|is_inclusive|output|input
    };
    // A record with nothing but an id takes that id as its name, type vat, rate 0 and scope all.
    // Rate "15" is read as 15.0 and "none" falls back to 0.0. The flags accept true and the number
    // 1, while the text "1" counts as false. Account ids match as number or as text; 99, which the
    // device does not hold, and null both leave the column empty.
    const std::vector<Case> cases{
        {{{"id", 1}}, "1|vat|0.0|all|0|0|0||"},
        {{{"id", 2},
          {"name", {{"en", "VAT 15"}, {"ar", "ضريبة"}}},
          {"type", "zakat"},
          {"rate", "15"},
          {"scope", "sales"},
          {"is_default", 1},
          {"is_active", true},
          {"is_inclusive", "1"},
          {"output_account_id", 21},
          {"input_account_id", "22"}},
         "VAT 15|zakat|15.0|sales|1|1|0|a21|a22"},
        {{{"id", 3}, {"name", "Exempt"}, {"rate", "none"}, {"output_account_id", 99}, {"input_account_id", nullptr}},
         "Exempt|vat|0.0|all|0|0|0||"},
    };
    json list = json::array({"junk"});
    for (const Case &c : cases)
        list.push_back(c.record);
    // A pull of taxes alone, after a full pull emptied the maps, still finds the stored accounts.
    maps.clearForFullPull();
    reply(kTaxes, {{"data", list}});
    LogCapture log;
    pull<TaxConfigurationPull>();
    for (const Case &c : cases) {
        const QString serverId = PullReaders::idText(c.record).value();
        // The account columns are joined without IFNULL, so this also proves that an unmatched
        // account is stored as empty text: a NULL would turn the whole string into NULL.
        EXPECT_EQ(one(u"SELECT name || '|' || type || '|' || rate || '|' || scope || '|' || is_default || '|' || "
                      "is_active || '|' || is_inclusive || '|' || output_account_id || '|' || input_account_id || "
                      "'|' || synced FROM tax_configurations WHERE server_id = ?"_qs,
                      {serverId}),
                  QString::fromUtf8(c.expected) + u"|1"_qs)
            << serverId.toStdString();
    }
    EXPECT_TRUE(log.contains(u"DataSync: synced 3 tax configurations"_qs));

    // The Arabic name is the device's: an update leaves it.
    exec(u"UPDATE tax_configurations SET name_ar = 'محلي' WHERE server_id = '3'"_qs);
    reply(kTaxes, {{"data", json::array({{{"id", 3}, {"name", "Exempt 2"}}})}});
    pull<TaxConfigurationPull>();
    EXPECT_EQ(one(u"SELECT name || '/' || name_ar FROM tax_configurations WHERE server_id = '3'"_qs),
              u"Exempt 2/محلي"_qs);
    // The second reply listed configuration 3 alone. A count of 3 shows that its row was updated
    // in place and that 1 and 2 were left where they were.
    EXPECT_EQ(one(u"SELECT count(*) FROM tax_configurations"_qs), u"3"_qs);
}

TEST_F(LedgerRegisterPullTest, currenciesTakeTheirColumnsFromTheServersKeys)
{
    struct Case
    {
        json record;
        const char *expected; // code|symbol|name|name_ar|rate|is_base|decimals|country|active
    };
    // The code is read from code or currency_code, and a number such as 840 becomes text. Symbol
    // and name fall back to the code when absent, as for GBP, which has just an Arabic name. An
    // unreadable rate gives 1.0. Decimals accept 3, 3.0 or "3" and otherwise become 2. A currency
    // is active unless is_active or status says no, and a missing country is stored as empty text.
    const std::vector<Case> cases{
        {{{"id", 1}, {"code", "SAR"}}, "SAR|SAR|SAR|NULL|1.0|1|2||1"},
        {{{"id", 2},
          {"currency_code", "USD"},
          {"symbol", "$"},
          {"name", {{"en", "Dollar"}, {"ar", "دولار"}}},
          {"exchange_rate", "3.75"},
          {"is_default", true},
          {"decimal_places", 3.0},
          {"country", "US"},
          {"is_active", 1}},
         "USD|$|Dollar|دولار|3.75|0|3|US|1"},
        {{{"id", 3},
          {"code", "EUR"},
          {"currency_symbol", "€"},
          {"name", "Euro"},
          {"name_ar", "يورو"},
          {"exchange_rate", 4.1},
          {"is_base", true},
          {"decimal_places", "3"},
          {"status", 0}},
         "EUR|€|Euro|يورو|4.1|1|3||0"},
        {{{"id", 4},
          {"code", "GBP"},
          {"name", {{"ar", "جنيه"}}},
          {"exchange_rate", "high"},
          {"is_base", false},
          {"decimal_places", "two"},
          {"is_active", false}},
         "GBP|GBP|GBP|جنيه|1.0|1|2||0"},
        {{{"id", 5}, {"code", 840}, {"exchange_rate", 0.27}, {"is_default", 1}, {"is_active", 0}},
         "840|840|840|NULL|0.27|1|2||0"},
    };
    json list = json::array({"junk"});
    for (const Case &c : cases)
        list.push_back(c.record);
    // Here the list sits under data, while other tests put currencies at the top level. The pull
    // has to find it in both places.
    reply(kCurrencies, {{"data", {{"currencies", list}}}});
    LogCapture log;
    pull<CurrencyPull>();
    for (const Case &c : cases) {
        const QString serverId = PullReaders::idText(c.record).value();
        EXPECT_EQ(
            one(u"SELECT currency_code || '|' || currency_symbol || '|' || name || '|' || IFNULL(name_ar, 'NULL') "
                "|| '|' || exchange_rate || '|' || is_base || '|' || decimal_places || '|' || country || '|' || "
                "active || '|' || synced FROM currencies WHERE server_id = ?"_qs,
                {serverId}),
            QString::fromUtf8(c.expected) + u"|1"_qs)
            << serverId.toStdString();
    }
    EXPECT_TRUE(log.contains(u"DataSync: synced 5 currencies (delta=false)"_qs));
    ASSERT_EQ(handed.size(), 1u) << "the register is handed the list once";
    // The junk entry is dropped before the handover, so the receiver gets the five records alone.
    EXPECT_EQ(handed.front().size(), cases.size());
    EXPECT_EQ(wholeLists, std::vector<bool>{true}) << "a complete full listing is the server's whole list";
    EXPECT_EQ(sent(kCurrencies, u"limit"_qs), QStringList{u"100"_qs});
}

TEST_F(LedgerRegisterPullTest, anEmptyCurrencyListChangesNothingAndAFullListRemovesWhatTheServerDropped)
{
    // One row has a server id and one has none. That difference decides their fate below: a sweep
    // may remove the first but must leave the second, which the server never knew.
    await(db().transaction([](SqlConnection &c) {
        TableRows::insertRow(c, u"currencies"_qs,
                             {{u"id"_qs, u"base"_qs}, {u"server_id"_qs, u"1"_qs}, {u"currency_code"_qs, u"SAR"_qs}});
        TableRows::insertRow(c, u"currencies"_qs, {{u"id"_qs, u"local"_qs}, {u"currency_code"_qs, u"KWD"_qs}});
    }));
    // For currencies an empty full list is not taken as the truth: no sweep, no cursor, no
    // handover. Cost centres differ here, as their cursor moves on an empty list. Were it treated
    // as complete, the base row would be deleted.
    for (const char *body : {R"({"currencies": []})", R"({"data": []})"}) {
        replyRaw(kCurrencies, body);
        pull<CurrencyPull>();
    }
    EXPECT_FALSE(cursor("currencies"));
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(one(u"SELECT count(*) FROM currencies"_qs), u"2"_qs);

    // A listing cut short removes nothing.
    json full = json::array();
    // A hundred records fill a page, so a second request follows and meets the HTML reply. The
    // listing then counts as cut short, although its first page was good.
    for (int i = 100; i < 200; ++i)
        full.push_back({{"id", i}, {"code", "X"}});
    reply(kCurrencies, {{"currencies", full}});
    replyRaw(kCurrencies, "<html>busy</html>");
    pull<CurrencyPull>();
    EXPECT_EQ(one(u"SELECT count(*) FROM currencies WHERE id = 'base'"_qs), u"1"_qs);
    // With no cursor stored, the next pull is again a full one, and that is what allows it to
    // sweep.
    EXPECT_FALSE(cursor("currencies"));

    // This listing is complete and names server id 2 alone, so the row with server id 1 has to go.
    reply(kCurrencies, {{"currencies", json::array({{{"id", 2}, {"code", "USD"}}})}});
    pull<CurrencyPull>();
    EXPECT_EQ(column(u"SELECT id FROM currencies WHERE id IN ('base', 'local')"_qs), QStringList{u"local"_qs})
        << "the base currency is not spared; a currency the server never had stays";
    EXPECT_EQ(cursor("currencies"), PullFixture::notedText());

    // Added after the cursor was stored, so the pull that follows is a delta. Server id 3 is
    // missing from its reply, which in a delta means unchanged, not deleted.
    await(db().transaction([](SqlConnection &c) {
        TableRows::insertRow(c, u"currencies"_qs,
                             {{u"id"_qs, u"other"_qs}, {u"server_id"_qs, u"3"_qs}, {u"currency_code"_qs, u"EGP"_qs}});
    }));
    reply(kCurrencies, {{"currencies", json::array({{{"id", 2}, {"code", "USD"}}})}});
    pull<CurrencyPull>();
    EXPECT_EQ(one(u"SELECT count(*) FROM currencies WHERE id = 'other'"_qs), u"1"_qs) << "a delta pull keeps it";
    EXPECT_FALSE(wholeLists.back()) << "nor does the register drop what a delta leaves out";
    // Currency 2 has now been listed twice and must still be one row.
    EXPECT_EQ(one(u"SELECT count(*) FROM currencies WHERE server_id = '2'"_qs), u"1"_qs);
}

TEST_F(LedgerRegisterPullTest, theScopesPullHandsTheCurrenciesToItsRegister)
{
    // The default currency is listed second, so a register that simply took the first entry as its
    // base would return the wrong symbol.
    reply(kCurrencies,
          {{"currencies",
            json::array(
                {{{"id", 1}, {"code", "USD"}, {"symbol", "$"}, {"exchange_rate", 3.75}},
                 {{"id", 2}, {"code", "SAR"}, {"symbol", "ر.س"}, {"exchange_rate", 3.0}, {"is_default", true}}})}});
    // Comes before the sync because the list is handed over while the pull runs.
    CurrencyRepository::receiveServerLists(scope.appScope());
    std::shared_ptr<DataSyncService> service = scope.appScope().dataSyncService();
    // Going through the service leaves the fixture's own callbacks out, so the list has to travel
    // by the application's wiring.
    await(service->syncEntityByName(u"currencies"_qs));
    std::shared_ptr<CurrencyRepository> register_ = scope.appScope().service<CurrencyRepository>();
    ASSERT_EQ(register_->currencies().size(), 2u);
    EXPECT_EQ(register_->baseCurrencySymbol(), u"ر.س"_qs);
    EXPECT_EQ(one(u"SELECT count(*) FROM currencies"_qs), u"2"_qs);
}

TEST_F(LedgerRegisterPullTest, aServerListingEndlessCurrenciesDoesNotFillTheRegister)
{
    // Eleven pages of 100 with ids that do not repeat: page 3, entry 7 is 307, and the last is
    // 1099. The total of 1100 ends the walk after the eleventh page.
    for (int p = 0; p < 11; ++p) {
        json list = json::array();
        for (int i = 0; i < 100; ++i)
            list.push_back({{"id", p * 100 + i}, {"code", "C"}});
        reply(kCurrencies, {{"currencies", list}, {"total", 1100}});
    }
    pull<CurrencyPull>();
    EXPECT_EQ(one(u"SELECT count(*) FROM currencies"_qs), u"1100"_qs);
    ASSERT_EQ(handed.size(), 1u);
    // The table takes all 1100 rows, but the list kept in memory for the register stops at 1000.
    // It is therefore passed on as partial, so that the receiver does not take the other 100 for
    // dropped.
    EXPECT_EQ(handed.front().size(), 1000u);
    EXPECT_EQ(wholeLists, std::vector<bool>{false}) << "the register holds only a part of it";
}
