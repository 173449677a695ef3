/*
 * Runs batches of divergences through DivergenceReconciler::runBatch and through
 * ReconcileBatchRun, which repeats such batches, records the attempt and rescans. The tests seed a
 * server store, local tables and a sync queue through the shop, build divergences with made, and
 * await BatchShop::run. That returns a Batch with the results and the progress steps, and
 * Batch::of looks a result up by the very pointer that was passed in. Expectations then compare
 * outcomes, error texts, rows left in the database and whether the sync engine is still paused.
 * The headline table needs no shop, since headlineFor works on plain counts.
 */
#include "features/reconcile/data/divergence_reconciler.h"
#include "features/reconcile/data/divergence_report_notifier.h"
#include "features/reconcile/data/reconcile_batch_run.h"

#include "core/sync/sync_engine.h"
#include "core/sync/sync_timestamps.h"
#include "db_probe.h"
#include "reconcile_shop.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

// Builds a divergence with just what a batch needs to choose its path: entity, id, action and
// severity. The defaults suit a row known to the server alone, so tests about local rows pass the
// severity and local uuid themselves.
DivergencePtr made(const QString &entity, const QString &id, DivergenceFixAction fix,
                   DivergenceSeverity severity = DivergenceSeverity::safe, std::optional<QString> localUuid = {})
{
    auto d = std::make_shared<Divergence>();
    d->entity = entity;
    d->id = id;
    d->localUuid = std::move(localUuid);
    d->suggestedFix = fix;
    d->severity = severity;
    d->givenTitle = id;
    // Only the two actions that take the server's version get a server row, and it holds nothing
    // but the id. The other actions leave serverRow as it was constructed.
    if (fix == DivergenceFixAction::pullFromServer || fix == DivergenceFixAction::overwriteFromServer)
        d->serverRow = json{{"id", id.toStdString()}};
    return d;
}

// What one batch left behind. Pointers handed out by of point into result, so they are valid only
// while this object lives.
struct Batch
{
    ReconcileBatchResult result;
    std::vector<ReconcileProgress> progress;

    // Compares shared pointers, not entity and id, so two divergences about the same row stay
    // distinct. Null means the batch gave no result for that divergence, which the rollback test
    // expects for its push.
    const ReconcileResult *of(const DivergencePtr &d) const
    {
        for (const ReconcileResult &r : result.results)
            if (r.divergence == d)
                return &r;
        return nullptr;
    }
};

struct BatchShop : ReconcileShop
{
    DivergenceReconciler &reconciler = fastReconciler();

    Batch run(std::vector<DivergencePtr> divergences, bool confirmed)
    {
        Batch batch;
        // The callback writes into the local batch by reference. That holds because await returns
        // only once the batch has finished, before batch goes out of scope.
        batch.result = await(reconciler.runBatch(
            std::move(divergences), [&](const ReconcileProgress &p) { batch.progress.push_back(p); }, confirmed));
        return batch;
    }
};

// Covers an empty list and a list where nothing may run: one divergence is manual, the other needs
// a confirmation that the false argument withholds.
TEST(ReconcileBatch, NothingToDoPausesNothingAndReportsNoStep)
{
    BatchShop shop;
    EXPECT_TRUE(shop.run({}, true).result.results.empty());
    const DivergencePtr manual =
        made(u"products"_qs, u"1"_qs, DivergenceFixAction::manual, DivergenceSeverity::manual);
    const DivergencePtr toConfirm =
        made(u"products"_qs, u"2"_qs, DivergenceFixAction::overwriteFromServer, DivergenceSeverity::needsConfirm);
    const Batch batch = shop.run({manual, toConfirm}, false);
    // Skipped divergences still get a result, but they count neither as succeeded nor as failed:
    // two results here, and the two counters add up to 0.
    ASSERT_EQ(batch.result.results.size(), 2u);
    EXPECT_EQ(batch.of(manual)->outcome, ReconcileOutcome::skippedManualOnly);
    EXPECT_EQ(batch.of(toConfirm)->outcome, ReconcileOutcome::skippedNeedsConfirm);
    EXPECT_TRUE(batch.progress.empty());
    EXPECT_EQ(batch.result.succeeded + batch.result.failed, 0);
}

// Three divergences over two entities must cost two pulls, not three. The verdict is then given
// row by row, so one absent product does not fail the other row of its group.
TEST(ReconcileBatch, EachEntityIsPulledOnceWithoutItsCursorAndEachRowCheckedAfter)
{
    BatchShop shop;
    shop.store().insertAt(u"product"_qs, 1, json{{"name", "Tea"}, {"selling_price", 5}});
    shop.store().insertAt(u"unit"_qs, 4, json{{"name", "Box"}, {"short_name", "bx"}});
    // Stores a cursor for products, so that a pull which honoured it would send updated_since. The
    // loop at the end of the test proves the parameter is left out.
    SyncTimestamps::touch(shop.scope.preferences(), u"products"_qs, u"2030-01-01T00:00:00.000Z"_qs);
    const DivergencePtr tea = made(u"products"_qs, u"1"_qs, DivergenceFixAction::pullFromServer);
    const DivergencePtr unit = made(u"units"_qs, u"4"_qs, DivergenceFixAction::pullFromServer);
    // Product 2 is never put in the server store. The pull of products itself goes through, and
    // the check afterwards finds no such row, so this divergence alone fails.
    const DivergencePtr missing = made(u"products"_qs, u"2"_qs, DivergenceFixAction::pullFromServer);
    const Batch batch = shop.run({tea, unit, missing}, false);
    EXPECT_EQ(batch.of(tea)->outcome, ReconcileOutcome::success);
    EXPECT_EQ(batch.of(unit)->outcome, ReconcileOutcome::success);
    EXPECT_EQ(batch.of(missing)->outcome, ReconcileOutcome::failed);
    EXPECT_EQ(batch.of(missing)->error,
              u"صف غير قابل للسحب حالياً (مفتاح خارجي لم يُحل). أعد المسح بعد اكتمال سحب الجهات/الحسابات المرتبطة."_qs);
    EXPECT_EQ(batch.result.succeeded, 2);
    EXPECT_EQ(batch.result.failed, 1);
    // tea and missing share the products step, so the total is 2 for three divergences.
    ASSERT_EQ(batch.progress.size(), 2u);
    EXPECT_EQ(batch.progress[0].label, u"سحب products"_qs);
    EXPECT_EQ(batch.progress[1].label, u"سحب units"_qs);
    EXPECT_EQ(batch.progress[1].step, 2);
    EXPECT_EQ(batch.progress[1].total, 2);
    const QList<RecordedRequest> asked = shop.tenant().requestsTo(u"/api/v1/product/list"_qs);
    // Without this the loop below would pass on an empty list and prove nothing about the query.
    ASSERT_FALSE(asked.isEmpty());
    for (const RecordedRequest &request : asked)
        EXPECT_FALSE(request.query.contains(u"updated_since"_qs)) << request.query.toStdString();
}

// Mixes three kinds of work to show that they share one step count: two pulls, one merge and one
// push make a total of 4, and the total is the same in each report.
TEST(ReconcileBatch, StepsAreCountedAcrossGroupsAndThePushComesLast)
{
    BatchShop shop;
    shop.store().insertAt(u"brand"_qs, 1, json{{"name", "Acme"}});
    shop.store().insertAt(u"unit"_qs, 2, json{{"name", "Box"}});
    shop.local(u"products"_qs, {{u"id"_qs, u"p-queued"_qs}});
    // The queued change starts as failed, so the later pending status can only come from the batch
    // arming it again.
    shop.queued(u"product"_qs, u"p-queued"_qs, u"failed"_qs);
    const Batch batch = shop.run({made(u"brands"_qs, u"1"_qs, DivergenceFixAction::pullFromServer),
                                  made(u"units"_qs, u"2"_qs, DivergenceFixAction::pullFromServer),
                                  made(u"contacts"_qs, u"9"_qs, DivergenceFixAction::mergeDuplicates),
                                  made(u"products"_qs, u"p-queued"_qs, DivergenceFixAction::pushToServer,
                                       DivergenceSeverity::safe, u"p-queued"_qs)},
                                 false);
    std::vector<std::pair<int, QString>> steps;
    for (const ReconcileProgress &p : batch.progress) {
        EXPECT_EQ(p.total, 4);
        steps.emplace_back(p.step, p.label);
    }
    EXPECT_EQ(steps, (std::vector<std::pair<int, QString>>{{1, u"سحب brands"_qs},
                                                           {2, u"سحب units"_qs},
                                                           {3, u"دمج contacts"_qs},
                                                           {4, u"رفع العناصر المحلية"_qs}}));
    // The push counts as a success once its queue entry is pending again; the batch does not wait
    // for the server to accept it. The merge counts too, although this test seeds no contact 9.
    EXPECT_EQ(batch.result.succeeded, 4);
    EXPECT_EQ(texts(shop.db, u"SELECT status FROM sync_queue WHERE entity_id = 'p-queued'"_qs),
              QStringList{u"pending"_qs});
    EXPECT_FALSE(shop.scope.appScope().syncEngine().isPaused());
}

// Shows that the merges of one entity stand or fall together: three pairs of contacts, of which
// only the last meets an error.
TEST(ReconcileBatch, OneFailingStatementUndoesEveryMergeOfTheEntity)
{
    BatchShop shop;
    // The rows of each pair below share one server id, so the index on that column has to go
    // before they are inserted.
    shop.dropServerIdIndex(u"contacts"_qs);
    std::vector<DivergencePtr> merges;
    // In each pair the row ending in -a is the newer one (2000 against 1000), and the divergence
    // names the older -b row. Three pairs make six contacts.
    for (int group = 1; group <= 3; ++group) {
        const QString serverId = QString::number(group);
        shop.local(u"contacts"_qs, {{u"id"_qs, u"c-"_qs + serverId + u"-a"_qs}, {u"server_id"_qs, serverId},
                                    {u"updated_at"_qs, qint64(2000)}});
        shop.local(u"contacts"_qs, {{u"id"_qs, u"c-"_qs + serverId + u"-b"_qs}, {u"server_id"_qs, serverId},
                                    {u"updated_at"_qs, qint64(1000)}});
        merges.push_back(made(u"contacts"_qs, serverId, DivergenceFixAction::mergeDuplicates, DivergenceSeverity::safe,
                              u"c-"_qs + serverId + u"-b"_qs));
    }
    // Fires only when c-3-b is deleted, so groups 1 and 2 meet no error of their own. In SQLite,
    // ABORT undoes just the failing statement and keeps the transaction open, so the earlier
    // merges disappear only if the reconciler rolls them back.
    await(shop.db.rawExecute(u"CREATE TRIGGER refuse_third BEFORE DELETE ON contacts WHEN OLD.id = 'c-3-b' "
                             u"BEGIN SELECT RAISE(ABORT, 'third refused'); END"_qs));
    const Batch batch = shop.run(merges, false);
    for (const DivergencePtr &d : merges) {
        ASSERT_EQ(batch.of(d)->outcome, ReconcileOutcome::failed);
        EXPECT_TRUE(batch.of(d)->error->startsWith(u"merge failed: "_qs));
    }
    // Six rows means that the deletions of groups 1 and 2 were undone as well, which matches the
    // failed outcome they report.
    EXPECT_EQ(count(shop.db, u"contacts"_qs), 6);
}

// Puts a push and a rollback for the same order in one batch. The rollback removes the order and
// its queued change, which leaves the push nothing to send.
TEST(ReconcileBatch, ARollbackGoesFirstAndItsPushHasNoResultOfItsOwn)
{
    BatchShop shop;
    shop.local(u"orders"_qs, {{u"id"_qs, u"o-refused"_qs}, {u"rejected_at"_qs, qint64(5)}});
    shop.queued(u"order"_qs, u"o-refused"_qs, u"failed"_qs);
    const DivergencePtr push = made(u"orders"_qs, u"o-refused"_qs, DivergenceFixAction::pushToServer,
                                    DivergenceSeverity::needsConfirm, u"o-refused"_qs);
    const DivergencePtr rollback = made(u"orders"_qs, u"o-refused"_qs, DivergenceFixAction::rollbackRejected,
                                        DivergenceSeverity::needsConfirm, u"o-refused"_qs);
    // A category has no rollback: it stays with its queued change.
    shop.local(u"categories"_qs, {{u"id"_qs, u"c-refused"_qs}});
    shop.queued(u"category"_qs, u"c-refused"_qs);
    const DivergencePtr category = made(u"categories"_qs, u"c-refused"_qs, DivergenceFixAction::rollbackRejected,
                                        DivergenceSeverity::needsConfirm, u"c-refused"_qs);
    // The push stands before the rollback in the list, so the result does not depend on the
    // caller's order. Confirmation is given because all three need it.
    const Batch batch = shop.run({push, rollback, category}, true);
    // Three divergences go in and two results come out: the push is dropped without an outcome, so
    // code that matches results to divergences must allow for a gap.
    ASSERT_EQ(batch.result.results.size(), 2u);
    EXPECT_EQ(batch.of(rollback)->outcome, ReconcileOutcome::success);
    EXPECT_EQ(batch.of(push), nullptr);
    EXPECT_EQ(batch.of(category)->outcome, ReconcileOutcome::skippedManualOnly);
    EXPECT_EQ(batch.of(category)->error, u"no rollback defined for categorie"_qs);
    EXPECT_EQ(count(shop.db, u"orders"_qs), 0);
    EXPECT_EQ(count(shop.db, u"sync_queue"_qs, u"entity_id = 'o-refused'"_qs), 0);
    // The refused rollback must leave both the category and its queued change in place; deleting
    // either one would lose the local edit.
    EXPECT_EQ(count(shop.db, u"categories"_qs), 1);
    EXPECT_EQ(count(shop.db, u"sync_queue"_qs, u"entity_id = 'c-refused'"_qs), 1);
}

// Covers divergences that cannot be carried out or verified. Each must still come back with a
// result and a reason, so that none vanishes from the report.
TEST(ReconcileBatch, EveryDivergenceGetsOneResultWhenTheCheckCannotRun)
{
    BatchShop shop;
    // A key that cannot name a table: the pull skips it and no check can say the row came.
    const DivergencePtr odd = made(u"bad-name"_qs, u"1"_qs, DivergenceFixAction::pullFromServer);
    const DivergencePtr odder = made(u"bad-name"_qs, u"2"_qs, DivergenceFixAction::pullFromServer);
    // Nothing queued for it: re-arming changes nothing, so nothing is claimed.
    const DivergencePtr unsent = made(u"products"_qs, u"p-none"_qs, DivergenceFixAction::pushToServer,
                                      DivergenceSeverity::safe, u"p-none"_qs);
    const Batch batch = shop.run({odd, odder, unsent}, false);
    ASSERT_EQ(batch.result.results.size(), 3u);
    for (const DivergencePtr &d : {odd, odder}) {
        EXPECT_EQ(batch.of(d)->outcome, ReconcileOutcome::failed);
        EXPECT_EQ(batch.of(d)->error, u"unsafe identifier: bad-name"_qs);
    }
    // The action is a push, yet the outcome is a skip and not a failure, because there was no
    // queue entry to arm again.
    EXPECT_EQ(batch.of(unsent)->outcome, ReconcileOutcome::skippedManualOnly);
    EXPECT_EQ(batch.of(unsent)->error, u"no queued change to re-send — manual recovery required"_qs);
    EXPECT_EQ(batch.result.succeeded, 0);
}

// Unlike a key refused for its form, this one passes the name check and reaches the database. The
// error then comes from SQLite, and both divergences of the group must carry it.
TEST(ReconcileBatch, ACheckTheDatabaseRefusesFailsEachDivergenceOfTheGroupWithItsError)
{
    BatchShop shop;
    // A well-formed key the pull knows nothing of: it pulls nothing, and the check after it
    // finds no table to read.
    const DivergencePtr first = made(u"ghosts"_qs, u"1"_qs, DivergenceFixAction::pullFromServer);
    const DivergencePtr second = made(u"ghosts"_qs, u"2"_qs, DivergenceFixAction::pullFromServer);
    const Batch batch = shop.run({first, second}, false);
    ASSERT_EQ(batch.result.results.size(), 2u);
    for (const DivergencePtr &d : {first, second}) {
        ASSERT_EQ(batch.of(d)->outcome, ReconcileOutcome::failed);
        // Tests the prefix and the SQLite message separately, so any text between or after them is
        // free to change.
        EXPECT_TRUE(batch.of(d)->error->startsWith(u"presence check failed: "_qs)) << batch.of(d)->error->toStdString();
        EXPECT_TRUE(batch.of(d)->error->contains(u"no such table: ghosts"_qs)) << batch.of(d)->error->toStdString();
    }
    EXPECT_EQ(batch.result.succeeded, 0);
    EXPECT_EQ(batch.result.failed, 2);
    // The engine must be running again even after a group has failed; otherwise syncing would stay
    // stopped once the batch is over.
    EXPECT_FALSE(shop.scope.appScope().syncEngine().isPaused());
}

// Two time limits in one test: a pull that outlasts its own limit fails its group, and an engine
// that stays busy makes the whole batch give up before it starts.
TEST(ReconcileBatch, ASlowPullFailsItsGroupAndABusyEngineSkipsAll)
{
    BatchShop shop;
    ScriptedReply slow = ScriptedReply::json(u"/api/v1/brand/list"_qs, 200, json{{"brands", json::array()}});
    // The reply takes 600 ms against a pull limit of 100 ms, so the pull runs out of time well
    // before the answer arrives.
    slow.delayMs = 600;
    shop.tenant().script(slow);
    // Changes a copy of the current timing, so the other short waits from fastReconciler stay in
    // force.
    DivergenceReconciler::Timing timing = shop.reconciler.timing();
    timing.pullLimit = std::chrono::milliseconds(100);
    shop.reconciler.setTiming(timing);
    const DivergencePtr brand = made(u"brands"_qs, u"1"_qs, DivergenceFixAction::pullFromServer);
    const Batch late = shop.run({brand}, false);
    EXPECT_EQ(late.of(brand)->outcome, ReconcileOutcome::failed);
    EXPECT_EQ(late.of(brand)->error, u"تجاوز مهلة السحب (90s)"_qs);

    // A push the server answers late keeps the engine busy for longer than a batch waits.
    SyncEngine &engine = shop.scope.appScope().syncEngine();
    auto pulling = shop.busyEngineFor(std::chrono::milliseconds(800));
    // The push starts asynchronously. Without this wait the batch could begin while the engine is
    // still idle and run normally.
    ASSERT_TRUE(waitUntil([&] { return engine.isBusy(); }));
    const DivergencePtr safe = made(u"units"_qs, u"1"_qs, DivergenceFixAction::pullFromServer);
    const DivergencePtr manual = made(u"units"_qs, u"2"_qs, DivergenceFixAction::manual, DivergenceSeverity::manual);
    const Batch busy = shop.run({safe, manual}, true);
    EXPECT_EQ(busy.of(safe)->outcome, ReconcileOutcome::skippedEngineBusy);
    // Even the manual divergence is reported as engine busy and not as manual only: the wait for
    // the engine comes before the divergences are sorted by what may be done with them.
    EXPECT_EQ(busy.of(manual)->outcome, ReconcileOutcome::skippedEngineBusy);
    EXPECT_TRUE(busy.progress.empty());
    // The task still works on the shop, so it has to end before the shop is destroyed.
    QCoro::waitFor(pulling);
}

// The headline trusts the rescan over the reported successes. The difference is before minus
// after, but at least 0, and successes beyond it are shown as claims: 6 to 2 with 5 successes
// gives a difference of 4 and 1 claim.
TEST(ReconcileBatchRun, TheHeadlineSaysWhetherTheRescanConfirmsTheFixes)
{
    struct Case
    {
        qint64 before, after;
        int succeeded, failed, leftOver;
        BatchHeadline::Tone tone;
        const char *headline;
        const char *detail;
    };
    // With no difference, the tone depends on whether successes were reported (claimedOnly) or not
    // (nothingFixed). Reaching 0 gives allInSync in the row without failures, while the same
    // counts with one failure give someFixed.
    const std::vector<Case> cases{
        {5, 5, 0, 2, 2, BatchHeadline::Tone::nothingFixed, "لم يُصلَح شيء", "قبل: 5 • بعد: 5 • فرق: -0 • فشل: 2 • مُؤجَّل: 2"},
        {5, 5, 3, 0, 0, BatchHeadline::Tone::claimedOnly, "إدعاء إصلاح بدون نتيجة", "قبل: 5 • بعد: 5 • فرق: -0 • ⚠ إدعاء: 3"},
        {4, 0, 4, 0, 0, BatchHeadline::Tone::allInSync, "اكتمل الإصلاح — التطابق 100%", "قبل: 4 • بعد: 0 • فرق: -4"},
        {4, 0, 4, 1, 0, BatchHeadline::Tone::someFixed, "أُصلحت 4", "قبل: 4 • بعد: 0 • فرق: -4 • فشل: 1"},
        {6, 2, 5, 0, 0, BatchHeadline::Tone::someFixed, "أُصلحت 4", "قبل: 6 • بعد: 2 • فرق: -4 • ⚠ إدعاء: 1"},
        // More after than before: nothing counts as fixed.
        {2, 3, 0, 0, 0, BatchHeadline::Tone::nothingFixed, "لم يُصلَح شيء", "قبل: 2 • بعد: 3 • فرق: -0"},
    };
    for (const Case &c : cases) {
        // The detail text is printed with a failed expectation because it tells the rows of the
        // table apart.
        const BatchHeadline h = ReconcileBatchRun::headlineFor(c.before, c.after, c.succeeded, c.failed, c.leftOver);
        EXPECT_EQ(h.tone, c.tone) << c.detail;
        EXPECT_EQ(h.headline, QString::fromUtf8(c.headline)) << c.detail;
        EXPECT_EQ(h.detail, QString::fromUtf8(c.detail));
    }
}

// Follows a whole run: passes over what failed, one recorded attempt, then a rescan that supplies
// the count for the headline.
TEST(ReconcileBatchRun, FailuresAreRetriedUntilAPassMakesNoProgressAndTheRunIsRecorded)
{
    BatchShop shop;
    shop.store().insertAt(u"brand"_qs, 1, json{{"name", "Acme"}});
    ReconcileBatchRun run(shop.scope.appScope());
    // Shortens the pause between passes so that the second pass does not slow the test.
    run.setPassPause(std::chrono::milliseconds(1));
    auto reports = shop.scope.appScope().service<DivergenceReportNotifier>();
    auto history = shop.scope.appScope().service<ReconcileHistoryNotifier>();
    const DivergencePtr found = made(u"brands"_qs, u"1"_qs, DivergenceFixAction::pullFromServer);
    const DivergencePtr missing = made(u"brands"_qs, u"2"_qs, DivergenceFixAction::pullFromServer);
    std::vector<ReconcileProgress> progress;
    const ReconcileBatchOutcome outcome =
        await(run.run({found, missing}, false, [&](const ReconcileProgress &p) { progress.push_back(p); }));
    // The run reports step 0 before any batch step. Its total is 2, one for each divergence,
    // although both belong to a single entity.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().step, 0);
    EXPECT_EQ(progress.front().total, 2);
    EXPECT_EQ(progress.front().label, u"جارٍ التحضير..."_qs);
    // Pass 1: one of two; pass 2 over the one left makes no progress and ends the passes.
    const ReconcileAttempt &attempt = outcome.attempt;
    // Items are collected over the passes, so a divergence tried twice appears twice: two from
    // pass 1 and one from pass 2. Hence failed is 2 for a single missing brand, and skipped is 1
    // for the one still left over.
    ASSERT_EQ(attempt.items.size(), 3u);
    EXPECT_EQ(attempt.items[2].divergence, missing);
    EXPECT_EQ(attempt.succeeded, 1);
    EXPECT_EQ(attempt.failed, 2);
    EXPECT_EQ(attempt.skipped, 1);
    EXPECT_EQ(attempt.trigger, u"applyAllSafe"_qs);
    EXPECT_FALSE(attempt.userConfirmed);
    ASSERT_EQ(history->state().attempts.size(), 1u);
    EXPECT_EQ(history->state().attempts[0].items.size(), 3u);
    // The rescan after it: the brand pulled is in sync, so nothing is left to compare.
    EXPECT_EQ(reports->status(), DivergenceReportNotifier::Status::data);
    // The count falls from 2 to 0 with one reported success, so there is no claim to show. The two
    // failures keep the tone at someFixed instead of allInSync.
    EXPECT_EQ(outcome.countBefore, 2);
    EXPECT_EQ(outcome.countAfter, 0);
    EXPECT_EQ(outcome.headline.tone, BatchHeadline::Tone::someFixed);
    EXPECT_EQ(outcome.headline.detail, u"قبل: 2 • بعد: 0 • فرق: -2 • فشل: 2 • مُؤجَّل: 1"_qs);
}

} // namespace
