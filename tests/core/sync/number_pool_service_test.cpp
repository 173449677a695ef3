/*
 * Exercises NumberPoolService, which reserves ranges of document numbers from the server, keeps
 * them in number_pools and issues from them without a connection. Each issued number is also
 * written to number_pool_audit, and a new range is checked against the numbers already issued. The
 * fixture joins a loopback server, a scope database and a clock the tests can move, so they can
 * take the server away, let ranges expire or plant rows by hand. Two tests stand apart: one covers
 * NumberFormat alone, the other the reserve endpoint of the loopback server that the rest depend
 * on.
 */
#include "core/sync/number_pool_service.h"

#include "core/api/http_client.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/log_capture.h"
#include "core/db/app_database.h"
#include "core/sync/number_format.h"
#include "loopback_server.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSet>
#include <QTcpServer>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

const QString reservePath = u"/api/v1/number-pool/reserve"_qs;

std::string iso(qint64 msecs)
{
    // UTC with milliseconds, so an expiry written into a reply reads back as the same instant.
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

// A minimal reply without expires_at or format, so the service falls back to its default validity
// and to "{n}".
json range(qint64 start, qint64 end)
{
    return json{{"reservation_id", "r-" + std::to_string(start)}, {"reserved_range", {{"start", start}, {"end", end}}}};
}

// A port nothing listens on: taken from the system, then let go.
// The connection is dropped every time (the network layer resends once on a kept-alive
// connection, so once would not be enough).
ScriptedReply dropped(ScriptedReply::Kind kind)
{
    // The body would grant 1 to 50 if it arrived whole, so a pool that stays empty is due to the
    // connection and not to the content.
    ScriptedReply r = ScriptedReply::raw(reservePath, 200, "{\"reserved_range\":{\"start\":1,\"end\":50}}");
    r.kind = kind;
    r.times = -1;
    return r;
}

// Members are built in the order declared at the end of the class: the server and the pool both
// use the scope, so it must stay first.
class NumberPoolTest : public ::testing::Test
{
protected:
    NumberPoolTest()
    {
        // Near the server's own clock, whose ranges expire a month after they are granted.
        scope.clock().set(DateTime::now());
        loopback.signInDemo(scope);
    }

    QString number(const QString &entity, const QString &tag = u"tag"_qs)
    {
        // Runs one request to its end. Tests that need several requests in flight call the pool
        // directly and keep the tasks.
        return await(pool.getNumberAndTag(entity, tag));
    }
    // The scope's clock and not the system's, in milliseconds, as the pool tables store it.
    qint64 now() { return scope.clock().now().toMSecs(); }
    // The signed-in tenant's host stops answering; the token stays.
    void goOffline()
    {
        // The token is copied before setAuth replaces the state. Passing it on unchanged is what
        // lets goOnline return to the same sign-in later.
        const QString token = scope.appScope().authNotifier().state().token.value_or(QString());
        await(scope.appScope().authNotifier().setAuth(
            u"demo.localhost:"_qs + QString::number(LoopbackServer::refusedPort()), token));
    }
    void goOnline()
    {
        const QString token = scope.appScope().authNotifier().state().token.value_or(QString());
        await(scope.appScope().authNotifier().setAuth(loopback.demoDomain(), token));
    }
    // Taken from the test clock, because the expected prefixes contain the year in which the pool
    // issues.
    int year() { return QDateTime::fromMSecsSinceEpoch(now()).date().year(); }
    ServerTenant &tenant() { return *loopback.server().state().tenant(loopback.demo().subdomain); }
    QList<RecordedRequest> reserves() { return loopback.server().requestsTo(reservePath); }
    void script(const json &reply, int status = 200)
    {
        loopback.server().script(ScriptedReply::json(reservePath, status, reply));
    }
    SqlRows rows(const QString &sql, SqlArgs args = {})
    {
        return await(scope.database().rawSelect(sql, std::move(args)));
    }
    qint64 count(const QString &table) { return rows(u"SELECT COUNT(*) AS n FROM "_qs + table).front().integer(u"n"); }
    // Plants an unused range straight into the table, with no server involved. The row id joins
    // entity and start, for example "order1", so two planted ranges of one entity need different
    // starts.
    void addRange(const QString &entity, qint64 start, qint64 end, qint64 reservedAt, qint64 expiresAt,
                  const QString &format = u"{n}"_qs)
    {
        await(scope.database().rawExecute(
            u"INSERT INTO number_pools (id, entity, range_start, range_end, next_unused, format, reserved_at, "
            "expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_qs,
            {entity + QString::number(start), entity, start, end, start, format, reservedAt, expiresAt}));
    }
    // Records n as already issued without touching number_pools, which lets the audit and a range
    // disagree on purpose.
    void addIssued(const QString &entity, qint64 n)
    {
        await(scope.database().rawExecute(
            u"INSERT INTO number_pool_audit (id, entity, number, formatted, issued_at) VALUES (?, ?, ?, ?, ?)"_qs,
            {entity + u'-' + QString::number(n), entity, n, QString::number(n), now()}));
    }

    TestScope scope;
    LoopbackServer loopback{scope};
    // The pool gets its time through a callback, so moving the scope's clock is enough to make a
    // range expire.
    NumberPoolService pool{scope.appScope(), [this] { return scope.clock().now(); }};
};

TEST_F(NumberPoolTest, IssuesOfflineFromTheReservedRangeInItsFormatUntilItIsUsedUp)
{
    // The server's counter starts at 101, so a reservation of 50 covers 101 to 150.
    tenant().nextNumbers[u"voucher"_qs] = 101;
    tenant().numberFormats[u"voucher"_qs] = u"JV-{year}-{n:05d}"_qs;
    const QString prefix = u"JV-"_qs + QString::number(year()) + u'-';

    EXPECT_EQ(number(u"voucher"_qs, u"receipt"_qs), prefix + u"00101"_qs);
    ASSERT_EQ(reserves().size(), 1);
    EXPECT_EQ(reserves().front().json(), json({{"entity", "voucher"}, {"count", 50}}));
    EXPECT_TRUE(reserves().front().header("Authorization").startsWith("Bearer "));
    EXPECT_FALSE(reserves().front().header("X-Device-Id").isEmpty());

    // From here on the device is offline: the rest of the range needs no server.
    goOffline();
    // Starts with the number issued online; the loop adds the 49 from 102 to 150. A repeated
    // number would leave the set smaller than 50.
    QSet<QString> seen{prefix + u"00101"_qs};
    for (int n = 102; n <= 150; ++n) {
        const QString issued = number(u"voucher"_qs, u"receipt"_qs);
        EXPECT_EQ(issued, prefix + QString::number(n).rightJustified(5, u'0'));
        seen.insert(issued);
    }
    EXPECT_EQ(seen.size(), 50);
    EXPECT_EQ(reserves().size(), 1) << "a range is asked for only when none is left";

    const SqlRows audit =
        rows(u"SELECT number, formatted, used_by FROM number_pool_audit WHERE entity = ? ORDER BY number"_qs,
             {u"voucher"_qs});
    ASSERT_EQ(audit.size(), 50u);
    for (size_t i = 0; i < audit.size(); ++i) {
        EXPECT_EQ(audit[i].integer(u"number"), qint64(101 + i));
        EXPECT_EQ(audit[i].text(u"formatted"), prefix + QString::number(101 + i).rightJustified(5, u'0'));
        EXPECT_EQ(audit[i].text(u"used_by"), u"receipt"_qs);
    }
    const SqlRows stored = rows(u"SELECT * FROM number_pools"_qs);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].integer(u"range_start"), 101);
    EXPECT_EQ(stored[0].integer(u"range_end"), 150);
    // One past the end of the range: next_unused is the next number to give out, and passing
    // range_end is what marks the range exhausted.
    EXPECT_EQ(stored[0].integer(u"next_unused"), 151);
    EXPECT_EQ(stored[0].integer(u"exhausted"), 1);
    EXPECT_EQ(stored[0].text(u"format"), u"JV-{year}-{n:05d}"_qs);
    EXPECT_EQ(stored[0].text(u"reservation_id"), tenant().numberReservations.front().id);
    EXPECT_EQ(stored[0].integer(u"reserved_at"), now());

    // Used up and offline: the caller is told to connect.
    try {
        number(u"voucher"_qs);
        ADD_FAILURE() << "no number can be issued";
    } catch (const NumberPoolEmptyException &e) {
        EXPECT_EQ(e.entity(), u"voucher"_qs);
        EXPECT_EQ(e.message(), u"NumberPoolEmptyException(voucher): no active pool on device. Connect to the "
                               "internet to refill the number pool before creating new voucher records."_qs);
    }
    // The refused request must not leave an audit row behind.
    EXPECT_EQ(count(u"number_pool_audit"_qs), 50);

    // Back online: the next range follows the first without overlapping it.
    goOnline();
    EXPECT_EQ(number(u"voucher"_qs), prefix + u"00151"_qs);
    ASSERT_EQ(tenant().numberReservations.size(), 2u);
    // The server continues its own counter, so the second range begins right after 150.
    EXPECT_EQ(tenant().numberReservations[1].start, 151);
    EXPECT_EQ(tenant().numberReservations[1].end, 200);
}

TEST_F(NumberPoolTest, AnExpiredRangeIsSkippedWithTheNumbersItHasLeft)
{
    json first = range(1, 50);
    // Valid for one hour, while the clock later moves two.
    first["expires_at"] = iso(now() + 3600 * 1000);
    // Sent as a number on purpose; it is stored as the text "77".
    first["reservation_id"] = 77;
    script(first);
    EXPECT_EQ(number(u"order"_qs), u"1"_qs);

    scope.clock().advanceSecs(2 * 3600);
    // Starts above the number already issued, as a new range must.
    script(range(51, 100));
    EXPECT_EQ(number(u"order"_qs), u"51"_qs);
    EXPECT_EQ(number(u"order"_qs), u"52"_qs);

    const SqlRows stored =
        rows(u"SELECT reservation_id, next_unused, exhausted, expires_at FROM number_pools ORDER BY range_start"_qs);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].text(u"reservation_id"), u"77"_qs);
    // Only 1 was issued, so 2 to 50 are given up. The range is passed over because of its expiry
    // alone and is not marked exhausted.
    EXPECT_EQ(stored[0].integer(u"next_unused"), 2) << "an expired range is left as it was";
    EXPECT_EQ(stored[0].integer(u"exhausted"), 0);
    // This reply named no expiry, so the default validity counts from the clock's present time.
    EXPECT_EQ(stored[1].integer(u"expires_at"), now() + NumberPoolService::defaultValidityMs);
}

TEST_F(NumberPoolTest, TheReplyIsStoredAsRead)
{
    // The instant that cases a and b share: 07:06:07.250 at +02:00 is 05:06:07.250 in UTC.
    const qint64 fixed = QDateTime::fromString(u"2031-03-04T05:06:07.250Z"_qs, Qt::ISODateWithMs).toMSecsSinceEpoch();
    const qint64 fallback = now() + NumberPoolService::defaultValidityMs;
    struct Case
    {
        const char *entity;
        json reply;
        qint64 start;
        qint64 expiresAt;
        QString format;
    };
    // Fractional bounds are cut to whole numbers, so 10.9 starts the range at 10. An expiry that
    // is empty or cannot be read as a date falls back to the default validity. An empty or null
    // format becomes "{n}".
    const std::vector<Case> cases = {
        {"a",
         {{"reserved_range", {{"start", 10.9}, {"end", 12.2}}}, {"expires_at", "2031-03-04T05:06:07.250Z"}},
         10,
         fixed,
         u"{n}"_qs},
        {"b",
         {{"reserved_range", {{"start", 1}, {"end", 1}}}, {"expires_at", "2031-03-04T07:06:07.250+02:00"}},
         1,
         fixed,
         u"{n}"_qs},
        {"c",
         {{"reserved_range", {{"start", 1}, {"end", 1}}}, {"expires_at", "next week"}, {"format", ""}},
         1,
         fallback,
         u"{n}"_qs},
        {"d",
         {{"reserved_range", {{"start", 1}, {"end", 1}}}, {"expires_at", ""}, {"format", "P{n:3d}"}},
         1,
         fallback,
         u"P{n:3d}"_qs},
        {"e", {{"reserved_range", {{"start", 1}, {"end", 1}}}, {"format", nullptr}}, 1, fallback, u"{n}"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entity);
        script(c.reply);
        // Each case uses an entity of its own, so it always finds an empty pool and has to
        // reserve.
        const QString entity = QString::fromLatin1(c.entity);
        const QString issued = number(entity);
        // Only case d has a pattern with a width: "P{n:3d}" turns 1 into P001.
        EXPECT_EQ(issued, c.format == u"P{n:3d}" ? u"P001"_qs : QString::number(c.start));
        const SqlRows stored =
            rows(u"SELECT range_start, format, expires_at FROM number_pools WHERE entity = ?"_qs, {entity});
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].integer(u"range_start"), c.start);
        EXPECT_EQ(stored[0].text(u"format"), c.format);
        EXPECT_EQ(stored[0].integer(u"expires_at"), c.expiresAt);
    }
}

TEST_F(NumberPoolTest, TheRangeReservedFirstIsUsedUpFirst)
{
    // One day ahead, so neither range expires and only the order of reservation decides.
    const qint64 later = now() + 86400 * 1000;
    // Reserved second, though its numbers are lower.
    addRange(u"purchase_invoice"_qs, 500, 501, 2000, later, u"B{n}"_qs);
    // reserved_at is 1000 against 2000 above, so this range goes first although its row was added
    // second and its numbers are higher. The letters in the formats show which range each number
    // came from.
    addRange(u"purchase_invoice"_qs, 900, 901, 1000, later, u"A{n}"_qs);

    std::vector<QString> issued;
    for (int i = 0; i < 4; ++i)
        issued.push_back(number(u"purchase_invoice"_qs));

    EXPECT_EQ(issued, (std::vector<QString>{u"A900"_qs, u"A901"_qs, u"B500"_qs, u"B501"_qs}));
    EXPECT_TRUE(reserves().isEmpty());
}

TEST_F(NumberPoolTest, ARangeOverlappingIssuedNumbersIsRefused)
{
    // With 45 already issued, a range from 40 to 89 would give out 40 to 45 a second time. The
    // whole range is refused, not just the part that overlaps.
    addIssued(u"order"_qs, 45);
    script(range(40, 89));

    try {
        number(u"order"_qs);
        ADD_FAILURE() << "the overlapping range must be refused";
    } catch (const NumberPoolCorruptedException &e) {
        EXPECT_EQ(e.rangeStart(), 40);
        EXPECT_EQ(e.highestIssued(), 45);
        EXPECT_EQ(e.message(),
                  u"NumberPoolCorruptedException(order): server returned range starting at 40 but we "
                  "already issued up to 45. Refusing to ingest \u2014 this indicates a server-side dup."_qs);
    }
    EXPECT_EQ(count(u"number_pools"_qs), 0);

    // Nothing was kept, so the next request asks again.
    script(range(46, 95));
    // 46 is the lowest start that passes, one above the highest number issued.
    EXPECT_EQ(number(u"order"_qs), u"46"_qs);
    EXPECT_EQ(reserves().size(), 2);
}

TEST_F(NumberPoolTest, ANumberThatCannotBeRecordedLeavesTheRangeWhereItWas)
{
    // next_unused is 1 while the audit already holds 1, so recording the next issue must fail.
    addRange(u"order"_qs, 1, 50, 1000, now() + 86400 * 1000);
    addIssued(u"order"_qs, 1);

    try {
        number(u"order"_qs);
        ADD_FAILURE() << "the audit conflict must reach the caller";
    } catch (const NumberPoolIssueException &e) {
        EXPECT_TRUE(e.message().startsWith(u"NumberPoolIssueException(order): issue audit conflict ("_qs))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(u"). Retry getNumber to obtain a fresh number."_qs));
        EXPECT_FALSE(e.cause().isEmpty());
    }
    const SqlRows stored = rows(u"SELECT next_unused, exhausted FROM number_pools"_qs);
    // Moving the range on and writing the audit row succeed or fail together. Had next_unused gone
    // to 2 alone, number 1 would be lost without a trace.
    EXPECT_EQ(stored.front().integer(u"next_unused"), 1);
    EXPECT_EQ(count(u"number_pool_audit"_qs), 1);
    // The range still has numbers left, so the conflict must not lead to a new reservation.
    EXPECT_TRUE(reserves().isEmpty());
}

TEST_F(NumberPoolTest, AFailedReservationLeavesTheCallerWithAnEmptyPool)
{
    struct Case
    {
        const char *name;
        // No value means the host itself is unreachable, which the loop arranges with goOffline.
        std::optional<ScriptedReply> reply;
        // The beginning of an expected log line; when it is empty, the log is not checked for that
        // case.
        QString logged;
    };
    // The 500 case carries a perfectly good range, so the status alone must be enough to reject
    // it. The bounds have to be numbers, in order and within 64 bits: a text "1", an end of 49
    // below a start of 50, and 1e30 all count as malformed.
    const std::vector<Case> cases = {
        {"server down", std::nullopt, u"NumberPoolService: reserve(order) failed: "_qs},
        {"dropped", dropped(ScriptedReply::Kind::closeConnection), u"NumberPoolService: reserve(order) failed: "_qs},
        {"cut short", dropped(ScriptedReply::Kind::truncated), u"NumberPoolService: reserve(order) failed: "_qs},
        {"500", ScriptedReply::json(reservePath, 500, range(1, 50)), u"NumberPoolService: reserve(order) failed: "_qs},
        {"503", ScriptedReply::raw(reservePath, 503, "<html>busy</html>"),
         u"NumberPoolService: reserve(order) failed: "_qs},
        {"not JSON", ScriptedReply::raw(reservePath, 200, "<html>ok</html>"), {}},
        {"not an object", ScriptedReply::json(reservePath, 200, json::array({1, 50})), {}},
        {"range not an object", ScriptedReply::json(reservePath, 200, {{"reserved_range", {1, 50}}}), {}},
        {"start missing", ScriptedReply::json(reservePath, 200, {{"reserved_range", {{"end", 50}}}}),
         u"NumberPoolService: reserve(order) returned malformed range: {\"end\":50}"_qs},
        {"start as text", ScriptedReply::json(reservePath, 200, {{"reserved_range", {{"start", "1"}, {"end", 50}}}}),
         u"NumberPoolService: reserve(order) returned malformed range: "_qs},
        {"end below start", ScriptedReply::json(reservePath, 200, range(50, 49)),
         u"NumberPoolService: reserve(order) returned malformed range: {\"start\":50,\"end\":49}"_qs},
        {"start beyond 64 bits",
         ScriptedReply::json(reservePath, 200, {{"reserved_range", {{"start", 1e30}, {"end", 2e30}}}}),
         u"NumberPoolService: reserve(order) returned malformed range: "_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        if (c.reply)
            loopback.server().script(*c.reply);
        else
            goOffline();
        EXPECT_THROW(number(u"order"_qs), NumberPoolEmptyException);
        // The script and the sign-in are put back before the checks, so the next case starts with
        // a reachable server and no leftover reply.
        loopback.server().clearScripts();
        goOnline();
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.contains(c.logged)) << log.lines().join(u'\n').toStdString();
        }
        EXPECT_EQ(count(u"number_pools"_qs), 0);
        EXPECT_EQ(count(u"number_pool_audit"_qs), 0);
    }
    // The server itself answers again: the pool recovers.
    EXPECT_EQ(number(u"order"_qs), u"1"_qs);
}

TEST_F(NumberPoolTest, ConcurrentRequestsForOneEntityGetConsecutiveNumbersFromOneReservation)
{
    ScriptedReply slow = ScriptedReply::json(reservePath, 200, range(1, 50));
    // Holds the first order reservation open for 300 ms, long enough for the other order requests
    // to queue up behind it.
    slow.delayMs = 300;
    loopback.server().script(slow);

    std::vector<QCoro::Task<QString>> orders;
    for (int i = 0; i < 5; ++i)
        orders.push_back(pool.getNumberAndTag(u"order"_qs, u"o"_qs + QString::number(i)));
    // Started between the order requests, while their reservation is still pending. Requests wait
    // for each other only within one entity, so this one can finish first.
    QCoro::Task<QString> voucher = pool.getNumberAndTag(u"voucher"_qs, u"payment"_qs);
    for (int i = 5; i < 10; ++i)
        orders.push_back(pool.getNumberAndTag(u"order"_qs, u"o"_qs + QString::number(i)));

    ASSERT_TRUE(waitUntil([&] { return voucher.isReady(); }));
    EXPECT_EQ(await(std::move(voucher)), u"1"_qs);
    EXPECT_FALSE(orders.front().isReady()) << "the voucher waited for nobody's order reservation";

    // Request i carries the tag "o" plus i and must get number i + 1. The audit check at the end
    // confirms the same pairing from the stored rows.
    for (size_t i = 0; i < orders.size(); ++i)
        EXPECT_EQ(await(std::move(orders[i])), QString::number(i + 1)) << "in the order they were asked for";

    int orderReserves = 0;
    // The voucher makes a reservation of its own, so only those naming the order entity are
    // counted.
    for (const RecordedRequest &r : reserves())
        orderReserves += r.json().value("entity", "") == "order";
    EXPECT_EQ(orderReserves, 1) << "the waiting requests found the range the first one reserved";
    const SqlRows audit =
        rows(u"SELECT number, used_by FROM number_pool_audit WHERE entity = 'order' ORDER BY number"_qs);
    ASSERT_EQ(audit.size(), 10u);
    for (size_t i = 0; i < audit.size(); ++i)
        EXPECT_EQ(audit[i].text(u"used_by"), u"o"_qs + QString::number(i));
}

TEST_F(NumberPoolTest, AFailedRequestDoesNotHoldUpTheNextOne)
{
    script(json{{"message", "Server Error"}}, 500);

    QCoro::Task<QString> first = pool.getNumberAndTag(u"order"_qs, u"a"_qs);
    // Waits behind the first request. When that one fails, this one finds no range and must
    // reserve for itself, which makes two reservations in all.
    QCoro::Task<QString> second = pool.getNumberAndTag(u"order"_qs, u"b"_qs);

    ASSERT_TRUE(waitUntil([&] { return second.isReady(); })) << "the failed request kept the entity locked";
    EXPECT_THROW(await(std::move(first)), NumberPoolEmptyException);
    // The server's real answer: the scripted 500 used up no number.
    EXPECT_EQ(await(std::move(second)), u"1"_qs);
    EXPECT_EQ(reserves().size(), 2);
}

TEST_F(NumberPoolTest, TheScopesServiceReachesTheServerWithTheSignInOfEachCall)
{
    NumberPoolService &service = scope.appScope().numberPoolService();
    // The scope hands out the same service on each call. Two pools would not wait for each other's
    // requests on the same entity.
    EXPECT_EQ(&service, &scope.appScope().numberPoolService());

    // A range of a single number, so the second request below cannot be served from the device and
    // has to go to the server.
    script(range(1, 1));
    EXPECT_EQ(await(service.getNumberAndTag(u"order"_qs, {})), u"1"_qs);
    EXPECT_TRUE(isNull(rows(u"SELECT used_by FROM number_pool_audit"_qs).front().value(u"used_by")))
        << "no tag is stored as none";

    // A new sign-in: the old token is gone on the server, and the next reservation must carry
    // the new one.
    const QString oldToken = tenant().tokens.keys().front();
    const QString newToken = tenant().issueToken(tenant().users.front().id);
    tenant().tokens.remove(oldToken);
    await(scope.appScope().authNotifier().setAuth(loopback.demoDomain(), newToken));
    // The scripted reply granted 1 without the server's counter knowing. Left alone, the server
    // would grant from 1 again and the pool would refuse the range as overlapping.
    tenant().nextNumbers[u"order"_qs] = 2;

    EXPECT_EQ(await(service.getNumberAndTag(u"order"_qs, u"x"_qs)), u"2"_qs);
    ASSERT_EQ(reserves().size(), 2);
    EXPECT_EQ(reserves().back().header("Authorization"), "Bearer " + newToken.toLatin1());
}

TEST(NumberPoolFormat, ReplacesOnlyItsPlaceholders)
{
    struct Case
    {
        QString pattern;
        qint64 number;
        QString expected;
    };
    // A width pads with zeros whether or not it is written with a leading zero, and it never
    // shortens a number. {type} gives nothing, and a width on {year} has no effect. Each
    // placeholder is replaced on its own, so "{n}{n:3d}" with 7 gives 7007. Text that does not
    // match a placeholder exactly, such as {N} or {n:5}, stays as it is.
    const std::vector<Case> cases = {
        {u"{n}"_qs, 7, u"7"_qs},
        {u"{n:3d}"_qs, 12345, u"12345"_qs},
        {u"{n:05d}"_qs, 101, u"00101"_qs},
        {u"{n:5d}"_qs, 101, u"00101"_qs},
        {u"{n:0d}"_qs, 7, u"7"_qs},
        {u"{type}-{n}"_qs, 9, u"-9"_qs},
        {u"INV-{year}-{n:04d}"_qs, 3, u"INV-2026-0003"_qs},
        {u"{year:06d}/{type:3d}"_qs, 1, u"2026/"_qs},
        {u"{n}{n:3d}"_qs, 7, u"7007"_qs},
        // Widths past the cap are the cap, however many digits they have.
        {u"{n:12d}"_qs, 7, u"000000000007"_qs},
        {u"{n:13d}"_qs, 7, u"000000000007"_qs},
        {u"{n:0999999999999999999999d}"_qs, 7, u"000000000007"_qs},
        {u"{n:0000000005d}"_qs, 7, u"00007"_qs},
        // Formatter syntax of other kinds is text.
        {u"%d-{n}"_qs, 7, u"%d-7"_qs},
        {u"%1/%2 {n}"_qs, 7, u"%1/%2 7"_qs},
        {u"%s%n%x{n}"_qs, 7, u"%s%n%x7"_qs},
        {u"{0}{1}{n}"_qs, 7, u"{0}{1}7"_qs},
        {u"{{n}}"_qs, 7, u"{7}"_qs},
        {u"{N}{num}{n:5}{n:x5d}{ n}{n:-5d}{n"_qs, 7, u"{N}{num}{n:5}{n:x5d}{ n}{n:-5d}{n"_qs},
        {u""_qs, 7, u""_qs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumberFormat::apply(c.pattern, c.number, 2026), c.expected) << c.pattern.toStdString();
}

TEST_F(NumberPoolTest, TheReserveEndpointWantsTheSignInAndTheDeviceHeaders)
{
    const QString base = u"http://"_qs + loopback.demoDomain() + u"/api/v1"_qs;
    const QByteArray bearer = "Bearer " + tenant().tokens.keys().front().toLatin1();
    // Uses a plain client in place of the scope's, so that only the headers given here are sent.
    // The client reports a refusal by throwing HttpError; both ways out are reduced to the status.
    auto statusOf = [&](HttpHeaders headers, json body) {
        HttpClientOptions options;
        options.baseUrl = base;
        options.headers = std::move(headers);
        auto client = std::make_shared<HttpClient>(std::move(options));
        try {
            return await(client->post(u"/number-pool/reserve"_qs, std::move(body))).status;
        } catch (const HttpError &e) {
            return e.statusCode();
        }
    };
    const HttpHeaders device = {
        {"X-Device-Id", "d1"}, {"X-App-Version", "1.0.0"}, {"X-Client-Version", "1.0.0"}, {"X-Platform", "mobile"}};
    HttpHeaders signedIn = device;
    signedIn.append({"Authorization", bearer});
    const json valid{{"entity", "order"}, {"count", 50}};

    // The sign-in and the device headers are each left out once, with a valid body, so 401 and 400
    // can come only from the headers.
    EXPECT_EQ(statusOf(device, valid), 401);
    EXPECT_EQ(statusOf({{"Authorization", bearer}}, valid), 400);
    EXPECT_EQ(statusOf(signedIn, json{{"entity", "order"}}), 422);
    EXPECT_EQ(statusOf(signedIn, json{{"entity", "order"}, {"count", 0}}), 422);
    EXPECT_EQ(statusOf(signedIn, json{{"count", 50}}), 422);
    // A refused request must not use up any numbers; otherwise the first grant below would not
    // start at 1.
    EXPECT_TRUE(tenant().numberReservations.empty());

    EXPECT_EQ(statusOf(signedIn, valid), 200);
    EXPECT_EQ(statusOf(signedIn, json{{"entity", "order"}, {"count", 10}}), 200);
    EXPECT_EQ(statusOf(signedIn, json{{"entity", "voucher"}, {"count", 5}}), 200);
    const auto &granted = tenant().numberReservations;
    ASSERT_EQ(granted.size(), 3u);
    EXPECT_EQ(std::make_pair(granted[0].start, granted[0].end), std::make_pair(qint64(1), qint64(50)));
    // Ten numbers following the first fifty give 51 to 60. The voucher grant starts at 1 again,
    // because the server counts for each entity separately.
    EXPECT_EQ(std::make_pair(granted[1].start, granted[1].end), std::make_pair(qint64(51), qint64(60)));
    EXPECT_EQ(std::make_pair(granted[2].start, granted[2].end), std::make_pair(qint64(1), qint64(5)));
    EXPECT_NE(granted[0].id, granted[1].id);
}

} // namespace
