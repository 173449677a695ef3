/*
 * Exercises the service that applies a single suggested fix to a divergence, running it against a
 * test shop with a real database, sync queue and engine. Each test seeds rows and queue entries,
 * builds a divergence by hand instead of scanning for one, and sends it through applied(), which
 * waits for the result. The checks then cover both the returned outcome and what is left in the
 * tables. The sync engine is shared state throughout: a fix must not start while it is busy, and
 * must leave its pause state as it was found.
 */
#include "features/reconcile/data/divergence_reconciler.h"

#include "core/db/duplicate_merge.h"
#include "core/db/entity_tables.h"
#include "core/db/table_info.h"
#include "core/storage/preferences.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_pause_guard.h"
#include "core/sync/sync_timestamps.h"
#include "db_probe.h"
#include "declared_tables.h"
#include "duplicate_references.h"
#include "reconcile_shop.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

// The defaults describe a safe pull of a product found only on the server, so a case spells out
// just the fields that steer it elsewhere. With nothing set, the pull still has no serverRow, and
// that alone makes it fail.
struct Made
{
    const char *entity = "products";
    const char *id = "1";
    std::optional<QString> localUuid = std::nullopt;
    DivergenceCategory category = DivergenceCategory::onlyServer;
    DivergenceFixAction fix = DivergenceFixAction::pullFromServer;
    DivergenceSeverity severity = DivergenceSeverity::safe;
    std::optional<json> serverRow = std::nullopt;
};

// The result is shared because applyOne takes a DivergencePtr. The cause is not set here, so tests
// built on this helper cannot depend on it.
DivergencePtr madeDivergence(const Made &made)
{
    auto d = std::make_shared<Divergence>();
    d->entity = QString::fromLatin1(made.entity);
    d->id = QString::fromLatin1(made.id);
    d->localUuid = made.localUuid;
    d->category = made.category;
    d->suggestedFix = made.fix;
    d->severity = made.severity;
    d->serverRow = made.serverRow;
    d->givenTitle = d->id;
    return d;
}

// Blocks until the asynchronous fix has finished, so callers can inspect the tables and the
// engine's pause state straight afterwards.
ReconcileResult applied(ReconcileShop &shop, const DivergencePtr &d, bool confirmed)
{
    return await(shop.scope.appScope().service<DivergenceReconciler>().applyOne(d, confirmed));
}

TEST(DivergenceReconciler, OneFixIsGuardedAndSaysWhatCameOfIt)
{
    struct Case
    {
        const char *name;
        Made made;
        bool confirmed;
        ReconcileOutcome outcome;
        // Compared as an optional: std::nullopt demands a result with no error at all, not merely
        // one whose text is ignored.
        std::optional<QString> error;
    };
    const json row{{"id", 1}};
    // The cases also fix the order of the checks. An unconfirmed overwrite with neither server row
    // nor local id gives skippedNeedsConfirm, not failed, so confirmation is examined before the
    // data. Once confirmed, the fix decides and not the severity: a manual fix ends as
    // skippedManualOnly under needsConfirm too.
    const std::vector<Case> cases{
        {"to confirm, unconfirmed", {.fix = DivergenceFixAction::overwriteFromServer,
                                     .severity = DivergenceSeverity::needsConfirm},
         false, ReconcileOutcome::skippedNeedsConfirm, std::nullopt},
        {"manual, unconfirmed", {.fix = DivergenceFixAction::manual, .severity = DivergenceSeverity::manual},
         false, ReconcileOutcome::skippedNeedsConfirm, std::nullopt},
        {"manual, confirmed", {.fix = DivergenceFixAction::manual, .severity = DivergenceSeverity::manual}, true,
         ReconcileOutcome::skippedManualOnly, std::nullopt},
        {"archived change, confirmed", {.fix = DivergenceFixAction::manual,
                                        .severity = DivergenceSeverity::needsConfirm},
         true, ReconcileOutcome::skippedManualOnly, std::nullopt},
        {"pull without a server row", {}, false, ReconcileOutcome::failed, u"no server row attached to divergence"_qs},
        {"overwrite without a local id", {.fix = DivergenceFixAction::overwriteFromServer,
                                          .severity = DivergenceSeverity::needsConfirm, .serverRow = row},
         true, ReconcileOutcome::failed, u"missing server row or local UUID"_qs},
        {"push without a local id", {.fix = DivergenceFixAction::pushToServer}, false, ReconcileOutcome::failed,
         u"divergence has no localUuid — cannot push"_qs},
        {"push of an archived change", {.localUuid = u"p-archived"_qs, .fix = DivergenceFixAction::pushToServer},
         false, ReconcileOutcome::skippedManualOnly, u"original push was archived — manual recovery required"_qs},
        {"push with nothing queued", {.localUuid = u"p-lost"_qs, .fix = DivergenceFixAction::pushToServer}, false,
         ReconcileOutcome::skippedManualOnly, u"no queued change to re-send — manual recovery required"_qs},
        {"push of a failed change", {.localUuid = u"p-failed"_qs, .fix = DivergenceFixAction::pushToServer}, false,
         ReconcileOutcome::success, std::nullopt},
        {"local delete", {.localUuid = u"p-gone"_qs, .fix = DivergenceFixAction::deleteLocalOrphan}, true,
         ReconcileOutcome::skippedManualOnly, u"auto-delete disabled — verify on web admin then delete manually"_qs},
        {"rollback without a local id", {.entity = "vouchers", .fix = DivergenceFixAction::rollbackRejected,
                                         .severity = DivergenceSeverity::needsConfirm},
         true, ReconcileOutcome::failed, u"missing localUuid for rollback"_qs},
        {"rollback of a category", {.entity = "categories", .localUuid = u"c-refused"_qs,
                                    .fix = DivergenceFixAction::rollbackRejected,
                                    .severity = DivergenceSeverity::needsConfirm},
         true, ReconcileOutcome::skippedManualOnly, u"no rollback defined for categorie"_qs},
        {"merge of an unknown entity", {.entity = "widgets", .fix = DivergenceFixAction::mergeDuplicates}, false,
         ReconcileOutcome::skippedUnknownEntity, std::nullopt},
    };
    // One shop serves all the cases, so each runs on whatever the earlier ones left behind. The
    // ids differ per case to keep them from disturbing each other.
    ReconcileShop shop;
    shop.fastReconciler();
    // The three push cases differ only in these records: p-archived has an archived change,
    // p-failed a failed one still in the queue, and p-lost is deliberately given neither.
    shop.archived(u"product"_qs, u"p-archived"_qs);
    shop.queued(u"product"_qs, u"p-failed"_qs, u"failed"_qs);
    // There is no WHERE, so this must run before the category's change is queued below; only
    // entries already present get the count of 7 and the message. Starting from non-default values
    // is what lets the later check prove that the push reset them.
    await(shop.db.rawExecute(u"UPDATE sync_queue SET retry_count = 7, error_message = 'x'"_qs));
    shop.local(u"categories"_qs, {{u"id"_qs, u"c-refused"_qs}, {u"name"_qs, u"Kept"_qs}});
    shop.queued(u"category"_qs, u"c-refused"_qs);
    SyncEngine &engine = shop.scope.appScope().syncEngine();
    for (const Case &c : cases) {
        const ReconcileResult result = applied(shop, madeDivergence(c.made), c.confirmed);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
        // Checked after every case, because the early exits and the failures must leave the engine
        // running just as a success does.
        EXPECT_FALSE(engine.isPaused()) << c.name;
    }
    // A successful push here means the existing entry was made ready to send again: status back to
    // pending, retry count from 7 to 0, and the message 'x' cleared to NULL, which IFNULL shows as
    // '-'.
    EXPECT_EQ(texts(shop.db, u"SELECT status || ' ' || retry_count || ' ' || IFNULL(error_message, '-') FROM sync_queue "
                             u"WHERE entity_id = 'p-failed'"_qs),
              QStringList{u"pending 0 -"_qs});
    // Nothing of the category went: neither the row nor its queued change.
    EXPECT_EQ(count(shop.db, u"categories"_qs), 1);
    EXPECT_EQ(count(shop.db, u"sync_queue"_qs, u"entity_id = 'c-refused'"_qs), 1);
}

TEST(DivergenceReconciler, ABusyEngineIsLeftToItsWork)
{
    ReconcileShop shop;
    shop.fastReconciler();
    SyncEngine &engine = shop.scope.appScope().syncEngine();
    // The pull runs in the background for about 300 ms. Waiting for isBusy() before applying
    // matters, since a fix that got in before the pull began would not meet a busy engine.
    auto pulling = shop.busyEngineFor(std::chrono::milliseconds(300));
    ASSERT_TRUE(waitUntil([&] { return engine.isBusy(); }));
    // Confirmed and given a server row, so neither of those checks can be the reason for the skip.
    const ReconcileResult result = applied(shop, madeDivergence({.serverRow = json{{"id", 1}}}), true);
    EXPECT_EQ(result.outcome, ReconcileOutcome::skippedEngineBusy);
    // The pull has to finish before the shop it works on is destroyed at the end of the test.
    QCoro::waitFor(pulling);
}

TEST(DivergenceReconciler, APullStartsWithoutTheCursorAndChecksTheRowCame)
{
    ReconcileShop shop;
    shop.fastReconciler();
    // The record last changed in 2020 and the cursor set below stands at 2030, so an incremental
    // pull would pass it over. Success therefore shows that the fix pulled without that cursor.
    shop.store().insertAt(u"category"_qs, 5, json{{"name", "Old"}, {"updated_at", "2020-01-01 00:00:00"}});
    // A cursor past the record's change: a pull from it would never bring it.
    SyncTimestamps::touch(shop.scope.preferences(), u"categories"_qs, u"2030-01-01T00:00:00.000Z"_qs);
    const ReconcileResult found =
        applied(shop, madeDivergence({.entity = "categories", .id = "5", .serverRow = json{{"id", 5}}}), false);
    EXPECT_EQ(found.outcome, ReconcileOutcome::success) << found.error.value_or(QString()).toStdString();
    EXPECT_EQ(count(shop.db, u"categories"_qs, u"server_id = '5'"_qs), 1);

    // A row the pull does not bring is no success.
    const ReconcileResult missing =
        applied(shop, madeDivergence({.entity = "categories", .id = "6", .serverRow = json{{"id", 6}}}), false);
    EXPECT_EQ(missing.outcome, ReconcileOutcome::failed);
    EXPECT_EQ(missing.error,
              u"صف غير قابل للسحب حالياً (مفتاح خارجي لم يُحل). أعد المسح بعد اكتمال سحب الجهات/الحسابات المرتبطة."_qs);
}

TEST(DivergenceReconciler, AFixLeavesAnotherHoldersPauseInPlace)
{
    ReconcileShop shop;
    shop.fastReconciler();
    SyncEngine &engine = shop.scope.appScope().syncEngine();
    {
        // Holds a pause of its own around the fix. The fix must release only the pause it took
        // itself, so the engine stays paused inside this block and resumes when the guard goes out
        // of scope.
        SyncPauseGuard checkout(engine);
        const ReconcileResult result =
            applied(shop, madeDivergence({.entity = "products", .fix = DivergenceFixAction::mergeDuplicates}), false);
        EXPECT_EQ(result.outcome, ReconcileOutcome::success);
        EXPECT_TRUE(engine.isPaused()) << "the open checkout still holds the engine";
    }
    EXPECT_FALSE(engine.isPaused());
}

// Every copy of a record stored twice is folded into the one the merge keeps: each declared
// reference and each queued change follows it, for each of the fifteen entities.
TEST(DivergenceReconciler, AMergeRepointsEveryReferenceAndQueuedChange)
{
    ReconcileShop shop;
    shop.fastReconciler();
    // Feeds the generated ids, so that each table's pair of copies gets ids distinct from those of
    // the other tables.
    int tableNo = 0;
    for (const EntitySpec &entityRule : entitySpecs()) {
        const QString target = entityRule.table;
        SCOPED_TRACE(target.toStdString());
        ++tableNo;
        // The newest edit survives where the table keeps one, else the row written last.
        const QString older = DuplicateReferences::uuid(tableNo, 1), survivor = DuplicateReferences::uuid(tableNo, 2);
        const QString serverId = u"S-"_qs + target;
        // These four tables are merged by updated_at, the others by insertion order. For these the
        // survivor is written first but with the later time (2000 against 1000), so a merge that
        // merely kept the last row would fail here.
        const bool byUpdatedAt = target == u"contacts" || target == u"products" || target == u"product_variants" ||
                                 target == u"purchase_orders";
        int n = 2;
        await(shop.db.run([&](SqlConnection &c) {
            // Both copies share one server id, which the table must be made to accept before they
            // are inserted.
            DuplicateReferences::allowTwoCopies(c, target);
            std::vector<std::pair<QString, SqlValue>> first{{u"id"_qs, byUpdatedAt ? survivor : older},
                                                            {u"server_id"_qs, serverId}};
            std::vector<std::pair<QString, SqlValue>> second{{u"id"_qs, byUpdatedAt ? older : survivor},
                                                             {u"server_id"_qs, serverId}};
            if (byUpdatedAt) {
                first.push_back({u"updated_at"_qs, qint64(2000)});
                second.push_back({u"updated_at"_qs, qint64(1000)});
            }
            TableRows::insertRow(c, target, first);
            TableRows::insertRow(c, target, second);
            DuplicateReferences::seedNaming(c, target, older, tableNo, n);
        }));
        auto merge = std::make_shared<Divergence>();
        merge->entity = target;
        merge->id = serverId;
        // Names the copy that is to disappear, so the merge cannot pass by simply keeping the row
        // the divergence points at.
        merge->localUuid = older;
        merge->category = DivergenceCategory::duplicateLocal;
        merge->suggestedFix = DivergenceFixAction::mergeDuplicates;
        merge->severity = DivergenceSeverity::safe;
        const ReconcileResult result = applied(shop, merge, false);
        EXPECT_EQ(result.outcome, ReconcileOutcome::success) << result.error.value_or(QString()).toStdString();
        DuplicateReferences::expectAllFollow(shop.db, target, older, survivor);
    }
}

TEST(DivergenceReconciler, AFailingMergeLeavesEveryTableAsItWas)
{
    ReconcileShop shop;
    shop.fastReconciler();
    // Without this the second brand with server id 3 could not be inserted.
    shop.dropServerIdIndex(u"brands"_qs);
    shop.local(u"brands"_qs, {{u"id"_qs, u"b-new"_qs}, {u"server_id"_qs, u"3"_qs}});
    shop.local(u"brands"_qs, {{u"id"_qs, u"b-old"_qs}, {u"server_id"_qs, u"3"_qs}});
    // The product refers to b-new, the copy written first and so the one the merge removes. Its
    // brand_id would have to move to b-old, which gives the failure something to undo.
    shop.local(u"products"_qs, {{u"id"_qs, u"p-1"_qs}, {u"brand_id"_qs, u"b-new"_qs}});
    // RAISE(ABORT) undoes only the statement that fired it. Changes made earlier in the merge are
    // reverted only if the whole merge runs in one transaction, and that is what the checks below
    // establish.
    await(shop.db.rawExecute(u"CREATE TRIGGER refuse_brand_delete BEFORE DELETE ON brands "
                             u"BEGIN SELECT RAISE(ABORT, 'brand delete refused'); END"_qs));
    auto d = std::make_shared<Divergence>();
    d->entity = u"brands"_qs;
    d->id = u"3"_qs;
    d->localUuid = u"b-new"_qs;
    d->suggestedFix = DivergenceFixAction::mergeDuplicates;
    d->severity = DivergenceSeverity::safe;
    const ReconcileResult result = applied(shop, d, false);
    EXPECT_EQ(result.outcome, ReconcileOutcome::failed);
    // The database's own message has to reach the caller, so the failure can be told from other
    // failures.
    EXPECT_TRUE(result.error && result.error->contains(u"brand delete refused"_qs));
    EXPECT_EQ(count(shop.db, u"brands"_qs), 2);
    EXPECT_EQ(texts(shop.db, u"SELECT brand_id FROM products"_qs), QStringList{u"b-new"_qs});
}

} // namespace
