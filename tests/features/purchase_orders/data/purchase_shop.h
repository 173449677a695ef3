/*
 * Puts a signed-in device and a loopback server side by side, so purchase tests can write records
 * on either and follow an order from the local tables through the sync queue to the server.
 * Records go into the device tables through MinimalRows and, when given a server id, into the
 * server's push store under the same id. Orders are made through the real repository or written
 * directly as rows. Changes left in the queue wait until a test calls push(), after which the
 * queue, the recorded requests and the store show what was sent. The free function refusalOf turns
 * a failed operation into text to compare.
 */
#pragma once

#include "features/purchase_invoices/data/purchase_invoice_service.h"
#include "features/purchase_orders/data/grn_service.h"
#include "features/purchase_orders/data/purchase_order_repository.h"

#include "catalogue_writes.h"
#include "db_probe.h"
#include "loopback_server.h"
#include "minimal_rows.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/api/tenant_http_client.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"
#include "purchase_routes.h"
#include "sync_queue_table.h"

#include <QUuid>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

// A shop signed in to the loopback server, its engine pushing only when asked, and the records
// an order or invoice names: a supplier, products, a carton unit and a variant, each on the
// server (under the server id given) or on the device only, and the default accounts an invoice
// needs.
struct PurchaseShop
{
    using json = nlohmann::ordered_json;

    // Must stay the first member: the server, the service references and the database reference
    // below are initialised from it, and members are destroyed in reverse order, so it also
    // outlives the engine and the server.
    TestScope scope;
    LoopbackServer server{scope};
    std::unique_ptr<SyncEngine> engine;
    PurchaseOrderRepository &orders = scope.appScope().service<PurchaseOrderRepository>();
    GrnService &notes = scope.appScope().service<GrnService>();
    PurchaseInvoiceService &invoices = scope.appScope().service<PurchaseInvoiceService>();
    AppDatabase &db = scope.database();
    // The loopback server's own store, not a copy: what insertAt puts here is what the server
    // holds, and the orders it accepts are read back from here.
    PushStore &store = server.server().pushStore();

    // A fixed local time for order dates and for the services' clock, so expected dates do not
    // depend on the day the tests run.
    static inline const DateTime march7 = DateTime::parseLocal(u"2025-03-07 15:30:00"_qs);
    static inline const QString storePath = u"/api/v1/purchase/order/store"_qs;
    static inline const QString approvePath = u"/api/v1/purchase/order/approve"_qs;
    static inline const QString cancelPath = u"/api/v1/purchase/order/cancel"_qs;
    static inline const QString noteStorePath = u"/api/v1/purchase/grn/store"_qs;
    static inline const QString noteConfirmPath = u"/api/v1/purchase/grn/confirm"_qs;
    static inline const QString invoiceStorePath = u"/api/v1/purchase/invoice/store"_qs;

    // Signs in first, then swaps the scope's engine for one under the test's control, and last
    // ties the three services to the scope's clock.
    PurchaseShop()
    {
        server.signInDemo(scope);
        // The scope's own engine is paused because it would work on the same queue as the engine
        // made below and send changes before the test asks.
        scope.appScope().syncEngine().pause();
        SyncEngine::Timing timing;
        // An hour outlasts any test, so a queued change stays in the queue until push() is called.
        timing.afterEnqueue = std::chrono::hours(1);
        // Waits the engine asks for through this hook end at once, so they cost the test no time.
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        // The engine runs on the machine's real time, unlike the services below, which take theirs
        // from the scope's clock.
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
        // The lambda reads the clock on every call, so setting the clock after this line, here or
        // later in a test, still changes the time the service sees.
        orders.setClock([this] { return scope.clock().now(); });
        notes.setClock([this] { return scope.clock().now(); });
        invoices.setClock([this] { return scope.clock().now(); });
        scope.clock().set(march7);
    }
    // The body runs before any member is destroyed, so work in flight ends while the engine, the
    // server and the database still exist.
    ~PurchaseShop() { idle(); }

    // Replies slower than this count as lost, so a time-out costs a fraction of a second.
    void shortTimeouts(std::chrono::milliseconds limit = std::chrono::milliseconds(300))
    {
        // One limit serves all four time-outs, and the wait hook returns at once, so pauses made
        // through it add nothing to the limit itself.
        TenantHttpClient::Timing timing;
        timing.connectTimeout = limit;
        timing.receiveTimeout = limit;
        timing.centralTimeout = limit;
        timing.renewalTimeout = limit;
        timing.wait = [](std::chrono::seconds) -> QCoro::Task<void> { co_return; };
        scope.appScope().setHttpTiming(std::move(timing));
    }

    // Waits for both conditions, since reports can still be under way when the engine is not busy.
    // The result is false when the wait gives up.
    bool idle()
    {
        return waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }
    void push()
    {
        // The push itself is awaited first; idle() then covers the reports it may leave behind, so
        // a test can read the queue and the server straight after this call.
        await(engine->pushPending());
        idle();
    }

    // The plain 36-character form, without the braces QUuid adds by default.
    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    // The device keeps server ids as text: 17 is stored as "17", and a record unknown to the
    // server gets null. serverOrder() turns the text back into a number.
    static SqlValue orNull(const std::optional<qint64> &serverId)
    {
        return serverId ? SqlValue(QString::number(*serverId)) : SqlValue();
    }

    // A record on the device; with a server id, the server holds it under that id too.
    QString product(std::optional<qint64> serverId, const QString &name = u"Tea"_qs)
    {
        // The device id is random and separate from the server id. With 19, the row here carries
        // "19" and the store holds product 19; without one, the store is left alone.
        const QString id = newId();
        MinimalRows::insert(db, u"products"_qs, id, {{u"server_id"_qs, orNull(serverId)}, {u"name"_qs, name}});
        if (serverId)
            store.insertAt(u"product"_qs, *serverId, {{"name", name.toStdString()}});
        return id;
    }
    QString supplier(std::optional<qint64> serverId)
    {
        const QString id = newId();
        MinimalRows::insert(
            db, u"contacts"_qs, id,
            {{u"server_id"_qs, orNull(serverId)}, {u"name"_qs, u"Supplier"_qs}, {u"is_supplier"_qs, qint64(1)}});
        if (serverId)
            store.insertAt(u"contact"_qs, *serverId, {{"name", "Supplier"}, {"type", "supplier"}});
        return id;
    }
    QString unit(std::optional<qint64> serverId, const QString &name = u"Carton"_qs)
    {
        const QString id = newId();
        MinimalRows::insert(db, u"units"_qs, id, {{u"server_id"_qs, orNull(serverId)}, {u"name"_qs, name}});
        if (serverId)
            store.insertAt(u"unit"_qs, *serverId, {{"name", name.toStdString()}});
        return id;
    }
    // Takes the product's device id, not its server id. The server's copy holds the name only and
    // no link to the product.
    QString variant(const QString &productId, std::optional<qint64> serverId)
    {
        const QString id = newId();
        MinimalRows::insert(
            db, u"product_variants"_qs, id,
            {{u"server_id"_qs, orNull(serverId)}, {u"product_id"_qs, productId}, {u"name"_qs, u"Mint"_qs}});
        if (serverId)
            store.insertAt(u"product-variant"_qs, *serverId, {{"name", "Mint"}});
        return id;
    }
    // An order line as a test stores it, with what was received and invoiced of it already.
    struct StoredLine
    {
        // The defaults leave a line untouched: StoredLine(p, 5, 2) is 5 ordered and 2 received,
        // with none invoiced, at a price of 10 and no tax. Without a factor or variant, null is
        // stored for it.
        StoredLine(QString productId, double quantity, double received = 0, double invoiced = 0, double price = 10,
                   double tax = 0, std::optional<double> factor = {}, std::optional<QString> variantId = {})
            : productId(std::move(productId)), variantId(std::move(variantId)), quantity(quantity), received(received),
              invoiced(invoiced), price(price), tax(tax), factor(factor)
        {
        }
        QString productId;
        std::optional<QString> variantId;
        double quantity;
        double received;
        double invoiced;
        double price;
        double tax;
        std::optional<double> factor;
    };
    // An order written straight to the tables, as the pull or earlier steps left it.
    QString storedOrder(const QString &supplierId, const std::vector<StoredLine> &lines,
                        const QString &status = u"approved"_qs, std::optional<qint64> serverId = {})
    {
        // Goes around the repository, so its checks and its queueing play no part, and any status
        // or received count can be set up. Every order made here has the number PO-0042, so tell
        // several apart by the returned id.
        const QString id = newId();
        MinimalRows::insert(db, u"purchase_orders"_qs, id,
                            {{u"server_id"_qs, orNull(serverId)},
                             {u"po_number"_qs, u"PO-0042"_qs},
                             {u"supplier_id"_qs, supplierId},
                             {u"status"_qs, status},
                             {u"date"_qs, march7.toUnixSeconds()}});
        // A line's total is quantity times price plus tax, with no discount: 3 at 10 with a tax of
        // 2 gives 32. The order row itself gets no total here.
        for (const StoredLine &line : lines)
            MinimalRows::insert(db, u"purchase_order_items"_qs, newId(),
                                {{u"purchase_order_id"_qs, id},
                                 {u"product_id"_qs, line.productId},
                                 {u"variant_id"_qs, line.variantId ? SqlValue(*line.variantId) : SqlValue()},
                                 {u"quantity"_qs, line.quantity},
                                 {u"received_quantity"_qs, line.received},
                                 {u"qty_invoiced"_qs, line.invoiced},
                                 {u"unit_price"_qs, line.price},
                                 {u"tax"_qs, line.tax},
                                 {u"total"_qs, line.quantity * line.price + line.tax},
                                 {u"conversion_factor"_qs, line.factor ? SqlValue(*line.factor) : SqlValue()}});
        return id;
    }
    // The order's lines in the order they were stored.
    std::vector<PurchaseOrderItem> storedLines(const QString &orderId)
    {
        // Sorted by rowid because the line ids are random, so sorting by id would lose the order
        // of insertion.
        return await(db.select(PurchaseOrderItemsTable{}, u"purchase_order_id = ?"_qs, {orderId}, u"rowid"_qs));
    }

    // The accounts an invoice needs: the default inventory and accounts-payable accounts.
    void defaultAccounts(bool inventory = true, bool payable = true)
    {
        // Switching a flag off leaves that account out, which lets a test try an invoice without
        // it. The first element spells out std::pair so the list's type can be deduced; the second
        // then converts to it.
        for (const auto &[role, wanted] : {std::pair{u"inventory"_qs, inventory}, {u"accounts_payable"_qs, payable}})
            if (wanted)
                MinimalRows::insert(db, u"accounts"_qs, newId(),
                                    {{u"default_for"_qs, role}, {u"active"_qs, qint64(1)}, {u"name"_qs, role}});
    }
    // The server cannot be reached (the number pool cannot refill), the sign-in kept.
    void serverUnreachable()
    {
        // The token is read before setAuth replaces the state, so the same one goes along with the
        // new host. Without a token, an empty one is passed.
        const QString token = scope.appScope().authNotifier().state().token.value_or(QString());
        await(scope.appScope().authNotifier().setAuth(
            u"demo.localhost:"_qs + QString::number(LoopbackServer::refusedPort()), token));
    }
    void setStock(const char *table, const QString &id, double quantity)
    {
        // A placeholder cannot stand for a table name, so the name is joined into the statement
        // while the values are bound. Pass a literal table name.
        execute(db, u"UPDATE "_qs + QString::fromLatin1(table) + u" SET quantity = ? WHERE id = ?"_qs, {quantity, id});
    }
    double stockOf(const char *table, const QString &id)
    {
        // The record must exist, as at(0) needs a row to read.
        return await(db.rawSelect(u"SELECT quantity FROM "_qs + QString::fromLatin1(table) + u" WHERE id = ?"_qs, {id}))
            .at(0)
            .real(u"quantity");
    }

    // The device takes the record's server id, as the push would write it back.
    void giveServerId(const char *table, const QString &id, qint64 serverId, const char *resource)
    {
        // Table and resource name the same record in two places, as "products" on the device and
        // "product" on the server. Both are written, so a later push that refers to this id finds
        // a record there.
        execute(db, u"UPDATE "_qs + QString::fromLatin1(table) + u" SET server_id = ? WHERE id = ?"_qs,
                {QString::number(serverId), id});
        store.insertAt(QString::fromLatin1(resource), serverId, {{"name", "Later"}});
    }

    // With the defaults a line comes to 2 * 10 + 1.5 - 0.5 = 21, so tax and discount both leave a
    // mark on the total.
    static PurchaseOrderItemInput line(const QString &productId, double quantity = 2, double price = 10)
    {
        PurchaseOrderItemInput item;
        item.productId = productId;
        item.quantity = quantity;
        item.unitPrice = price;
        item.taxAmount = 1.5;
        item.discountAmount = 0.5;
        return item;
    }
    // Uses the repository, with its checks and its queueing, where storedOrder() writes the rows
    // directly. A refusal is thrown out of await.
    QString create(const QString &supplierId, std::vector<PurchaseOrderItemInput> items,
                   std::optional<QString> notes = {})
    {
        return await(orders.create(supplierId, march7, std::nullopt, std::move(items), std::move(notes)));
    }
    // A draft of one line posted at once: its supplier (17) and product (19) are on the server.
    QString postedDraft()
    {
        // Needs the shop online. The supplier and product are written while the arguments are
        // evaluated, so both sides know them before the create runs.
        const QString id = create(supplier(17), {line(product(19, u"Sugar"_qs), 5)});
        // EXPECT and not ASSERT, because ASSERT macros return without a value and cannot be used
        // in a function that returns one.
        EXPECT_TRUE(order(id).serverId) << "the create went through at once";
        return id;
    }

    // For an order that still exists; a test that removed one counts the table's rows instead.
    PurchaseOrder order(const QString &id) { return await(orders.getById(id)).value(); }
    std::vector<PurchaseOrderItem> items(const QString &id) { return await(orders.getItems(id)); }
    // Returns completed rows as well; openQueueOf() leaves those out. The queue is fetched anew on
    // each call, so the rows can be moved out of it.
    std::vector<SyncQueueData> queueOf(const QString &entityId)
    {
        std::vector<SyncQueueData> rows;
        for (SyncQueueData &row : queuedChanges(scope))
            if (row.entityId == entityId)
                rows.push_back(std::move(row));
        return rows;
    }
    // The rows of the record not yet completed.
    std::vector<SyncQueueData> openQueueOf(const QString &entityId)
    {
        std::vector<SyncQueueData> rows;
        // Any status other than completed counts as open, not just rows that have yet to be tried.
        for (SyncQueueData &row : queueOf(entityId))
            if (row.status != u"completed")
                rows.push_back(std::move(row));
        return rows;
    }
    // Requests are counted by path and orders by what the store holds, so a test can tell a second
    // request from a second order.
    QList<RecordedRequest> requestsTo(const QString &path) { return server.server().requestsTo(path); }
    std::vector<json> serverOrders() { return store.records(PurchaseRoutes::orders); }
    // An order without a server id is looked up as 0. When nothing is found the result is a null
    // json, on which value("key", fallback) throws instead of giving the fallback.
    json serverOrder(const PurchaseOrder &local)
    {
        return store.record(PurchaseRoutes::orders, local.serverId.value_or(u"0"_qs).toLongLong()).value_or(json());
    }
};

// What an operation answered: nothing, or the text form of what it threw.
template <class T> QString refusalOf(QCoro::Task<T> &&task)
{
    // Handlers are tried in order, so the three that offer textForm() stay ahead of the general
    // one, which has only what(). The task's own result is dropped.
    try {
        await(std::move(task));
    } catch (const PurchaseOrderValidationException &e) {
        return e.textForm();
    } catch (const GrnServiceException &e) {
        return e.textForm();
    } catch (const PurchaseInvoiceException &e) {
        return e.textForm();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    // An empty string means the operation went through.
    return {};
}
