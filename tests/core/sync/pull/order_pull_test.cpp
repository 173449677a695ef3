/*
 * Drives the order pull with scripted replies over a database that holds one contact, one product
 * and one variant. The first tests fix how each key of an order and its lines becomes a column.
 * The next ones cover claiming, where a server order is joined to a sale the device recorded but
 * never had confirmed, instead of being stored twice. The rest cover paging, the cursor, removal
 * after a complete full pull, references read from the tables, and errors. Whether a cursor is
 * stored decides between a delta and a full pull, so tests set or clear it first.
 */
#include "core/auth/log_capture.h"
#include "core/sync/pull/entity_mappers.h"
#include "core/sync/pull/order_pull.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <QDateTime>

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

const QString kOrderPullList = u"/order/list"_qs;

// Unix seconds of a UTC time on the day the sales of these tests are made.
qint64 at(int hour, int minute)
{
    // Fixed to UTC, so the seconds do not depend on the time zone of the machine. The result names
    // the same moment as iso with the same arguments, which lets a local sale and a server order
    // be placed a known distance apart.
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
}
std::string iso(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// Keys in extra are added, or replace the three basic ones when they have the same name.
json order(int id, double total, const std::string &date, json extra = json::object())
{
    json o = {{"id", id}, {"order_total", total}, {"order_date", date}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o[it.key()] = it.value();
    return o;
}

class OrderPullTest : public ::testing::Test
{
protected:
    // Contact 7, product 3 and variant 5 are the references an order can resolve. Ids such as 99
    // and 404 are used below because nothing here matches them. The variant's name, Red, reappears
    // in the names of order lines.
    void SetUp() override
    {
        await(f.db().transaction([](SqlConnection &c) {
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, u"c7"_qs}, {u"server_id"_qs, u"7"_qs}});
            TableRows::insertRow(c, u"products"_qs, {{u"id"_qs, u"p3"_qs}, {u"server_id"_qs, u"3"_qs}});
            TableRows::insertRow(c, u"product_variants"_qs,
                                 {{u"id"_qs, u"v5"_qs},
                                  {u"server_id"_qs, u"5"_qs},
                                  {u"product_id"_qs, u"p3"_qs},
                                  {u"name"_qs, u"Red"_qs}});
        }));
    }
    EntityPull::Outcome pull()
    {
        PullContext ctx = f.context();
        return await(OrderPull::run(ctx, f.clock()));
    }
    std::optional<QString> cursor() { return SyncTimestamps::get(f.scope.preferences(), u"orders"_qs); }
    // With a cursor stored, the next pull is a delta and removes nothing. Clearing it brings a
    // full pull.
    void setCursor(const QString &text) { SyncTimestamps::touch(f.scope.preferences(), u"orders"_qs, text); }
    // An order the device recorded whose post the server never confirmed.
    void localSale(const QString &id, double amount, qint64 created, const QString &key = {}, bool rejected = false)
    {
        // No server_id is written, which is what marks the sale as unconfirmed. An empty key is
        // stored as NULL, not as empty text, and a refused sale just needs some value in
        // rejected_at.
        f.exec(u"INSERT INTO orders (id, order_amount, created_at, idempotency_key, rejected_at) "
               "VALUES (?, ?, ?, ?, ?)"_qs,
               {id, amount, created, key.isEmpty() ? SqlValue() : SqlValue(key),
                rejected ? SqlValue(qint64(1)) : SqlValue()});
        // The text "local line" lets a test see whether the server's lines have replaced the
        // device's own.
        f.exec(u"INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price) "
               "VALUES (?, ?, 'p3', 'local line', 1, 1)"_qs,
               {id + u"-line"_qs, id});
    }
    // The expression is placed into the SQL as it is, so a case can ask for a joined string or a
    // comparison as well as for a single column.
    QString of(const QString &expression, const QString &serverId)
    {
        return f.one(u"SELECT "_qs + expression + u" FROM orders WHERE server_id = ?"_qs, {serverId});
    }

    PullFixture f;
};

TEST_F(OrderPullTest, readsEachKeyOfAnOrderAsItsColumn)
{
    struct Case
    {
        const char *name;
        json record;
        QString expression;
        QString expected;
    };
    // Several columns have a second source, used when the first is missing or unreadable:
    // order_total "n/a" gives way to an order_amount of 8. In the same way discount comes before
    // order_extra_discount, the paid amount before collected_cash, and order_date before
    // created_at, with the present time as the last resort. A customer the device does not hold
    // leaves NULL. Amounts are stored as reals, so 50 is read back as 50.0.
    const std::vector<Case> cases{
        {"total as text", {{"order_total", "125.50"}}, u"order_amount"_qs, u"125.5"_qs},
        {"amount without total", {{"order_amount", 50}}, u"order_amount"_qs, u"50.0"_qs},
        {"total not a number, amount used",
         {{"order_total", "n/a"}, {"order_amount", 8}},
         u"order_amount"_qs,
         u"8.0"_qs},
        {"defaults", json::object(),
         u"order_amount || '|' || total_tax || '|' || order_status || '|' || return_status || '|' || "
         "payment_method || '|' || source || '|' || paid_amount || '|' || coalesce(coupon_code, 'NULL') || '|' || "
         "synced"_qs,
         u"0.0|0.0|completed|none|cash|pos|0.0|NULL|1"_qs},
        {"given values",
         {{"order_tax", 2},
          {"order_status", "refunded"},
          {"return_status", "partial"},
          {"payment_method", "card"},
          {"source", "web"},
          {"coupon_code", "SAVE"},
          {"order_coupon_discount_amount", "1.5"}},
         u"total_tax || order_status || return_status || payment_method || source || coupon_code || "
         "coupon_discount"_qs,
         u"2.0refundedpartialcardwebSAVE1.5"_qs},
        {"discount, else extra discount", {{"order_extra_discount", 3}}, u"total_discount"_qs, u"3.0"_qs},
        {"discount first", {{"discount", 4}, {"order_extra_discount", 3}}, u"total_discount"_qs, u"4.0"_qs},
        {"paid, else collected cash", {{"collected_cash", "20"}}, u"paid_amount"_qs, u"20.0"_qs},
        {"known customer", {{"customer", {{"id", 7}}}}, u"coalesce(customer_id, 'NULL')"_qs, u"c7"_qs},
        {"unknown customer", {{"customer", {{"id", 99}}}}, u"coalesce(customer_id, 'NULL')"_qs, u"NULL"_qs},
        {"customer without id", {{"customer", {{"name", "x"}}}}, u"coalesce(customer_id, 'NULL')"_qs, u"NULL"_qs},
        {"returned at", {{"returned_at", iso(12, 0)}}, u"returned_at"_qs, QString::number(at(12, 0))},
        {"returned at unreadable", {{"returned_at", "soon"}}, u"coalesce(returned_at, 'NULL')"_qs, u"NULL"_qs},
        {"order date", {{"order_date", iso(10, 0)}}, u"created_at"_qs, QString::number(at(10, 0))},
        {"created at when no order date", {{"created_at", iso(9, 0)}}, u"created_at"_qs, QString::number(at(9, 0))},
        {"no date: now", {{"order_date", "garbage"}}, u"created_at > 1700000000"_qs, u"1"_qs},
    };
    json list = json::array();
    for (size_t i = 0; i < cases.size(); ++i) {
        json record = cases[i].record;
        // The id follows the position, case 0 becoming order 1, so all cases travel in one reply
        // and each row can be found again.
        record["id"] = int(i + 1);
        list.push_back(record);
    }
    list.push_back(17);      // not an object
    list.push_back("order"); // nor this
    f.reply(kOrderPullList, {{"orders", list}});
    pull();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(of(cases[i].expression, QString::number(i + 1)), cases[i].expected) << cases[i].name;
    // The number and the text at the end of the list were skipped without stopping the records
    // before them.
    EXPECT_EQ(f.one(u"SELECT count(*) FROM orders"_qs), QString::number(cases.size()));
}

TEST_F(OrderPullTest, readsEachKeyOfALineAsItsColumn)
{
    // In the first line base_price 10 wins over price 9, and the variant's name is joined on to
    // give "Shirt - Red". In the second, an empty product_name stays empty and gets no variant
    // name; price, purchase_price, base_tax and base_discount step in for the missing keys. An
    // unknown product leaves empty text but an unknown variant leaves NULL. A missing quantity
    // counts as 1.
    const json details = json::array({
        {{"name", "Shirt"},
         {"product_id", 3},
         {"variant_id", 5},
         {"quantity", "2"},
         {"base_price", 10},
         {"price", 9},
         {"cost_price", 6},
         {"total_tax", 1.5},
         {"total_discount", 0.5}},
        {{"product_name", ""},
         {"product_id", 3},
         {"variant_id", 5},
         {"price", 9},
         {"purchase_price", 4},
         {"base_tax", 2},
         {"base_discount", 1}},
        {{"name", "Ghost"}, {"product_id", 404}, {"variant_id", 404}},
        {{"name", "Plain"}},
        "not a line",
    });
    f.reply(kOrderPullList, {{"orders", json::array({order(1, 20, iso(10, 0), {{"order_details", details}})})}});
    pull();
    // Ordering by rowid returns the lines as they were inserted, which has to be the order of the
    // record. The text entry adds no fifth row.
    EXPECT_EQ(f.column(u"SELECT product_name || '|' || product_id || '|' || coalesce(variant_id, 'NULL') || '|' || "
                       "quantity || '|' || price || '|' || purchase_price || '|' || tax || '|' || discount "
                       "FROM order_items ORDER BY rowid"_qs),
              (QStringList{u"Shirt - Red|p3|v5|2.0|10.0|6.0|1.5|0.5"_qs, u"|p3|v5|1.0|9.0|4.0|2.0|1.0"_qs,
                           u"Ghost||NULL|1.0|0.0|0.0|0.0|0.0"_qs, u"Plain||NULL|1.0|0.0|0.0|0.0|0.0"_qs}));
}

TEST_F(OrderPullTest, claimsAnUnconfirmedSaleByItsKeyOrByAmountAndTime)
{
    struct Local
    {
        const char *id;
        double amount;
        qint64 created;
        const char *key;
        bool rejected;
    };
    struct Case
    {
        const char *name;
        std::vector<Local> local;
        json orders;
        // local id -> server id it ends with ("" for none), in local id order
        QStringList claims;
        // Local sales plus the server orders that claimed none of them. The refused sale stays and
        // both server orders are added beside it, which makes 3.
        int ordersAfter;
    };
    // Without a key, the amounts must be equal and the times less than 3600 seconds apart: 10:20
    // against 10:00 is 1200 and matches, 11:00 is exactly 3600 and does not. With two candidates
    // the nearer wins, so the order of 10:30 takes b from 10:40, ten minutes away, and leaves a
    // for the order of 10:05. A key on the server order decides alone: K1 claims despite another
    // amount and hour, while K9, which no local sale holds, rules out a match by amount.
    const std::vector<Case> cases{
        {"amount as text within the hour",
         {{"a", 125.5, at(10, 0), nullptr, false}},
         json::array({{{"id", 1}, {"order_total", "125.50"}, {"order_date", iso(10, 20)}}}),
         {u"a=1"_qs},
         1},
        {"exactly an hour later is another sale",
         {{"a", 125.5, at(10, 0), nullptr, false}},
         json::array({order(1, 125.5, iso(11, 0))}),
         {u"a="_qs},
         2},
        {"the nearest in time, each once",
         {{"a", 30, at(10, 0), nullptr, false}, {"b", 30, at(10, 40), nullptr, false}},
         json::array({order(1, 30, iso(10, 30)), order(2, 30, iso(10, 5))}),
         {u"a=2"_qs, u"b=1"_qs},
         2},
        {"another amount is not it",
         {{"a", 30, at(10, 0), nullptr, false}},
         json::array({order(1, 30.01, iso(10, 0))}),
         {u"a="_qs},
         2},
        {"the key names the sale, not the first of that amount",
         {{"a", 10, at(10, 0), "K1", false}, {"b", 10, at(10, 0), "K2", false}},
         json::array({order(1, 10, iso(10, 0), {{"idempotency_key", "K2"}})}),
         {u"a="_qs, u"b=1"_qs},
         2},
        {"the key wins over a different amount and time",
         {{"a", 10, at(10, 0), "K1", false}},
         json::array({order(1, 99, iso(15, 0), {{"idempotency_key", "K1"}})}),
         {u"a=1"_qs},
         1},
        {"another till's sale of the same amount and time",
         {{"a", 10, at(10, 0), "K1", false}},
         json::array({order(1, 10, iso(10, 0), {{"idempotency_key", "K9"}})}),
         {u"a="_qs},
         2},
        {"a refused sale is never claimed",
         {{"a", 10, at(10, 0), "K1", true}},
         json::array({order(1, 10, iso(10, 0)), order(2, 10, iso(10, 0), {{"idempotency_key", "K1"}})}),
         {u"a="_qs},
         3},
    };
    for (const Case &c : cases) {
        // The cases share one database. Lines are deleted before the orders they belong to, and
        // the cursor is cleared so that each case begins with a full pull.
        f.exec(u"DELETE FROM order_items"_qs);
        f.exec(u"DELETE FROM orders"_qs);
        SyncTimestamps::clear(f.scope.preferences(), u"orders"_qs);
        for (const Local &l : c.local)
            localSale(QLatin1String(l.id), l.amount, l.created, l.key ? QLatin1String(l.key) : QString(), l.rejected);
        f.reply(kOrderPullList, {{"orders", c.orders}});
        pull();
        // Looking for a and b leaves out rows the pull created under ids of its own. A claimed
        // sale keeps its local id and gains a server id, so "a=" means it is still unclaimed.
        EXPECT_EQ(f.column(u"SELECT id || '=' || coalesce(server_id, '') FROM orders WHERE id IN "
                           "('a', 'b') ORDER BY id"_qs),
                  c.claims)
            << c.name;
        EXPECT_EQ(f.one(u"SELECT count(*) FROM orders"_qs), QString::number(c.ordersAfter)) << c.name;
    }
}

TEST_F(OrderPullTest, aClaimedSaleTakesTheServerValuesAndLinesButKeepsItsIdAndTime)
{
    // The server dates this order twenty minutes later, close enough for a claim by amount. It
    // also makes the two times differ, so the check can tell which one was kept.
    localSale(u"mine"_qs, 125.5, at(10, 0));
    LogCapture log;
    f.reply(
        kOrderPullList,
        {{"orders", json::array({order(
                        1, 125.5, iso(10, 20),
                        {{"payment_method", "card"},
                         {"order_details", json::array({{{"name", "Tea"}, {"product_id", 3}, {"quantity", 2}}})}})})}});
    pull();
    EXPECT_EQ(f.one(u"SELECT id || '|' || server_id || '|' || created_at || '|' || payment_method || '|' || synced "
                    "FROM orders"_qs),
              u"mine|1|"_qs + QString::number(at(10, 0)) + u"|card|1"_qs);
    // The line the device had stored is gone. Tea alone remains, attached to the local id of the
    // order.
    EXPECT_EQ(f.column(u"SELECT order_id || ':' || product_name || ':' || quantity FROM order_items"_qs),
              QStringList{u"mine:Tea:2.0"_qs});
    EXPECT_TRUE(log.contains(u"syncOrders: claimed orders by amount mine → server_id=1"_qs));
}

TEST_F(OrderPullTest, linesAreReplacedOnlyWhenTheRecordListsThem)
{
    f.reply(kOrderPullList,
            {{"orders", json::array({order(1, 5, iso(10, 0), {{"order_details", json::array({{{"name", "A"}}})}}),
                                     order(2, 5, iso(10, 0), {{"order_details", json::array({{{"name", "B"}}})}})})}});
    pull();
    // An empty list states that order 1 has no lines, so A is deleted. The text "none" is not a
    // list and says nothing about lines, so order 2 keeps B.
    f.reply(kOrderPullList, {{"orders", json::array({order(1, 5, iso(10, 0), {{"order_details", json::array()}}),
                                                     order(2, 5, iso(10, 0), {{"order_details", "none"}})})}});
    pull();
    EXPECT_EQ(f.column(u"SELECT o.server_id || ':' || i.product_name FROM order_items i JOIN orders o ON "
                       "o.id = i.order_id"_qs),
              QStringList{u"2:B"_qs});
}

TEST_F(OrderPullTest, walksEveryPageAndMovesTheCursorOnlyAfterACompleteListing)
{
    // Two hundred orders are exactly one page, the limit checked further down. The first page
    // holds ids 1 to 200 and the second 201 to 400, all with the same change time.
    json fullPage = json::array();
    json secondPage = json::array();
    for (int i = 1; i <= 200; ++i) {
        fullPage.push_back(order(i, 1, iso(10, 0), {{"updated_at", "2026-03-01T10:00:00Z"}}));
        secondPage.push_back(order(200 + i, 1, iso(10, 0), {{"updated_at", "2026-03-01T10:00:00Z"}}));
    }
    struct Case
    {
        const char *name;
        std::optional<QString> startCursor;
        std::vector<QByteArray> pages;
        QStringList offsets;
        std::optional<QString> cursor;
    };
    // Pages are kept as raw bytes so that JSON and HTML replies can stand in the same list.
    const auto body = [](const json &j) { return QByteArray::fromStdString(j.dump()); };
    // The newest change time is neither first nor last, and one entry is written in another form.
    // The third order has no updated_at at all. A pull that kept the last value it saw would end
    // on the wrong cursor.
    const json changed = json::array({order(1, 1, iso(10, 0), {{"updated_at", "2026-03-02 08:00:00"}}),
                                      order(2, 1, iso(10, 0), {{"updated_at", "2026-03-05T00:00:00Z"}}),
                                      order(3, 1, "2026-03-04T00:00:00Z")});
    // A total of 401 at 200 a page needs three requests, and it may arrive as text. Without a
    // total, a full page leads to one more request, and an empty page ends the walk. The cursor
    // becomes the newest change time listed. When nothing is listed, a delta keeps the cursor it
    // had and a first pull takes the device's time. HTML at any point makes the listing
    // incomplete, so the cursor stays as it was, even though the page before it was good.
    const std::vector<Case> cases{
        {"a total of 401 asks three pages",
         std::nullopt,
         {body({{"orders", fullPage}, {"total", 401}}), body({{"orders", secondPage}, {"total", "401"}}),
          body({{"orders", json::array({order(900, 1, iso(10, 0))})}, {"total", 401}})},
         {u"1"_qs, u"2"_qs, u"3"_qs},
         u"2026-03-01T10:00:00Z"_qs},
        {"without a total, a full page asks the next",
         std::nullopt,
         {body({{"orders", fullPage}}), body({{"orders", json::array()}})},
         {u"1"_qs, u"2"_qs},
         u"2026-03-01T10:00:00Z"_qs},
        {"the newest change time, as the server wrote it",
         u"2026-01-01T00:00:00Z"_qs,
         {body({{"orders", changed}})},
         {u"1"_qs},
         u"2026-03-05T00:00:00Z"_qs},
        {"a delta that lists nothing keeps its cursor",
         u"2026-01-01T00:00:00Z"_qs,
         {body({{"orders", json::array()}})},
         {u"1"_qs},
         u"2026-01-01T00:00:00Z"_qs},
        {"a first pull that lists nothing starts at the device time",
         std::nullopt,
         {body({{"orders", json::array()}})},
         {u"1"_qs},
         PullFixture::notedText()},
        {"an HTML page mid-walk leaves the cursor",
         u"2026-01-01T00:00:00Z"_qs,
         {body({{"orders", fullPage}, {"total", 400}}), QByteArray("<html><body>502 Bad Gateway</body></html>")},
         {u"1"_qs, u"2"_qs},
         u"2026-01-01T00:00:00Z"_qs},
        {"a first reply that is HTML moves nothing", std::nullopt, {QByteArray("<html/>")}, {u"1"_qs}, std::nullopt},
    };
    for (const Case &c : cases) {
        SyncTimestamps::clear(f.scope.preferences(), u"orders"_qs);
        if (c.startCursor)
            setCursor(*c.startCursor);
        // The request record would otherwise still hold the offsets of earlier cases.
        f.server().clearRequests();
        for (const QByteArray &page : c.pages)
            f.replyRaw(kOrderPullList, page);
        pull();
        EXPECT_EQ(f.sent(kOrderPullList, u"offset"_qs), c.offsets) << c.name;
        // value(0) returns an empty string when no request was sent, so the check fails cleanly
        // instead of reading past the end of the list.
        EXPECT_EQ(f.sent(kOrderPullList, u"limit"_qs).value(0), u"200"_qs) << c.name;
        EXPECT_EQ(cursor(), c.cursor) << c.name;
    }
    // The first case stored 401 orders, and the full listing of 1 to 200 in the second removes the
    // surplus. Those same 200 come again in the HTML case and must update their rows, not add to
    // them.
    EXPECT_EQ(f.one(u"SELECT count(*) FROM orders"_qs), u"200"_qs) << "what came was written once";
}

TEST_F(OrderPullTest, aCompleteFullPullRemovesTheOrdersTheServerNoLongerLists)
{
    f.reply(kOrderPullList,
            {{"orders", json::array({order(1, 5, iso(10, 0), {{"order_details", json::array({{{"name", "A"}}})}}),
                                     order(2, 5, iso(10, 0)), order(3, 5, iso(10, 0))})}});
    pull();
    // Its amount matches no server order here, so it cannot be claimed. It stays without a server
    // id to the end of the test, and no sweep may touch it.
    localSale(u"unsent"_qs, 7, at(9, 0));

    // A delta never removes.
    setCursor(u"2026-01-01T00:00:00Z"_qs);
    f.reply(kOrderPullList, {{"orders", json::array()}});
    EXPECT_EQ(pull().removed, 0);

    // A full pull that ends on an HTML page does not either.
    SyncTimestamps::clear(f.scope.preferences(), u"orders"_qs);
    json page;
    page["orders"] = json::array({order(2, 5, iso(10, 0))});
    // A total of 400 makes the pull ask for a second page, where it meets the HTML. Orders 1 and 3
    // have not been listed by then, but an unfinished walk is no proof that the server dropped
    // them.
    page["total"] = 400;
    f.reply(kOrderPullList, page);
    f.replyRaw(kOrderPullList, "<html/>");
    EXPECT_EQ(pull().removed, 0);

    // A complete one does; an order named by "order_id" alone is listed too.
    SyncTimestamps::clear(f.scope.preferences(), u"orders"_qs);
    // Orders 2 and 3 are named and order 1 is not, so exactly one is removed. If order_id were not
    // accepted as an id, order 3 would be swept as well.
    f.reply(kOrderPullList,
            {{"orders", json::array({order(2, 5, iso(10, 0)),
                                     {{"order_id", 3}, {"order_total", 5}, {"order_date", iso(10, 0)}}})}});
    EXPECT_EQ(pull().removed, 1);
    EXPECT_EQ(f.column(u"SELECT coalesce(server_id, id) FROM orders ORDER BY 1"_qs),
              (QStringList{u"2"_qs, u"3"_qs, u"unsent"_qs}));
    // The line of order 1 went with it. What is left is the line of the local sale, since orders 2
    // and 3 never had any.
    EXPECT_EQ(f.column(u"SELECT order_id FROM order_items"_qs), QStringList{u"unsent"_qs});
}

TEST_F(OrderPullTest, aSingleOrderPullAfterAFullPullEmptiedTheMapsReadsTheReferencesFromTheTables)
{
    // A pair that matches no row in the tables. Emptying the maps takes it away, along with
    // anything else that could answer a lookup from memory.
    f.maps.contacts.insert(u"8"_qs, u"stale"_qs);
    f.maps.clearForFullPull();
    // With this map empty too, both the id v5 and the name Red have to come from product_variants.
    f.maps.variants.clear();
    // Customer and product ids are sent as text and the variant as a number. Both forms must lead
    // to the same stored rows.
    f.reply(kOrderPullList,
            {{"orders",
              json::array({order(
                  1, 5, iso(10, 0),
                  {{"customer", {{"id", "7"}}},
                   {"order_details", json::array({{{"name", "Shirt"}, {"product_id", "3"}, {"variant_id", 5}}})}})})}});
    PullContext ctx = f.context();
    await(EntityMappers::syncOrders(ctx));
    EXPECT_EQ(of(u"customer_id"_qs, u"1"_qs), u"c7"_qs);
    EXPECT_EQ(f.one(u"SELECT product_id || '|' || variant_id || '|' || product_name FROM order_items"_qs),
              u"p3|v5|Shirt - Red"_qs);
}

TEST_F(OrderPullTest, aFailedRequestReachesTheCallerWithTheCursorKept)
{
    setCursor(u"2026-01-01T00:00:00Z"_qs);
    f.reply(kOrderPullList, {{"message", "down"}}, 500);
    PullContext ctx = f.context();
    // Unlike the register pulls, which report a failed request and return normally, this one lets
    // the error through to its caller. The kept cursor means the next pull asks again from the
    // same point.
    EXPECT_ANY_THROW(await(EntityMappers::syncOrders(ctx)));
    EXPECT_EQ(cursor(), u"2026-01-01T00:00:00Z"_qs);
}

} // namespace
