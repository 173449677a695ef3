/*
 * Checks how the server's deletion lists remove local rows, and when a list is refused. Tests
 * plant rows with known server ids, deliver a list by the deletions endpoint or by the unified
 * pull, and compare the ids left in each table. The "deletions" cursor ties the runs together: it
 * moves to the server's time after a list was processed and stays after a failed or refused one,
 * so the same span is asked for again. Single deletions go through deleteLocalByServerId, which
 * also spares rows with a queued change.
 */
#include "core/auth/log_capture.h"
#include "core/storage/preferences.h"
#include "core/sync/pull/server_deletions.h"
#include "core/sync/sync_timestamps.h"
#include "minimal_rows.h"
#include "pull_service_fixture.h"
#include "table_rows.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

struct Deletions : PullServiceFixture
{
    Deletions() { make(); }

    AppDatabase &db() { return scope.database(); }
    void row(const QString &table, const QString &id, std::vector<std::pair<QString, SqlValue>> extra = {})
    {
        MinimalRows::insert(db(), table, id, extra);
    }
    // Sorted by id, so the result can be compared with a fixed list.
    QStringList ids(const QString &table)
    {
        QStringList found;
        for (const SqlRow &r : await(db().rawSelect(u"SELECT id FROM "_qs + table + u" ORDER BY id"_qs)))
            found << sqlValueText(r.at(0));
        return found;
    }
    void answer(const json &body) { script(u"/sync/deletions"_qs, 200, body); }
    std::optional<QString> cursor() { return SyncTimestamps::get(scope.preferences(), u"deletions"_qs); }
    void syncDeletions() { await(service->syncDeletions()); }
};

// The id is taken as JSON because a list may carry it as a number or as text; the tests use both
// 55 and "7".
json entry(const char *type, json id)
{
    return json{{"entity_type", type}, {"entity_id", std::move(id)}};
}

} // namespace

TEST(ServerDeletions, anEmptyListOnlyMovesTheCursorToTheServersTime)
{
    Deletions d;
    d.answer(json{{"deletions", json::array()}, {"server_time", "2026-12-01T10:00:00+03:00"}});
    LogCapture log;
    d.syncDeletions();
    EXPECT_EQ(d.cursor(), u"2026-12-01T10:00:00+03:00"_qs);
    // An empty list is handled without a word in the log.
    EXPECT_TRUE(log.lines().filter(u"DataSyncService:"_qs).isEmpty());

    // The next run asks from there, its "+" encoded so the server does not read a blank.
    d.answer(json{{"deletions", nullptr}});
    d.syncDeletions();
    const QList<RecordedRequest> asked = d.server.server().requestsTo(PullServiceFixture::api(u"/sync/deletions"_qs));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].query.isEmpty()) << "the first run asks without \"since\"";
    EXPECT_EQ(asked[1].query, u"since=2026-12-01T10%3A00%3A00%2B03%3A00"_qs);
    EXPECT_EQ(d.cursor(), u"2026-12-01T10:00:00+03:00"_qs) << "no server time: the cursor stays";
}

TEST(ServerDeletions, eachEntityLosesItsRowsAndADocumentItsLines)
{
    Deletions d;
    d.row(u"orders"_qs, u"o55"_qs, {{u"server_id"_qs, u"55"_qs}});
    d.row(u"orders"_qs, u"o56"_qs, {{u"server_id"_qs, u"56"_qs}});
    d.row(u"order_items"_qs, u"oi1"_qs, {{u"order_id"_qs, u"o55"_qs}});
    d.row(u"order_items"_qs, u"oi2"_qs, {{u"order_id"_qs, u"o55"_qs}});
    d.row(u"order_items"_qs, u"oi3"_qs, {{u"order_id"_qs, u"o56"_qs}});
    d.row(u"categories"_qs, u"cat"_qs, {{u"server_id"_qs, u"7"_qs}});
    // The subcategory has no server id of its own and hangs on the parent's local id, so it can
    // only go along with its parent.
    d.row(u"categories"_qs, u"sub"_qs, {{u"parent_id"_qs, u"cat"_qs}});
    d.row(u"categories"_qs, u"other"_qs, {{u"server_id"_qs, u"8"_qs}});
    d.row(u"products"_qs, u"p1"_qs, {{u"server_id"_qs, u"31"_qs}});
    d.row(u"product_variants"_qs, u"v1"_qs, {{u"product_id"_qs, u"p1"_qs}});
    d.row(u"purchase_invoices"_qs, u"pi"_qs, {{u"server_id"_qs, u"90"_qs}});
    d.row(u"purchase_invoice_items"_qs, u"pii"_qs, {{u"purchase_invoice_id"_qs, u"pi"_qs}});
    // Two rows each for salaries and attendances, because the list below names each of these
    // tables in two ways, one row per name.
    d.row(u"employee_salaries"_qs, u"s1"_qs, {{u"server_id"_qs, u"1"_qs}});
    d.row(u"employee_salaries"_qs, u"s2"_qs, {{u"server_id"_qs, u"2"_qs}});
    d.row(u"attendances"_qs, u"a1"_qs, {{u"server_id"_qs, u"1"_qs}});
    d.row(u"attendances"_qs, u"a2"_qs, {{u"server_id"_qs, u"2"_qs}});
    d.row(u"payrolls"_qs, u"pr"_qs, {{u"server_id"_qs, u"5"_qs}});

    // Next to plain deletions the list holds names that are unknown, names without a local table,
    // an entry without an id and a voucher that is not held here. None of these stops the rest.
    d.answer(
        json{{"deletions",
              {entry("orders", 55), entry("categories", "7"), entry("products", 31), entry("purchase_invoices", 90),
               entry("salaries", 1), entry("employee_salaries", 2), entry("attendance", 1), entry("attendances", 2),
               entry("payroll", 5), entry("cost_centers", 3), entry("tax_configurations", 4), entry("refunds", 6),
               json{{"entity_type", "brands"}}, entry("vouchers", 999)}},
             {"server_time", "T2"}});
    LogCapture log;
    d.syncDeletions();

    EXPECT_EQ(d.ids(u"orders"_qs), QStringList{u"o56"_qs});
    EXPECT_EQ(d.ids(u"order_items"_qs), QStringList{u"oi3"_qs});
    EXPECT_EQ(d.ids(u"categories"_qs), QStringList{u"other"_qs});
    // The only product goes, although that empties the table: the refusal tested further down, at
    // 8 of 8 rows, does not touch so small a number.
    EXPECT_TRUE(d.ids(u"products"_qs).isEmpty());
    EXPECT_EQ(d.ids(u"product_variants"_qs), QStringList{u"v1"_qs}) << "a product's variants stay";
    EXPECT_TRUE(d.ids(u"purchase_invoices"_qs).isEmpty());
    EXPECT_TRUE(d.ids(u"purchase_invoice_items"_qs).isEmpty());
    EXPECT_TRUE(d.ids(u"employee_salaries"_qs).isEmpty());
    EXPECT_TRUE(d.ids(u"attendances"_qs).isEmpty());
    EXPECT_EQ(d.ids(u"payrolls"_qs), QStringList{u"pr"_qs}) << "\"payroll\" is no name of the deletions";
    EXPECT_TRUE(log.contains(u"DataSyncService: unknown entity for deletion: payroll"_qs));
    EXPECT_TRUE(log.contains(u"DataSyncService: unknown entity for deletion: refunds"_qs));
    // A known entity that has no table here gets a message of its own, different from the one for
    // an unknown name.
    EXPECT_TRUE(log.contains(
        u"DataSyncService: deletion event for cost_centers/3 — no local mirror, reconcile on next full pull"_qs));
    EXPECT_TRUE(log.contains(u"DataSyncService: deletion event for tax_configurations/4 — no local mirror, "
                             u"reconcile on next full pull"_qs));
    // Counts the entries of the list, not the rows removed: the unknown names, the entry without
    // an id and the missing voucher are among the 14.
    EXPECT_TRUE(log.contains(u"DataSyncService: processed 14 server deletions"_qs));
    // The server's time is kept as the text it came as; "T2" is not parsed as a date.
    EXPECT_EQ(d.cursor(), u"T2"_qs);
}

TEST(ServerDeletions, anEntryThatIsNoObjectFailsTheWholeRunAndKeepsTheCursor)
{
    Deletions d;
    SyncTimestamps::touch(d.scope.preferences(), u"deletions"_qs, u"T1"_qs);
    d.row(u"brands"_qs, u"b1"_qs, {{u"server_id"_qs, u"3"_qs}});
    // The first entry is valid by itself. That its brand survives shows the bad second entry stops
    // the run before anything is removed for good.
    d.answer(json{{"deletions", {entry("brands", 3), "brands/4"}}, {"server_time", "T2"}});
    LogCapture log;
    d.syncDeletions();
    EXPECT_EQ(d.ids(u"brands"_qs), QStringList{u"b1"_qs});
    EXPECT_EQ(d.cursor(), u"T1"_qs);
    EXPECT_EQ(log.lines().filter(u"DataSyncService: deletion sync failed: "_qs).size(), 1);

    // A list that is text, or a reply that is no object at all, also leaves the cursor where it
    // was.
    for (const json &reply : {json{{"deletions", "none"}}, json::array()}) {
        d.answer(reply);
        d.syncDeletions();
        EXPECT_EQ(d.cursor(), u"T1"_qs) << reply.dump();
    }
}

TEST(ServerDeletions, aDocumentGoesWithItsLinesOrNotAtAll)
{
    Deletions d;
    d.row(u"vouchers"_qs, u"v42"_qs, {{u"server_id"_qs, u"42"_qs}});
    d.row(u"voucher_items"_qs, u"vi1"_qs, {{u"voucher_id"_qs, u"v42"_qs}});
    // The trigger lets the lines be deleted but aborts the delete of the voucher itself. The line
    // can only still be there if both deletes share one transaction that was rolled back.
    await(d.db().rawExecute(u"CREATE TRIGGER keep_vouchers BEFORE DELETE ON vouchers "
                            u"BEGIN SELECT RAISE(ABORT, 'vouchers are kept'); END"_qs));
    LogCapture log;
    // The failure ends up in the log and is not thrown, so the test goes on to check the rows.
    await(d.service->deleteLocalByServerId(u"vouchers"_qs, u"42"_qs));
    EXPECT_EQ(d.ids(u"vouchers"_qs), QStringList{u"v42"_qs});
    EXPECT_EQ(d.ids(u"voucher_items"_qs), QStringList{u"vi1"_qs}) << "the lines come back with their document";
    EXPECT_EQ(log.lines().filter(u"DataSyncService: failed to delete vouchers/42: "_qs).size(), 1);

    await(d.db().rawExecute(u"DROP TRIGGER keep_vouchers"_qs));
    await(d.service->deleteLocalByServerId(u"vouchers"_qs, u"42"_qs));
    EXPECT_TRUE(d.ids(u"vouchers"_qs).isEmpty());
    EXPECT_TRUE(d.ids(u"voucher_items"_qs).isEmpty());
}

namespace {

// The roads a deletion list reaches the device by: the deletions endpoint and the change query.
enum class DeletionRoad { deletionsEndpoint, unifiedPull };

// Hands the same list to the device by either road, so one test can hold both to the same rules.
// On the unified road syncAll has to report success even when the list is refused.
void deliver(Deletions &d, DeletionRoad road, const json &list)
{
    if (road == DeletionRoad::deletionsEndpoint) {
        d.answer(json{{"deletions", list}, {"server_time", "T2"}});
        d.syncDeletions();
        return;
    }
    d.answerUnified({}, list);
    EXPECT_TRUE(d.syncAll());
}

// Product n gets the local id "pn" and the server id n, so a list can name rows by counting.
void products(Deletions &d, int count)
{
    for (int n = 1; n <= count; ++n)
        d.row(u"products"_qs, u"p%1"_qs.arg(n), {{u"server_id"_qs, QString::number(n)}});
}

} // namespace

TEST(ServerDeletions, aListThatWouldEmptyAnEntityIsRefusedWholeOnEveryRoad)
{
    for (const DeletionRoad road : {DeletionRoad::deletionsEndpoint, DeletionRoad::unifiedPull}) {
        Deletions d;
        // A starting cursor that differs from the T2 the endpoint's reply carries, so an unwanted
        // move would show.
        SyncTimestamps::touch(d.scope.preferences(), u"deletions"_qs, u"T1"_qs);
        products(d, 8);
        d.row(u"brands"_qs, u"b1"_qs, {{u"server_id"_qs, u"3"_qs}});
        json list = json::array();
        for (int n = 1; n <= 8; ++n)
            list.push_back(entry("products", n));
        // One brand, harmless by itself, to show that the refusal covers the whole list and not
        // just the products.
        list.push_back(entry("brands", 3));
        LogCapture log;
        deliver(d, road, list);
        EXPECT_EQ(d.ids(u"products"_qs).size(), 8) << int(road);
        EXPECT_EQ(d.ids(u"brands"_qs), QStringList{u"b1"_qs}) << "nothing of a refused list is applied";
        EXPECT_TRUE(log.contains(u"DataSyncService: deletion list refused as malformed: it would remove 8 of 8 rows "
                                 u"of products"_qs))
            << int(road);
        EXPECT_EQ(d.cursor(), u"T1"_qs) << "the refused list is asked for again";
    }
}

TEST(ServerDeletions, aListOfMoreRowsOfAnEntityThanTheCapIsRefusedThoughUnderHalf)
{
    Deletions d;
    // Half of this is the cap plus 5, so a list of cap plus 1 stays under half and only the cap
    // can refuse it. The value has to remain a compile-time constant, because the lambda below
    // uses it without capturing it.
    const int held = 2 * ServerDeletions::maxRowsAtOnce + 10;
    await(d.db().transaction([](SqlConnection &c) {
        for (int n = 1; n <= held; ++n)
            TableRows::insertRow(c, u"products"_qs,
                                 {{u"id"_qs, u"p%1"_qs.arg(n)}, {u"server_id"_qs, QString::number(n)}});
    }));
    // The larger list comes first: it is refused and removes nothing, so the second one starts
    // from the full table again.
    for (const int asked : {ServerDeletions::maxRowsAtOnce + 1, ServerDeletions::maxRowsAtOnce}) {
        json list = json::array();
        for (int n = 1; n <= asked; ++n)
            list.push_back(entry("products", n));
        const qsizetype before = d.ids(u"products"_qs).size();
        deliver(d, DeletionRoad::deletionsEndpoint, list);
        const qsizetype removed = before - d.ids(u"products"_qs).size();
        // The cap itself is still allowed: a list of exactly that many rows is applied in full,
        // one more removes none.
        EXPECT_EQ(removed, asked > ServerDeletions::maxRowsAtOnce ? 0 : asked) << asked;
    }
}

TEST(ServerDeletions, onlyARowHeldByItsServerIdAndWithNoQueuedChangeGoes)
{
    for (const DeletionRoad road : {DeletionRoad::deletionsEndpoint, DeletionRoad::unifiedPull}) {
        Deletions d;
        products(d, 6);
        // The queue says "product" where the deletion list says "products", and it holds the local
        // id, not the server's. The guard has to match the two across both differences.
        MinimalRows::insert(d.db(), u"sync_queue"_qs, u"1"_qs,
                            {{u"entity_type"_qs, u"product"_qs},
                             {u"entity_id"_qs, u"p1"_qs},
                             {u"operation"_qs, u"update"_qs},
                             {u"status"_qs, u"pending"_qs}});
        // Of the four entries only product 2 is removed: 1 has a queued change, the second 2 finds
        // nothing left to do, and 77 is not held here.
        deliver(d, road, json{entry("products", 1), entry("products", 2), entry("products", 2), entry("products", 77)});
        EXPECT_EQ(d.ids(u"products"_qs), (QStringList{u"p1"_qs, u"p3"_qs, u"p4"_qs, u"p5"_qs, u"p6"_qs})) << int(road);
    }
    // A single deletion from the live channel keeps to the same rule.
    Deletions d;
    products(d, 1);
    // A failed change protects its row just as a pending one does; deleting the product would
    // leave the queued change without its record.
    MinimalRows::insert(
        d.db(), u"sync_queue"_qs, u"1"_qs,
        {{u"entity_type"_qs, u"product"_qs}, {u"entity_id"_qs, u"p1"_qs}, {u"status"_qs, u"failed"_qs}});
    await(d.service->deleteLocalByServerId(u"products"_qs, u"1"_qs));
    EXPECT_EQ(d.ids(u"products"_qs), QStringList{u"p1"_qs});
}
