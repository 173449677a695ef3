/*
 * Drives the report repositories of a signed-in device against a loopback server and checks both
 * ends of each call: the requests the server recorded and the data or exception the caller got.
 * The fixture pauses the sync engine, signs in and seeds the tenant before each test; a test then
 * awaits a repository call and looks up what was sent through asked. Edits are followed by a
 * second read, and scripted replies stand in for a failing server.
 */
#include "features/reports/data/inventory_report_repository.h"
#include "features/reports/data/purchased_goods_repository.h"
#include "features/reports/data/sales_performance_repository.h"
#include "features/reports/data/sold_goods_repository.h"

#include "core/api/http_error.h"
#include "core/sync/sync_engine.h"
#include "features/reports/goods_report_fixture.h"
#include "loopback_server.h"
#include "test_clock.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

using json = nlohmann::ordered_json;

// Built in the machine's local zone, so the expected query dates are local calendar days; a
// conversion to UTC on the way could move them to a neighbouring day.
DateTime reportDayAt(int year, int month, int day, int hour)
{
    return DateTime::fromMSecs(QDateTime(QDate(year, month, day), QTime(hour, 0)).toMSecsSinceEpoch());
}

// A device signed in to the loopback tenant, its engine paused: what each report asks for and
// what the demo's server answers.
class GoodsReportRequestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine is paused before the sign-in. Requests of its own would upset the bare
        // request count that the line id test relies on.
        scope.appScope().syncEngine().pause();
        server.signInDemo(scope);
        GoodsReportFixture::seed(server.demoTenant().push);
    }

    // Takes the path without its /api/v1 prefix. The tests index the result in the order of their
    // calls.
    QList<RecordedRequest> asked(const QString &path) { return server.server().requestsTo(u"/api/v1"_qs + path); }

    template <class T> T &service() { return scope.appScope().service<T>(); }

    // Declared before the server, which takes a reference to it: members are built in this order
    // and destroyed in reverse, so the scope outlives the server.
    TestScope scope;
    LoopbackServer server{scope};
};

TEST_F(GoodsReportRequestsTest, EachReportAsksForItsDaysOnTheirCalendarDates)
{
    const DateTime from = reportDayAt(2026, 3, 1, 0);
    // Late in the evening on purpose: the query must still say 2026-03-31, with no hour and no
    // step to the next day.
    const DateTime to = reportDayAt(2026, 3, 31, 23);
    (void)await(service<SoldGoodsRepository>().getSoldGoods(from, to));
    (void)await(service<SoldGoodsRepository>().getSoldGoods(std::nullopt, std::nullopt));
    (void)await(service<PurchasedGoodsRepository>().getPurchasedGoods(from, std::nullopt));
    (void)await(service<SalesPerformanceRepository>().getSalesPerformance(from, to, u"asc"_qs));
    (void)await(service<InventoryReportRepository>().getInventoryReport(u"low"_qs));
    (void)await(service<InventoryReportRepository>().getInventoryReport(QString()));

    const QList<RecordedRequest> sold = asked(SoldGoodsRepository::reportPath);
    ASSERT_EQ(sold.size(), 2);
    EXPECT_EQ(sold[0].query, u"from=2026-03-01&to=2026-03-31"_qs);
    // Without bounds the query is empty, not a pair of blank parameters; the purchased goods call
    // below drops just the missing end.
    EXPECT_EQ(sold[1].query, u""_qs);
    const QList<RecordedRequest> bought = asked(PurchasedGoodsRepository::reportPath);
    ASSERT_EQ(bought.size(), 1);
    EXPECT_EQ(bought[0].query, u"from=2026-03-01"_qs);
    const QList<RecordedRequest> ranked = asked(SalesPerformanceRepository::reportPath);
    ASSERT_EQ(ranked.size(), 1);
    EXPECT_EQ(ranked[0].query, u"from=2026-03-01&to=2026-03-31&sort=asc"_qs);
    const QList<RecordedRequest> stock = asked(u"/report/inventory"_qs);
    ASSERT_EQ(stock.size(), 2);
    EXPECT_EQ(stock[0].query, u"status=low"_qs);
    // An empty status means no filter and is left out of the query.
    EXPECT_EQ(stock[1].query, u""_qs);
    for (const auto &request : {sold[0], bought[0], ranked[0], stock[0]})
        EXPECT_EQ(request.method, "GET");
}

TEST_F(GoodsReportRequestsTest, APendingLineIsEditedOnTheServerAndARefusalReachesTheCaller)
{
    SoldGoodsRepository &sold = service<SoldGoodsRepository>();
    const SoldGoodsData before = await(sold.getSoldGoods(std::nullopt, std::nullopt));
    // One pending and one finished line are picked from the seeded data by status, so the test
    // does not depend on their position.
    const auto pending = std::find_if(before.items.begin(), before.items.end(), [](const SoldGoodsItem &i) { return i.isPending(); });
    const auto done = std::find_if(before.items.begin(), before.items.end(), [](const SoldGoodsItem &i) { return !i.isPending(); });
    ASSERT_NE(pending, before.items.end());
    ASSERT_NE(done, before.items.end());
    ASSERT_TRUE(pending->canEdit());

    await(sold.editLine(pending->id, 7.0));
    const QList<RecordedRequest> patched = asked(u"/report/sold-goods/"_qs + pending->id + u"/line"_qs);
    ASSERT_EQ(patched.size(), 1);
    EXPECT_EQ(patched[0].method, "PATCH");
    // The quantity travels as a double, so 7 is written as 7.0, and the line id is in the path,
    // not in the body.
    EXPECT_EQ(patched[0].body, QByteArray(R"({"quantity":7.0})"));
    // Read again from the server, because the edit itself returns nothing that is checked here;
    // the line is found by its id.
    const SoldGoodsData after = await(sold.getSoldGoods(std::nullopt, std::nullopt));
    const auto edited = std::find_if(after.items.begin(), after.items.end(), [&](const SoldGoodsItem &i) { return i.id == pending->id; });
    ASSERT_NE(edited, after.items.end());
    EXPECT_DOUBLE_EQ(edited->quantity, 7.0);

    try {
        // The call has to throw: reaching FAIL means the edit was accepted. Just HttpError is
        // caught, so another kind of exception fails the test too.
        await(sold.editLine(done->id, 2.0));
        FAIL() << "a completed order's line was edited";
    } catch (const HttpError &e) {
        EXPECT_EQ(e.statusCode(), 422);
    }

    PurchasedGoodsRepository &bought = service<PurchasedGoodsRepository>();
    const PurchasedGoodsData lines = await(bought.getPurchasedGoods(std::nullopt, std::nullopt));
    const auto draft = std::find_if(lines.items.begin(), lines.items.end(), [](const PurchasedGoodsItem &i) { return i.isDraft(); });
    ASSERT_NE(draft, lines.items.end());
    await(bought.editLine(draft->id, 3.0, 0.5));
    const QList<RecordedRequest> priced = asked(u"/report/purchased-goods/"_qs + draft->id + u"/line"_qs);
    ASSERT_EQ(priced.size(), 1);
    // A purchased line sends both values, quantity first; the comparison is on bytes, so the order
    // of the keys counts.
    EXPECT_EQ(priced[0].body, QByteArray(R"({"quantity":3.0,"unit_price":0.5})"));
}

// A line id the server sent is outside input: one that is no plain id never reaches a path.
TEST_F(GoodsReportRequestsTest, ALineIdThatIsNoPlainIdIsNeverSent)
{
    // Each id would bend the request path: an empty segment, a climb to another route, an extra
    // segment, a query, a percent sign or a space.
    for (const QString &id : {u""_qs, u"../orders/1"_qs, u"1/2"_qs, u"1?x=2"_qs, u"%LOCAL_abc%"_qs, u"12 3"_qs}) {
        SCOPED_TRACE(id.toStdString());
        SoldGoodsItem sold;
        sold.id = id;
        EXPECT_FALSE(sold.canEdit());
        PurchasedGoodsItem bought;
        bought.id = id;
        EXPECT_FALSE(bought.canEdit());
        // Counts requests to every path, since a bad id could land on a path that a lookup by the
        // proper one would miss.
        const qsizetype sent = server.server().requests().size();
        // std::invalid_argument rather than HttpError shows that the refusal happens in the
        // client, before anything is sent.
        EXPECT_THROW(await(service<SoldGoodsRepository>().editLine(id, 1.0)), std::invalid_argument);
        EXPECT_THROW(await(service<PurchasedGoodsRepository>().editLine(id, 1.0, 1.0)), std::invalid_argument);
        EXPECT_EQ(server.server().requests().size(), sent);
    }
}

TEST_F(GoodsReportRequestsTest, FailuresOfTheServerReachTheCaller)
{
    struct Case
    {
        const char *name;
        ScriptedReply reply;
    };
    const QString path = u"/api/v1"_qs + SoldGoodsRepository::reportPath;
    // Starts as an ordinary empty reply and is then turned into a closed connection, which the
    // read's second attempt has to meet as well.
    ScriptedReply dropped = ScriptedReply::raw(path, 200, {});
    dropped.kind = ScriptedReply::Kind::closeConnection;
    // The client tries a dropped read once more.
    dropped.times = -1;
    // Four stages at which a read can fail: the status, the decoding, the shape of decoded JSON,
    // and no reply at all.
    const Case cases[] = {
        {"a server fault", ScriptedReply::json(path, 500, json{{"message", "boom"}})},
        {"not JSON", ScriptedReply::raw(path, 200, "<html>")},
        {"a list", ScriptedReply::json(path, 200, json::array())},
        {"a dropped connection", dropped},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.server().script(c.reply);
        // The exception types differ from case to case, so any will do. The check is not fatal,
        // which lets the script be cleared before the next case even after a failure.
        EXPECT_ANY_THROW(await(service<SoldGoodsRepository>().getSoldGoods(std::nullopt, std::nullopt)));
        server.server().clearScripts();
    }
}

} // namespace
