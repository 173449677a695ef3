/*
 * Puts a shop and its server out of step in four ways, scans, hands the whole of the first report
 * to one batch, pushes, and scans again. The first report is both the check on what the scan finds
 * and the input of the batch, so the seeding has to be complete before that scan. The second
 * report must be empty of differences, and a few direct queries then confirm which rows the fixes
 * left behind.
 */
#include "features/categories/data/category_repository.h"
#include "features/reconcile/data/divergence_report_notifier.h"
#include "features/reconcile/data/reconcile_batch_run.h"

#include "core/sync/sync_engine.h"
#include "db_probe.h"
#include "reconcile_shop.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

// A shop with one of each thing that goes wrong between it and its server is brought back in
// line by fixing everything once and letting the engine push.
TEST(ReconcileRound, EveryFixableDifferenceIsGoneAfterOneBatchAndAPush)
{
    ReconcileShop shop;
    PushStore &store = shop.store();
    store.insertAt(u"category"_qs, 10, json{{"name", "Tea"}, {"name_ar", "شاي"}});
    store.insertAt(u"category"_qs, 11, json{{"name", "Coffee"}});
    store.insertAt(u"category"_qs, 12, json{{"name", "Juice"}});
    // Two local rows are about to share server id 11, so the index over that column has to go
    // before they are inserted.
    shop.dropServerIdIndex(u"categories"_qs);
    shop.local(u"categories"_qs, {{u"id"_qs, u"c-coffee-1"_qs}, {u"server_id"_qs, u"11"_qs}, {u"name"_qs, u"Coffee"_qs}});
    shop.local(u"categories"_qs, {{u"id"_qs, u"c-coffee-2"_qs}, {u"server_id"_qs, u"11"_qs}, {u"name"_qs, u"Coffee"_qs}});
    store.insertAt(u"product"_qs, 1, json{{"name", "Mug"}, {"selling_price", 4}});
    // The mug agrees with the server and must not be reported. It hangs on one of the two coffee
    // rows, so merging those has to leave it pointing at the row that stays.
    shop.local(u"products"_qs, {{u"id"_qs, u"p-1"_qs}, {u"server_id"_qs, u"1"_qs}, {u"name"_qs, u"Mug"_qs},
                                {u"selling_price"_qs, 4.0}, {u"category_id"_qs, u"c-coffee-1"_qs}});
    // Misspelt on purpose: the server says "Juice" for the same id 12, which makes this the
    // differing row.
    shop.local(u"categories"_qs, {{u"id"_qs, u"c-juice"_qs}, {u"server_id"_qs, u"12"_qs}, {u"name"_qs, u"Juce"_qs}});
    const QString snacks = await(shop.scope.appScope().service<CategoryRepository>().create(u"Snacks"_qs));

    auto reports = shop.scope.appScope().service<DivergenceReportNotifier>();
    await(reports->runDivergenceScan());
    ASSERT_EQ(reports->status(), DivergenceReportNotifier::Status::data);
    std::shared_ptr<const DivergenceReport> before = reports->report();
    std::vector<std::pair<DivergenceCategory, QString>> found;
    for (const DivergencePtr &d : before->divergences)
        found.emplace_back(d->category, d->id);
    // Sorted by category and then id, so the comparison does not depend on the order in which the
    // scan found them.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::pair<DivergenceCategory, QString>>{
                         {DivergenceCategory::onlyServer, u"10"_qs},
                         {DivergenceCategory::modifiedDiffers, u"12"_qs},
                         {DivergenceCategory::duplicateLocal, u"11"_qs},
                         {DivergenceCategory::unsyncedLocal, snacks},
                     }));

    ReconcileBatchRun run(shop.scope.appScope());
    run.setPassPause(std::chrono::milliseconds(1));
    const ReconcileBatchOutcome fixed = await(run.run(before->divergences, true, {}));
    EXPECT_EQ(fixed.attempt.failed, 0);
    EXPECT_EQ(fixed.attempt.succeeded, 4);
    // The engine was held while the batch ran; the change it re-armed goes with the next push.
    await(shop.scope.appScope().syncEngine().pushPending());
    await(reports->runDivergenceScan());
    std::shared_ptr<const DivergenceReport> after = reports->report();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->summary.safeAutoFixable, 0);
    // Each difference left over fails the test with its text and its fields as local / server, so
    // a broken fix can be told from the output.
    for (const DivergencePtr &d : after->divergences) {
        QStringList diff;
        for (const FieldDifference &f : d->fieldDiff)
            diff << f.column + u": "_qs + f.local + u" / "_qs + f.server;
        ADD_FAILURE() << d->text().toStdString() << " " << diff.join(u", "_qs).toStdString();
    }
    // Four categories (Tea, Coffee once, Juice, Snacks) and the one product make 5.
    EXPECT_EQ(after->summary.inSyncCount, 5);
    EXPECT_EQ(texts(shop.db, u"SELECT name FROM categories WHERE server_id = '12'"_qs), QStringList{u"Juice"_qs});
    EXPECT_EQ(count(shop.db, u"categories"_qs, u"server_id = '11'"_qs), 1);
    // Compared with whichever coffee row survived, because either of the two ids may be the one
    // kept.
    EXPECT_EQ(texts(shop.db, u"SELECT category_id FROM products"_qs),
              texts(shop.db, u"SELECT id FROM categories WHERE server_id = '11'"_qs));
}

} // namespace
