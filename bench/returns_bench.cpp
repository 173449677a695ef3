// Returns on a device that holds 20,000 of them (ten lines each), its link down so nothing is
// posted:
//  (a) ReturnRepository::createReturn of a ten-line sales return, from the call to its commit
//      (number, rows, key and queued creation in one transaction), with the share the number
//      takes: ReturnRepository::nextNumber is timed alone on the worker, alternating with the
//      creates. Target: a create within 30 ms.
//  (b) approving a 200-line sales return made from a 200-line order (status guard, 200 stock
//      moves, the order's return mark and the queued approval in one transaction), against the
//      same 200 stock updates in one bare SQLite transaction on the same connection,
//      alternating, one draft per approval. Target: a ratio of at most 1.5.
//  (c) a write under the first page of the sales return list (ReturnListModel over all of them):
//      from the write's announcement to the first page re-delivered to the model (the count and
//      that page in one run of its watch), against the same SELECT of that page run bare on the
//      worker, alternating. Target: a ratio of at most 2.
#include "bench_stats.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/utils/connectivity_source.h"
#include "core/utils/device_info.h"
#include "features/returns/data/return_repository.h"
#include "features/returns/providers/return_list_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStoredReturns = 20000;
constexpr int kStoredLines = 10;
constexpr int kCreates = 200;
constexpr int kWarmUp = 10;
constexpr int kWideLines = 200;
constexpr int kApprovals = 40;
constexpr int kRedeliveries = 60;

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The links the bench says are up; down once the shop is signed in, so every change is queued
// and nothing is sent.
class BenchLinks final : public ConnectivitySource
{
public:
    explicit BenchLinks(std::shared_ptr<bool> up) : m_up(std::move(up)) {}
    QCoro::Task<ConnectivityReport> check() override
    {
        ConnectivityReport now{*m_up ? LinkKind::ethernet : LinkKind::none};
        co_return now;
    }

private:
    std::shared_ptr<bool> m_up;
};

// A scope in a temporary folder, signed in where nothing answers, its engine paused and its link
// down from the start: every change is queued and nothing is sent anywhere.
struct OfflineShop
{
    QTemporaryDir dir;
    std::shared_ptr<bool> up = std::make_shared<bool>(true);
    std::unique_ptr<AppScope> scope;

    OfflineShop()
    {
        auto preferences = std::make_unique<SettingsPreferences>(dir.filePath(QStringLiteral("bench.ini")));
        DeviceInfo::init(*preferences);
        scope = std::make_unique<AppScope>(dir.path(), std::move(preferences), std::make_unique<MemorySecureStore>());
        scope->setConnectivitySource(std::make_unique<BenchLinks>(up));
        scope->syncEngine().pause();
        QCoro::waitFor(scope->authNotifier().setAuth(QStringLiteral("bench.localhost:9"), QStringLiteral("token")));
        *up = false;
    }
    ~OfflineShop() { scope.reset(); }

    AppDatabase &db() { return scope->appDatabase(); }
};

QString productId(int i)
{
    return u"5b1c0c1e-8d0e-4a53-9d7e-%1"_qs.arg(i, 12, 10, QLatin1Char('0'));
}

void seed(OfflineShop &b)
{
    auto seeded = b.db().transaction([](SqlConnection &c) {
        for (int i = 0; i < kWideLines; ++i)
            c.execute(u"INSERT INTO products (id, server_id, name, selling_price, purchase_price, quantity) "
                      u"VALUES (?, ?, ?, 10, 6, 1000)"_qs,
                      {productId(i), QString::number(100 + i), u"Product %1"_qs.arg(i)});
        // Numbers of two years and a few of other shapes, as a shop's table holds them.
        for (int i = 0; i < kStoredReturns; ++i) {
            const QString id = uuid();
            const QString number =
                i % 97 == 0
                    ? u"RET-%1"_qs.arg(i)
                    : u"SR-%1-%2"_qs.arg(i < kStoredReturns / 2 ? 2024 : 2025).arg(i + 1, 5, 10, QLatin1Char('0'));
            c.execute(u"INSERT INTO sales_returns (id, server_id, return_number, return_date, status, total_amount, "
                      u"synced, created_at) VALUES (?, ?, ?, ?, 'approved', 50, 1, ?)"_qs,
                      {id, QString::number(5000 + i), number, qint64(1700000000 + i), qint64(1700000000 + i)});
            for (int l = 0; l < kStoredLines; ++l)
                c.execute(u"INSERT INTO sales_return_items (id, sales_return_id, product_id, product_name, quantity, "
                          u"unit_price, total) VALUES (?, ?, ?, 'Product', 1, 5, 5)"_qs,
                          {uuid(), id, productId((i + l) % kWideLines)});
        }
    });
    QCoro::waitFor(seeded);
}

double ms(double ns)
{
    return ns / 1e6;
}

ReturnDraft draftOf(int lines, std::optional<QString> orderId = {})
{
    ReturnDraft d;
    d.kind = ReturnKind::sales;
    d.sourceId = std::move(orderId);
    d.returnDate = DateTime::now();
    for (int i = 0; i < lines; ++i)
        d.items.push_back({productId(i), u"Product"_qs, 1, 10, 6, 0, 0});
    return d;
}

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s failed: %s", sql, sqlite3_errmsg(db));
}

// The approval's stock moves by hand: one transaction, the statement prepared once.
struct BareStock
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *update = nullptr;
    std::vector<QByteArray> ids;

    explicit BareStock(sqlite3 *handle) : db(handle)
    {
        if (sqlite3_prepare_v2(db, "UPDATE products SET quantity = quantity + ? WHERE id = ?", -1, &update, nullptr) !=
            SQLITE_OK)
            qFatal("prepare failed: %s", sqlite3_errmsg(db));
        for (int i = 0; i < kWideLines; ++i)
            ids.push_back(productId(i).toUtf8());
    }
    ~BareStock() { sqlite3_finalize(update); }

    void write()
    {
        exec(db, "BEGIN IMMEDIATE");
        for (const QByteArray &id : ids) {
            sqlite3_bind_double(update, 1, 1.0);
            sqlite3_bind_text(update, 2, id.constData(), int(id.size()), SQLITE_STATIC);
            if (sqlite3_step(update) != SQLITE_DONE)
                qFatal("bare update failed: %s", sqlite3_errmsg(db));
            sqlite3_reset(update);
        }
        exec(db, "COMMIT");
    }
};

// The first page of the list, as its model selects it, stepped through by hand on the worker.
struct BarePage
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *select = nullptr;

    BarePage(sqlite3 *handle, const QString &sql) : db(handle)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &select, nullptr) != SQLITE_OK)
            qFatal("prepare failed: %s", sqlite3_errmsg(db));
    }
    ~BarePage() { sqlite3_finalize(select); }

    int read()
    {
        int rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW)
            ++rows;
        sqlite3_reset(select);
        return rows;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineShop b;
    QElapsedTimer seeding;
    seeding.start();
    seed(b);
    std::printf("seeded %d returns of %d lines in %.0f ms\n", kStoredReturns, kStoredLines,
                ms(double(seeding.nsecsElapsed())));
    ReturnRepository &returns = b.scope->service<ReturnRepository>();

    // (a) creating, and the numbering alone.
    const ReturnDraft tenLines = draftOf(kStoredLines);
    const auto timeCreate = [&] {
        QElapsedTimer t;
        t.start();
        const QString id = must(returns.createReturn(tenLines));
        if (id.isEmpty())
            qFatal("no return");
        return t.nsecsElapsed();
    };
    const auto timeNumber = [&] {
        QElapsedTimer t;
        t.start();
        const QString number = QCoro::waitFor(b.db().run(
            [](SqlConnection &c) { return ReturnRepository::nextNumber(c, ReturnKind::sales, DateTime::now()); }));
        if (number.isEmpty())
            qFatal("no number");
        return t.nsecsElapsed();
    };
    std::vector<qint64> creates, numbers;
    alternate(kWarmUp, kCreates, timeCreate, timeNumber, creates, numbers);
    const double createMs = ms(median(creates));
    const double numberMs = ms(median(numbers));
    std::printf("(a) ten-line sales return created offline over %d stored: median %.3f ms (worst %.3f ms) over %d "
                "calls\n",
                kStoredReturns, createMs, ms(double(*std::max_element(creates.begin(), creates.end()))), kCreates);
    std::printf("    its number alone (nextNumber on the worker):       median %.3f ms, %.0f%% of a create\n", numberMs,
                100.0 * numberMs / createMs);
    std::printf("    target: a create within 30 ms: %s\n", createMs <= 30.0 ? "met" : "MISSED");

    // (b) approving a 200-line return, each made from an order of its own with those 200 lines.
    std::vector<QString> drafts;
    for (int i = 0; i < kApprovals + kWarmUp; ++i) {
        const QString order = uuid();
        auto ordered = b.db().transaction([order, i](SqlConnection &c) {
            c.execute(u"INSERT INTO orders (id, server_id, order_amount, order_status, created_at) "
                      u"VALUES (?, ?, 2000, 'completed', 1700000000)"_qs,
                      {order, QString::number(900 + i)});
            for (int l = 0; l < kWideLines; ++l)
                c.execute(u"INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price) "
                          u"VALUES (?, ?, ?, 'Product', 2, 10)"_qs,
                          {uuid(), order, productId(l)});
        });
        QCoro::waitFor(ordered);
        drafts.push_back(must(returns.createReturn(draftOf(kWideLines, order))));
    }

    auto made = b.db().run([](SqlConnection &c) { return new BareStock(c.handle()); });
    BareStock *bare = QCoro::waitFor(made);
    size_t next = 0;
    const auto timeApprove = [&] {
        const QString id = drafts[next++];
        QElapsedTimer t;
        t.start();
        must(returns.approveSalesReturn(id));
        return t.nsecsElapsed();
    };
    const auto timeBare = [&] {
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(b.db().run([bare](SqlConnection &) { bare->write(); }));
        return t.nsecsElapsed();
    };
    std::vector<qint64> approvals, bareWrites;
    alternate(kWarmUp, kApprovals, timeApprove, timeBare, approvals, bareWrites);
    QCoro::waitFor(b.db().run([bare](SqlConnection &) { delete bare; }));

    const auto stock =
        QCoro::waitFor(b.db().rawSelect(u"SELECT quantity FROM products WHERE id = ?"_qs, {productId(kWideLines - 1)}));
    const double expected = 1000 + 2.0 * (kApprovals + kWarmUp);
    if (stock.front().real(u"quantity") != expected)
        qFatal("stock %.1f, expected %.1f", stock.front().real(u"quantity"), expected);

    // (c) the list following a write under its first page.
    ReturnListModel list(*b.scope, ReturnKind::sales);
    while (list.status() == ReturnListModel::Status::loading)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (list.status() != ReturnListModel::Status::rows || !list.recordAt(0))
        qFatal("the return list did not load: %s", qPrintable(list.error()));
    const QString firstId = list.recordAt(0)->id;
    bool delivered = false;
    QObject::connect(&list, &QAbstractItemModel::dataChanged, [&](const QModelIndex &from) {
        if (from.row() == 0)
            delivered = true;
    });
    const PagedSelect firstPage = ReturnRepository::listSelect(ReturnKind::sales, std::nullopt);
    const QString pageSql =
        u"SELECT * FROM \"sales_returns\" ORDER BY "_qs + firstPage.pageClause(0, ReturnListModel::pageSize);
    BarePage *page =
        QCoro::waitFor(b.db().run([pageSql](SqlConnection &c) { return new BarePage(c.handle(), pageSql); }));
    int note = 0;
    const auto timeRedelivery = [&] {
        const QString text = u"note %1"_qs.arg(++note);
        // The write itself is not timed: from its announcement on, as a committed write gives it.
        QCoro::waitFor(b.db().rawExecute(u"UPDATE sales_returns SET notes = ? WHERE id = ?"_qs, {text, firstId}));
        delivered = false;
        QElapsedTimer t;
        t.start();
        b.db().markTablesChanged({u"sales_returns"_qs});
        while (!delivered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 elapsed = t.nsecsElapsed();
        if (!list.recordAt(0) || list.recordAt(0)->notes != text)
            qFatal("the first page came back without the write");
        return elapsed;
    };
    const auto timeBarePage = [&] {
        QElapsedTimer t;
        t.start();
        const int rows = QCoro::waitFor(b.db().run([page](SqlConnection &) { return page->read(); }));
        if (rows != ReturnListModel::pageSize)
            qFatal("the bare page held %d rows", rows);
        return t.nsecsElapsed();
    };
    std::vector<qint64> redeliveries, barePages;
    alternate(kWarmUp, kRedeliveries, timeRedelivery, timeBarePage, redeliveries, barePages);
    QCoro::waitFor(b.db().run([page](SqlConnection &) { delete page; }));

    const double approveMs = ms(median(approvals));
    const double bareMs = ms(median(bareWrites));
    std::printf("(b) 200-line sales return approved:               median %.3f ms over %d approvals\n", approveMs,
                kApprovals);
    std::printf("    the same 200 stock updates, bare transaction: median %.3f ms\n", bareMs);
    std::printf("    ratio approve / bare: %.2f (target: at most 1.5): %s\n", approveMs / bareMs,
                approveMs / bareMs <= 1.5 ? "met" : "MISSED");

    const double redeliveryMs = ms(median(redeliveries));
    const double barePageMs = ms(median(barePages));
    std::printf("(c) a write under the first page of %d sales returns, that page re-delivered to the list model: "
                "median %.3f ms over %d writes\n",
                list.rowCount(), redeliveryMs, kRedeliveries);
    std::printf("    the same one-page SELECT, bare on the worker:  median %.3f ms\n", barePageMs);
    std::printf("    ratio re-delivery / bare: %.2f (target: at most 2): %s\n", redeliveryMs / barePageMs,
                redeliveryMs / barePageMs <= 2.0 ? "met" : "MISSED");
    return createMs <= 30.0 && approveMs / bareMs <= 1.5 && redeliveryMs / barePageMs <= 2.0 ? 0 : 1;
}
