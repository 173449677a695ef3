#include "features/contacts/data/contact_import_service.h"

#include "catalogue_writes.h"
#include "child_scope.h"
#include "db_probe.h"
#include "test_scope.h"

#include "core/db/app_database.h"
#include "core/utils/csv_text.h"

#include <gtest/gtest.h>

#include <QDir>

// A contact import killed part-way, then run again on the same file: each row of the file is one
// contact in the end, queued once.

namespace {

// The child is this test program again, importing the file in the data folder in its orders.
constexpr char kImportOrders[] = "VELTANO_CONTACT_IMPORT_KILL_CHILD";
constexpr int kRows = 1500;

QString contactFile(const QString &dataDir)
{
    std::vector<QStringList> lines{{u"Name"_qs, u"Phone"_qs, u"Email"_qs, u"Address"_qs, u"Is Customer (1/0)"_qs,
                                    u"Is Supplier (1/0)"_qs, u"Is Employee (1/0)"_qs, u"Tax Number"_qs}};
    for (int i = 0; i < kRows; ++i) {
        // Every tenth contact has no phone, and a name comes back with another phone, or none.
        const QString phone = i % 10 == 0 ? QString() : u"05%1"_qs.arg(10000000 + i);
        lines.push_back({u"Contact %1"_qs.arg(i % 701), phone, {}, {}, u"1"_qs, u"0"_qs, u"0"_qs, {}});
    }
    const QString path = QDir(dataDir).filePath(u"contacts.csv"_qs);
    CsvText::saveFile(path, CsvText::write(lines));
    return path;
}

} // namespace

TEST(ContactImportKillChild, DISABLED_run)
{
    const QStringList orders = TestAsChild::orders(kImportOrders);
    if (orders.isEmpty())
        GTEST_SKIP() << "the child of ContactImportKill";
    ASSERT_EQ(orders.size(), 1);
    std::unique_ptr<AppScope> scope = offlineChildScope(orders[0]);
    await(scope->service<ContactImportService>().importFromCsv(contactFile(orders[0]), sayWhenAFifthIsIn()));
}

TEST(ContactImportKill, aFileImportedAgainAfterAKilledImportMakesEachContactOnce)
{
    TestScope scope;
    killWhenAFifthIsIn(kImportOrders, scope.dataDir(), u"ContactImportKillChild.*"_qs);
    signInOffline(scope);
    const qint64 madeBefore = count(scope.database(), u"contacts"_qs);
    ASSERT_GT(madeBefore, 0);
    ASSERT_LT(madeBefore, kRows) << "killed part-way";

    const ContactImportResult again =
        await(scope.appScope().service<ContactImportService>().importFromCsv(contactFile(scope.dataDir())));
    EXPECT_EQ(again.imported, kRows - madeBefore);
    EXPECT_EQ(again.failed, madeBefore);
    ASSERT_FALSE(again.errors.empty());
    EXPECT_EQ(again.errors[0].row, 2);
    EXPECT_EQ(again.errors[0].message, u"A contact with this name and phone already exists"_qs);
    EXPECT_EQ(count(scope.database(), u"contacts"_qs), kRows);
    EXPECT_EQ(await(scope.database().rawSelect(
                        u"SELECT name FROM contacts GROUP BY name, coalesce(phone, '') HAVING count(*) > 1"_qs))
                  .size(),
              0u);
    EXPECT_EQ(count(scope.database(), u"sync_queue"_qs), kRows) << "each contact queued once";
}
