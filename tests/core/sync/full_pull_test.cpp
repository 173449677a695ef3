/*
 * Runs whole pulls of DataSyncService through a fixture that scripts the server and records
 * published states, activity entries, requested paths and waits. A pull first asks the unified
 * request which entities changed and pulls just those; when that request is answered with 404 it
 * takes the per-entity road through six groups instead. The tests pin the progress numbers, the
 * order of steps, the pauses and the way failures, lost connections and rate limits end a step or
 * the whole pull. The last test calls the dispatch by entity name that the unified road relies on.
 */
#include "core/auth/log_capture.h"
#include "minimal_rows.h"
#include "pull_service_fixture.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// (syncing, phase, progress) of each published state, "-" for no phase.
QStringList sequence(const std::vector<SyncState> &states)
{
    QStringList seen;
    // The two texts go in with one arg call, so a phase containing a percent sign could not be
    // taken for a placeholder; the number then fills %3. A state reads like "T unified_pull 5".
    for (const SyncState &s : states)
        seen << u"%1 %2 %3"_qs.arg(s.isSyncing ? u"T"_qs : u"F"_qs, s.currentPhase.value_or(u"-"_qs)).arg(s.progress);
    return seen;
}

// Entity names of the activity entries in the order they were written, so a comparison checks the
// order of the steps as well as their presence.
QStringList labels(const PullServiceFixture &f)
{
    QStringList seen;
    for (const auto &[entity, count, error] : f.activity)
        seen << entity;
    return seen;
}

// The steps of the per-entity road in running order. These labels are singular, unlike the plural
// names the unified reply uses. The number of entries also gives the expected number of 800 ms
// pauses, so a new step has to be added here at its exact place.
const QStringList perEntityLabels{u"role"_qs,
                                  u"currency"_qs,
                                  u"brand"_qs,
                                  u"unit"_qs,
                                  u"unit_conversion"_qs,
                                  u"subscription_type"_qs,
                                  u"tax_config"_qs,
                                  u"cost_center"_qs,
                                  u"category"_qs,
                                  u"contact"_qs,
                                  u"account"_qs,
                                  u"employee_salary"_qs,
                                  u"attendance"_qs,
                                  u"payroll"_qs,
                                  u"product"_qs,
                                  u"product_variant"_qs,
                                  u"fixed_asset"_qs,
                                  u"partner"_qs,
                                  u"subscription"_qs,
                                  u"subscription_invoice"_qs,
                                  u"order"_qs,
                                  u"purchase_order"_qs,
                                  u"stock_take"_qs,
                                  u"grn"_qs,
                                  u"sales_return"_qs,
                                  u"purchase_return"_qs,
                                  u"voucher"_qs,
                                  u"purchase_invoice"_qs,
                                  u"supplier_payment"_qs};

} // namespace

TEST(FullPull, aReplyNamingNothingPublishesTheShortSequenceAndSucceeds)
{
    PullServiceFixture f;
    f.make();
    f.answerUnified({});
    LogCapture log;
    EXPECT_TRUE(f.syncAll());
    // With nothing changed, the pull goes from 10 straight to 100 and skips the syncing_changes
    // state. The closing idle state falls back to 0.
    EXPECT_EQ(sequence(f.states),
              (QStringList{u"T unified_pull 5"_qs, u"T subscription 10"_qs, u"T complete 100"_qs, u"F - 0"_qs}));
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(f.states.empty());
    EXPECT_TRUE(f.states.back().lastSyncTime.has_value());
    EXPECT_FALSE(f.states.back().error.has_value());
    EXPECT_TRUE(log.contains(u"DataSyncService: no changes detected — sync complete"_qs));
    EXPECT_TRUE(log.contains(u"DataSyncService: full sync complete (unified — 0 entities synced)"_qs));
    EXPECT_TRUE(f.activity.empty()) << "the unified road writes no activity entries";
}

// Entity number i, counted from 0, is published at 30 + i * step, where step is 60 divided by the
// count in whole numbers. Four entities give 15 and end at 75; seven give 8 and end at 78;
// sixty-one give 0, so each stays at 30.
TEST(FullPull, theProgressStepIsSixtyOverTheNumberOfChangedEntities)
{
    struct Case
    {
        int entities;
        std::vector<int> progress;
    };
    const Case cases[] = {
        {4, {30, 45, 60, 75}},
        {7, {30, 38, 46, 54, 62, 70, 78}},
        {61, std::vector<int>(61, 30)},
    };
    for (const Case &c : cases) {
        PullServiceFixture f;
        f.make();
        // Names the dispatch does not know still get a phase and a pause but send no request, so
        // any number of them can run without scripted lists.
        QStringList names;
        for (int i = 0; i < c.entities; ++i)
            names << u"unknown_%1"_qs.arg(i);
        f.answerUnified(names);
        EXPECT_TRUE(f.syncAll());
        std::vector<int> seen;
        // Keeps only the entity states. The phase is optional and has to be checked before it is
        // read, since the closing state has none.
        for (const SyncState &s : f.states)
            if (s.currentPhase && s.currentPhase->startsWith(u"unknown_"_qs))
                seen.push_back(s.progress);
        EXPECT_EQ(seen, c.progress) << c.entities << " entities";
        EXPECT_EQ(f.waitsOf(200ms).size(), std::size_t(c.entities)) << "a pause after each entity";
        // Third state, after unified_pull and subscription: it announces the changes at 30, the
        // same value the first entity then gets.
        EXPECT_EQ(sequence(f.states).at(2), u"T syncing_changes 30"_qs);
        EXPECT_EQ(sequence(f.states).back(), u"F - 0"_qs);
    }
}

TEST(FullPull, changedEntitiesArePulledInDependencyOrderAndANamedRoleListIsRefreshed)
{
    PullServiceFixture f;
    f.make();
    f.script(u"/product/list"_qs, 200, json{{"data", json::array()}});
    // Named almost backwards on purpose: roles come last here and must be pulled first.
    f.answerUnified({u"partners"_qs, u"vouchers"_qs, u"products"_qs, u"cost_centers"_qs, u"roles"_qs});
    LogCapture log;
    EXPECT_TRUE(f.syncAll());
    QStringList pulled;
    // Other requests of the pull are left out, so only the relative order of these two lists is
    // compared.
    for (const QString &p : f.paths())
        if (p == u"/role/list"_qs || p == u"/product/list"_qs)
            pulled << p;
    EXPECT_EQ(pulled, (QStringList{u"/role/list"_qs, u"/product/list"_qs}));
    QStringList phases;
    // The range leaves out unified_pull, subscription and complete, and the name check leaves out
    // syncing_changes, which shares the value 30 with the first entity. Five entities step by 12
    // from 30 to 78, so none falls outside.
    for (const SyncState &s : f.states)
        if (s.currentPhase && s.progress >= 30 && s.progress < 100 && s.currentPhase != u"syncing_changes"_qs)
            phases << *s.currentPhase;
    // Partners and cost_centers follow the ranked names and keep the order in which the reply gave
    // them.
    EXPECT_EQ(phases, (QStringList{u"roles"_qs, u"products"_qs, u"vouchers"_qs, u"partners"_qs, u"cost_centers"_qs}));
}

TEST(FullPull, aFailingEntityOnTheUnifiedRoadIsLoggedAndTheNextOneRuns)
{
    PullServiceFixture f;
    // The replacement goes in before make() hands out the service, as in the other tests that swap
    // a pull.
    f.pulls.products = PullServiceFixture::failing("products refused");
    f.make();
    f.script(u"/accounts/tree"_qs, 200, json{{"accounts", json::array()}});
    f.answerUnified({u"products"_qs, u"accounts"_qs});
    LogCapture log;
    // One failed entity does not fail the pull: it still returns true and ends in the ordinary
    // idle state.
    EXPECT_TRUE(f.syncAll());
    EXPECT_TRUE(log.contains(u"DataSyncService: unified targeted sync products failed: products refused"_qs));
    EXPECT_EQ(f.requestsTo(u"/accounts/tree"_qs), 1);
    EXPECT_EQ(sequence(f.states).back(), u"F - 0"_qs);
}

TEST(FullPull, theDeletionsOfTheReplyAreAppliedAndARecordWithoutAnIdIsSkipped)
{
    PullServiceFixture f;
    f.make();
    AppDatabase &db = f.scope.database();
    // Deletions are matched by server_id and not by the local id, so each row gets a server id
    // that differs from its key.
    MinimalRows::insert(db, u"products"_qs, u"p1"_qs, {{u"server_id"_qs, u"9"_qs}});
    MinimalRows::insert(db, u"contacts"_qs, u"c1"_qs, {{u"server_id"_qs, u"12"_qs}});
    MinimalRows::insert(db, u"brands"_qs, u"b1"_qs, {{u"server_id"_qs, u"3"_qs}});
    // The id arrives once as the number 9 and once as the text "3", and both must find their row.
    // The contacts record carries no id; it has to be passed over without deleting c1 and without
    // stopping the brands record after it.
    f.answerUnified({},
                    json::array({json{{"entity_type", "products"}, {"entity_id", 9}}, json{{"entity_type", "contacts"}},
                                 json{{"entity_type", "brands"}, {"entity_id", "3"}}}));
    EXPECT_TRUE(f.syncAll());
    const auto count = [&](const QString &table) {
        return sqlValueText(await(db.rawSelect(u"SELECT COUNT(*) FROM "_qs + table)).front().at(0)).toInt();
    };
    EXPECT_EQ(count(u"products"_qs), 0);
    EXPECT_EQ(count(u"contacts"_qs), 1);
    EXPECT_EQ(count(u"brands"_qs), 0);
}

TEST(FullPull, withoutTheUnifiedRequestTheSixGroupsRunLoggedAndEndWithTheServersDeletions)
{
    PullServiceFixture f;
    f.make();
    f.script(u"/product/list"_qs, 200, json{{"data", json::array()}});
    f.script(u"/accounts/tree"_qs, 200, json{{"accounts", json::array()}});
    // The ledger's registers and vouchers, empty.
    for (const char *path : {"/currency/list", "/tax-configurations", "/cost-centers/list", "/vouchers"})
        f.script(QString::fromLatin1(path), 200, json{{"data", json::array()}});
    f.script(u"/contacts"_qs, 200, json{{"data", json::array()}});
    // A 404 here is what sends the pull down the per-entity road.
    f.script(QString::fromLatin1(UnifiedPullService::path), 404, json{{"message", "Not found"}});
    EXPECT_TRUE(f.syncAll());
    // The first state is published before the unified request is answered, so it appears on this
    // road too. Subscription then stands at 5 instead of 10, and the closing state keeps 100 where
    // the unified road goes back to 0.
    EXPECT_EQ(sequence(f.states), (QStringList{u"T unified_pull 5"_qs, u"T subscription 5"_qs, u"T master_data 15"_qs,
                                               u"T contacts_accounts 35"_qs, u"T products 55"_qs, u"T orders 72"_qs,
                                               u"T grn 78"_qs, u"T returns 88"_qs, u"F - 100"_qs}));
    EXPECT_EQ(labels(f), perEntityLabels);
    for (const auto &[entity, count, error] : f.activity) {
        // The lists are empty, so each step reports zero records and still writes its activity
        // entry.
        EXPECT_EQ(count, 0);
        EXPECT_FALSE(error.has_value()) << entity.toStdString();
    }
    EXPECT_EQ(f.waitsOf(800ms).size(), std::size_t(perEntityLabels.size()));
    const QStringList asked = f.paths();
    ASSERT_FALSE(asked.isEmpty());
    // Deletions are asked for after every list.
    EXPECT_EQ(asked.back(), u"/sync/deletions"_qs) << asked.join(u", "_qs).toStdString();
    EXPECT_LT(asked.indexOf(u"/profile"_qs), asked.indexOf(u"/role/list"_qs));

    // The server said it lacks the request: the next full pull of this process does not ask.
    f.server.server().clearRequests();
    EXPECT_TRUE(f.syncAll());
    EXPECT_EQ(f.requestsTo(QString::fromLatin1(UnifiedPullService::path)), 0);
}

TEST(FullPull, aFailingStepIsLoggedAsFailedAndTheGroupGoesOn)
{
    PullServiceFixture f;
    f.pulls.products = PullServiceFixture::failing("bad page");
    f.make();
    f.script(u"/accounts/tree"_qs, 200, json{{"accounts", json::array()}});
    f.script(u"/contacts"_qs, 200, json{{"data", json::array()}});
    f.script(QString::fromLatin1(UnifiedPullService::path), 404, json::object());
    LogCapture log;
    EXPECT_TRUE(f.syncAll());
    // The groups are logged by number: phase4 is the products group and phase3 contacts and
    // accounts.
    EXPECT_TRUE(log.contains(u"DataSyncService: error in phase4: bad page"_qs));
    bool productFailed = false;
    // The error is optional, and comparing it with a text is false when it is unset, so an entry
    // without an error leaves the flag false.
    for (const auto &[entity, count, error] : f.activity)
        if (entity == u"product"_qs)
            productFailed = error == u"bad page"_qs;
    EXPECT_TRUE(productFailed);
    EXPECT_EQ(labels(f), perEntityLabels) << "every later step still ran";
}

TEST(FullPull, aLostConnectionCutsThePerEntityRoadOffWithItsGroupsText)
{
    PullServiceFixture f;
    f.make();
    f.script(u"/accounts/tree"_qs, 200, json{{"accounts", json::array()}});
    f.script(u"/contacts"_qs, 200, json{{"data", json::array()}});
    // Scripted on the server directly, because the connection kind has to be changed, so the path
    // needs api() to become the full one that f.script takes care of elsewhere.
    ScriptedReply dropped = ScriptedReply::json(PullServiceFixture::api(u"/product/list"_qs), 200, json::object());
    dropped.kind = ScriptedReply::Kind::closeConnection;
    // Every attempt is dropped, so a resend by the network layer cannot rescue the step.
    dropped.times = -1;
    f.server.server().script(dropped);
    f.script(QString::fromLatin1(UnifiedPullService::path), 404, json::object());
    EXPECT_FALSE(f.syncAll());
    ASSERT_FALSE(f.states.empty());
    const SyncState &last = f.states.back();
    EXPECT_FALSE(last.isSyncing);
    EXPECT_EQ(last.progress, 0);
    EXPECT_EQ(last.error, u"Connection lost during products sync"_qs);
    // The state still carries a sync time, even though the pull was cut off.
    EXPECT_TRUE(last.lastSyncTime.has_value());
    // product_variant is the next step of the same group and order belongs to the following group,
    // so both the rest of the group and the later groups are cut off. The closing deletions
    // request is not sent either.
    EXPECT_FALSE(labels(f).contains(u"product_variant"_qs));
    EXPECT_FALSE(labels(f).contains(u"order"_qs));
    EXPECT_EQ(f.requestsTo(u"/sync/deletions"_qs), 0);
}

// A refused step is given up after its wait and the next step runs. The wait doubles with each hit
// of the pull, across groups: 5, 10, then 20 seconds. The third hit ends the pull with the text a
// lost connection gives.
TEST(FullPull, rateLimitsWaitFiveTenAndTwentySecondsSkipTheRefusedStepsAndTheThirdEndsThePull)
{
    PullServiceFixture f;
    f.make();
    // Each is refused twice: the tenant client replays a 429 once by itself.
    for (const QString &path : {u"/contacts"_qs, u"/accounts/tree"_qs, u"/product/list"_qs})
        f.script(path, 429, json{{"message", "Too many requests"}}, 2);
    f.script(QString::fromLatin1(UnifiedPullService::path), 404, json::object());
    LogCapture log;
    EXPECT_FALSE(f.syncAll());

    // Nine steps from role to category pause for 800 ms each, eight here and one in the next line.
    // Contact is refused (5 s), account is refused (10 s), the three staff steps pause normally,
    // and product is refused (20 s). A refused step has its longer wait in place of the 800 ms.
    std::vector<std::chrono::milliseconds> expected(8, 800ms);
    expected.insert(expected.end(), {800ms, 5s, 10s, 800ms, 800ms, 800ms, 20s});
    EXPECT_EQ(*f.waits, expected);
    EXPECT_EQ(f.rateLimitNotices, 3);
    EXPECT_TRUE(log.contains(u"DataSyncService: rate limited in phase3 (hit #1), waiting 5s..."_qs));
    EXPECT_TRUE(log.contains(u"DataSyncService: rate limited in phase3 (hit #2), waiting 10s..."_qs));
    EXPECT_TRUE(log.contains(u"DataSyncService: rate limited in phase4 (hit #3), waiting 20s..."_qs));
    EXPECT_EQ(f.states.back().error, u"Connection lost during products sync"_qs);
    // Both requests belong to one step: the first try and the client's own replay of the 429.
    EXPECT_EQ(f.requestsTo(u"/contacts"_qs), 2) << "the refused step is not run again";
}

TEST(FullPull, dependencyOrderKeepsTheRepliesOrderWithinARank)
{
    const QStringList given{u"payroll"_qs,  u"vouchers"_qs, u"goods_received_notes"_qs, u"products"_qs, u"roles"_qs,
                            u"partners"_qs, u"units"_qs,    u"currencies"_qs,           u"salaries"_qs, u"contacts"_qs,
                            u"payrolls"_qs};
    // Currencies precede units although the reply named them the other way round, so rank wins
    // over position. At the end payroll and partners keep the reply's order. The singular payroll
    // was named first of all, yet it lands behind payrolls, so the two spellings are not ranked
    // alike.
    EXPECT_EQ(DataSyncService::orderByDependencies(given),
              (QStringList{u"roles"_qs, u"currencies"_qs, u"units"_qs, u"contacts"_qs, u"products"_qs, u"vouchers"_qs,
                           u"salaries"_qs, u"payrolls"_qs, u"goods_received_notes"_qs, u"payroll"_qs, u"partners"_qs}));
}

TEST(FullPull, aStepThatCatchesItsOwnFailureCompletesButIsLoggedAsFailed)
{
    PullServiceFixture f;
    f.pulls.contacts = [](PullContext &ctx) -> QCoro::Task<void> {
        // Reports the failure through the context instead of throwing, so the caller sees a step
        // that finished.
        ctx.caughtFailure(u"DataSync: contacts sync failed: HTTP 503"_qs);
        // Without a co_ keyword the lambda would not be a coroutine and would have no task to
        // return.
        co_return;
    };
    f.make();
    f.script(u"/accounts/tree"_qs, 200, json{{"accounts", json::array()}});
    // The ledger's registers and vouchers, empty.
    for (const char *path : {"/currency/list", "/tax-configurations", "/cost-centers/list", "/vouchers"})
        f.script(QString::fromLatin1(path), 200, json{{"data", json::array()}});
    f.script(u"/product/list"_qs, 200, json{{"data", json::array()}});
    f.script(QString::fromLatin1(UnifiedPullService::path), 404, json::object());
    LogCapture log;
    EXPECT_TRUE(f.syncAll());
    // The noted failure belongs to the contact step alone. It has to be cleared before the next
    // step, or account and all later entries would carry the same text.
    for (const auto &[entity, count, error] : f.activity) {
        if (entity == u"contact"_qs)
            EXPECT_EQ(error, u"DataSync: contacts sync failed: HTTP 503"_qs);
        else
            EXPECT_FALSE(error.has_value()) << entity.toStdString() << " inherited the failure";
    }
    EXPECT_TRUE(log.lines().filter(u"error in phase3"_qs).isEmpty()) << "the step itself completed";
}

TEST(EntityDispatch, eachNameReachesItsPullAndAnUnknownOneSendsNothing)
{
    struct Case
    {
        QString name;
        QStringList asked; // the paths requested, in order; empty for none
        QString logLine;   // a line the call writes, or empty
    };
    // The units and unit_conversions names each fetch both unit lists. Matching is case-sensitive,
    // so "Orders" is unknown although "orders" is not. An unknown name, even an empty one, is
    // logged and skipped without an error.
    std::vector<Case> cases{
        {u"products"_qs, {u"/product/list"_qs}, {}},
        {u"accounts"_qs, {u"/accounts/tree"_qs}, {}},
        {u"contacts"_qs, {u"/contacts"_qs}, {}},
        {u"roles"_qs, {u"/role/list"_qs}, {}},
        {u"orders"_qs, {u"/order/list"_qs}, {}},
        {u"vouchers"_qs, {u"/vouchers"_qs}, {}},
        {u"purchase_orders"_qs, {u"/purchase/order/list"_qs}, {}},
        {u"categories"_qs, {u"/category/list"_qs}, {}},
        {u"brands"_qs, {u"/brand/list"_qs}, {}},
        {u"units"_qs, {u"/unit/list"_qs, u"/unit/conversions"_qs}, {}},
        {u"unit_conversions"_qs, {u"/unit/list"_qs, u"/unit/conversions"_qs}, {}},
        {u"currencies"_qs, {u"/currency/list"_qs}, {}},
        {u"stock_takes"_qs, {u"/stock-take/list"_qs}, {}},
        {u"fixed_assets"_qs, {u"/asset/list"_qs}, {}},
        {u"partners"_qs, {u"/partner/list"_qs}, {}},
        {u"sales_returns"_qs, {u"/sales-return/list"_qs}, {}},
        {u"purchase_returns"_qs, {u"/purchase-return/list"_qs}, {}},
        {u"tax_configurations"_qs, {u"/tax-configurations"_qs}, {}},
        {u"cost_centers"_qs, {u"/cost-centers/list"_qs}, {}},
        {u"product_variants"_qs, {u"/product-variant/list"_qs}, {}},
        {u"goods_received_notes"_qs, {u"/purchase/grn/list"_qs}, {}},
        {u"purchase_invoices"_qs, {u"/purchase/invoice/list"_qs}, {}},
        {u"supplier_payments"_qs, {u"/purchase/payment/list"_qs}, {}},
        {u"attendance"_qs, {u"/hr/attendance/list"_qs}, {}},
        {u"attendances"_qs, {u"/hr/attendance/list"_qs}, {}},
        {u"payroll"_qs, {u"/hr/payroll/list"_qs}, {}},
        {u"payrolls"_qs, {u"/hr/payroll/list"_qs}, {}},
        {u"salaries"_qs, {u"/hr/salary/list"_qs}, {}},
        {u"employee_salaries"_qs, {u"/hr/salary/list"_qs}, {}},
        {u"Orders"_qs, {}, u"DataSyncService: unknown entity \"Orders\", skipping"_qs},
        {QString(), {}, u"DataSyncService: unknown entity \"\", skipping"_qs},
        {u"subscriptions"_qs, {}, u"DataSyncService: unknown entity \"subscriptions\", skipping"_qs},
    };
    QStringList named;
    for (const Case &c : cases)
        named << c.name;
    // A name added to the dispatch fails here until the table gets a row for it, and the count
    // below has to be raised as well. The check runs one way only, since the table also holds
    // names that are meant to be refused.
    for (const QString &name : DataSyncService::dispatchNames())
        EXPECT_TRUE(named.contains(name)) << name.toStdString();
    EXPECT_EQ(DataSyncService::dispatchNames().size(), 28);
    EXPECT_TRUE(DataSyncService::dispatchNames().contains(u"salaries"_qs));
    EXPECT_TRUE(DataSyncService::dispatchNames().contains(u"attendance"_qs));
    EXPECT_TRUE(DataSyncService::dispatchNames().contains(u"payroll"_qs));

    PullServiceFixture f;
    DataSyncService &service = f.make();
    f.script(u"/product/list"_qs, 200, json{{"data", json::array()}});
    f.script(u"/accounts/tree"_qs, 200, json{{"accounts", json::array()}});
    f.script(u"/contacts"_qs, 200, json{{"data", json::array()}});
    // All cases share one service, so the recorded requests are cleared and a new log capture is
    // opened for each. The paths are compared as a whole list, which means one extra request fails
    // the case too.
    for (const Case &c : cases) {
        f.server.server().clearRequests();
        LogCapture log;
        await(service.syncEntityByName(c.name));
        EXPECT_EQ(f.paths(), c.asked) << c.name.toStdString();
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(log.contains(c.logLine)) << c.name.toStdString();
        }
    }
}
