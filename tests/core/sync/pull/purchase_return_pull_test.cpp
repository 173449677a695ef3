/*
 * Feeds prepared server answers for purchase returns through PurchasePulls::purchaseReturns and
 * checks what ends up in the local tables, the log and the stored cursor. A test sets its answers
 * with reply or replyRaw first, then calls pull(), then reads the rows back as one joined text per
 * return or per line. Between them the tests fix which JSON key wins, which local values outlive a
 * second pull, how rows without a server id are matched, and when the cursor may move.
 */
#include "core/auth/log_capture.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/purchase_pulls.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

const QString kReturns = u"/purchase-return/list"_qs;

class PurchaseReturnPullTest : public ::testing::Test, public PullFixture
{
protected:
    void SetUp() override
    {
        ctx.emplace(context());
        // The local rows that server ids can resolve to: contacts 7 and 9 and product 3. No
        // variant is added, and the tests use 404 for an id that finds nothing.
        await(db().transaction([](SqlConnection &c) {
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, u"sup7"_qs}, {u"server_id"_qs, u"7"_qs}});
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, u"sup9"_qs}, {u"server_id"_qs, u"9"_qs}});
            TableRows::insertRow(c, u"products"_qs, {{u"id"_qs, u"p3"_qs}, {u"server_id"_qs, u"3"_qs}});
        }));
    }
    EntityPull::Outcome pull() { return await(PurchasePulls::purchaseReturns(*ctx, clock())); }
    std::optional<QString> cursor() { return SyncTimestamps::get(scope.preferences(), u"purchase_returns"_qs); }
    QString header(const QString &serverId)
    {
        // In SQLite, joining with a NULL makes the whole text NULL, so each column a case leaves
        // unset is wrapped in IFNULL. A column without the wrapper that turned out NULL would
        // spoil the entire row text.
        return one(u"SELECT return_number || '|' || IFNULL(contact_id, 'NULL') || '|' || status || '|' || "
                   "total_amount || '|' || tax_amount || '|' || return_date || '|' || IFNULL(reason, 'NULL') || '|' || "
                   "IFNULL(notes, 'NULL') || '|' || IFNULL(purchase_invoice_id, 'NULL') || '|' || synced FROM "
                   "purchase_returns WHERE server_id = ?"_qs,
                   {serverId});
    }
    QStringList linesOf(const QString &serverId)
    {
        // Ordered by rowid, so the lines come back in the order they were inserted and can be
        // compared with the order in the JSON.
        return column(u"SELECT i.product_id || '|' || i.product_name || '|' || IFNULL(i.variant_id, 'NULL') || '|' || "
                      "i.quantity || '|' || i.unit_price || '|' || i.tax || '|' || i.discount || '|' || i.total FROM "
                      "purchase_return_items i JOIN purchase_returns r ON r.id = i.purchase_return_id WHERE "
                      "r.server_id = ? ORDER BY i.rowid"_qs,
                      {serverId});
    }

    // Empty until SetUp fills it; pull() dereferences it without a check.
    std::optional<PullContext> ctx;
};

TEST_F(PurchaseReturnPullTest, aReturnIsReadByItsKeyToColumnTableWithItsLines)
{
    struct Case
    {
        const char *name;
        json record;
        QString row;
    };
    // The first record carries rival keys with different values, so its row shows who wins:
    // contact.id 9 over contact_id 7, and total_amount 80 over total 70. The later records drop
    // keys one by one: without return_number the id serves as number, without status it is draft,
    // without return_date created_at is taken, and the unreadable amount "n/a" becomes 0.0.
    const std::vector<Case> cases{
        {"every key",
         {{"id", 1},
          {"return_number", "PR-1"},
          {"contact", {{"id", 9}}},
          {"contact_id", 7},
          {"status", "approved"},
          {"total_amount", "80"},
          {"total", 70},
          {"tax_amount", 12},
          {"return_date", "2026-03-01T10:00:00Z"},
          {"reason", "damaged"},
          {"notes", "crate 4"}},
         u"PR-1|sup9|approved|80.0|12.0|1772359200|damaged|crate 4|NULL|1"_qs},
        {"supplier object, total",
         {{"id", 2}, {"supplier", {{"id", 9}}}, {"total", 70}, {"created_at", "2026-02-01T00:00:00Z"}},
         u"2|sup9|draft|70.0|0.0|1769904000|NULL|NULL|NULL|1"_qs},
        {"ids after the objects",
         {{"id", 3}, {"supplier_id", "7"}, {"total_amount", "n/a"}, {"return_date", "2026-02-01T00:00:00Z"}},
         u"3|sup7|draft|0.0|0.0|1769904000|NULL|NULL|NULL|1"_qs},
        {"an unknown supplier",
         {{"id", 4}, {"contact_id", 404}, {"return_date", "2026-02-01T00:00:00Z"}},
         u"4|NULL|draft|0.0|0.0|1769904000|NULL|NULL|NULL|1"_qs},
    };
    json list = json::array();
    for (const Case &c : cases)
        list.push_back(c.record);
    // Four entries, three stored lines. The first reads numbers given as text and takes price as
    // unit price; variant 5 has no local row and ends as NULL. The second has an unknown product,
    // so its product id is empty, its name comes from "name", and the quantity "two" falls back to
    // 1. The third has only a product. The last is no object and is skipped.
    list.front()["items"] = {{{"product_id", 3},
                              {"product_name", "Tea"},
                              {"variant_id", 5},
                              {"quantity", "2"},
                              {"price", 4},
                              {"tax", 1},
                              {"discount", "0.5"},
                              {"total", 8.5}},
                             {{"product_id", 404}, {"name", "Old tea"}, {"quantity", "two"}, {"unit_price", 3}},
                             {{"product_id", 3}},
                             "no line"};
    // The same lines under the other key the reader accepts.
    list[1]["purchase_return_items"] = {{{"product_id", 3}, {"product_name", "Cups"}}};
    reply(kReturns, {{"purchase_returns", list}});
    pull();
    for (const Case &c : cases)
        EXPECT_EQ(header(PullReaders::idText(c.record).value()), c.row) << c.name;
    EXPECT_EQ(linesOf(u"1"_qs),
              (QStringList{u"p3|Tea|NULL|2.0|4.0|1.0|0.5|8.5"_qs, u"|Old tea|NULL|1.0|3.0|0.0|0.0|0.0"_qs,
                           u"p3||NULL|1.0|0.0|0.0|0.0|0.0"_qs}));
    EXPECT_EQ(linesOf(u"2"_qs), QStringList{u"p3|Cups|NULL|1.0|0.0|0.0|0.0|0.0"_qs});
    EXPECT_EQ(cursor(), notedText());
}

TEST_F(PurchaseReturnPullTest, aKnownReturnTakesTheServerHeaderAndKeepsItsLinesAndLinks)
{
    reply(kReturns,
          {{"purchase_returns", {{{"id", 1}, {"contact_id", 7}, {"items", {{{"product_id", 3}, {"quantity", 1}}}}}}}});
    pull();
    // Gives the row a link the server never sends and a status that differs from the server's next
    // answer, so the second pull shows which side wins for each.
    exec(u"UPDATE purchase_returns SET purchase_invoice_id = 'inv-local', status = 'draft'"_qs);
    // This answer names no contact, so the supplier set by the first pull is expected to become
    // NULL rather than linger. Its line quantity of 5 must not replace the stored 1.
    reply(kReturns, {{"purchase_returns",
                      {{{"id", 1}, {"status", "approved"}, {"items", {{{"product_id", 3}, {"quantity", 5}}}}}}}});
    pull();
    EXPECT_EQ(one(u"SELECT status || '|' || IFNULL(contact_id, 'NULL') || '|' || purchase_invoice_id FROM "
                  "purchase_returns"_qs),
              u"approved|NULL|inv-local"_qs)
        << "the server's status and supplier; the device's invoice link";
    EXPECT_EQ(column(u"SELECT quantity FROM purchase_return_items"_qs), QStringList{u"1.0"_qs});
}

TEST_F(PurchaseReturnPullTest, anUnconfirmedReturnIsClaimedByItsKeyThenByItsNumber)
{
    // Two local rows without a server id. The first can only be matched by k-1, as its number PR-L
    // differs from the server's PR-1; the second has no key and can only be matched by PR-2.
    exec(u"INSERT INTO purchase_returns (id, return_number, return_date, idempotency_key, voucher_id) VALUES "
         "('lostAnswer', 'PR-L', 0, 'k-1', 'vch-local'), ('noKey', 'PR-2', 0, NULL, NULL)"_qs);
    exec(u"INSERT INTO purchase_return_items (id, purchase_return_id, product_id, product_name, quantity, "
         "unit_price, total) VALUES ('mine', 'lostAnswer', 'p3', 'Tea', 2, 1, 2)"_qs);
    // The list stands under "data" here, another wrapper the reader accepts. The line with
    // quantity 9 must not displace or join the local line 'mine'.
    reply(kReturns, {{"data",
                      {{{"id", 1},
                        {"return_number", "PR-1"},
                        {"idempotency_key", "k-1"},
                        {"items", {{{"product_id", 3}, {"quantity", 9}}}}},
                       {{"id", 2}, {"return_number", "PR-2"}}}}});
    LogCapture log;
    pull();
    EXPECT_EQ(column(u"SELECT id || '=' || server_id || '=' || return_number || '=' || IFNULL(voucher_id, 'NULL') FROM "
                     "purchase_returns ORDER BY id"_qs),
              (QStringList{u"lostAnswer=1=PR-1=vch-local"_qs, u"noKey=2=PR-2=NULL"_qs}));
    EXPECT_EQ(column(u"SELECT id FROM purchase_return_items"_qs), QStringList{u"mine"_qs});
    EXPECT_TRUE(log.contains(u"syncPurchaseReturns: reclaimed orphan by idempotency_key → server_id=1"_qs));
    EXPECT_TRUE(log.contains(u"syncPurchaseReturns: reclaimed orphan return_number=PR-2 → server_id=2"_qs));
    EXPECT_TRUE(log.contains(u"DataSync: synced 2 purchase returns (delta=false)"_qs));
}

TEST_F(PurchaseReturnPullTest, theCursorMovesOnlyWhenReturnsWereListedWhole)
{
    struct Case
    {
        const char *name;
        std::vector<QByteArray> pages;
        int status;
        bool moved;
    };
    // A list of 200 counts as a full page, after which a further page is asked for. That makes the
    // last two cases depend on their second answer.
    json full = json::array();
    for (int i = 1; i <= 200; ++i)
        full.push_back({{"id", i}});
    const QByteArray fullPage = QByteArray::fromStdString(json{{"purchase_returns", full}}.dump());
    // An empty first answer does not move the cursor, but an empty answer after a full page does,
    // since there it marks the end of the list. An unreadable second page leaves the cursor alone
    // even though the first was fine.
    const std::vector<Case> cases{
        {"empty list", {R"({"purchase_returns": []})"}, 200, false},
        {"no list", {R"({"status": "ok"})"}, 200, false},
        {"HTML", {"<html><body>Bad gateway</body></html>"}, 200, false},
        {"forbidden", {R"({"message": "no"})"}, 403, false},
        {"a full page, then HTML", {fullPage, "<html>busy</html>"}, 200, false},
        {"a full page, then an empty one", {fullPage, R"({"purchase_returns": []})"}, 200, true},
    };
    for (const Case &c : cases) {
        // Set anew for each case, so a cursor moved in one round cannot decide the next.
        SyncTimestamps::touch(scope.preferences(), u"purchase_returns"_qs, u"old"_qs);
        for (const QByteArray &body : c.pages)
            replyRaw(kReturns, body, c.status);
        LogCapture log;
        EXPECT_NO_THROW(pull()) << c.name;
        EXPECT_EQ(cursor() != u"old"_qs, c.moved) << c.name;
        if (c.status != 200) {
            EXPECT_TRUE(log.contains(u"DataSync: purchase returns sync failed: "_qs)) << c.name;
        }
    }
    // Two cases deliver the same ids 1 to 200, so 400 rows here would mean that a repeated return
    // was inserted again.
    EXPECT_EQ(one(u"SELECT count(*) FROM purchase_returns"_qs), u"200"_qs) << "what came twice was written once";
}

} // namespace
