// The purchase invoice list over a busy shop's three years: 60,000 purchase invoices with
// 600,000 lines from 2,000 suppliers over 5,000 products, beside 60,000 purchase orders with
// 600,000 lines and 300,000 sales with 1,500,000 lines.
//  - the list model's first page under conditions of the filter sheet's product section (the
//    products resolved, the invoices counted and the first 100 read with their suppliers' names,
//    delivered on the UI thread), against a bare select of those same 100 invoices by id,
//    alternating;
//  - the filter sheet's live count after an edit: from the new count watch to its first answer;
//  - the product section's usage counts (fetchProductUsageCounts, awaited on the UI thread)
//    against the bare grouped statement on the worker, awaited the same way, alternating.
// Each figure is measured on the schema as the application makes it, then again with the index
// named below, so what it would give is seen beside what is there. The first page is also set
// beside the same selection written by hand (the count and the newest 100), alternating.
#include "bench_statements.h"
#include "bench_stats.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/json_text.h"
#include "features/purchase_invoices/data/purchase_invoices_filter_query.h"
#include "features/purchase_invoices/providers/purchase_invoice_list_model.h"
#include "offline_bench_scope.h"
#include "order_bench_data.h"
#include "purchase_bench_data.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kInvoiceRounds = 15;
constexpr int kInvoiceSales = 300'000;
constexpr int kInvoiceSaleLines = 5;

// The index the product-narrowed list and the usage counts read (the lines of the chosen
// products, each line's invoice read from the index itself), dropped for the second measure.
const char *const kProductLinesIndexDrop = "DROP INDEX IF EXISTS ix_purchase_invoice_items_product_id";

// The same selection written by hand: the products of the section's conditions, their lines'
// invoices counted, and the newest 100 of them read.
const char *const kBareSameCount =
    "SELECT COUNT(*) FROM purchase_invoices WHERE id IN (SELECT purchase_invoice_id FROM purchase_invoice_items "
    "WHERE product_id IN (SELECT id FROM products WHERE lower(name) LIKE '%saffron%' AND selling_price >= 5 AND "
    "selling_price <= 80 AND quantity > reorder_level)) AND deleted_at IS NULL";
const char *const kBareSamePage =
    "SELECT * FROM purchase_invoices WHERE id IN (SELECT purchase_invoice_id FROM purchase_invoice_items "
    "WHERE product_id IN (SELECT id FROM products WHERE lower(name) LIKE '%saffron%' AND selling_price >= 5 AND "
    "selling_price <= 80 AND quantity > reorder_level)) AND deleted_at IS NULL "
    "ORDER BY created_at DESC, id DESC LIMIT 100";

struct Figures
{
    double pageMs = 0;
    double bareMs = 0;
    double samePageMs = 0;
    double bareSameMs = 0;
    double countMs = 0;
    double usageMs = 0;
    double bareUsageMs = 0;
    int matching = 0;
    int lastCount = 0;
    int products = 0;
};

Figures measure(AppScope &scope, AppDatabase &db, const PurchaseInvoicesFilterState &filter)
{
    Figures figures;
    // First page: a new model, as the screen makes it, to its first page delivered.
    QStringList shown;
    const auto timeFirstPage = [&] {
        QElapsedTimer t;
        t.start();
        PurchaseInvoiceListModel model(scope);
        model.setFilter(filter);
        BenchStatements::processUntil(
            [&] { return model.status() == PurchaseInvoiceListModel::Status::rows && model.invoiceAt(0); });
        const qint64 elapsed = t.nsecsElapsed();
        figures.matching = model.rowCount();
        shown.clear();
        for (int row = 0; row < std::min(model.rowCount(), PurchaseInvoiceListModel::pageSize); ++row)
            shown << model.invoiceAt(row)->id;
        return elapsed;
    };
    int bareRows = 0;
    const auto timeBare = [&] {
        const QString ids = jsonTextArray(shown);
        QElapsedTimer t;
        t.start();
        bareRows = QCoro::waitFor(db.run([ids](SqlConnection &c) {
            return BenchStatements::stepAll(
                c,
                "SELECT * FROM purchase_invoices WHERE id IN (SELECT value FROM json_each(?1)) "
                "ORDER BY created_at DESC, id DESC",
                ids);
        }));
        return t.nsecsElapsed();
    };
    timeFirstPage();
    timeBare();
    if (bareRows != shown.size() || shown.size() != PurchaseInvoiceListModel::pageSize)
        qFatal("the model showed %lld invoices, the bare select gave %d", qlonglong(shown.size()), bareRows);
    std::vector<qint64> pageTimes, bareTimes;
    alternate(0, kInvoiceRounds, timeFirstPage, timeBare, pageTimes, bareTimes);
    figures.pageMs = median(pageTimes) / 1e6;
    figures.bareMs = median(bareTimes) / 1e6;

    const auto timeBareSame = [&] {
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(db.run([](SqlConnection &c) {
            return BenchStatements::stepAll(c, kBareSameCount) + BenchStatements::stepAll(c, kBareSamePage);
        }));
        return t.nsecsElapsed();
    };
    std::vector<qint64> samePageTimes, bareSameTimes;
    alternate(0, kInvoiceRounds, timeFirstPage, timeBareSame, samePageTimes, bareSameTimes);
    figures.samePageMs = median(samePageTimes) / 1e6;
    figures.bareSameMs = median(bareSameTimes) / 1e6;

    // The sheet's count after an edit: a new count watch for the edited copy, to its first answer.
    std::vector<qint64> countTimes;
    for (int i = 0; i < kInvoiceRounds; ++i) {
        const PurchaseInvoicesFilterState edited =
            filter.copyWith({.status = QString::fromLatin1(i % 2 ? "paid" : "approved")});
        QElapsedTimer t;
        t.start();
        bool answered = false;
        auto watch = PurchaseInvoicesFilterQuery::watchMatchCount(db, edited, [&](int n) {
            figures.lastCount = n;
            answered = true;
        });
        BenchStatements::processUntil([&] { return answered; });
        countTimes.push_back(t.nsecsElapsed());
    }
    figures.countMs = median(countTimes) / 1e6;

    // The usage counts, both awaited from this thread.
    const auto timeUsage = [&] {
        QElapsedTimer t;
        t.start();
        const QHash<QString, int> counts = must(PurchaseInvoicesFilterQuery::fetchProductUsageCounts(db));
        const qint64 elapsed = t.nsecsElapsed();
        figures.products = int(counts.size());
        return elapsed;
    };
    const auto timeBareUsage = [&] {
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(db.run([](SqlConnection &c) {
            return BenchStatements::stepAll(
                c, "SELECT product_id, COUNT(*) AS usage FROM purchase_invoice_items GROUP BY product_id");
        }));
        return t.nsecsElapsed();
    };
    std::vector<qint64> usageTimes, bareUsageTimes;
    alternate(1, kInvoiceRounds, timeUsage, timeBareUsage, usageTimes, bareUsageTimes);
    figures.usageMs = median(usageTimes) / 1e6;
    figures.bareUsageMs = median(bareUsageTimes) / 1e6;
    return figures;
}

void printPlans(AppDatabase &db, const PurchaseInvoicesFilterState &filter)
{
    QCoro::waitFor(db.run([filter](SqlConnection &c) {
        const PurchaseInvoicesFilterQuery::Select select = PurchaseInvoicesFilterQuery::build(c, filter);
        const auto plan = [&](const QString &sql) {
            c.forEachRow(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, select.args,
                         [](const SqlRow &row) { std::printf("    %s\n", qPrintable(row.text(u"detail"))); });
        };
        std::printf("  plan of the count:\n");
        plan(QStringLiteral("SELECT COUNT(*) FROM purchase_invoices WHERE ") + select.where);
        std::printf("  plan of the first page:\n");
        plan(QStringLiteral("SELECT * FROM purchase_invoices WHERE ") + select.where + QStringLiteral(" ORDER BY ") +
             select.orderBy + QStringLiteral(" LIMIT 100"));
    }));
}

void report(const char *schema, const Figures &f)
{
    std::printf("%s %d invoices match\n", schema, f.matching);
    std::printf("  first page delivered:            median %.2f ms over %d runs (target: at most 150 ms)\n", f.pageMs,
                kInvoiceRounds);
    std::printf("  bare select of those 100 ids:    median %.2f ms; ratio %.2f (target: at most 2)\n", f.bareMs,
                f.pageMs / f.bareMs);
    std::printf("  bare count and page of the same selection: median %.2f ms; first page %.2f ms beside it; "
                "ratio %.2f\n",
                f.bareSameMs, f.samePageMs, f.samePageMs / f.bareSameMs);
    std::printf("  sheet's live count after an edit: median %.2f ms, last count %d (target: at most 100 ms)\n",
                f.countMs, f.lastCount);
    std::printf("  usage counts (%d products):     median %.2f ms; bare grouped statement %.2f ms; ratio %.2f "
                "(target: at most 1.5)\n",
                f.products, f.usageMs, f.bareUsageMs, f.usageMs / f.bareUsageMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchScope bench;
    AppScope &scope = *bench.scope;
    QElapsedTimer seeding;
    seeding.start();
    const OrderBenchData sales = QCoro::waitFor(OrderBenchSeed::seed(bench.db(), kInvoiceSales, kInvoiceSaleLines));
    QCoro::waitFor(bench.db().run([](SqlConnection &c) {
        PurchaseBenchSeed::seedPurchases(c);
        PurchaseBenchSeed::seedInvoices(c);
    }));
    std::printf("seeded %d sales with %d lines, %d purchase orders and %d purchase invoices with %d lines each, "
                "%d suppliers, %d products in %.0f s\n",
                sales.orders, sales.lines, PurchaseBenchSeed::purchaseOrders, PurchaseBenchSeed::invoices,
                PurchaseBenchSeed::invoiceLines, PurchaseBenchSeed::suppliers, PurchaseBenchSeed::products,
                double(seeding.nsecsElapsed()) / 1e9);

    // The product section as a buyer fills it: a name, a selling-price range and stock above the
    // reorder level.
    const PurchaseInvoicesFilterState filter = PurchaseInvoicesFilterState::empty().copyWith({
        .productName = TextFilter(TextMatchMode::contains, sales.productWord),
        .productSellingPrice = AmountRange(5, 80),
        .stockFlag = StockFlag::high,
    });
    std::printf("product section: name contains \"%s\", selling price 5 to 80, stock above the reorder level\n",
                qPrintable(sales.productWord));

    printPlans(bench.db(), filter);
    report("as the application's schema stands:", measure(scope, bench.db(), filter));

    QCoro::waitFor(bench.db().run([](SqlConnection &c) { c.execute(QString::fromLatin1(kProductLinesIndexDrop)); }));
    std::printf("without the lines' index by product (%s):\n", kProductLinesIndexDrop);
    printPlans(bench.db(), filter);
    report("without that index:", measure(scope, bench.db(), filter));
    return 0;
}
