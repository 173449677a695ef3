#include "features/returns/data/return_repository.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/vouchers/data/voucher_repository.h"

#include "db_probe.h"
#include "loopback_server.h"
#include "minimal_rows.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <functional>

// A document made offline and approved or completed before its creation reached the server, which
// then refuses the creation for good: the document goes back to what its creation made, the
// changes queued after it go, and the refusal stays on the document for the user to see.

using json = nlohmann::ordered_json;

namespace {

struct RefusingShop
{
    TestScope scope;
    LoopbackServer server{scope};
    std::unique_ptr<SyncEngine> engine;
    AppDatabase &db = scope.database();

    QString cash = account(u"1110"_qs, u"debit"_qs, u"101"_qs);
    QString revenue = account(u"4100"_qs, u"credit"_qs, u"105"_qs);
    QString tea = product(u"9"_qs, 10);

    RefusingShop()
    {
        server.signInDemo(scope);
        scope.appScope().syncEngine().pause();
        SyncEngine::Timing timing;
        timing.afterEnqueue = std::chrono::hours(1);
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
    }
    ~RefusingShop() { idle(); }

    bool idle()
    {
        return waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }
    void push()
    {
        await(engine->pushPending());
        idle();
    }
    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    QString account(const QString &code, const QString &nature, const QString &serverId)
    {
        const QString id = newId();
        execute(db,
                u"INSERT INTO accounts (id, server_id, code, name, type, nature, current_balance, synced) "
                u"VALUES (?, ?, ?, ?, 'asset', ?, 0, 1)"_qs,
                {id, serverId, code, u"Account "_qs + code, nature});
        return id;
    }
    QString product(const QString &serverId, double quantity)
    {
        const QString id = newId();
        MinimalRows::insert(db, u"products"_qs, id,
                            {{u"server_id"_qs, serverId},
                             {u"name"_qs, u"Tea"_qs},
                             {u"quantity"_qs, quantity},
                             {u"active"_qs, qint64(1)},
                             {u"synced"_qs, qint64(1)}});
        return id;
    }
    QString text(const QString &sql, const SqlArgs &args = {}) { return texts(db, sql, args).value(0, u"<no row>"_qs); }
    double real(const QString &sql, const SqlArgs &args = {}) { return text(sql, args).toDouble(); }
    std::vector<VoucherItemInput> receipt() const
    {
        return {{cash, u"Cash"_qs, 50, 0, {}, {}}, {revenue, u"Revenue"_qs, 0, 50, {}, {}}};
    }
};

struct Case
{
    const char *name;
    const char *path; // the creation's, below the server's root
    const char *table;
    // Makes the document and what follows it on the device; returns its local id.
    std::function<QString(RefusingShop &)> make;
    const char *statusAfter;
};

const Case kCases[] = {
    {"a voucher approved before its creation went", "/api/v1/vouchers", "vouchers",
     [](RefusingShop &shop) {
         VoucherRepository &vouchers = shop.scope.appScope().service<VoucherRepository>();
         const QString id = await(vouchers.create(u"Counter"_qs, shop.receipt(), u"RV"_qs, DateTime::now()));
         await(vouchers.approveVoucher(id));
         return id;
     },
     "draft"},
    {"a voucher approved and reversed before its creation went", "/api/v1/vouchers", "vouchers",
     [](RefusingShop &shop) {
         VoucherRepository &vouchers = shop.scope.appScope().service<VoucherRepository>();
         const QString id = await(vouchers.create(u"Counter"_qs, shop.receipt(), u"RV"_qs, DateTime::now()));
         await(vouchers.approveVoucher(id));
         await(vouchers.reverseVoucher(id));
         return id;
     },
     "draft"},
    {"a sale's voucher booked approved", "/api/v1/vouchers", "vouchers",
     [](RefusingShop &shop) {
         return await(shop.scope.appScope().service<VoucherRepository>().createApproved(
             {}, u"POS Sale #ab12cd34"_qs, shop.receipt(), DateTime::now()));
     },
     "draft"},
    {"a sales return approved before its creation went", "/api/v1/sales-returns", "sales_returns",
     [](RefusingShop &shop) {
         ReturnRepository &returns = shop.scope.appScope().service<ReturnRepository>();
         const QString id = await(returns.createSalesReturn({}, {{shop.tea, u"Tea"_qs, 2, 5, 0, 0, 0}}, {}, {}, {},
                                                            u"cash"_qs, DateTime::now()));
         await(returns.approveSalesReturn(id));
         return id;
     },
     "draft"},
    {"a stock take completed before its creation went", "/api/v1/stock-take/store", "stock_takes",
     [](RefusingShop &shop) {
         StockTakeRepository &takes = shop.scope.appScope().service<StockTakeRepository>();
         const QString id = await(takes.create(DateTime::now(), {}, u"ST-0001"_qs, u"full"_qs, {}));
         for (const StockTakeItem &line : await(takes.getItems(id)))
             await(takes.updateItemCount(line.id, 7));
         await(takes.complete(id));
         return id;
     },
     "in_progress"},
};

} // namespace

TEST(RefusedCreation, whatFollowedTheCreationIsUndoneAndDroppedAndTheRefusalStaysOnTheDocument)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        RefusingShop shop;
        shop.scope.setOnline(false);
        const QString id = c.make(shop);
        const QString table = QString::fromLatin1(c.table);
        ASSERT_GT(count(shop.db, u"sync_queue"_qs, u"entity_id = ?"_qs, {id}), 0);

        shop.scope.setOnline(true);
        shop.server.server().script(
            ScriptedReply::json(QString::fromLatin1(c.path), 422, json{{"message", "The account is closed"}}));
        shop.push();

        EXPECT_EQ(shop.text(u"SELECT status FROM "_qs + table + u" WHERE id = ?"_qs, {id}),
                  QString::fromLatin1(c.statusAfter));
        EXPECT_TRUE(shop.text(u"SELECT rejection_reason FROM "_qs + table + u" WHERE id = ?"_qs, {id})
                        .contains(u"The account is closed"_qs))
            << "the refusal is told on the document";
        EXPECT_EQ(shop.real(u"SELECT current_balance FROM accounts WHERE id = ?"_qs, {shop.cash}), 0.0);
        EXPECT_EQ(shop.real(u"SELECT current_balance FROM accounts WHERE id = ?"_qs, {shop.revenue}), 0.0);
        EXPECT_EQ(shop.real(u"SELECT quantity FROM products WHERE id = ?"_qs, {shop.tea}), 10.0);
        EXPECT_EQ(count(shop.db, u"vouchers"_qs, u"reverse_of_id = ?"_qs, {id}), 0);
        EXPECT_EQ(count(shop.db, u"sync_queue"_qs, u"status = 'pending'"_qs), 0) << "nothing waits for good";

        // Pass after pass, the refused creation is not sent again, and nothing waits behind it.
        const qsizetype sent = shop.server.server().requestsTo(QString::fromLatin1(c.path)).size();
        for (int pass = 0; pass < 3; ++pass)
            shop.push();
        EXPECT_EQ(count(shop.db, u"sync_queue"_qs, u"status = 'pending'"_qs), 0);
        EXPECT_EQ(shop.server.server().requestsTo(QString::fromLatin1(c.path)).size(), sent);
    }
}
