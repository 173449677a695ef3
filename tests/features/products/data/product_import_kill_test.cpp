/*
 * Kills a product import in a child process, then imports the same file again in the test process,
 * to show that the second run completes the first without doubling it. The parent test hands the
 * child its data folder through the orders variable, and both build the same CSV there. The parent
 * then signs in, counts the products that survived, and holds the second import's result, the
 * tables and the queue against that count.
 */
#include "features/products/data/product_import_service.h"

#include "catalogue_writes.h"
#include "child_scope.h"
#include "db_probe.h"
#include "test_scope.h"

#include "core/db/app_database.h"
#include "features/products/data/product_csv.h"

#include <gtest/gtest.h>

#include <QDir>

// A product import killed part-way, then run again on the same file: each coded line of the file
// is one product in the end, queued once, with its category made once.

namespace {

// The child is this test program again, importing the file in the data folder in its orders.
constexpr char kImportOrders[] = "VELTANO_PRODUCT_IMPORT_KILL_CHILD";
constexpr int kLines = 1500;

QString productFile(const QString &dataDir)
{
    std::vector<QStringList> lines{ProductCsv::header()};
    for (int i = 0; i < kLines; ++i)
        lines.push_back({u"P%1"_qs.arg(i, 5, 10, QChar(u'0')),
                         u"Product %1"_qs.arg(i),
                         {},
                         u"2.5"_qs,
                         {},
                         u"3"_qs,
                         {},
                         {},
                         {},
                         u"Group %1"_qs.arg(i % 7),
                         {},
                         {}});
    const QString path = QDir(dataDir).filePath(u"products.csv"_qs);
    CsvText::saveFile(path, ProductCsv::write(lines));
    return path;
}

} // namespace

TEST(ProductImportKillChild, DISABLED_run)
{
    const QStringList orders = TestAsChild::orders(kImportOrders);
    // Without orders there is no folder to import into, so a run outside the parent test skips.
    if (orders.isEmpty())
        GTEST_SKIP() << "the child of ProductImportKill";
    ASSERT_EQ(orders.size(), 1);
    std::unique_ptr<AppScope> scope = offlineChildScope(orders[0]);
    await(scope->service<ProductImportService>().importFromCsv(productFile(orders[0]), sayWhenAFifthIsIn()));
}

TEST(ProductImportKill, aFileImportedAgainAfterAKilledImportMakesEachProductOnce)
{
    TestScope scope;
    killWhenAFifthIsIn(kImportOrders, scope.dataDir(), u"ProductImportKillChild.*"_qs);
    signInOffline(scope);
    const qint64 madeBefore = count(scope.database(), u"products"_qs);
    ASSERT_GT(madeBefore, 0);
    // A finished import would leave the second run nothing to add and prove nothing.
    ASSERT_LT(madeBefore, kLines) << "killed part-way";

    const ImportResult again =
        await(scope.appScope().service<ProductImportService>().importFromCsv(productFile(scope.dataDir())));
    // Rows already stored come back as errors and the rest as imports: with 300 found, 1200 are
    // imported and 300 refused.
    EXPECT_EQ(again.imported, kLines - madeBefore);
    EXPECT_EQ(again.errorCount, madeBefore);
    ASSERT_FALSE(again.errors.empty());
    EXPECT_EQ(again.errors[0], (ImportError{2, u"Code"_qs, u"already_exists"_qs}));
    EXPECT_EQ(count(scope.database(), u"products"_qs), kLines);
    EXPECT_EQ(
        await(scope.database().rawSelect(u"SELECT code FROM products GROUP BY code HAVING count(*) > 1"_qs)).size(),
        0u);
    // The groups come from i % 7, so Group 0 to Group 6 must exist once each, whichever run made
    // them.
    EXPECT_EQ(count(scope.database(), u"categories"_qs), 7);
    EXPECT_EQ(count(scope.database(), u"sync_queue"_qs, u"endpoint = '/product/store'"_qs), kLines)
        << "each product queued once";
}
