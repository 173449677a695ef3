/*
 * Sets up a signed-in shop for the return tests: an application scope with its database, a
 * loopback server and a sync engine that the test drives by hand. Helpers such as product, order
 * and stored write rows directly, while draft goes through the repository and so exercises the
 * real create. A test usually seeds rows, acts through returns, calls push when the queue should
 * reach the server, then reads back with record, stock, queueOf or requestsTo. The repository
 * takes its time from the scope's clock, which starts at march7 and can be moved at any point.
 */
#pragma once

#include "features/returns/data/return_repository.h"

#include "catalogue_writes.h"
#include "db_probe.h"
#include "loopback_server.h"
#include "minimal_rows.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"
#include "sync_queue_table.h"

#include <QUuid>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

// A shop signed in to the loopback server, its engine pushing only when asked (its push after
// an enqueue is an hour away), and the records a return names: products, contacts, orders and
// purchase invoices, each known to the server or not.
struct ReturnShop
{
    // Declared first because the server, the repository and the database reference below are all
    // built from it. Members are destroyed in reverse, so the engine goes before the server and
    // the scope it uses.
    TestScope scope;
    LoopbackServer server{scope};
    // Separate from the application scope's own engine, which the constructor pauses; empty until
    // the constructor body creates it.
    std::unique_ptr<SyncEngine> engine;
    ReturnRepository &returns = scope.appScope().service<ReturnRepository>();
    AppDatabase &db = scope.database();

    static inline const QString salesPath = u"/api/v1/sales-returns"_qs;
    static inline const QString purchasePath = u"/api/v1/purchase-returns"_qs;
    static inline const DateTime march7 = DateTime::parseLocal(u"2025-03-07 15:30:00"_qs);

    ReturnShop()
    {
        server.signInDemo(scope);
        // Keeps the application's engine from pushing queued changes by itself, so that a test
        // decides when they are sent through push().
        scope.appScope().syncEngine().pause();
        SyncEngine::Timing timing;
        timing.afterEnqueue = std::chrono::hours(1);
        // Finishes at once, so waits that the engine makes through this hook cost the test no
        // time.
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        // This engine runs on the real time, unlike the repository below, so moving the scope's
        // clock does not move the engine's.
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
        // Reads the clock on each call, so a later scope.clock().set() takes effect for the next
        // return. The lambda holds this, so the shop must stay where it was built.
        returns.setClock([this] { return scope.clock().now(); });
        scope.clock().set(march7);
    }
    // Lets work still running finish while the scope, server and engine it uses are alive.
    ~ReturnShop() { idle(); }

    // Waits for both conditions, since a report may still be in flight when the engine is no
    // longer busy. The result is waitUntil's; push() and the destructor ignore it.
    bool idle()
    {
        return waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }
    // Runs one push pass and then waits for the engine to settle, so the checks that follow do not
    // race with its last work.
    void push()
    {
        await(engine->pushPending());
        idle();
    }

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    // Only an absent optional becomes NULL; an empty string is stored as text.
    static SqlValue orNull(const std::optional<QString> &text) { return text ? SqlValue(*text) : SqlValue(); }

    // Passing no serverId makes a product the server does not know; synced is 1 either way.
    QString product(const std::optional<QString> &serverId, double quantity = 0, const QString &name = u"Tea"_qs)
    {
        const QString id = newId();
        MinimalRows::insert(db, u"products"_qs, id,
                            {{u"server_id"_qs, orNull(serverId)},
                             {u"name"_qs, name},
                             {u"quantity"_qs, quantity},
                             {u"synced"_qs, qint64(1)},
                             {u"version"_qs, qint64(3)},
                             {u"updated_at"_qs, qint64(1700000000)}});
        return id;
    }
    // The product must exist, because the first row is read without a check.
    double stock(const QString &productId)
    {
        return await(db.rawSelect(u"SELECT quantity FROM products WHERE id = ?"_qs, {productId}))[0].real(u"quantity");
    }
    QString contact(const std::optional<QString> &serverId, const QString &name = u"Customer"_qs, bool customer = true,
                    bool supplier = false)
    {
        const QString id = newId();
        MinimalRows::insert(db, u"contacts"_qs, id,
                            {{u"server_id"_qs, orNull(serverId)},
                             {u"name"_qs, name},
                             {u"is_customer"_qs, qint64(customer)},
                             {u"is_supplier"_qs, qint64(supplier)}});
        return id;
    }

    // One line of an order or a purchase invoice. invoice() stores price as the unit price and
    // leaves purchasePrice unused.
    struct Line
    {
        QString productId;
        double quantity;
        double price = 10;
        double purchasePrice = 6;
    };
    // The order amount is fixed at 125.5 and does not follow the lines: two pieces at 10 still
    // leave 125.5. Tests that compare amounts must not expect the sum of the lines.
    QString order(const std::optional<QString> &serverId, const std::vector<Line> &lines = {},
                  const QString &returnStatus = u"none"_qs, const std::optional<QString> &customerId = {},
                  const QString &status = u"completed"_qs, qint64 createdAt = 1741000000)
    {
        const QString id = newId();
        MinimalRows::insert(db, u"orders"_qs, id,
                            {{u"server_id"_qs, orNull(serverId)},
                             {u"order_amount"_qs, 125.5},
                             {u"order_status"_qs, status},
                             {u"return_status"_qs, returnStatus},
                             {u"customer_id"_qs, orNull(customerId)},
                             {u"created_at"_qs, createdAt}});
        // The line's name is built from the product id, "Sold " plus its first four characters, so
        // it differs from the product's own name and a test can tell which one was used.
        for (const Line &line : lines)
            MinimalRows::insert(db, u"order_items"_qs, newId(),
                                {{u"order_id"_qs, id},
                                 {u"product_id"_qs, line.productId},
                                 {u"product_name"_qs, u"Sold "_qs + line.productId.left(4)},
                                 {u"quantity"_qs, line.quantity},
                                 {u"price"_qs, line.price},
                                 {u"purchase_price"_qs, line.purchasePrice}});
        return id;
    }
    // As with orders, the total is fixed, here at 300, while each line's total is quantity times
    // price: 3 at 10 gives 30. No server id is set.
    QString invoice(const QString &number, const std::vector<Line> &lines = {},
                    const QString &returnStatus = u"none"_qs, const std::optional<QString> &supplierId = {})
    {
        const QString id = newId();
        MinimalRows::insert(db, u"purchase_invoices"_qs, id,
                            {{u"invoice_number"_qs, number},
                             {u"total"_qs, 300.0},
                             {u"invoice_date"_qs, qint64(1740000000)},
                             {u"return_status"_qs, returnStatus},
                             {u"supplier_id"_qs, orNull(supplierId)}});
        for (const Line &line : lines)
            MinimalRows::insert(db, u"purchase_invoice_items"_qs, newId(),
                                {{u"purchase_invoice_id"_qs, id},
                                 {u"product_id"_qs, line.productId},
                                 {u"quantity"_qs, line.quantity},
                                 {u"unit_price"_qs, line.price},
                                 {u"total"_qs, line.quantity * line.price}});
        return id;
    }

    // Defaults of 5 and 3 differ from the 10 and 6 of Line, so a price taken from the source
    // document is distinguishable from one given in the return.
    static ReturnItemInput item(const QString &productId, double quantity, double unitPrice = 5,
                                double purchasePrice = 3, double tax = 0)
    {
        return {productId, u"Item"_qs, quantity, unitPrice, purchasePrice, tax, 0.0};
    }
    // A draft created through the repository, offline so nothing is posted.
    QString draft(ReturnKind kind, std::vector<ReturnItemInput> items, std::optional<QString> sourceId = {},
                  std::optional<QString> contactId = {})
    {
        // Connectivity is not changed here: the test calls scope.setOnline(false) beforehand when
        // nothing may be posted.
        ReturnDraft d;
        d.kind = kind;
        d.items = std::move(items);
        d.sourceId = std::move(sourceId);
        d.contactId = std::move(contactId);
        d.returnDate = march7;
        return await(returns.createReturn(std::move(d)));
    }
    // A stored return of either kind with a status and server id of the test's choosing.
    QString stored(ReturnKind kind, const QString &status, const std::optional<QString> &serverId,
                   const std::vector<ReturnItemInput> &items, const std::optional<QString> &sourceId = {})
    {
        // Bypasses createReturn, so the stored status is exactly the one given and product stock
        // is not adjusted by this helper.
        const ReturnKindInfo &info = ReturnKindInfo::of(kind);
        const QString id = newId();
        // The synced flag follows the server id: with one the return counts as synced, without one
        // it does not.
        MinimalRows::insert(db, QString::fromLatin1(info.table), id,
                            {{u"server_id"_qs, orNull(serverId)},
                             {u"status"_qs, status},
                             {QString::fromLatin1(info.sourceColumn), orNull(sourceId)},
                             {u"return_date"_qs, march7.toUnixSeconds()},
                             {u"synced"_qs, qint64(serverId.has_value())}});
        // The line total is quantity times unit price, without tax: 2 at 5 gives 10 even if the
        // input carries tax.
        for (const ReturnItemInput &line : items)
            MinimalRows::insert(db, QString::fromLatin1(info.itemsTable), newId(),
                                {{QString::fromLatin1(info.parentColumn), id},
                                 {u"product_id"_qs, line.productId},
                                 {u"quantity"_qs, line.quantity},
                                 {u"unit_price"_qs, line.unitPrice},
                                 {u"total"_qs, line.quantity * line.unitPrice}});
        return id;
    }

    // The return must exist under this kind, as the two kinds live in separate tables and value()
    // needs a result.
    ReturnRecord record(ReturnKind kind, const QString &id) { return await(returns.getReturnById(kind, id)).value(); }
    // The table name is joined into the SQL because a parameter can only stand for a value; the id
    // is bound. An id without a row gives an empty string.
    QString storedKey(ReturnKind kind, const QString &id)
    {
        return texts(db,
                     u"SELECT idempotency_key FROM "_qs + QString::fromLatin1(ReturnKindInfo::of(kind).table) +
                         u" WHERE id = ?"_qs,
                     {id})
            .value(0);
    }
    std::vector<SyncQueueData> queue() { return queuedChanges(scope); }
    // Returns rows of every status, completed ones included, so a test looking for waiting changes
    // has to filter them. Moving the rows out is fine because queue() returns a fresh vector.
    std::vector<SyncQueueData> queueOf(const QString &entityId)
    {
        std::vector<SyncQueueData> rows;
        for (SyncQueueData &row : queue())
            if (row.entityId == entityId)
                rows.push_back(std::move(row));
        return rows;
    }
    QList<RecordedRequest> requestsTo(const QString &path) { return server.server().requestsTo(path); }
};

// What an operation answered: nothing, or the text form of what it threw.
template <class T> QString refusalOf(QCoro::Task<T> &&task)
{
    // The two return exceptions come before std::exception so that their textForm() is used rather
    // than what(). A task's value is dropped, and an empty string means that nothing was thrown.
    try {
        await(std::move(task));
    } catch (const ReturnValidationException &e) {
        return e.textForm();
    } catch (const InvoiceFullyReturnedException &e) {
        return e.textForm();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
