/*
 * Runs the account pull against queued server replies and a local database, then compares the
 * stored rows. A test seeds rows with localAccount, queues a reply for the tree address and, where
 * the fallback matters, one for the flat list, calls pull and reads the result back by server id.
 * Between them the tests fix how records become rows, when rows missing from the reply are
 * removed, how unsent rows are matched, and what a failure leaves behind. Context and id maps live
 * as long as one test, so a second pull in the same test sees what the first left.
 */
#include "core/sync/pull/account_pull.h"

#include "core/auth/log_capture.h"
#include "pull_fixture.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

const QString kTree = u"/accounts/tree"_qs;
const QString kList = u"/accounts"_qs;

class AccountPullTest : public ::testing::Test, public PullFixture
{
protected:
    void pull() { await(AccountPull::run(*ctx)); }
    // The context is built from the fixture before each test body. pull dereferences the optional
    // without a check, so it must not run earlier.
    void SetUp() override { ctx.emplace(context()); }
    std::optional<PullContext> ctx;

    // "code|name|name_ar|type|nature|parent code|is_parent|active|balance|synced" of one server id.
    QString account(const QString &serverId)
    {
        // In SQLite, joining text with NULL gives NULL, so each column a test expects to be empty
        // is wrapped in IFNULL; otherwise one missing value would blank the whole row. The left
        // join keeps accounts without a parent and shows the link as the parent's code, because
        // local ids are not known to the test.
        return one(u"SELECT a.code || '|' || a.name || '|' || IFNULL(a.name_ar, 'NULL') || '|' || a.type || '|' || "
                   "a.nature || '|' || IFNULL(p.code, 'NULL') || '|' || a.is_parent || '|' || a.active || '|' || "
                   "a.current_balance || '|' || a.synced FROM accounts a LEFT JOIN accounts p ON p.id = a.parent_id "
                   "WHERE a.server_id = ?"_qs,
                   {serverId});
    }
    // Without a server id the column is stored as NULL, which is how these tests represent an
    // account the server has not confirmed. The fixed name 'Local' makes it visible when a pull
    // has overwritten the row.
    void localAccount(const QString &id, std::optional<QString> serverId, const QString &code, bool synced,
                      double balance = 0, bool system = false)
    {
        exec(u"INSERT INTO accounts (id, server_id, code, name, type, nature, synced, current_balance, is_system) "
             "VALUES (?, ?, ?, 'Local', 'asset', 'debit', ?, ?, ?)"_qs,
             {id, serverId ? SqlValue(*serverId) : SqlValue(), code, qint64(synced), balance, qint64(system)});
    }
};

} // namespace

TEST_F(AccountPullTest, aTreeIsStoredParentsFirstWithTheirChildrenLinked)
{
    // Account 10 claims not to be a parent yet has children, and account 11 names parent 99 while
    // nested under 10. Account 12 uses the alternative keys for code and name. The bare 7 and
    // "junk" are not objects and must be passed over without stopping the pull.
    reply(kTree,
          json{{"data",
                {{{"id", 10},
                  {"code", "1000"},
                  {"name", {{"en", "Assets"}, {"ar", "الأصول"}}},
                  {"is_parent", false},
                  {"children",
                   {{{"id", 11}, {"code", "1100"}, {"name", "Cash"}, {"parent_id", 99}, {"current_balance", "250.5"}},
                    {{"id", 12},
                     {"account_code", "1200"},
                     {"account_name", "Bank"},
                     {"type", "Expense"},
                     {"status", 0},
                     {"current_balance", "lots"}}}}},
                 {{"id", 20}, {"code", "2000"}, {"type", "liability"}, {"status", "0"}},
                 7,
                 "junk"}}});
    pull();
    // is_parent becomes 1 because children are present, despite the false in the record. The
    // missing type falls back to asset with a debit nature.
    EXPECT_EQ(account(u"10"_qs), u"1000|Assets|الأصول|asset|debit|NULL|1|1|0.0|1"_qs);
    // The nesting wins over the record's own parent_id of 99, so the parent code is 1000. The
    // balance sent as text is read as the number 250.5.
    EXPECT_EQ(account(u"11"_qs), u"1100|Cash|NULL|asset|debit|1000|0|1|250.5|1"_qs);
    EXPECT_EQ(account(u"12"_qs), u"1200|Bank|NULL|Expense|debit|1000|0|0|0.0|1"_qs)
        << "a balance that is not a number reads as none";
    // With no name the code 2000 serves as the name, and a liability gets a credit nature. Status
    // as the text "0" leaves the account active, whereas the number 0 switched account 12 off.
    EXPECT_EQ(account(u"20"_qs), u"2000|2000|NULL|liability|credit|NULL|0|1|0.0|1"_qs);
    EXPECT_TRUE(requests(kList).isEmpty());
    EXPECT_EQ(maps.accounts.size(), 4);
}

TEST_F(AccountPullTest, whenTheTreeFailsTheFlatListIsAskedAndItsOwnParentLinksHold)
{
    // This row stands for an earlier pull: account 3 in the list below names its server id 77 as
    // parent, but the list itself does not contain 77.
    localAccount(u"old"_qs, u"77"_qs, u"7700"_qs, true);
    reply(kTree, json{{"message", "missing"}}, 404);
    reply(kList, json{{"accounts",
                       {{{"id", 1}, {"code", "1"}, {"name", "Root"}},
                        {{"id", 2}, {"code", "2"}, {"name", "Leaf"}, {"parent_id", 1}},
                        {{"id", 3}, {"code", "3"}, {"name", "Linked to an earlier pull"}, {"parent_id", "77"}}}}});
    pull();
    ASSERT_EQ(requests(kList).size(), 1);
    // One request is enough because three records are fewer than the 500 asked for. The first page
    // is sent as offset 1, not 0.
    EXPECT_EQ(sent(kList, u"limit"_qs), QStringList{u"500"_qs});
    EXPECT_EQ(sent(kList, u"offset"_qs), QStringList{u"1"_qs});
    // Field 5, counted from zero, is the parent code. In a flat list there is no nesting, so the
    // link comes from the record's parent_id.
    EXPECT_EQ(account(u"2"_qs).section(u'|', 5, 5), u"1"_qs);
    EXPECT_EQ(one(u"SELECT COUNT(*) FROM accounts WHERE server_id = '77'"_qs), u"0"_qs)
        << "a short fallback list is the whole chart";
}

TEST_F(AccountPullTest, aFallbackListThatFillsItsPageRemovesNothing)
{
    localAccount(u"old"_qs, u"9999"_qs, u"9999"_qs, true);
    json list = json::array();
    // Exactly 500 records fill the page, so more accounts might follow and absence from the list
    // proves nothing. The 500 new rows plus the old one give 501.
    for (int i = 1; i <= 500; ++i)
        list.push_back({{"id", i}, {"code", std::to_string(i)}});
    // A lost connection has to lead to the fallback just as an HTTP error status does.
    dropConnection(kTree);
    reply(kList, json{{"data", list}});
    pull();
    EXPECT_EQ(one(u"SELECT COUNT(*) FROM accounts"_qs), u"501"_qs);
}

TEST_F(AccountPullTest, whenBothRequestsFailTheErrorReachesTheCallerAndNothingChanges)
{
    localAccount(u"old"_qs, u"9999"_qs, u"9999"_qs, true);
    reply(kTree, json{{"message", "down"}}, 500);
    reply(kList, json{{"message", "down"}}, 500);
    EXPECT_THROW(pull(), HttpError);
    EXPECT_EQ(one(u"SELECT COUNT(*) FROM accounts"_qs), u"1"_qs);
}

TEST_F(AccountPullTest, staleAccountsGoButSystemAndUnsentOnesStay)
{
    struct Case
    {
        const char *name;
        json reply;
        QStringList left;
    };
    // An empty list under a known key is a real answer and clears even "listed". A bare JSON array
    // or an object without a list is not taken as a chart, so nothing may be removed on its
    // account.
    const Case cases[] = {
        {"the tree lists one",
         json{{"accounts", {{{"id", 1}, {"code", "1"}}}}},
         {u"listed"_qs, u"system"_qs, u"unsent"_qs}},
        {"an empty chart", json{{"accounts", json::array()}}, {u"system"_qs, u"unsent"_qs}},
        {"a JSON list", json::array({{{"id", 1}}}), {u"listed"_qs, u"stale"_qs, u"system"_qs, u"unsent"_qs}},
        {"no list", json{{"ok", true}}, {u"listed"_qs, u"stale"_qs, u"system"_qs, u"unsent"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(u"DELETE FROM accounts"_qs);
        // The map outlives each loop pass. Its entries would otherwise still point to rows the
        // DELETE has just removed.
        maps.accounts.clear();
        localAccount(u"listed"_qs, u"1"_qs, u"1"_qs, true);
        // This row is marked unsynced but still goes when unlisted: the server id makes it
        // removable, and the synced flag does not protect it.
        localAccount(u"stale"_qs, u"2"_qs, u"2"_qs, false);
        localAccount(u"system"_qs, u"3"_qs, u"3"_qs, true, 0, true);
        localAccount(u"unsent"_qs, std::nullopt, u"4"_qs, false);
        reply(kTree, c.reply);
        pull();
        EXPECT_EQ(column(u"SELECT id FROM accounts ORDER BY id"_qs), c.left);
    }
}

TEST_F(AccountPullTest, anAccountWithUnsentChangesKeepsItsBalanceAndTakesTheRest)
{
    // Both rows start at 150. The unsynced one must ignore the server's 90 while still taking the
    // name and becoming synced.
    localAccount(u"edited"_qs, u"5"_qs, u"5"_qs, false, 150);
    localAccount(u"clean"_qs, u"6"_qs, u"6"_qs, true, 150);
    reply(kTree, json{{"accounts",
                       {{{"id", 5}, {"code", "5"}, {"name", "Server"}, {"current_balance", 90}},
                        {{"id", 6}, {"code", "6"}, {"name", "Server"}}}}});
    pull();
    EXPECT_EQ(account(u"5"_qs), u"5|Server|NULL|asset|debit|NULL|0|1|150.0|1"_qs);
    EXPECT_EQ(account(u"6"_qs), u"6|Server|NULL|asset|debit|NULL|0|1|150.0|1"_qs)
        << "no balance given: the balance stays";
}

TEST_F(AccountPullTest, anUnsentAccountIsClaimedByItsKeyOrCodeAndGetsTheServerId)
{
    localAccount(u"bykey"_qs, std::nullopt, u"K-1"_qs, false);
    exec(u"UPDATE accounts SET idempotency_key = 'key-1' WHERE id = 'bykey'"_qs);
    localAccount(u"bycode"_qs, std::nullopt, u"C-1"_qs, false);
    LogCapture log;
    // The first record's code "other" matches no local row, so only the idempotency key can lead
    // it to "bykey". The second has no key and must match by code.
    reply(kTree,
          json{{"accounts",
                {{{"id", 30}, {"code", "other"}, {"idempotency_key", "key-1"}}, {{"id", 31}, {"code", "C-1"}}}}});
    pull();
    EXPECT_EQ(column(u"SELECT id || '=' || IFNULL(server_id, 'NULL') FROM accounts ORDER BY id"_qs),
              (QStringList{u"bycode=31"_qs, u"bykey=30"_qs}));
    EXPECT_TRUE(log.contains(u"syncAccounts: reclaimed orphan by idempotency_key → server_id=30"_qs));
    EXPECT_TRUE(log.contains(u"syncAccounts: reclaimed orphan code=C-1 → server_id=31"_qs));

    // The next pull, with the maps emptied as a full pull does, finds them by server id.
    maps.accounts.clear();
    // The key is left out this time, so the match cannot depend on it. A failed match would add a
    // third row.
    reply(kTree, json{{"accounts", {{{"id", 30}, {"code", "other"}}, {{"id", 31}, {"code", "C-1"}}}}});
    pull();
    EXPECT_EQ(one(u"SELECT COUNT(*) FROM accounts"_qs), u"2"_qs);
}

TEST_F(AccountPullTest, aWriteThatFailsRollsTheChartBackWithItsMapEntries)
{
    localAccount(u"stale"_qs, u"2"_qs, u"2"_qs, true);
    // A temporary trigger belongs to the connection that created it, so it fires only if the pull
    // writes through that same connection. The good account comes first, which gives the rollback
    // something to undo.
    exec(u"CREATE TEMP TRIGGER refuse BEFORE INSERT ON accounts WHEN NEW.code = 'bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"_qs);
    reply(kTree, json{{"accounts", {{{"id", 1}, {"code", "good"}}, {{"id", 3}, {"code", "bad"}}}}});
    EXPECT_THROW(pull(), std::exception);
    EXPECT_EQ(column(u"SELECT id FROM accounts"_qs), QStringList{u"stale"_qs}) << "nothing written, nothing removed";
    // A surviving entry would send later links to a row that does not exist.
    EXPECT_FALSE(maps.accounts.contains(u"1"_qs));
}

// Calls the flattening directly, without fixture or database.
TEST(AccountTree, flatteningPutsEveryParentBeforeItsChildren)
{
    using json = nlohmann::ordered_json;
    const std::vector<json> nodes = json::parse(R"([
        {"id": 1, "children": [{"id": 2, "children": [{"id": 3}]}, {"id": 4, "parent_id": 9}]},
        5,
        {"id": "6", "parent_id": 1, "children": []}
    ])")
                                        .get<std::vector<json>>();
    std::vector<AccountPull::Node> flat;
    AccountPull::flattenAccountTree(nodes, flat);
    QStringList order;
    // dump keeps the quotes of a text id, hence "6" in quotes below, and a missing parent_id
    // prints as null. The plus sign marks a node with children, which an empty children array does
    // not earn. Node 4 shows parent 1 instead of its own 9, while top-level node 6 keeps the
    // parent it names.
    for (const AccountPull::Node &n : flat)
        order << QString::fromStdString(n.record["id"].dump() + ">" + n.record.value("parent_id", json()).dump() +
                                        (n.hasChildren ? "+" : ""));
    EXPECT_EQ(order, (QStringList{u"1>null+"_qs, u"2>1+"_qs, u"3>2"_qs, u"4>1"_qs, u"\"6\">1"_qs}));
}
