/*
 * Records a server's refusal on a document's local row and checks what that leaves behind: the
 * time and reason in the row, a log line, and a refresh for watchers of the table. Each test opens
 * a TestScope, prepares the tables it needs, builds a DataSyncService on that database and waits
 * for markEntityRejected. Rows are read back through mark() as one text, so an untouched row, a
 * marked one and a missing one all look different.
 */
#include "core/sync/data_sync_service.h"

#include "core/auth/log_capture.h"
#include "core/db/app_database.h"
#include "minimal_rows.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// Waits for the statement to end, so the next call already meets the changed schema.
void exec(AppDatabase &db, const QString &sql, SqlArgs args = {})
{
    await(db.rawExecute(sql, std::move(args)));
}

// "<rejected_at>|<rejection_reason>", "NULL" for a null column.
QString mark(AppDatabase &db, const QString &table, const QString &id)
{
    // In SQL, joining NULL with || gives NULL, so without IFNULL an unmarked row would come back
    // as one null instead of NULL|NULL.
    const SqlRows rows =
        await(db.rawSelect(u"SELECT IFNULL(rejected_at, 'NULL') || '|' || IFNULL(rejection_reason, 'NULL') FROM "_qs +
                               table + u" WHERE id = ?"_qs,
                           {id}));
    // The text for a missing row holds no bar, so a check for two parts fails on it.
    return rows.empty() ? u"<no row>"_qs : sqlValueText(rows.front().at(0));
}

} // namespace

TEST(DataSyncService, aRejectedOrderKeepsTheTimeAndTheStatusWithTheReason)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    MinimalRows::insert(db, u"orders"_qs, u"o1"_qs);
    MinimalRows::insert(db, u"orders"_qs, u"o2"_qs);
    DataSyncService service(db);

    LogCapture log;
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    await(service.markEntityRejected(u"order"_qs, u"o1"_qs, u"Insufficient stock"_qs, 422));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const QStringList parts = mark(db, u"orders"_qs, u"o1"_qs).split(u'|');
    // Fatal, since parts[1] below would read past the end of a shorter list.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1], u"HTTP 422: Insufficient stock"_qs);
    EXPECT_EQ(parts[0].size(), 13) << "milliseconds since the epoch";
    EXPECT_GE(parts[0].toLongLong(), before);
    EXPECT_LE(parts[0].toLongLong(), after);
    EXPECT_EQ(mark(db, u"orders"_qs, u"o2"_qs), u"NULL|NULL"_qs);
    EXPECT_EQ(log.lines(), QStringList{u"DataSyncService: marked order/o1 REJECTED (HTTP 422: Insufficient stock)"_qs});
}

TEST(DataSyncService, withoutAStatusTheReasonStandsAloneAndALaterMarkReplacesTheFirst)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    MinimalRows::insert(db, u"vouchers"_qs, u"v1"_qs);
    DataSyncService service(db);
    await(service.markEntityRejected(u"voucher"_qs, u"v1"_qs, u"first"_qs, 409));
    // With status 0 the reason is stored without an "HTTP 0: " prefix, which the bar at the start
    // of the expected ending proves. It also replaces the whole of "HTTP 409: first".
    await(service.markEntityRejected(u"voucher"_qs, u"v1"_qs, u"network error: timed out"_qs, 0));
    EXPECT_TRUE(mark(db, u"vouchers"_qs, u"v1"_qs).endsWith(u"|network error: timed out"_qs))
        << mark(db, u"vouchers"_qs, u"v1"_qs).toStdString();
}

TEST(DataSyncService, eachDocumentTypeMarksItsOwnTable)
{
    struct Case
    {
        const char *type;
        const char *table;
    };
    const Case cases[] = {
        {"order", "orders"},
        {"voucher", "vouchers"},
        {"purchase_invoice", "purchase_invoices"},
        {"purchase_order", "purchase_orders"},
        {"supplier_payment", "supplier_payments"},
        {"sales_return", "sales_returns"},
        {"purchase_return", "purchase_returns"},
        {"stock_take", "stock_takes"},
        {"goods_received_note", "goods_received_notes"},
        {"grn", "goods_received_notes"},
    };
    TestScope scope;
    AppDatabase &db = scope.database();
    DataSyncService service(db);
    for (const Case &c : cases) {
        const QString table = QString::fromLatin1(c.table);
        // The type also serves as the row id, so goods_received_note and grn, which share a table,
        // each mark a row of their own.
        const QString id = QString::fromLatin1(c.type);
        MinimalRows::insert(db, table, id);
        await(service.markEntityRejected(id, id, u"refused"_qs, 400));
        EXPECT_TRUE(mark(db, table, id).endsWith(u"|HTTP 400: refused"_qs)) << c.type;
    }
}

TEST(DataSyncService, aTypeWithoutRejectionColumnsIsOnlyLogged)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    MinimalRows::insert(db, u"products"_qs, u"p1"_qs);
    DataSyncService service(db);
    // The last one is a table's name, not a type: the lookup knows order but not orders.
    for (const QString &type : {u"product"_qs, u"refund"_qs, u"orders"_qs}) {
        LogCapture log;
        await(service.markEntityRejected(type, u"p1"_qs, u"refused"_qs, 422));
        EXPECT_EQ(log.lines(), QStringList{u"DataSyncService: markEntityRejected: no table for "_qs + type});
    }
}

TEST(DataSyncService, aFailedMarkIsLoggedAndNotThrown)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // The type is known but its update cannot run, which is another path than a type with no
    // table.
    exec(db, u"DROP TABLE stock_takes"_qs);
    DataSyncService service(db);
    LogCapture log;
    await(service.markEntityRejected(u"stock_take"_qs, u"st1"_qs, u"refused"_qs, 422));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().front().startsWith(u"DataSyncService: markEntityRejected stock_take/st1 failed: "_qs))
        << log.lines().front().toStdString();
}

TEST(DataSyncService, aMarkRefreshesTheListsThatReadTheTable)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    MinimalRows::insert(db, u"orders"_qs, u"o1"_qs);
    // Empty until the watcher delivers. An empty optional equals no number, so the wait for 0
    // below proves that a first result came.
    std::optional<qint64> rejected;
    auto watch = db.watch<qint64>(
        {u"orders"_qs},
        [](SqlConnection &c) {
            return c.selectFirst(u"SELECT COUNT(*) AS n FROM orders WHERE rejected_at IS NOT NULL"_qs)->integer(u"n");
        },
        [&](const qint64 &n) { rejected = n; });
    // If the mark ran before the first count, that count could already be 1 and would prove no
    // refresh.
    ASSERT_TRUE(waitUntil([&] { return rejected == 0; }));
    DataSyncService service(db);
    await(service.markEntityRejected(u"order"_qs, u"o1"_qs, u"refused"_qs, 422));
    EXPECT_TRUE(waitUntil([&] { return rejected == 1; }));
}
