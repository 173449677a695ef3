/*
 * Signs a device in to a loopback server seeded with the demo shop, pulls everything into the
 * local database and checks the result with SQL. The tests seed the tenant before the sign-in,
 * then await syncAll and read the tables. The first test takes both pull roads, each with a
 * repeated pull, and compares row counts and customer balances. The other two look closely at
 * purchase orders and purchase invoices. Support for the unified pull is remembered on the class
 * and outlives a single shop, so the first test resets it before each pass and at the end.
 */
#include "core/auth/log_capture.h"
#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_state.h"
#include "core/sync/unified_pull_service.h"
#include "demo_shop.h"
#include "features/contacts/data/contact_statement_repository.h"
#include "loopback_server.h"
#include "test_scope.h"

#include <gtest/gtest.h>

namespace {

// What the demo shop holds, table by table, as the device keeps it after a pull.
std::map<QString, qint64> counts(AppDatabase &db)
{
    // The list is fixed here because a table name cannot be bound as a query parameter and has to
    // be joined into the SQL text. A new kind of record in the demo shop is checked once its table
    // is added.
    static const QStringList tables{u"accounts"_qs,
                                    u"brands"_qs,
                                    u"categories"_qs,
                                    u"contacts"_qs,
                                    u"cost_centers"_qs,
                                    u"currencies"_qs,
                                    u"fixed_assets"_qs,
                                    u"goods_received_notes"_qs,
                                    u"employee_salaries"_qs,
                                    u"attendances"_qs,
                                    u"payrolls"_qs,
                                    u"orders"_qs,
                                    u"order_items"_qs,
                                    u"partners"_qs,
                                    u"product_variants"_qs,
                                    u"products"_qs,
                                    u"purchase_invoices"_qs,
                                    u"purchase_orders"_qs,
                                    u"purchase_order_items"_qs,
                                    u"sales_returns"_qs,
                                    u"purchase_returns"_qs,
                                    u"stock_takes"_qs,
                                    u"stock_take_items"_qs,
                                    u"subscription_types"_qs,
                                    u"customer_subscriptions"_qs,
                                    u"subscription_invoices"_qs,
                                    u"supplier_payments"_qs,
                                    u"tax_configurations"_qs,
                                    u"unit_conversions"_qs,
                                    u"units"_qs,
                                    u"vouchers"_qs,
                                    u"voucher_items"_qs};
    std::map<QString, qint64> n;
    // COUNT(*) without grouping returns one row even for an empty table, so front() is there to
    // read. The result is keyed by table, which lets two pulls be compared as whole maps.
    for (const QString &table : tables)
        n[table] = await(db.rawSelect(u"SELECT COUNT(*) AS n FROM "_qs + table)).front().integer(u"n");
    return n;
}

} // namespace

// The shop a newcomer signs in to: the first full pull brings every kind of record the demo holds
// without one step failing, and a second pull finds it all in place and copies nothing. The
// change query names no subscriptions: only the road without it brings them.
TEST(DemoShopPull, theFirstFullPullBringsTheWholeShopAndTheNextCopiesNothing)
{
    // These three tables are expected to stay at 0 on the road with the change query and to be
    // filled on the other.
    const QStringList subscriptions{u"subscription_types"_qs, u"customer_subscriptions"_qs,
                                    u"subscription_invoices"_qs};
    for (const bool changeQuery : {true, false}) {
        SCOPED_TRACE(changeQuery ? "with the change query" : "group by group");
        // Without this, what an earlier pass or test learned about the server could decide which
        // road this pass takes.
        UnifiedPullService::resetSupported();
        TestScope scope;
        LoopbackServer server{scope};
        DemoShop::seed(server.demoTenant());
        server.signInDemo(scope);
        // A 404 from the unified path tells the device that the server lacks the change query, and
        // the pull goes group by group instead.
        if (!changeQuery)
            server.server().script(ScriptedReply::json(u"/api/v1"_qs + QString::fromLatin1(UnifiedPullService::path),
                                                       404, nlohmann::ordered_json{{"message", "Not found"}}));
        PullWaits waits;
        waits.afterEntity = std::chrono::milliseconds(0);
        waits.afterStep = std::chrono::milliseconds(0);
        waits.afterRateLimit = {};
        waits.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        scope.appScope().setPullWaits(waits);
        std::shared_ptr<DataSyncService> service = scope.appScope().dataSyncService();

        // Created after the sign-in, so lines logged during the setup are not held against the
        // pull.
        LogCapture log;
        EXPECT_TRUE(await(service->syncAll(std::nullopt, scope.appScope().syncState(), server.demoDomain())));
        // The log is searched as well as the return value, so a step that reports its trouble
        // there fails the test too, with the line shown.
        for (const QString &line : log.lines())
            EXPECT_FALSE(line.contains(u"failed"_qs) || line.contains(u"error"_qs) || line.contains(u"skipped"_qs) ||
                         line.contains(u"left out"_qs) || line.contains(u"incomplete"_qs))
                << line.toStdString();
        const std::map<QString, qint64> first = counts(scope.database());
        // With the change query, 29 of the 32 tables must hold rows and the three subscription
        // tables none; group by group, all 32 must hold some.
        for (const auto &[table, n] : first)
            if (changeQuery && subscriptions.contains(table))
                EXPECT_EQ(n, 0) << table.toStdString();
            else
                EXPECT_GT(n, 0) << table.toStdString();

        // Each customer's statement on the device owes what her card says.
        ContactStatementRepository &statements = scope.appScope().service<ContactStatementRepository>();
        // Counts the customers who owe something. Without it, the loop would also pass for a shop
        // with no customers or with every balance at zero.
        int owing = 0;
        for (const SqlRow &customer :
             await(scope.database().rawSelect(u"SELECT id, name, balance FROM contacts WHERE is_customer = 1"_qs))) {
            SCOPED_TRACE(customer.text(u"name").toStdString());
            const ContactBalanceSummary summary = await(statements.getBalance(customer.text(u"id")));
            // The statement's balance is compared with the one stored on the contact, within half
            // a hundredth to allow for floating point: 100.004 against 100 passes, 100.01 does
            // not.
            EXPECT_NEAR(summary.balance, customer.real(u"balance"), 0.005);
            EXPECT_GE(summary.balance, 0);
            owing += summary.balance > 0;
        }
        EXPECT_GT(owing, 0);

        EXPECT_TRUE(await(service->syncAll(std::nullopt, scope.appScope().syncState(), server.demoDomain())));
        // Equal counts in every table mean the second pull added no duplicates and removed
        // nothing.
        EXPECT_EQ(counts(scope.database()), first);
    }
    // Leaves no remembered 404 behind for other tests in the same process.
    UnifiedPullService::resetSupported();
}

// A newcomer's purchase list holds an order of every status, one bought by the carton and one of
// a scented variant, and the pull keeps the unit and the variant on their lines.
TEST(DemoShopPull, thePurchaseOrdersComeInEveryStatusWithTheirCartonAndVariantLines)
{
    TestScope scope;
    LoopbackServer server{scope};
    DemoShop::seed(server.demoTenant());
    server.signInDemo(scope);
    PullWaits waits;
    scope.appScope().setPullWaits(waits);
    std::shared_ptr<DataSyncService> service = scope.appScope().dataSyncService();
    EXPECT_TRUE(await(service->syncAll(std::nullopt, scope.appScope().syncState(), server.demoDomain())));
    AppDatabase &db = scope.database();
    // DISTINCT with ORDER BY gives each status once in alphabetical order, so the comparison fails
    // for a missing status and for an unexpected one.
    QStringList statuses;
    for (const SqlRow &row : await(db.rawSelect(u"SELECT DISTINCT status FROM purchase_orders ORDER BY status"_qs)))
        statuses << row.text(u"status");
    EXPECT_EQ(statuses,
              (QStringList{u"approved"_qs, u"cancelled"_qs, u"draft"_qs, u"partial"_qs, u"received"_qs, u"sent"_qs}));
    // The query must return a row with a column named n, which a plain COUNT(*) AS n does.
    const auto one = [&db](const QString &sql) { return await(db.rawSelect(sql)).front().integer(u"n"); };
    // Five cartons of 24 make 120 single units. The join also requires that the line's unit was
    // pulled and that its id matches a row in units.
    EXPECT_EQ(one(u"SELECT COUNT(*) AS n FROM purchase_order_items i JOIN units u ON u.id = i.unit_id "
                  "WHERE i.conversion_factor = 24 AND i.unit_quantity = 120"_qs),
              1)
        << "five cartons of 24";
    // Lines without a variant drop out of the join, and a variant that belongs to another product
    // does not count.
    EXPECT_EQ(one(u"SELECT COUNT(*) AS n FROM purchase_order_items i JOIN product_variants v ON v.id = i.variant_id "
                  "AND v.product_id = i.product_id"_qs),
              1);
}

// A newcomer's invoice list holds paid, partly paid and unpaid invoices, a draft, a direct one
// and one partly returned, each with the lines that add up to it.
TEST(DemoShopPull, thePurchaseInvoicesComePaidPartlyPaidOwedDraftAndPartlyReturnedWithTheirLines)
{
    TestScope scope;
    LoopbackServer server{scope};
    DemoShop::seed(server.demoTenant());
    server.signInDemo(scope);
    PullWaits waits;
    scope.appScope().setPullWaits(waits);
    std::shared_ptr<DataSyncService> service = scope.appScope().dataSyncService();
    EXPECT_TRUE(await(service->syncAll(std::nullopt, scope.appScope().syncState(), server.demoDomain())));
    AppDatabase &db = scope.database();
    QStringList kinds;
    // There is no DISTINCT here, so each invoice gives one entry: the two paid/none entries below
    // are two invoices, and the list has six in all.
    for (const SqlRow &row : await(db.rawSelect(u"SELECT status || '/' || return_status AS kind FROM purchase_invoices "
                                                "ORDER BY kind"_qs)))
        kinds << row.text(u"kind");
    EXPECT_EQ(kinds, (QStringList{u"approved/none"_qs, u"approved/partial"_qs, u"draft/none"_qs, u"paid/none"_qs,
                                  u"paid/none"_qs, u"partial_paid/none"_qs}));
    const auto one = [&db](const QString &sql) { return await(db.rawSelect(sql)).front().integer(u"n"); };
    // Counts the invoices that break a rule, so 0 is the good result. The NOT EXISTS part is
    // needed because the SUM over no lines is NULL, and comparing with NULL would let an invoice
    // without lines slip through. With a total of 100, lines adding up to 99.96 are accepted and
    // 99.90 are not.
    EXPECT_EQ(one(u"SELECT COUNT(*) AS n FROM purchase_invoices p WHERE supplier_id IS NULL OR NOT EXISTS "
                  "(SELECT 1 FROM purchase_invoice_items i WHERE i.purchase_invoice_id = p.id) OR ABS(p.total - "
                  "(SELECT SUM(i.total) FROM purchase_invoice_items i WHERE i.purchase_invoice_id = p.id)) > 0.05"_qs),
              0)
        << "every invoice has its supplier and lines that add up to it";
    // The margin of 0.01 keeps a rounding remainder from passing as a part payment: 99.995 paid of
    // 100 would not be counted.
    EXPECT_EQ(one(u"SELECT COUNT(*) AS n FROM purchase_invoices WHERE paid_amount > 0 AND paid_amount < total - 0.01 "
                  "AND status = 'partial_paid'"_qs),
              1);
    // As with the orders, the variant must belong to the product on the same line.
    EXPECT_EQ(one(u"SELECT COUNT(*) AS n FROM purchase_invoice_items i JOIN product_variants v ON v.id = "
                  "i.variant_id AND v.product_id = i.product_id"_qs),
              1)
        << "the direct invoice's scented line";
}
