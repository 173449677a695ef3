/*
 * Checks how the tenant server logs changes and how its three read routes report them: the last
 * change with its tag, the events after a sequence number, and the deletions after a time. Most
 * tests push through the signed-in client and compare the answers with the log itself, which log()
 * reaches inside the server; some record entries directly to control their times. Sequence numbers
 * start at 1 and rise by one, and times strictly increase, which is what lets both serve as
 * cursors.
 */
#include "change_log.h"
#include "core/api/http_client.h"
#include "loopback_server.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <nlohmann/json.hpp>

// The tenant server's record of changes, as the change poll, the deletions pull and the
// channel's catch-up read it through the application's own tenant client.

namespace {

using json = nlohmann::ordered_json;

class ChangeLogTest : public ::testing::Test
{
protected:
    ChangeLogTest() { loopback.signInDemo(scope); }

    Answer call(const QByteArray &method, const QString &path, const json &body = nullptr,
                const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        return answerOf(scope.appScope().tenantHttpClient(), jsonRequest(method, path, body, headers));
    }
    // An empty tag sends no If-None-Match header at all, rather than one with an empty value.
    Answer get(const QString &path, const QByteArray &ifNoneMatch = {})
    {
        if (ifNoneMatch.isEmpty())
            return call("GET", path);
        return call("GET", path, nullptr, {{"If-None-Match", ifNoneMatch}});
    }
    ChangeLog &log() { return loopback.demoTenant().changes; }
    // Sequence n stands at index n - 1, so timeOf(8) reads the eighth change. That change must
    // already be in the log.
    std::string timeOf(qint64 sequence)
    {
        return ChangeLog::timeText(log().changes().at(sequence - 1).at).toStdString();
    }

    TestScope scope;
    LoopbackServer loopback{scope};
};

// The text must end in Z to be read as UTC; without it Qt would take it as local time.
QDateTime utcTime(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

} // namespace

TEST_F(ChangeLogTest, lastChangeWithoutChangesIsNullWithAnEmptyMap)
{
    const Answer a = get(u"/sync/last-change"_qs);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, (json{{"last_change", nullptr}, {"changes", json::object()}}));
    // The tag is the last sequence number in quotes, so a log without changes already has one.
    EXPECT_EQ(a.etag, "\"0\"");
}

TEST_F(ChangeLogTest, pushesAreRecordedAndTheNewestTimeOfEachEntityIsReported)
{
    EXPECT_EQ(call("POST", u"/product/store"_qs, {{"name", "Tea"}}).status, 201);
    EXPECT_EQ(call("POST", u"/category/store"_qs, {{"name", "Drinks"}}).status, 201);
    EXPECT_EQ(call("POST", u"/product/store"_qs, {{"name", "Milk"}}).status, 201);
    EXPECT_EQ(call("PUT", u"/product/update"_qs, {{"id", 1}, {"name", "Green tea"}}).status, 200);
    EXPECT_EQ(call("POST", u"/sync/batch"_qs,
                   {{"operations",
                     {{{"entity_type", "product_variant"}, {"operation", "create"}, {"data", {{"product_id", 1}}}}}}})
                  .status,
              200);
    EXPECT_EQ(call("POST", u"/unit/conversions/store"_qs, {{"factor", 12}}).status, 201);
    EXPECT_EQ(call("DELETE", u"/unit/conversions/delete/1"_qs).status, 200);
    EXPECT_EQ(call("POST", u"/product/2/archive"_qs).status, 200);

    struct Expected
    {
        const char *entityType;
        const char *action;
        qint64 id;
    };
    // Ids count separately for each kind of entity: Tea is product 1, Drinks category 1 and Milk
    // product 2. The batch's singular product_variant is logged under its plural name, and
    // archiving product 2 counts as an update.
    const Expected expected[] = {
        {"products", "created", 1},         {"categories", "created", 1},       {"products", "created", 2},
        {"products", "updated", 1},         {"product_variants", "created", 1}, {"unit_conversions", "created", 1},
        {"unit_conversions", "deleted", 1}, {"products", "updated", 2},
    };
    const auto &changes = log().changes();
    // Must stop the test on a mismatch, since the loop indexes expected by the log's size.
    ASSERT_EQ(changes.size(), std::size(expected));
    static const QRegularExpression timeForm(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"_qs);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(changes[i].sequence, qint64(i) + 1);
        EXPECT_EQ(changes[i].entityType.toStdString(), expected[i].entityType);
        EXPECT_EQ(changes[i].action.toStdString(), expected[i].action);
        EXPECT_EQ(changes[i].entityId, expected[i].id);
        EXPECT_TRUE(timeForm.match(ChangeLog::timeText(changes[i].at)).hasMatch());
        if (i > 0) {
            // The texts have a fixed width and end in Z, so comparing them as strings compares the
            // times. Strictly less is required even though several of these calls may land in the
            // same millisecond.
            EXPECT_LT(ChangeLog::timeText(changes[i - 1].at), ChangeLog::timeText(changes[i].at));
        }
    }

    // Products changed at sequences 1, 3, 4 and 8, so 8 is reported; unit conversions changed at 6
    // and 7, so the deletion's time stands for them.
    const Answer a = get(u"/sync/last-change"_qs);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, (json{{"last_change", timeOf(8)},
                            {"changes",
                             {{"products", timeOf(8)},
                              {"categories", timeOf(2)},
                              {"product_variants", timeOf(5)},
                              {"unit_conversions", timeOf(7)}}}}));
    EXPECT_EQ(a.etag, "\"8\"");
}

TEST_F(ChangeLogTest, anUnchangedTagIsAnsweredNotModifiedUntilTheNextChange)
{
    call("POST", u"/product/store"_qs, {{"name", "Tea"}});
    const Answer first = get(u"/sync/last-change"_qs);
    ASSERT_EQ(first.status, 200);
    ASSERT_FALSE(first.etag.isEmpty());

    const Answer same = get(u"/sync/last-change"_qs, first.etag);
    EXPECT_EQ(same.status, 304);
    EXPECT_TRUE(same.raw.isEmpty());
    EXPECT_EQ(same.etag, first.etag);

    // The current tag is "1". A tag with a higher number is still a different tag, so it gets the
    // full answer and not a 304.
    EXPECT_EQ(get(u"/sync/last-change"_qs, "\"41\"").status, 200);

    call("POST", u"/product/store"_qs, {{"name", "Milk"}});
    const Answer changed = get(u"/sync/last-change"_qs, first.etag);
    EXPECT_EQ(changed.status, 200);
    EXPECT_NE(changed.etag, first.etag);
    EXPECT_EQ(changed.body["last_change"], timeOf(2));
    EXPECT_EQ(get(u"/sync/last-change"_qs, changed.etag).status, 304);
}

TEST(ChangeLogTimes, keepIncreasingWhenTheyWouldCollideOrGoBack)
{
    ChangeLog changes;
    const QDateTime at = utcTime("2026-12-15T13:10:24.123Z");
    // The second change repeats the first one's time and moves on to .124. The third comes with a
    // time a minute earlier and still gets .125, one millisecond after its predecessor. The fourth
    // is already later than that, so it keeps its own time.
    changes.record(u"products"_qs, u"created"_qs, 1, at);
    changes.record(u"products"_qs, u"updated"_qs, 1, at);
    changes.record(u"brands"_qs, u"created"_qs, 4, at.addSecs(-60));
    changes.record(u"brands"_qs, u"deleted"_qs, 4, at.addSecs(60));
    std::vector<std::string> times;
    for (const ServerChange &c : changes.changes())
        times.push_back(ChangeLog::timeText(c.at).toStdString());
    EXPECT_EQ(times, (std::vector<std::string>{"2026-12-15T13:10:24.123Z", "2026-12-15T13:10:24.124Z",
                                               "2026-12-15T13:10:24.125Z", "2026-12-15T13:11:24.123Z"}));
    EXPECT_EQ(changes.lastSequence(), 4);
}

TEST_F(ChangeLogTest, eventsSinceListTheLaterChangesOldestFirst)
{
    call("POST", u"/product/store"_qs, {{"name", "Tea"}});
    call("POST", u"/brand/store"_qs, {{"name", "Acme"}});
    call("DELETE", u"/product/delete"_qs, {{"id", 1}});

    const Answer all = get(u"/sync/events-since/0"_qs);
    EXPECT_EQ(all.status, 200);
    EXPECT_EQ(all.body,
              (json{{"events",
                     {{{"sequence", 1}, {"entity_type", "products"}, {"action", "created"}, {"entity_id", 1}},
                      {{"sequence", 2}, {"entity_type", "brands"}, {"action", "created"}, {"entity_id", 1}},
                      {{"sequence", 3}, {"entity_type", "products"}, {"action", "deleted"}, {"entity_id", 1}}}}}));

    struct Case
    {
        const char *after;
        int status;
        std::vector<qint64> sequences;
    };
    // The number given is excluded: after 2 comes only 3. A number at or past the end gives an
    // empty list, not an error. Negative, fractional and missing numbers are refused, and so is
    // "1/2", whose leading 1 is not taken on its own.
    const Case cases[] = {
        {"2", 200, {3}}, {"3", 200, {}},   {"99", 200, {}}, {"abc", 422, {}},
        {"-1", 422, {}}, {"1.5", 422, {}}, {"", 422, {}},   {"1/2", 422, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after);
        const Answer a = get(u"/sync/events-since/"_qs + QString::fromLatin1(c.after));
        EXPECT_EQ(a.status, c.status);
        if (c.status != 200) {
            EXPECT_EQ(a.body["errors"], (json{{"sequence", {"The sequence must be a number."}}}));
            continue;
        }
        std::vector<qint64> sequences;
        for (const json &e : a.body.at("events"))
            sequences.push_back(e.at("sequence").get<qint64>());
        EXPECT_EQ(sequences, c.sequences);
    }
    EXPECT_EQ(call("POST", u"/sync/events-since/0"_qs).status, 405);
}

TEST_F(ChangeLogTest, deletionsSinceACursorListOnlyTheLaterOnes)
{
    for (const char *name : {"Tea", "Milk", "Oat"})
        call("POST", u"/product/store"_qs, {{"name", name}});
    call("DELETE", u"/product/delete"_qs, {{"id", 1}});
    call("POST", u"/brand/store"_qs, {{"name", "Acme"}});

    const Answer first = get(u"/sync/deletions"_qs);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body["deletions"], (json{{{"entity_type", "products"}, {"entity_id", 1}}}));
    const std::string cursor = first.body.at("server_time").get<std::string>();
    // The newest change is the brand's creation, fifth in the log. The cursor has to reach it
    // although the list holds only deletions, or the next pull would start too early.
    EXPECT_GE(cursor, timeOf(5));

    // One id comes in the path of a POST and the other as text in the body of a DELETE; both must
    // be listed as numbers.
    call("POST", u"/product/delete/3"_qs);
    call("DELETE", u"/brand/delete"_qs, {{"id", "1"}});
    const Answer next = get(u"/sync/deletions?since="_qs + QString::fromStdString(cursor));
    EXPECT_EQ(next.body["deletions"],
              (json{{{"entity_type", "products"}, {"entity_id", 3}}, {{"entity_type", "brands"}, {"entity_id", 1}}}));
    const std::string later = next.body.at("server_time").get<std::string>();
    EXPECT_GT(later, cursor);

    const Answer none = get(u"/sync/deletions?since="_qs + QString::fromStdString(later));
    EXPECT_EQ(none.body["deletions"], json::array());
    EXPECT_GE(none.body.at("server_time").get<std::string>(), later);

    const Answer bad = get(u"/sync/deletions?since=yesterday"_qs);
    EXPECT_EQ(bad.status, 422);
    EXPECT_EQ(bad.body["errors"], (json{{"since", {"The since must be a valid date."}}}));
}

TEST_F(ChangeLogTest, aDeletionInTheSameMillisecondAsAHandedOutServerTimeIsStillReported)
{
    const Answer first = get(u"/sync/deletions"_qs);
    ASSERT_EQ(first.body["deletions"], json::array());
    const std::string cursor = first.body.at("server_time").get<std::string>();

    // Recording with the cursor's own time forces the collision instead of leaving it to the
    // clock. A deletion missed here would stay missed, because later pulls ask from a later
    // cursor.
    log().record(u"orders"_qs, u"deleted"_qs, 55, utcTime(cursor.c_str()));
    const Answer next = get(u"/sync/deletions?since="_qs + QString::fromStdString(cursor));
    EXPECT_EQ(next.body["deletions"], (json{{{"entity_type", "orders"}, {"entity_id", 55}}}));
}

TEST_F(ChangeLogTest, deletionsSinceAGivenTimeCompareInstantsAcrossOffsets)
{
    // Seen from 11:00 UTC, voucher 7 was deleted an hour too early and voucher 8 is later but only
    // updated, which leaves contact 9. The plus of the offset is sent as %2B because a bare one in
    // a query can be read as a space.
    log().record(u"vouchers"_qs, u"deleted"_qs, 7, utcTime("2026-01-01T10:00:00.000Z"));
    log().record(u"vouchers"_qs, u"updated"_qs, 8, utcTime("2026-01-02T10:00:00.000Z"));
    log().record(u"contacts"_qs, u"deleted"_qs, 9, utcTime("2026-01-03T10:00:00.000Z"));
    // 2026-01-01T11:00 in UTC: after the first deletion, before the second.
    const Answer a = get(u"/sync/deletions?since=2026-01-01T13:00:00.000%2B02:00"_qs);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body["deletions"], (json{{{"entity_type", "contacts"}, {"entity_id", 9}}}));
}

TEST_F(ChangeLogTest, replaysAndRefusedRequestsRecordNothing)
{
    ASSERT_EQ(call("POST", u"/product/store"_qs, {{"name", "Tea"}, {"version", 3}}, {{"Idempotency-Key", "k1"}}).status,
              201);
    ASSERT_EQ(log().lastSequence(), 1);

    struct Case
    {
        QByteArray method;
        QString path;
        json body;
        QByteArray key;
    };
    // After the replay come an update of an unknown id, an update whose version 1 is behind the
    // stored 3, a product naming its category by a local id, and a deletion and an approval of
    // unknown ids. The batched order has empty data, which is enough for the brand further down
    // but not for an order. The last case posts sync log entries, which are not changes to an
    // entity.
    const Case cases[] = {
        // The same key again is answered from the kept reply.
        {"POST", u"/product/store"_qs, {{"name", "Tea"}}, "k1"},
        {"POST", u"/product/update"_qs, {{"id", 9}, {"name", "x"}}, {}},
        {"POST", u"/product/update"_qs, {{"id", 1}, {"name", "x"}, {"version", 1}}, {}},
        {"POST", u"/product/store"_qs, {{"category_id", "3f2b6c1e-8d4a-4b7e-9c2d-1a5e6f7b8c9d"}}, {}},
        {"DELETE", u"/product/delete/9"_qs, nullptr, {}},
        {"POST", u"/product/9/approve"_qs, nullptr, {}},
        {"POST",
         u"/sync/batch"_qs,
         {{"operations", {{{"entity_type", "order"}, {"operation", "create"}, {"data", json::object()}}}}},
         {}},
        {"POST", u"/sync/log"_qs, {{"entries", {{{"status", "success"}}}}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " " + c.body.dump());
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!c.key.isEmpty())
            headers.append({"Idempotency-Key", c.key});
        call(c.method, c.path, c.body, headers);
        // Checked after each request, so the trace names the one that added a change.
        EXPECT_EQ(log().lastSequence(), 1);
    }
    // Only the first case sends a key, and that key was used before, so exactly one reply is a
    // replay.
    EXPECT_EQ(loopback.server().pushStore().idempotentReplays(), 1);

    // A batch creation the device repeats is a conflict, not a second creation.
    const json op = {{"entity_type", "brand"}, {"operation", "create"}, {"data", json::object()}, {"local_id", "b-1"}};
    // No key is sent here; the repeat can be told only by its local_id. The first batch takes the
    // log from 1 to 2 and the second leaves it there.
    call("POST", u"/sync/batch"_qs, {{"operations", {op}}});
    call("POST", u"/sync/batch"_qs, {{"operations", {op}}});
    EXPECT_EQ(log().lastSequence(), 2);
}

TEST(ChangeLogEntityType, isThePluralNameThePullKnows)
{
    // Slashes and dashes become underscores and the name gets its plural: category turns into
    // categories, but survey, with a vowel before the y, into surveys. purchase-returns is plural
    // already and gains nothing. Names such as purchase/payment, asset and hr/salary follow no
    // such rule, and both spellings of grn lead to the same entity.
    const std::pair<const char *, const char *> cases[] = {
        {"product", "products"},
        {"product-variant", "product_variants"},
        {"unit/conversions", "unit_conversions"},
        {"category", "categories"},
        {"currency", "currencies"},
        {"purchase/order", "purchase_orders"},
        {"purchase/invoice", "purchase_invoices"},
        {"purchase-returns", "purchase_returns"},
        {"stock-take", "stock_takes"},
        {"purchase/payment", "supplier_payments"},
        {"purchase/grn", "goods_received_notes"},
        {"grn", "goods_received_notes"},
        {"hr/salary", "employee_salaries"},
        {"hr/attendance", "attendances"},
        {"asset", "fixed_assets"},
        {"survey", "surveys"},
    };
    for (const auto &[resource, entityType] : cases)
        EXPECT_EQ(ChangeLog::entityTypeOf(QString::fromLatin1(resource)).toStdString(), entityType) << resource;
}
