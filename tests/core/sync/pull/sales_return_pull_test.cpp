/*
 * Runs the sales return pull against scripted server replies, then checks the rows it leaves in
 * the local database, the requests it sent, its log lines and the stored cursor. SetUp seeds a
 * contact, a product and an order for the server's records to refer to. A test queues its replies
 * with f.reply before starting the pull, and consecutive replies for one path answer consecutive
 * page requests. The fixture f holds the database, preferences and clock that all of these steps
 * share.
 */
#include "core/auth/log_capture.h"
#include "core/sync/pull/entity_mappers.h"
#include "core/sync/pull/sales_return_pull.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <QDateTime>

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

const QString kList = u"/sales-return/list"_qs;

class SalesReturnPullTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Local ids differ from server ids (c9 against 9), so an expected value of c9 shows that
        // the reference was translated and not copied from the record.
        await(f.db().transaction([](SqlConnection &c) {
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, u"c9"_qs}, {u"server_id"_qs, u"9"_qs}});
            TableRows::insertRow(c, u"products"_qs, {{u"id"_qs, u"p3"_qs}, {u"server_id"_qs, u"3"_qs}});
            TableRows::insertRow(c, u"orders"_qs, {{u"id"_qs, u"o40"_qs}, {u"server_id"_qs, u"40"_qs}});
        }));
    }
    // Calls SalesReturnPull::run directly. The failure test goes through
    // EntityMappers::syncSalesReturns instead, where it expects errors to be absorbed.
    EntityPull::Outcome pull()
    {
        PullContext ctx = f.context();
        return await(SalesReturnPull::run(ctx, f.clock()));
    }
    std::optional<QString> cursor() { return SyncTimestamps::get(f.scope.preferences(), u"sales_returns"_qs); }
    // The expression becomes part of the SQL text, so a case can join several columns or compare
    // them, while the server id is bound as a text parameter.
    QString of(const QString &expression, const QString &serverId)
    {
        return f.one(u"SELECT "_qs + expression + u" FROM sales_returns WHERE server_id = ?"_qs, {serverId});
    }
    // A return the device made whose post the server took without the device hearing back.
    void localReturn(const QString &id, const QString &number, const QString &key = {}, const QString &serverId = {})
    {
        // An empty key or server id is stored as NULL, not as an empty string. A NULL server_id is
        // what makes the return unconfirmed and open to being claimed. The fixed voucher lets a
        // test see that a claim keeps it.
        f.exec(u"INSERT INTO sales_returns (id, server_id, return_number, return_date, voucher_id, idempotency_key) "
               "VALUES (?, ?, ?, 0, 'voucher-1', ?)"_qs,
               {id, serverId.isEmpty() ? SqlValue() : SqlValue(serverId), number,
                key.isEmpty() ? SqlValue() : SqlValue(key)});
        // The name 'local line' tells this row from the lines a server record brings, so a test
        // can see which set survived.
        f.exec(u"INSERT INTO sales_return_items (id, sales_return_id, product_id, product_name, quantity, unit_price, "
               "total) VALUES (?, ?, 'p3', 'local line', 1, 1, 1)"_qs,
               {id + u"-line"_qs, id});
    }

    PullFixture f;
};

TEST_F(SalesReturnPullTest, readsEachKeyOfAReturnAsItsColumn)
{
    const qint64 march = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC).toSecsSinceEpoch();
    struct Case
    {
        const char *name;
        json record;
        QString expression;
        QString expected;
    };
    // Order matters here: a case's position plus one becomes its server id. The second case has no
    // number and expects "2", its own id, so a case inserted above it would break it. Expressions
    // wrap nullable columns in coalesce because joining NULL with || makes the whole result NULL.
    // Amounts read back as reals: "12.5" and 1 join as "12.51.0".
    const std::vector<Case> cases{
        {"number given", {{"return_number", "SR-7"}}, u"return_number"_qs, u"SR-7"_qs},
        {"number is the server id when absent", json::object(), u"return_number"_qs, u"2"_qs},
        {"defaults", json::object(),
         u"status || '|' || total_amount || '|' || tax_amount || '|' || refund_method || '|' || "
         "coalesce(reason, 'NULL') || '|' || coalesce(notes, 'NULL') || '|' || synced"_qs,
         u"draft|0.0|0.0|cash|NULL|NULL|1"_qs},
        {"given values",
         {{"status", "approved"},
          {"total_amount", "12.5"},
          {"tax_amount", 1},
          {"reason", "damaged"},
          {"notes", "n"},
          {"refund_method", "card"}},
         u"status || total_amount || tax_amount || reason || notes || refund_method"_qs,
         u"approved12.51.0damagedncard"_qs},
        {"total when no total amount", {{"total", 8}}, u"total_amount"_qs, u"8.0"_qs},
        {"contact object", {{"contact", {{"id", 9}}}}, u"coalesce(contact_id, 'NULL')"_qs, u"c9"_qs},
        {"contact id alone", {{"contact_id", 9}}, u"coalesce(contact_id, 'NULL')"_qs, u"c9"_qs},
        {"no contact", json::object(), u"coalesce(contact_id, 'NULL')"_qs, u"NULL"_qs},
        {"unknown contact", {{"contact_id", "77"}}, u"coalesce(contact_id, 'NULL')"_qs, u"NULL"_qs},
        {"known sale", {{"order_id", 40}}, u"coalesce(order_id, 'NULL')"_qs, u"o40"_qs},
        {"sale not on this device", {{"order_id", "41"}}, u"coalesce(order_id, 'NULL')"_qs, u"NULL"_qs},
        {"return date", {{"return_date", "2026-03-01T10:00:00Z"}}, u"return_date"_qs, QString::number(march)},
        {"created at when no return date",
         {{"created_at", "2026-03-01T10:00:00Z"}},
         u"return_date"_qs,
         QString::number(march)},
        {"no date: now", {{"return_date", ""}}, u"return_date > 1700000000 AND created_at > 1700000000"_qs, u"1"_qs},
    };
    json list = json::array();
    for (size_t i = 0; i < cases.size(); ++i) {
        json record = cases[i].record;
        record["id"] = int(i + 1);
        list.push_back(record);
    }
    // An element that is not an object. The rows of the records before it must still come out as
    // expected.
    list.push_back(json::array({1, 2}));
    f.reply(kList, {{"sales_returns", list}});
    pull();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(of(cases[i].expression, QString::number(i + 1)), cases[i].expected) << cases[i].name;
}

TEST_F(SalesReturnPullTest, aNewReturnGetsItsLinesUnderEitherKey)
{
    // Four elements give three rows, as the bare 7 is dropped. The second line falls back to
    // "name" and "price", gets quantity 1, and keeps total 0.0 although its price is 4, so the
    // total is not worked out from the price. An unknown or absent product must be stored as an
    // empty string: a NULL would turn the whole joined text into NULL.
    const json lines = json::array({{{"product_id", 3},
                                     {"product_name", "Tea"},
                                     {"quantity", "2"},
                                     {"unit_price", 5},
                                     {"purchase_price", 3},
                                     {"tax", 0.5},
                                     {"discount", 1},
                                     {"total", 9.5}},
                                    {{"product_id", 404}, {"name", "Gone"}, {"price", "4"}},
                                    {{"name", "No product"}},
                                    7});
    f.reply(kList, {{"sales_returns",
                     json::array({{{"id", 1}, {"items", lines}}, {{"id", 2}, {"sales_return_items", lines}}})}});
    pull();
    for (const QString &serverId : {u"1"_qs, u"2"_qs})
        EXPECT_EQ(f.column(u"SELECT i.product_id || '|' || i.product_name || '|' || i.quantity || '|' || "
                           "i.unit_price || '|' || i.purchase_price || '|' || i.tax || '|' || i.discount || '|' || "
                           "i.total FROM sales_return_items i JOIN sales_returns r ON r.id = i.sales_return_id "
                           "WHERE r.server_id = ? ORDER BY i.rowid"_qs,
                           {serverId}),
                  (QStringList{u"p3|Tea|2.0|5.0|3.0|0.5|1.0|9.5"_qs, u"|Gone|1.0|4.0|0.0|0.0|0.0|0.0"_qs,
                               u"|No product|1.0|0.0|0.0|0.0|0.0|0.0"_qs}))
            << serverId.toStdString();
}

// Record 10 finds by-key through K1 although the numbers differ, and its number OTHER replaces
// SR-1. Record 11 has no key and finds by-number through SR-2. Record 12 shares SR-3 with
// confirmed, but that row already belongs to server id 77, so 12 becomes a new row and the three
// local returns grow to four.
TEST_F(SalesReturnPullTest, claimsAnUnconfirmedReturnByKeyThenByNumberKeepingItsLinesAndVoucher)
{
    localReturn(u"by-key"_qs, u"SR-1"_qs, u"K1"_qs);
    localReturn(u"by-number"_qs, u"SR-2"_qs);
    localReturn(u"confirmed"_qs, u"SR-3"_qs, {}, u"77"_qs);
    // Must exist before the pull starts, since the messages checked below are written during it.
    LogCapture log;
    const json serverLines = json::array({{{"product_id", 3}, {"product_name", "server line"}}});
    f.reply(kList,
            {{"sales_returns",
              json::array({{{"id", 10}, {"return_number", "OTHER"}, {"idempotency_key", "K1"}, {"items", serverLines}},
                           {{"id", 11}, {"return_number", "SR-2"}, {"items", serverLines}},
                           {{"id", 12}, {"return_number", "SR-3"}, {"items", serverLines}},
                           {{"id", 77}, {"return_number", "SR-3"}, {"status", "approved"}, {"items", serverLines}}})}});
    pull();
    EXPECT_EQ(f.column(u"SELECT id || '=' || server_id || '|' || return_number || '|' || coalesce(voucher_id, '') "
                       "FROM sales_returns WHERE id IN ('by-key', 'by-number', 'confirmed') ORDER BY id"_qs),
              (QStringList{u"by-key=10|OTHER|voucher-1"_qs, u"by-number=11|SR-2|voucher-1"_qs,
                           u"confirmed=77|SR-3|voucher-1"_qs}));
    // A return matched by its server id still takes the server's status, even though its lines
    // stay as they were.
    EXPECT_EQ(of(u"status"_qs, u"77"_qs), u"approved"_qs);
    EXPECT_EQ(f.one(u"SELECT count(*) FROM sales_returns"_qs), u"4"_qs) << "12 takes a row of its own";
    EXPECT_EQ(f.column(u"SELECT sales_return_id FROM sales_return_items WHERE product_name = 'local line' "
                       "ORDER BY 1"_qs),
              (QStringList{u"by-key"_qs, u"by-number"_qs, u"confirmed"_qs}));
    // The one server line belongs to record 12, the only new row. Records 10, 11 and 77 carry
    // lines too, but theirs are not added to returns that already exist locally.
    EXPECT_EQ(f.one(u"SELECT count(*) FROM sales_return_items WHERE product_name = 'server line'"_qs), u"1"_qs);
    EXPECT_TRUE(log.contains(u"syncSalesReturns: reclaimed orphan by idempotency_key → server_id=10"_qs));
    EXPECT_TRUE(log.contains(u"syncSalesReturns: reclaimed orphan return_number=SR-2 → server_id=11"_qs));
}

TEST_F(SalesReturnPullTest, readsEveryPageAndMovesTheCursorToTheDeviceTimeAfterTheLast)
{
    json first = json::array();
    for (int i = 1; i <= 200; ++i)
        first.push_back({{"id", i}});
    json rest = json::array();
    for (int i = 201; i <= 230; ++i)
        rest.push_back({{"id", i}});
    LogCapture log;
    // The total arrives as text and must still count as a number: 200 rows of 230 call for a
    // second request, and the next 30 complete the walk.
    f.reply(kList, {{"sales_returns", first}, {"total", "230"}});
    f.reply(kList, {{"sales_returns", rest}, {"total", "230"}});
    pull();
    EXPECT_EQ(f.one(u"SELECT count(*) FROM sales_returns"_qs), u"230"_qs);
    // The offset parameter carries the page number, 1 then 2, not a count of rows to skip.
    EXPECT_EQ(f.sent(kList, u"offset"_qs), (QStringList{u"1"_qs, u"2"_qs}));
    EXPECT_EQ(cursor(), PullFixture::notedText());
    EXPECT_TRUE(log.contains(u"DataSync: synced 230 sales returns (delta=false)"_qs));
}

TEST_F(SalesReturnPullTest, aFailureOrAnHtmlPageLeavesTheCursorAndTheNextRunWritesNothingTwice)
{
    struct Case
    {
        const char *name;
        std::function<void(PullFixture &)> script;
        bool logged;
    };
    json page;
    page["sales_returns"] = json::array({{{"id", 1}}});
    // One record against a total of 400 makes the pull ask for another page, which is how the HTML
    // reply comes to be read mid-walk.
    page["total"] = 400;
    const std::vector<Case> cases{
        {"server error",
         [](PullFixture &p) {
             p.reply(kList, {{"message", "boom"}}, 500);
         },
         true},
        {"HTML page mid-walk",
         [page](PullFixture &p) {
             p.reply(kList, page);
             p.replyRaw(kList, "<html><body>maintenance</body></html>");
         },
         false},
    };
    for (const Case &c : cases) {
        // Resets the cursor for each case, so that an unchanged value afterwards is due to that
        // case alone.
        SyncTimestamps::touch(f.scope.preferences(), u"sales_returns"_qs, u"2026-01-01T00:00:00.000Z"_qs);
        LogCapture log;
        c.script(f);
        PullContext ctx = f.context();
        EXPECT_NO_THROW(await(EntityMappers::syncSalesReturns(ctx))) << c.name;
        EXPECT_EQ(cursor(), u"2026-01-01T00:00:00.000Z"_qs) << c.name;
        // Compares in both directions: the server error must log a failure, and the HTML page must
        // not.
        EXPECT_EQ(log.contains(u"DataSync: sales returns sync failed: "_qs), c.logged) << c.name;
    }
    // Sends id 1 again, the record already served by the first page of the HTML case. The count
    // must be 1, and this completed run is the one that moves the cursor.
    f.reply(kList, {{"sales_returns", json::array({{{"id", 1}}})}});
    pull();
    EXPECT_EQ(f.one(u"SELECT count(*) FROM sales_returns"_qs), u"1"_qs);
    EXPECT_EQ(cursor(), PullFixture::notedText());
}

} // namespace
