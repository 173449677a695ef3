// The purchase order list over a busy shop's three years: 60,000 purchase orders with 600,000
// lines from 2,000 suppliers over 5,000 products, beside 300,000 sales with 1,500,000 lines.
//  - the list model's first page under a product-name condition (the scope resolved, counted and
//    the first 100 orders read with their suppliers' names, delivered on the UI thread), and its
//    re-delivery after one matching line is written, each against a bare select of those same
//    100 orders by id, alternating;
//  - the list scrolled to its end page by page: the pages it holds at most;
//  - the filter sheet's live count after an edit: from the new count watch to its first answer.
#include "bench_statements.h"
#include "bench_stats.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/json_text.h"
#include "features/purchase_orders/data/purchase_order_filter_query.h"
#include "features/purchase_orders/providers/purchase_order_list_model.h"
#include "offline_bench_scope.h"
#include "order_bench_data.h"
#include "purchase_bench_data.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRounds = 15;
constexpr int kSales = 300'000;
constexpr int kSaleLines = 5;
constexpr int kPurchaseOrders = PurchaseBenchSeed::purchaseOrders;
constexpr int kPurchaseLines = PurchaseBenchSeed::purchaseLines;
constexpr int kSuppliers = PurchaseBenchSeed::suppliers;
constexpr int kProducts = PurchaseBenchSeed::products;

QString poBenchId(char kind, int n)
{
    return PurchaseBenchSeed::id(kind, n);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchScope bench;
    AppScope &scope = *bench.scope;
    QElapsedTimer seeding;
    seeding.start();
    const OrderBenchData sales = QCoro::waitFor(OrderBenchSeed::seed(bench.db(), kSales, kSaleLines));
    QCoro::waitFor(bench.db().run([](SqlConnection &c) { PurchaseBenchSeed::seedPurchases(c); }));
    std::printf("seeded %d sales with %d lines, %d purchase orders with %d lines, %d suppliers, %d products in "
                "%.0f s\n",
                sales.orders, sales.lines, kPurchaseOrders, kPurchaseOrders * kPurchaseLines, kSuppliers, kProducts,
                double(seeding.nsecsElapsed()) / 1e9);

    const PurchaseOrdersFilterState filter = PurchaseOrdersFilterState::empty().copyWith(
        {.productName = TextFilter(TextMatchMode::contains, sales.productWord)});

    // First page: a new model, as the screen makes it, to its first page delivered.
    QStringList shown;
    const auto timeFirstPage = [&] {
        QElapsedTimer t;
        t.start();
        PurchaseOrderListModel model(scope);
        model.setFilter(filter);
        BenchStatements::processUntil(
            [&] { return model.status() == PurchaseOrderListModel::Status::rows && model.orderAt(0); });
        const qint64 elapsed = t.nsecsElapsed();
        shown.clear();
        for (int row = 0; row < std::min(model.rowCount(), PurchaseOrderListModel::pageSize); ++row)
            shown << model.orderAt(row)->id;
        return elapsed;
    };
    int bareRows = 0;
    const auto timeBare = [&] {
        const QString ids = jsonTextArray(shown);
        QElapsedTimer t;
        t.start();
        // The baseline: the 100 orders shown, selected by id.
        bareRows = QCoro::waitFor(bench.db().run([ids](SqlConnection &c) {
            return BenchStatements::stepAll(c,
                                            "SELECT * FROM purchase_orders WHERE id IN (SELECT value FROM "
                                            "json_each(?1)) ORDER BY date DESC, created_at DESC, id DESC",
                                            ids);
        }));
        return t.nsecsElapsed();
    };
    timeFirstPage();
    timeBare();
    if (bareRows != shown.size() || shown.size() != PurchaseOrderListModel::pageSize)
        qFatal("the model showed %lld orders, the bare select gave %d", qlonglong(shown.size()), bareRows);
    std::vector<qint64> pageTimes, bareTimes;
    alternate(0, kRounds, timeFirstPage, timeBare, pageTimes, bareTimes);

    // Re-delivery: one open model; a matching line written; the new first page delivered.
    PurchaseOrderListModel open(scope);
    open.setFilter(filter);
    BenchStatements::processUntil(
        [&] { return open.status() == PurchaseOrderListModel::Status::rows && open.orderAt(0); });
    int before = open.rowCount();
    bool redelivered = false;
    QObject::connect(&open, &QAbstractItemModel::dataChanged, [&] { redelivered = true; });
    QObject::connect(&open, &QAbstractItemModel::modelReset, [&] { redelivered = true; });
    QObject::connect(&open, &QAbstractItemModel::rowsInserted, [&] { redelivered = true; });
    std::vector<qint64> againTimes, againBareTimes;
    int written = 0;
    const auto timeAgain = [&] {
        // A saffron line on the oldest order with none, so the count grows by one.
        const QString orderId = poBenchId('6', kPurchaseOrders - 1 - written);
        const QString lineId = poBenchId('8', written++);
        redelivered = false;
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(bench.db().run([orderId, lineId](SqlConnection &c) {
            c.execute(QStringLiteral("INSERT INTO purchase_order_items (id, purchase_order_id, product_id, quantity, "
                                     "unit_price, total) VALUES (?, ?, ?, 1, 1, 1)"),
                      {lineId, orderId, OrderBenchSeed::productId(0)});
            c.markTablesChanged({QStringLiteral("purchase_order_items")});
        }));
        BenchStatements::processUntil([&] { return redelivered && open.orderAt(0); });
        return t.nsecsElapsed();
    };
    alternate(0, kRounds, timeAgain, timeBare, againTimes, againBareTimes);

    // Scrolled to the end, a page at a time, as a view asks for the rows it shows.
    int mostHeld = 0;
    for (int row = 0; row < open.rowCount(); row += PurchaseOrderListModel::pageSize) {
        BenchStatements::processUntil([&] { return open.orderAt(row) != nullptr; });
        mostHeld = std::max(mostHeld, open.heldPages());
    }

    // The sheet's count after an edit: a new count watch for the edited copy, to its first answer.
    std::vector<qint64> countTimes;
    int count = -1;
    for (int i = 0; i < kRounds; ++i) {
        const PurchaseOrdersFilterState edited =
            filter.copyWith({.status = QString::fromLatin1(i % 2 ? "received" : "approved")});
        QElapsedTimer t;
        t.start();
        bool answered = false;
        auto watch = PurchaseOrderFilterQuery::watchMatchCount(bench.db(), edited, [&](int n) {
            count = n;
            answered = true;
        });
        BenchStatements::processUntil([&] { return answered; });
        countTimes.push_back(t.nsecsElapsed());
    }

    // The count's statement alone, on the database's own thread, and how the planner reads it.
    std::vector<qint64> bareCountTimes;
    QCoro::waitFor(bench.db().run([&](SqlConnection &c) {
        const PurchaseOrderFilterQuery::Select select = PurchaseOrderFilterQuery::build(c, filter);
        const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM purchase_orders WHERE ") + select.where;
        c.forEachRow(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, select.args,
                     [](const SqlRow &row) { std::printf("  plan: %s\n", qPrintable(row.text(u"detail"))); });
        for (int i = 0; i < kRounds; ++i) {
            QElapsedTimer t;
            t.start();
            (void)PurchaseOrderFilterQuery::count(c, filter);
            bareCountTimes.push_back(t.nsecsElapsed());
        }
    }));
    std::printf("  the count's statement alone:    median %.2f ms\n", median(bareCountTimes) / 1e6);

    const double pageMs = median(pageTimes) / 1e6;
    const double bareMs = median(bareTimes) / 1e6;
    const double againMs = median(againTimes) / 1e6;
    const double againBareMs = median(againBareTimes) / 1e6;
    const double countMs = median(countTimes) / 1e6;
    std::printf("product-name condition \"%s\": %d of %d purchase orders match (before the writes: %d)\n",
                qPrintable(sales.productWord), open.rowCount(), kPurchaseOrders, before);
    std::printf("  first page delivered:           median %.2f ms over %d runs (target: at most 150 ms)\n", pageMs,
                kRounds);
    std::printf("  bare select of those 100 ids:   median %.2f ms; ratio %.2f (target: at most 2)\n", bareMs,
                pageMs / bareMs);
    std::printf("  re-delivered after one line:    median %.2f ms (bare %.2f ms; ratio %.2f)\n", againMs, againBareMs,
                againMs / againBareMs);
    std::printf("  scrolled to the end: at most %d pages held (target: at most 6)\n", mostHeld);
    std::printf("  sheet's live count after an edit: median %.2f ms, last count %d (target: at most 100 ms)\n", countMs,
                count);
    return 0;
}
