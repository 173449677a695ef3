#include "core/db/app_database.h"
#include "core/db/paged_select.h"
#include "core/db/table_info.h"
#include "core/sync/sync_queue_dao.h"
#include "features/accounts/data/account_statement_repository.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/purchase_orders/data/purchase_order_filter_query.h"
#include "features/returns/data/return_repository.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/supplier_payments/data/supplier_dues_repository.h"
#include "features/supplier_payments/data/supplier_payment_repository.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QRegularExpression>

#include <functional>
#include <optional>

// The plans SQLite makes for the reads a shop's lists and statements issue, on a new file: each
// names its index instead of reading the whole table, however many rows the table holds.

namespace {

std::string planText(const QString &text)
{
    return text.toStdString();
}

// The SQL texts of the statements the database worker ran while a call was under way, as the
// repositories wrote them (values unbound).
class IssuedStatements
{
public:
    explicit IssuedStatements(AppDatabase &db) : m_db(db) {}

    QStringList during(const std::function<void()> &call)
    {
        m_texts.clear();
        await(m_db.run([this](SqlConnection &c) { sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, &noted, this); }));
        call();
        await(m_db.run([](SqlConnection &c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); }));
        return m_texts;
    }

private:
    static int noted(unsigned, void *self, void *statement, void *)
    {
        static_cast<IssuedStatements *>(self)->m_texts
            << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
        return 0;
    }

    AppDatabase &m_db;
    QStringList m_texts;
};

// One line of EXPLAIN QUERY PLAN per step, the bound values left out.
QStringList planOf(AppDatabase &db, const QString &sql)
{
    QStringList lines;
    for (const SqlRow &row : await(db.rawSelect(u"EXPLAIN QUERY PLAN "_qs + sql)))
        lines << row.text(u"detail");
    return lines;
}

enum class RowOrder { mayBeSorted, asIndexed };

// The plan reads through the index and walks no table whole; a list read page by page also
// sorts nothing, its rows coming in the index's order.
void expectUsesIndex(AppDatabase &db, const QString &sql, const QString &index, RowOrder order = RowOrder::mayBeSorted)
{
    const QStringList plan = planOf(db, sql);
    SCOPED_TRACE(planText(sql + u"\n  "_qs + plan.join(u"\n  "_qs)));
    EXPECT_FALSE(plan.filter(QRegularExpression(u"USING (COVERING )?INDEX "_qs + index + u"\\b"_qs)).isEmpty());
    EXPECT_TRUE(plan.filter(QRegularExpression(u"^SCAN \\w+$"_qs)).isEmpty());
    if (order == RowOrder::asIndexed) {
        EXPECT_TRUE(plan.filter(u"TEMP B-TREE"_qs).isEmpty());
    }
}

// The statements issued during the call that read from the table.
QStringList readsOf(const QStringList &issued, const QString &table)
{
    QStringList reads;
    for (const QString &sql : issued)
        if (sql.contains(QRegularExpression(u"\\b(FROM|JOIN) \"?"_qs + table + u"\"?( |$)"_qs)))
            reads << sql;
    return reads;
}

// Every read of the table that the call issues goes through the index; the call issues some.
void expectReadsUseIndex(AppDatabase &db, const std::function<void()> &call, const QString &table, const QString &index,
                         RowOrder order = RowOrder::mayBeSorted)
{
    const QStringList reads = readsOf(IssuedStatements(db).during(call), table);
    ASSERT_FALSE(reads.isEmpty()) << planText(table);
    for (const QString &sql : reads)
        expectUsesIndex(db, sql, index, order);
}

} // namespace

TEST(LookupIndexPlans, theActiveProductsArePagedByNameThroughTheirIndex)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    for (const std::optional<QString> &search : {std::optional<QString>(), std::optional<QString>(u"tea"_qs)}) {
        ProductPageQuery query;
        query.search = search;
        expectUsesIndex(db, ProductRepository::pageStatement(query).first, u"ix_products_active_name"_qs,
                        RowOrder::asIndexed);
    }
    for (const QString &search : {QString(), u"tea"_qs})
        expectReadsUseIndex(
            db,
            [&] {
                await(db.run(
                    [&](SqlConnection &c) { return StockRepository::stockPage(c, search, StockSort::name, 0, 50); }));
            },
            u"products"_qs, u"ix_products_active_name"_qs, RowOrder::asIndexed);
}

TEST(LookupIndexPlans, aProductsVariantsAreReadByTheProduct)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    ProductVariantRepository variants(scope.appScope());
    expectReadsUseIndex(
        db, [&] { await(variants.getByProduct(u"p-1"_qs)); }, u"product_variants"_qs,
        u"ix_product_variants_product_id"_qs);
}

// Every document's lines, as the document pull replaces them and the detail reads them, and a
// stock take's lines as its count screen reads them.
TEST(LookupIndexPlans, everyDocumentsLinesAreFoundByTheDocument)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    int lineTables = 0;
    for (const TableReference &r : declaredReferences()) {
        if (!r.lines)
            continue;
        ++lineTables;
        const QString table = QString::fromLatin1(r.table), column = QString::fromLatin1(r.column);
        const QString index = u"ix_"_qs + table + u'_' + column;
        const QString where = u" WHERE "_qs + quoteIdentifier(column) + u" = ?"_qs;
        expectUsesIndex(db, u"SELECT * FROM "_qs + quoteIdentifier(table) + where, index);
        expectUsesIndex(db, u"DELETE FROM "_qs + quoteIdentifier(table) + where, index);
    }
    EXPECT_GT(lineTables, 0);

    StockTakeRepository takes(scope.appScope());
    expectReadsUseIndex(
        db, [&] { await(takes.getItems(u"st-1"_qs)); }, u"stock_take_items"_qs,
        u"ix_stock_take_items_stock_take_id"_qs);
}

TEST(LookupIndexPlans, anAccountsStatementReadsOnlyTheAccountsLines)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    for (const auto &[start, end] : {std::pair{false, false}, std::pair{true, true}})
        expectUsesIndex(db, AccountStatementRepository::localStatementSql(start, end),
                        u"ix_voucher_items_account_sums"_qs);
    expectUsesIndex(db, AccountStatementRepository::openingBalanceSql(), u"ix_voucher_items_account_sums"_qs);
}

// A supplier's ledger and balance start from the supplier's vouchers, not from every line of the
// payable account.
TEST(LookupIndexPlans, aSuppliersLedgerAndBalanceReadOnlyTheSuppliersVouchers)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    await(db.rawExecute(u"INSERT INTO accounts (id, code, name, type, nature, default_for) "
                        "VALUES ('acc-ap', '2100', 'Payable', 'liability', 'credit', 'accounts_payable')"_qs));
    AppScope &app = scope.appScope();
    const std::function<void()> reads[] = {
        [&] { await(app.service<SupplierDuesRepository>().getSupplierTransactions(u"sup-1"_qs)); },
        [&] { await(app.service<SupplierPaymentRepository>().getSupplierBalance(u"sup-1"_qs)); },
    };
    for (const auto &read : reads) {
        expectReadsUseIndex(db, read, u"vouchers"_qs, u"ix_vouchers_contact_id"_qs);
        expectReadsUseIndex(db, read, u"voucher_items"_qs, u"ix_voucher_items_voucher_id"_qs);
    }
}

// The push reads the sendable rows and the pill counts them; the completed rows kept meanwhile
// are not read.
TEST(LookupIndexPlans, theQueueIsReadByStatus)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    SyncQueueDao &queue = scope.appScope().syncQueueDao();
    expectReadsUseIndex(
        db, [&] { await(queue.getPending()); }, u"sync_queue"_qs, u"ix_sync_queue_status"_qs);
    std::optional<int> counted;
    expectReadsUseIndex(
        db,
        [&] {
            auto watch = queue.watchPendingCount([&](int n) { counted = n; });
            waitUntil([&] { return counted.has_value(); });
        },
        u"sync_queue"_qs, u"ix_sync_queue_status"_qs);
    EXPECT_EQ(counted, 0);
}

// A return list, of one status or all of them, newest return date first: a page reads its own
// rows in the index's order, with nothing left to sort.
TEST(LookupIndexPlans, aReturnListPagesByItsDateWithoutSorting)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    for (const ReturnKind kind : {ReturnKind::sales, ReturnKind::purchase})
        for (const std::optional<QString> &status : {std::optional<QString>(), std::optional<QString>(u"draft"_qs)}) {
            const PagedSelect select = ReturnRepository::listSelect(kind, status);
            SCOPED_TRACE(planText(select.table + u' ' + status.value_or(u"all"_qs)));
            expectReadsUseIndex(
                db,
                [&] {
                    await(
                        db.run([&](SqlConnection &c) { return ReturnRepository::listPage(c, kind, select, 3, 100); }));
                },
                select.table, u"ix_"_qs + select.table + u"_return_date"_qs, RowOrder::asIndexed);
        }
}

// The purchase order list narrowed by a product's name finds the orders through the lines that
// buy the products, each line's order read from the index without the line's row.
TEST(LookupIndexPlans, purchaseOrdersNarrowedByAProductAreFoundThroughTheirLines)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    await(db.run([](SqlConnection &c) {
        c.execute(u"INSERT INTO products (id, name, selling_price, purchase_price, quantity) "
                  u"VALUES ('p-saffron', 'Saffron', 10, 6, 1)"_qs);
    }));
    const PurchaseOrdersFilterState filter =
        PurchaseOrdersFilterState::empty().copyWith({.productName = TextFilter(TextMatchMode::contains, u"saff"_qs)});
    expectReadsUseIndex(
        db, [&] { await(db.run([&](SqlConnection &c) { return PurchaseOrderFilterQuery::count(c, filter); })); },
        u"purchase_order_items"_qs, u"ix_purchase_order_items_product_id"_qs);
    const PurchaseOrderFilterQuery::Select select =
        await(db.run([&](SqlConnection &c) { return PurchaseOrderFilterQuery::build(c, filter); }));
    const QStringList plan = planOf(db, u"SELECT COUNT(*) FROM purchase_orders WHERE "_qs + select.where);
    EXPECT_FALSE(plan.filter(u"COVERING INDEX ix_purchase_order_items_product_id"_qs).isEmpty())
        << planText(plan.join(u"\n"_qs));
}
