/*
 * Tests the scan that compares the device's tables with the server's lists and explains each
 * difference. The tests fill a local database and either the shop's server store or scripted
 * replies, run a scan, then check the divergences and the summary that come back in one report.
 * They cover pairing by server id, classification, paging limits, replies that cannot be used and
 * tables that cannot be compared. The last two tests call the static field comparison directly,
 * without a shop, to pin down which values count as equal.
 */
#include "features/reconcile/data/divergence_scanner.h"

#include "db_probe.h"
#include "reconcile_shop.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

// Yields the ids from `from` up to from + count - 1. The rows hold no more than an id and a name,
// so they also serve for units.
std::vector<json> products(int from, int count)
{
    std::vector<json> rows;
    for (int i = from; i < from + count; ++i)
        rows.push_back(json{{"id", i}, {"name", "P" + std::to_string(i)}});
    return rows;
}

// Scripts a 200 reply for a list path. The reply is used once by default, and a query ties it to
// one page, so tests can give successive pages different contents.
ScriptedReply listReply(const QString &path, const json &body, const QString &query = {}, int times = 1)
{
    ScriptedReply reply = ScriptedReply::json(u"/api/v1"_qs + path, 200, body);
    reply.query = query;
    reply.times = times;
    return reply;
}

// A title reads a value the same whether the device's table or the server's list holds it.
TEST(DivergenceScanner, ATitleReadsALocalRowAsTheSameRowFromTheServer)
{
    struct Case
    {
        SqlValue local;
        json server;
        const char *shown;
    };
    // Both sides must be formatted by the same rules: a whole floating value keeps its ".0"
    // (40.0), an integer has none (7), rounding noise is dropped (0.1 + 0.2 reads 0.3), and very
    // small or large values switch to an exponent with at least two digits (1e-07).
    const std::vector<Case> cases{
        {qint64(7), 7, "7"},
        {40.0, 40.0, "40.0"},
        {86.25, 86.25, "86.25"},
        {0.1 + 0.2, 0.1 + 0.2, "0.3"},
        {123456.789, 123456.789, "123456.789"},
        {1e-7, 1e-7, "1e-07"},
        {1.5e20, 1.5e20, "1.5e+20"},
        {-2.5, -2.5, "-2.5"},
        {u"12.50"_qs, "12.50", "12.50"},
        {SqlValue(), nullptr, ""},
    };
    const EntitySpec &orders = *entitySpecOf(u"orders"_qs);
    for (const Case &c : cases) {
        // The same column is read once through a database row and once through JSON. Since both
        // titles are compared with one expected text, a change to only one of the two readers
        // shows up.
        const SqlRow local = SqlRow::fromPairs({{u"server_id"_qs, u"9"_qs}, {u"order_amount"_qs, c.local}});
        const json server{{"server_id", "9"}, {"order_amount", c.server}};
        const QString shown = u"طلب #9 — "_qs + QString::fromUtf8(c.shown);
        EXPECT_EQ(orders.title(TitleRow(local)), shown) << c.shown;
        EXPECT_EQ(orders.title(TitleRow(server)), shown) << c.shown;
    }
}

TEST(DivergenceScanner, EachKindOfDifferenceIsExplainedFromItsRows)
{
    ReconcileShop shop;
    // Two products below share server id 1, which the index would refuse.
    shop.dropServerIdIndex(u"products"_qs);
    PushStore &store = shop.store();
    // The server holds 12, 3.0 and true where the local row holds 12.0, 3 and 1. The pair must
    // still count as in sync, so these differences of form are part of the test and should not be
    // tidied away.
    store.insertAt(u"product"_qs, 1, json{{"name", "Tea"}, {"selling_price", 12}, {"quantity", 3.0}, {"active", true}});
    store.insertAt(u"product"_qs, 2, json{{"name", "Coffee"}, {"selling_price", "20.00"}});
    store.insertAt(u"product"_qs, 3, json{{"name", "Sugar"}, {"code", "S-3"}});
    // In sync: the same values in other forms. Its older copy is a duplicate.
    shop.local(u"products"_qs, {{u"id"_qs, u"p-tea"_qs}, {u"server_id"_qs, u"1"_qs}, {u"name"_qs, u"Tea"_qs},
                                {u"selling_price"_qs, 12.0}, {u"quantity"_qs, qint64(3)}, {u"active"_qs, qint64(1)},
                                {u"updated_at"_qs, qint64(2000)}});
    shop.local(u"products"_qs, {{u"id"_qs, u"p-tea-old"_qs}, {u"server_id"_qs, u"1"_qs}, {u"name"_qs, u"Tea"_qs},
                                {u"updated_at"_qs, qint64(1000)}});
    // The one real difference between paired rows: 18.5 locally against "20.00" on the server.
    shop.local(u"products"_qs, {{u"id"_qs, u"p-coffee"_qs}, {u"server_id"_qs, u"2"_qs}, {u"name"_qs, u"Coffee"_qs},
                                {u"selling_price"_qs, 18.5}});
    // Server id 77 is in no server list, so this row counts as deleted there.
    shop.local(u"products"_qs, {{u"id"_qs, u"p-gone"_qs}, {u"server_id"_qs, u"77"_qs}, {u"name"_qs, u"Gone"_qs}});
    // The next three products have no counterpart on the server and differ in what became of their
    // push: p-queued has a waiting change, p-archived an archived one, and p-lost none. That alone
    // separates their causes and suggested fixes.
    shop.local(u"products"_qs, {{u"id"_qs, u"p-queued"_qs}, {u"name"_qs, u"Queued"_qs}});
    shop.local(u"products"_qs, {{u"id"_qs, u"p-archived"_qs}, {u"name"_qs, u"Archived"_qs}});
    shop.local(u"products"_qs, {{u"id"_qs, u"p-lost"_qs}, {u"server_id"_qs, u""_qs}, {u"name"_qs, u"Lost"_qs}});
    shop.queued(u"product"_qs, u"p-queued"_qs);
    shop.archived(u"product"_qs, u"p-archived"_qs);
    shop.local(u"vouchers"_qs, {{u"id"_qs, u"v-refused"_qs}, {u"server_id"_qs, u"55"_qs},
                                {u"type"_qs, u""_qs}, {u"voucher_number"_qs, u"v-refused"_qs},
                                {u"rejected_at"_qs, qint64(1735689600)}});

    const DivergenceReport report = shop.scan();
    struct Expected
    {
        const char *localId;
        const char *id;
        DivergenceCategory category;
        DivergenceCause cause;
        DivergenceFixAction fix;
        DivergenceSeverity severity;
        const char *title;
    };
    // Unsynced rows have no server id to report, so their id repeats the local one. Severity
    // follows the risk: sending a queued change again is safe, while p-lost has no queued change
    // and needs confirmation.
    const std::vector<Expected> expected{
        {"p-tea-old", "1", DivergenceCategory::duplicateLocal, DivergenceCause::orphanClaimDuplicate,
         DivergenceFixAction::mergeDuplicates, DivergenceSeverity::safe, "Tea"},
        {"p-coffee", "2", DivergenceCategory::modifiedDiffers, DivergenceCause::concurrentEdit,
         DivergenceFixAction::overwriteFromServer, DivergenceSeverity::needsConfirm, "Coffee"},
        {"p-gone", "77", DivergenceCategory::onlyLocal, DivergenceCause::serverDeletedMissedLocally,
         DivergenceFixAction::manual, DivergenceSeverity::manual, "Gone"},
        // A refused voucher shows twice: its server lacks it, and the refusal asks for a rollback.
        {"v-refused", "55", DivergenceCategory::onlyLocal, DivergenceCause::serverDeletedMissedLocally,
         DivergenceFixAction::manual, DivergenceSeverity::manual, "سند  #v-refused"},
        {"p-queued", "p-queued", DivergenceCategory::unsyncedLocal, DivergenceCause::pendingPush,
         DivergenceFixAction::pushToServer, DivergenceSeverity::safe, "Queued"},
        {"p-archived", "p-archived", DivergenceCategory::unsyncedLocal, DivergenceCause::fkNeverResolved,
         DivergenceFixAction::manual, DivergenceSeverity::needsConfirm, "Archived"},
        {"p-lost", "p-lost", DivergenceCategory::unsyncedLocal, DivergenceCause::pushResponseMissingServerId,
         DivergenceFixAction::pushToServer, DivergenceSeverity::needsConfirm, "Lost"},
        {"v-refused", "55", DivergenceCategory::onlyLocal, DivergenceCause::concurrentEdit,
         DivergenceFixAction::rollbackRejected, DivergenceSeverity::needsConfirm, "سند  #"},
    };
    for (const Expected &e : expected) {
        DivergencePtr d;
        // Matched by fix as well as by local id, because v-refused appears twice and only its fix
        // tells the two entries apart.
        for (const DivergencePtr &candidate : report.divergences)
            if (candidate->localUuid == QString::fromLatin1(e.localId) && candidate->suggestedFix == e.fix)
                d = candidate;
        ASSERT_TRUE(d) << e.localId;
        EXPECT_EQ(d->id, QString::fromLatin1(e.id)) << e.localId;
        EXPECT_EQ(d->category, e.category) << e.localId;
        EXPECT_EQ(d->cause, e.cause) << e.localId;
        EXPECT_EQ(d->suggestedFix, e.fix) << e.localId;
        EXPECT_EQ(d->severity, e.severity) << e.localId;
        EXPECT_EQ(d->title(), QString::fromUtf8(e.title)) << e.localId;
    }
    const DivergencePtr coffee = ReconcileShop::byLocalId(report, u"p-coffee"_qs);
    // The diff holds canonical texts, not the raw values, so the server's "20.00" appears as "20".
    EXPECT_EQ(coffee->fieldDiff, (std::vector<FieldDifference>{{u"selling_price"_qs, u"18.5"_qs, u"20"_qs}}));
    // An overwrite needs the server's row, so the scan has to attach it to the divergence.
    ASSERT_TRUE(coffee->serverRow);
    EXPECT_EQ((*coffee->serverRow)["id"], 2);

    std::vector<DivergencePtr> onlyServer;
    for (const DivergencePtr &d : report.divergences)
        if (d->category == DivergenceCategory::onlyServer)
            onlyServer.push_back(d);
    ASSERT_EQ(onlyServer.size(), 1u);
    EXPECT_EQ(onlyServer[0]->id, u"3"_qs);
    // A row known only to the server has no local counterpart, and therefore no local id.
    EXPECT_FALSE(onlyServer[0]->localUuid);
    EXPECT_EQ(onlyServer[0]->title(), u"Sugar"_qs);
    EXPECT_EQ(onlyServer[0]->subtitle, u"كود: S-3"_qs);
    EXPECT_EQ(onlyServer[0]->cause, DivergenceCause::missingFromPull);
    EXPECT_EQ(onlyServer[0]->severity, DivergenceSeverity::safe);

    const DivergenceSummary &summary = report.summary;
    // Only p-tea is in sync; its older copy counts as a duplicate instead. The nine divergences
    // are the eight expected above plus Sugar, and the three safe ones are p-tea-old, p-queued and
    // Sugar.
    EXPECT_EQ(summary.inSyncCount, 1);
    EXPECT_EQ(summary.divergenceCount, 9);
    EXPECT_EQ(summary.safeAutoFixable, 3);
    // The two entries for v-refused are counted separately, so p-gone and the voucher make three.
    // For the same reason vouchers show 2 in byEntity although there is a single voucher row.
    EXPECT_EQ(summary.countOf(DivergenceCategory::onlyLocal), 3);
    EXPECT_EQ(summary.countOf(DivergenceCategory::onlyServer), 1);
    EXPECT_EQ(summary.countOf(DivergenceCategory::modifiedDiffers), 1);
    EXPECT_EQ(summary.countOf(DivergenceCategory::duplicateLocal), 1);
    EXPECT_EQ(summary.countOf(DivergenceCategory::unsyncedLocal), 3);
    EXPECT_EQ(summary.byEntity, (std::vector<std::pair<QString, qint64>>{{u"products"_qs, 7}, {u"vouchers"_qs, 2}}));
    // Totals count rows, not divergences: seven products and one voucher locally, three products
    // on the server.
    EXPECT_EQ(summary.totalLocalRows, 8);
    EXPECT_EQ(summary.totalServerRows, 3);
    EXPECT_FALSE(summary.partial);

    // Manual first, then those to confirm, then the safe; each by entity.
    std::vector<std::pair<DivergenceSeverity, QString>> order;
    for (const DivergencePtr &d : report.divergences)
        order.emplace_back(d->severity, d->entity);
    const std::vector<std::pair<DivergenceSeverity, QString>> sorted{
        {DivergenceSeverity::manual, u"products"_qs},       {DivergenceSeverity::manual, u"vouchers"_qs},
        {DivergenceSeverity::needsConfirm, u"products"_qs},
        {DivergenceSeverity::needsConfirm, u"products"_qs}, {DivergenceSeverity::needsConfirm, u"products"_qs},
        {DivergenceSeverity::needsConfirm, u"vouchers"_qs}, {DivergenceSeverity::safe, u"products"_qs},
        {DivergenceSeverity::safe, u"products"_qs},         {DivergenceSeverity::safe, u"products"_qs},
    };
    // Only severity and entity are compared, which leaves the order within such a group
    // unspecified.
    EXPECT_EQ(order, sorted);
}

TEST(DivergenceScanner, AShopInSyncReportsEveryCategoryAtZero)
{
    ReconcileShop shop;
    shop.store().insertAt(u"category"_qs, 4, json{{"name", "Drinks"}, {"name_ar", "مشروبات"}});
    shop.local(u"categories"_qs, {{u"id"_qs, u"c-1"_qs}, {u"server_id"_qs, u"4"_qs}, {u"name"_qs, u"Drinks"_qs},
                                  {u"name_ar"_qs, u"مشروبات"_qs}});
    const DivergenceReport report = shop.scan();
    EXPECT_TRUE(report.divergences.empty());
    EXPECT_EQ(report.summary.inSyncCount, 1);
    // Categories without findings are still listed with a zero, so a reader of the summary need
    // not handle absent entries.
    ASSERT_EQ(report.summary.byCategory.size(), 5u);
    for (const auto &[category, count] : report.summary.byCategory)
        EXPECT_EQ(count, 0) << nameOf(category).toStdString();
    EXPECT_TRUE(report.summary.byEntity.empty());
}

TEST(DivergenceScanner, PagesAreAskedByNumberUntilOneComesShort)
{
    ReconcileShop shop;
    // 1100 rows make two full pages of 500 and a last one of 100; the short page is what ends the
    // paging.
    for (const json &row : products(1, 1100))
        shop.store().insertAt(u"product"_qs, row["id"].get<qint64>(), row);
    const DivergenceReport report = shop.scan();
    EXPECT_EQ(report.summary.totalServerRows, 1100);
    EXPECT_EQ(ReconcileShop::of(report, u"products"_qs).size(), 1100u);
    QStringList offsets;
    for (const RecordedRequest &request : shop.tenant().requestsTo(u"/api/v1/product/list"_qs))
        offsets << request.query;
    // Despite its name, offset carries the page number starting at 1, not a count of rows to skip.
    EXPECT_EQ(offsets, (QStringList{u"limit=500&offset=1"_qs, u"limit=500&offset=2"_qs, u"limit=500&offset=3"_qs}));
}

TEST(DivergenceScanner, APageRepeatingAnIdEndsThePaging)
{
    ReconcileShop shop;
    json first = json::array(), second = json::array();
    for (const json &row : products(1, 500))
        first.push_back(row);
    // Ids 500 to 999, overlapping the first page by one. The new rows of the repeating page are
    // kept and the repeated one is counted once: 500 + 499 = 999.
    for (const json &row : products(500, 500)) // starts with an id already seen
        second.push_back(row);
    shop.tenant().script(listReply(u"/product/list"_qs, json{{"products", first}}, u"offset=1"_qs));
    shop.tenant().script(listReply(u"/product/list"_qs, json{{"products", second}}, u"offset=2"_qs));
    const DivergenceReport report = shop.scan();
    EXPECT_EQ(report.summary.totalServerRows, 999);
    // The second page was full, so without the repeated id a third would have been requested.
    // Stopping this way is a normal end and does not make the scan partial.
    EXPECT_EQ(shop.tenant().requestsTo(u"/api/v1/product/list"_qs).size(), 2);
    EXPECT_FALSE(report.summary.partial);
}

TEST(DivergenceScanner, FiftyFullPagesAreTheMostAnEntityReads)
{
    ReconcileShop shop;
    // One page more than may be read is scripted, so the fiftieth request is the last because of
    // the cap and not because the data ran out.
    for (int page = 1; page <= 51; ++page) {
        json rows = json::array();
        for (const json &row : products((page - 1) * 500 + 1, 500))
            rows.push_back(row);
        shop.tenant().script(
            listReply(u"/product/list"_qs, json{{"products", rows}}, u"offset="_qs + QString::number(page)));
    }
    const DivergenceReport report = shop.scan();
    EXPECT_EQ(shop.tenant().requestsTo(u"/api/v1/product/list"_qs).size(), 50);
    // 50 pages of 500 rows. All of them were full, so there may be more, and the scan has to
    // report itself as partial.
    EXPECT_EQ(report.summary.totalServerRows, 25000);
    EXPECT_TRUE(report.summary.partial);
    EXPECT_EQ(report.summary.partialReason, u"products: hit max-pages cap (25000) — result may be truncated"_qs);
}

TEST(DivergenceScanner, AListFarShorterThanTheLocalIdsIsSuspectedCapped)
{
    struct Case
    {
        int server;
        int local;
        bool capped;
    };
    // The cases sit on both sides of the limits. 240 is exactly 1.2 times 200 and passes, while
    // 241 is suspected. With 150 server rows the same 241 is far above that ratio yet not
    // suspected, so the ratio alone is not enough; an empty list is not suspected either.
    for (const Case c : {Case{200, 241, true}, Case{200, 240, false}, Case{150, 241, false}, Case{0, 241, false}}) {
        ReconcileShop shop;
        for (const json &row : products(1, c.server))
            shop.store().insertAt(u"unit"_qs, row["id"].get<qint64>(), row);
        // Inserts all the rows within a single database call instead of making one call per row.
        await(shop.db.run([&](SqlConnection &conn) {
            for (int i = 1; i <= c.local; ++i)
                TableRows::insertRow(conn, u"units"_qs, {{u"id"_qs, u"u-"_qs + QString::number(i)},
                                                         {u"server_id"_qs, QString::number(i)},
                                                         {u"name"_qs, u"P"_qs + QString::number(i)}});
        }));
        const DivergenceReport report = shop.scan();
        const std::vector<DivergencePtr> units = ReconcileShop::of(report, u"units"_qs);
        // Ids 1 to c.server exist on both sides with equal names and pair up, so only the surplus
        // local rows are reported.
        ASSERT_EQ(int(units.size()), c.local - c.server) << c.server << " " << c.local;
        // If the list may have been cut short, a missing row is no evidence of a deletion on the
        // server, so the cause has to stay unknown.
        const DivergenceCause expected = c.capped ? DivergenceCause::unknown : DivergenceCause::serverDeletedMissedLocally;
        for (const DivergencePtr &d : units)
            EXPECT_EQ(d->cause, expected) << c.server << " " << c.local;
        EXPECT_EQ(report.summary.partial, c.capped);
        if (c.capped) {
            EXPECT_EQ(report.summary.partialReason, u"possible pagination cap on \"units\" (local=241 vs server=200)"_qs);
        }
    }
}

TEST(DivergenceScanner, ABadListMarksTheScanPartialAndLeavesTheLocalRowsAlone)
{
    struct Case
    {
        ScriptedReply reply;
        const char *reason;
    };
    const QString path = u"/api/v1/brand/list"_qs;
    // Built as an ordinary reply, then switched to closing the connection, so no usable response
    // arrives.
    ScriptedReply dropped = ScriptedReply::raw(path, 200, {});
    dropped.kind = ScriptedReply::Kind::closeConnection;
    ScriptedReply stalled = ScriptedReply::json(path, 200, json{{"brands", json::array()}});
    // Far longer than the 300 ms page limit set below, so the request times out and is reported as
    // a network error like the dropped connection.
    stalled.delayMs = 2000;
    // Reasons are compared as prefixes, because the network errors go on with text that is not
    // fixed here. The reply with an unknown key must name both the keys that were tried and those
    // that were found.
    const std::vector<Case> cases{
        {ScriptedReply::raw(path, 200, "<html>maintenance</html>"), "brands: unexpected response shape"},
        {ScriptedReply::json(path, 429, json{{"message", "slow down"}}), "brands: HTTP 429"},
        {ScriptedReply::json(path, 500, json{{"message", "boom"}}), "brands: HTTP 500"},
        {ScriptedReply::json(path, 200, json{{"items", json::array()}, {"total", 0}}),
         "brands: no list found under keys [brands, data] — response shape: items,total"},
        {dropped, "network error fetching brands: "},
        {stalled, "network error fetching brands: "},
    };
    for (const Case &c : cases) {
        ReconcileShop shop;
        shop.scope.appScope().service<DivergenceScanner>().setPageLimit(std::chrono::milliseconds(300));
        // Server id 9 cannot be confirmed or refuted while the brand list is unreadable. This is
        // the row a careless scan would offer for deletion.
        shop.local(u"brands"_qs, {{u"id"_qs, u"b-1"_qs}, {u"server_id"_qs, u"9"_qs}, {u"name"_qs, u"Acme"_qs}});
        shop.store().insertAt(u"category"_qs, 1, json{{"name", "Kept"}});
        ScriptedReply reply = c.reply;
        reply.times = -1; // retries meet the same
        shop.tenant().script(reply);
        const DivergenceReport report = shop.scan();
        EXPECT_TRUE(report.summary.partial) << c.reason;
        ASSERT_TRUE(report.summary.partialReason) << c.reason;
        EXPECT_TRUE(report.summary.partialReason->startsWith(QString::fromUtf8(c.reason)))
            << report.summary.partialReason->toStdString();
        // The brand stays, marked for a person to look at; the next entity still came.
        const DivergencePtr brand = ReconcileShop::byLocalId(report, u"b-1"_qs);
        ASSERT_TRUE(brand) << c.reason;
        EXPECT_EQ(brand->severity, DivergenceSeverity::manual);
        EXPECT_EQ(ReconcileShop::of(report, u"categories"_qs).size(), 1u) << c.reason;
        EXPECT_EQ(count(shop.db, u"brands"_qs), 1);
    }
}

TEST(DivergenceScanner, TheFirstReasonIsKeptAndOddEntriesAreSkipped)
{
    ReconcileShop shop;
    for (const char *path : {"/api/v1/category/list", "/api/v1/unit/list"}) {
        // path[8] is the first letter after "/api/v1/", so categories answer 503 and units 500.
        // Different codes are needed to tell which of the two reasons was kept.
        ScriptedReply failing = ScriptedReply::json(QString::fromLatin1(path), path[8] == 'c' ? 503 : 500, json::object());
        failing.times = -1;
        shop.tenant().script(failing);
    }
    // A bare array; entries that are no objects or carry no usable id count for nothing.
    shop.tenant().script(listReply(u"/brand/list"_qs,
                                   json::array({1, "x", json{{"id", nullptr}}, json{{"id", "null"}}, json{{"id", ""}},
                                                json{{"server_id", 8}, {"name", "Only"}}})));
    // Orders pair by "order_id" before "id".
    shop.tenant().script(
        listReply(u"/order/list"_qs, json{{"data", json{{"orders", json::array({json{{"order_id", 31}, {"id", 5}}})}}}}));
    shop.local(u"orders"_qs, {{u"id"_qs, u"o-1"_qs}, {u"server_id"_qs, u"31"_qs}});
    const DivergenceReport report = shop.scan();
    EXPECT_EQ(report.summary.partialReason, u"categories: HTTP 503"_qs);
    const std::vector<DivergencePtr> brands = ReconcileShop::of(report, u"brands"_qs);
    ASSERT_EQ(brands.size(), 1u);
    EXPECT_EQ(brands[0]->id, u"8"_qs);
    EXPECT_TRUE(ReconcileShop::of(report, u"orders"_qs).empty());
}

TEST(DivergenceScanner, ATableMissingOrWithoutServerIdsIsSkipped)
{
    ReconcileShop shop;
    // Two ways of being impossible to compare: purchase_orders is gone altogether, and stock_takes
    // comes back without a server_id column.
    await(shop.db.rawExecute(u"DROP TABLE purchase_orders"_qs));
    await(shop.db.rawExecute(u"DROP TABLE stock_takes"_qs));
    await(shop.db.rawExecute(
        u"CREATE TABLE stock_takes (id TEXT PRIMARY KEY, reference TEXT, rejected_at INTEGER, rejection_reason TEXT)"_qs));
    // Carries a rejection time, which would call for a rollback in a table that can be compared;
    // here the row must be left out as well.
    await(shop.db.rawExecute(u"INSERT INTO stock_takes (id, rejected_at) VALUES ('st-1', 5)"_qs));
    shop.store().insertAt(u"stock-take"_qs, 3, json{{"reference", "R3"}});
    shop.store().insertAt(u"purchase/order"_qs, 4, json{{"po_number", "PO-4"}});
    const DivergenceReport report = shop.scan();
    EXPECT_TRUE(report.divergences.empty());
    // Both entities have a row on the server, yet neither is counted, because a skipped entity
    // contributes nothing to the totals. Skipping is not a failure, so the scan is not partial.
    EXPECT_EQ(report.summary.totalServerRows, 0);
    EXPECT_FALSE(report.summary.partial);
}

// A table without a declared type keeps server ids as whole numbers: they pair, repeat and go
// missing as the same ids kept as text do.
TEST(DivergenceScanner, ServerIdsKeptAsNumbersAreMatchedByTheirText)
{
    ReconcileShop shop;
    await(shop.db.rawExecute(u"DROP TABLE stock_takes"_qs));
    // In SQLite a column without a declared type does not convert what it stores, so 3 stays an
    // integer. A TEXT column would turn it into '3' and hide the case being tested.
    await(shop.db.rawExecute(u"CREATE TABLE stock_takes (id TEXT PRIMARY KEY, server_id, reference TEXT)"_qs));
    // st-a and st-b repeat an id the server has, and st-c holds one it lacks. Together with the
    // server's unmatched id 4 this gives three divergences, while st-a pairs with id 3 and is the
    // one row in sync.
    await(shop.db.rawExecute(u"INSERT INTO stock_takes (id, server_id, reference) VALUES "
                             u"('st-a', 3, 'R3'), ('st-b', 3, 'R3'), ('st-c', 9, 'R9')"_qs));
    shop.store().insertAt(u"stock-take"_qs, 3, json{{"reference", "R3"}});
    shop.store().insertAt(u"stock-take"_qs, 4, json{{"reference", "R4"}});
    const DivergenceReport report = shop.scan();

    ASSERT_EQ(report.divergences.size(), 3u);
    const DivergencePtr twin = ReconcileShop::byLocalId(report, u"st-b"_qs);
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->category, DivergenceCategory::duplicateLocal);
    EXPECT_EQ(twin->id, u"3"_qs);
    EXPECT_EQ(twin->title(), u"جرد R3"_qs);
    const DivergencePtr gone = ReconcileShop::byLocalId(report, u"st-c"_qs);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->category, DivergenceCategory::onlyLocal);
    EXPECT_EQ(gone->id, u"9"_qs);
    EXPECT_FALSE(ReconcileShop::byLocalId(report, u"st-a"_qs));
    // Found by its missing local id, since a row that exists only on the server cannot be looked
    // up by one.
    const auto missing = std::find_if(report.divergences.begin(), report.divergences.end(),
                                      [](const DivergencePtr &d) { return !d->localUuid; });
    ASSERT_NE(missing, report.divergences.end());
    EXPECT_EQ((*missing)->category, DivergenceCategory::onlyServer);
    EXPECT_EQ((*missing)->id, u"4"_qs);
    EXPECT_EQ((*missing)->title(), u"جرد R4"_qs);
    EXPECT_EQ(report.summary.inSyncCount, 1);
}

TEST(DivergenceScannerFields, ValuesCompareByTheirCanonicalText)
{
    struct Case
    {
        json local;
        json server;
        const char *column;
        bool differs;
    };
    // 1735700400 is 03:00:00 UTC on 2025-01-01, so it equals the server's full timestamp, while
    // the bare date lacks those three hours and differs. A null from the server is not taken as a
    // change. A local text holding translations as JSON equals the server's plain text when its
    // "ar" entry does.
    const std::vector<Case> cases{
        {1, true, "active", false},
        {2.5, "2.50", "selling_price", false},
        {3, 3.0, "quantity", false},
        {1735700400, "2025-01-01 03:00:00", "voucher_date", false},
        {1735700400, "2025-01-01", "voucher_date", true},
        {"Set", "", "name", false},
        {"Set", nullptr, "name", false},
        {"", "Set", "name", true},
        {R"({"ar":"شاي","en":"Tea"})", "شاي", "name", false},
        {"Tea", "Coffee", "name", true},
    };
    for (const Case &c : cases) {
        const QString column = QString::fromLatin1(c.column);
        const json local{{c.column, c.local}}, server{{c.column, c.server}};
        // The column list limits the comparison to the one field under test; an empty diff means
        // that the two values are equal.
        EXPECT_EQ(!DivergenceScanner::fieldDiff(local, server, {column}).empty(), c.differs)
            << c.local.dump() << " vs " << c.server.dump();
    }
}

TEST(DivergenceScannerFields, AnEmptyServerValueFallsBackOnItsAliases)
{
    // The server may send a field under another name: price for selling_price, amount for
    // total_amount, is_active for active.
    const json local{{"selling_price", 12}, {"total_amount", 5}, {"active", 1}};
    // The null must not end the lookup: the alias is read next, and its 12 equals the local value.
    EXPECT_TRUE(DivergenceScanner::fieldDiff(local, json{{"selling_price", nullptr}, {"price", 12}}, {u"selling_price"_qs})
                    .empty());
    EXPECT_TRUE(DivergenceScanner::fieldDiff(local, json{{"selling_price", ""}, {"price", "12.0"}}, {u"selling_price"_qs})
                    .empty());
    // The alias is also used when the column's own key is absent. The difference is reported under
    // the local column name, with the local value 5 before the server's 6.
    EXPECT_EQ(DivergenceScanner::fieldDiff(local, json{{"amount", 6}}, {u"total_amount"_qs}),
              (std::vector<FieldDifference>{{u"total_amount"_qs, u"5"_qs, u"6"_qs}}));
    EXPECT_TRUE(DivergenceScanner::fieldDiff(local, json{{"is_active", true}}, {u"active"_qs}).empty());
}

} // namespace
