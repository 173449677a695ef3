/*
 * Runs two simulated devices against one loopback server and checks that all three end with equal
 * records. The device's helpers change a local row and queue the matching request in one
 * transaction, the fixture seeds the server and scripts its failures, and syncUntilQuiet gives the
 * devices their turns. The comparison then reads the server's store and each device's tables and
 * matches them by server id. The order matters: seed the server, run a first cycle on each device
 * so that server ids can be turned into local ones, and only then write offline. Each test runs
 * twice, with the unified pull answered and with it refused by a 404.
 */
#include "change_log.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/pull/pull_context.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/unified_pull_service.h"
#include "core/utils/device_info.h"
#include "db_probe.h"
#include "loopback_server.h"
#include "shop_device.h"
#include "std_text.h"
#include "table_rows.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <functional>

#include <map>
#include <set>

// Two devices of one shop, each with its own data folder, database and device id, change the
// same catalogue, contacts and chart offline, lose a reply or two, and sync in turns until
// nothing changes: then they and the server hold the same records under the same server ids.

namespace {

using json = nlohmann::ordered_json;

// Serves for local row ids and for idempotency keys alike. The braces are dropped so that the same
// plain text goes into the columns, the payloads and the queue.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One device of the shop, with what these tests write through it.
struct Device : ShopDevice
{
    using ShopDevice::ShopDevice;

    // The table name is joined into the statement because SQL cannot bind a name, while the id is
    // bound. An id that no row has gives an empty string.
    QString serverIdOf(const QString &table, const QString &localId)
    {
        const QStringList found = texts(db(), u"SELECT server_id FROM "_qs + table + u" WHERE id = ?"_qs, {localId});
        return found.isEmpty() ? QString() : found.front();
    }
    // The way from the server's id to the device's own. It works only after the record has been
    // pulled; before that it gives an empty string, which a caller would write into its row as a
    // reference to nothing.
    QString localIdOf(const QString &table, const QString &serverId)
    {
        const QStringList found = texts(db(), u"SELECT id FROM "_qs + table + u" WHERE server_id = ?"_qs, {serverId});
        return found.isEmpty() ? QString() : found.front();
    }

    // A local write and its queued change, in one transaction, as the repositories make them.
    void write(const QString &sql, const SqlArgs &args, const QString &endpoint, const QString &entityId,
               const QString &type, const QString &method, const QString &operation, const json &payload,
               std::optional<QString> key = std::nullopt)
    {
        // The row and the queue entry stand or fall together, so no local change is left without
        // its request. The lambda borrows the arguments by reference, so the transaction is
        // awaited here, while they still exist.
        await(queue().transaction([&](SqlConnection &c, SyncQueueDao::Writer &q) {
            // An empty statement queues the request alone and leaves the tables as they are.
            if (!sql.isEmpty())
                c.execute(sql, args);
            // The priority is fixed at 1 here, unlike in writeRows. Without a key from the caller
            // the entry is queued with none, as the product changes, the edits and the deletions
            // below are.
            q.enqueue({endpoint, entityId, type, method, operation, QString::fromStdString(payload.dump()), 1, key});
        }));
    }

    // A document and its lines written by rows, with its queued creation.
    void writeRows(const std::function<void(SqlConnection &)> &rows, const QString &endpoint, const QString &entityId,
                   const QString &type, const json &payload, int priority, std::optional<QString> key)
    {
        // The counterpart of write for documents that need several inserts. The method and the
        // operation are fixed, since it serves creations alone, while the priority is the caller's
        // choice.
        await(queue().transaction([&](SqlConnection &c, SyncQueueDao::Writer &q) {
            // The caller's inserts run on the connection of this transaction, so a failure in any
            // line also takes back the document's head and keeps the request from being queued.
            rows(c);
            q.enqueue({endpoint, entityId, type, u"POST"_qs, u"create"_qs, QString::fromStdString(payload.dump()),
                       priority, key});
        }));
    }
    // The local date columns take whole seconds since the epoch, whereas the payloads carry dates
    // as text.
    static qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

    // A cash sale the till could not post: its lines, its stock taken, and the key it was sent with.
    QString sell(const std::vector<std::tuple<QString, double, double>> &lines)
    {
        // Two separate identities: the id names the local row, and the key names the request. The
        // key goes into the payload, the row and the queue entry, so that all three can be matched
        // after a lost reply.
        const QString id = newId();
        const QString key = newId();
        double total = 0;
        json cart = json::array();
        // The first member of each line is the product's server id. The cart sends it as it is,
        // while the local lines further down need it turned into the device's own id.
        for (const auto &[serverId, quantity, price] : lines) {
            // Two of tea at 5 and one of milk at 3.5 give 10 + 3.5 = 13.5, the amount the test
            // then books as the receipt of this sale.
            total += quantity * price;
            // The purchase price is simply half the selling price, and the local line below uses
            // the same rule, so the request and the row agree: a price of 5 gives 2.5 in both.
            cart.push_back({{"id", s(serverId)},
                            {"quantity", quantity},
                            {"price", price},
                            {"purchase_price", price / 2},
                            {"tax", 0.0},
                            {"discount", 0.0}});
        }
        // The paid and the collected amounts both equal the total, so the sale is settled in full
        // and leaves nothing owed.
        const json payload = {{"user_id", 0},
                              {"type", 0},
                              {"paid_amount", total},
                              {"collected_cash", total},
                              {"payment_method", "cash"},
                              {"coupon_code", nullptr},
                              {"coupon_discount", 0},
                              {"source", "pos"},
                              {"cart", cart},
                              {"created_at", s(ChangeLog::timeText(QDateTime::currentDateTimeUtc()))},
                              {"local_id", s(id)},
                              {"idempotency_key", s(key)}};
        writeRows(
            [&](SqlConnection &c) {
                // The row starts with synced at 0 and without a server id; the test later checks
                // that this very row receives one.
                TableRows::insertRow(c, u"orders"_qs,
                                     {{u"id"_qs, id},
                                      {u"order_amount"_qs, total},
                                      {u"order_status"_qs, u"completed"_qs},
                                      {u"payment_method"_qs, u"cash"_qs},
                                      {u"paid_amount"_qs, total},
                                      {u"source"_qs, u"pos"_qs},
                                      {u"synced"_qs, qint64(0)},
                                      {u"created_at"_qs, nowSeconds()}});
                // The row keeps the key too. When the reply is lost, the row has no server id yet,
                // and the key is what ties it to the record that comes back in a pull.
                c.execute(u"UPDATE orders SET idempotency_key = ? WHERE id = ?"_qs, {key, id});
                // Local lines refer to products by local id, so each product sold must have been
                // pulled before the sale is made.
                for (const auto &[serverId, quantity, price] : lines)
                    TableRows::insertRow(c, u"order_items"_qs,
                                         {{u"id"_qs, newId()},
                                          {u"order_id"_qs, id},
                                          {u"product_id"_qs, localIdOf(u"products"_qs, serverId)},
                                          {u"quantity"_qs, quantity},
                                          {u"price"_qs, price},
                                          {u"purchase_price"_qs, price / 2},
                                          {u"tax"_qs, 0.0},
                                          {u"discount"_qs, 0.0}});
            },
            u"/pos/place/order"_qs, id, u"order"_qs, payload, 0, key);
        // The local id goes back to the test, which uses it afterwards to see whether this same
        // row was given the server's id.
        return id;
    }

    // A voucher with its lines, posted as the ledger queues it: a receipt by its amount and two
    // accounts, a journal voucher with its lines and the key its row keeps.
    QString book(const QString &type, const QString &number, double amount, const QString &debitServerId,
                 const QString &creditServerId, bool keyOnRow)
    {
        const QString id = newId();
        // Made in every case but used only when keyOnRow is set; otherwise neither the payload,
        // the row nor the queue entry carries a key.
        const QString key = newId();
        // The number goes out only as the description, not as a voucher number of its own. The
        // final comparison sets the local voucher_number against the server's voucher_no.
        json payload = {{"type", s(type)},
                        {"voucher_date", s(QDate::currentDate().toString(Qt::ISODate))},
                        {"description", s(number)}};
        if (keyOnRow)
            payload["idempotency_key"] = s(key);
        // A journal voucher spells out both sides. For 250 the first line debits 250 and credits
        // 0, the second debits 0 and credits 250, so the lines balance. Other types send one
        // amount with an account and its contra account.
        if (type == u"JV")
            payload["items"] = {{{"account_id", debitServerId.toLongLong()}, {"debit", amount}, {"credit", 0.0}},
                                {{"account_id", creditServerId.toLongLong()}, {"debit", 0.0}, {"credit", amount}}};
        else
            payload.update({{"amount", amount},
                            {"account_id", debitServerId.toLongLong()},
                            {"contra_account_id", creditServerId.toLongLong()}});
        writeRows(
            [&](SqlConnection &c) {
                // The row is already approved and holds the full amount, whichever of the two
                // payload shapes was sent.
                TableRows::insertRow(c, u"vouchers"_qs,
                                     {{u"id"_qs, id},
                                      {u"voucher_number"_qs, number},
                                      {u"type"_qs, type},
                                      {u"status"_qs, u"approved"_qs},
                                      {u"total_amount"_qs, amount},
                                      {u"synced"_qs, qint64(0)},
                                      {u"voucher_date"_qs, nowSeconds()},
                                      {u"created_at"_qs, nowSeconds()}});
                if (keyOnRow)
                    c.execute(u"UPDATE vouchers SET idempotency_key = ? WHERE id = ?"_qs, {key, id});
                // Both types get two local lines. The credit is the amount less the debit, so 250
                // gives 250 and 0 for the first account and 0 and 250 for the second, and the
                // debits equal the credits.
                for (const auto &[account, debit] : {std::pair{debitServerId, amount}, std::pair{creditServerId, 0.0}})
                    TableRows::insertRow(c, u"voucher_items"_qs,
                                         {{u"id"_qs, newId()},
                                          {u"voucher_id"_qs, id},
                                          {u"account_id"_qs, localIdOf(u"accounts"_qs, account)},
                                          {u"debit"_qs, debit},
                                          {u"credit"_qs, amount - debit}});
            },
            u"/vouchers"_qs, id, u"voucher"_qs, payload, 1, keyOnRow ? std::optional(key) : std::nullopt);
        return id;
    }

    // The supplier and the product come in by server id for the payload, and both are looked up
    // again for the local rows, so the device must have pulled them first.
    QString orderFromSupplier(const QString &number, const QString &supplierServerId, const QString &productServerId,
                              double quantity, double cost)
    {
        const QString id = newId();
        const QString key = newId();
        // The key is not part of this body; it goes on the row and the queue entry. The total is
        // not sent either, only the quantity and the unit price it follows from.
        const json payload = {
            {"po_number", s(number)},
            {"supplier_id", supplierServerId.toLongLong()},
            {"items", {{{"product_id", productServerId.toLongLong()}, {"quantity", quantity}, {"unit_price", cost}}}}};
        writeRows(
            [&](SqlConnection &c) {
                // The total is worked out for the local row alone: 20 pieces at 9 make 180, the
                // sum the other device later pays the supplier.
                TableRows::insertRow(c, u"purchase_orders"_qs,
                                     {{u"id"_qs, id},
                                      {u"po_number"_qs, number},
                                      {u"supplier_id"_qs, localIdOf(u"contacts"_qs, supplierServerId)},
                                      {u"date"_qs, nowSeconds()},
                                      {u"total_amount"_qs, quantity * cost},
                                      {u"synced"_qs, qint64(0)}});
                c.execute(u"UPDATE purchase_orders SET idempotency_key = ? WHERE id = ?"_qs, {key, id});
                TableRows::insertRow(c, u"purchase_order_items"_qs,
                                     {{u"id"_qs, newId()},
                                      {u"purchase_order_id"_qs, id},
                                      {u"product_id"_qs, localIdOf(u"products"_qs, productServerId)},
                                      {u"quantity"_qs, quantity},
                                      {u"unit_price"_qs, cost}});
            },
            u"/purchase/order/store"_qs, id, u"purchase_order"_qs, payload, 0, key);
        return id;
    }

    // A note of goods received against an order the device made; the order's reference is its
    // local id until the order reaches the server.
    QString receive(const QString &number, const QString &orderId, const QString &supplierServerId,
                    const QString &productServerId, double quantity)
    {
        const QString id = newId();
        const QString key = newId();
        // The order is named by its local id, as text, while the supplier and the product are
        // named by the server's numbers. The test ends by checking that the server's note holds
        // the order's real id instead.
        const json payload = {
            {"purchase_order_id", s(orderId)},
            {"supplier_id", supplierServerId.toLongLong()},
            {"received_date", s(QDate::currentDate().toString(Qt::ISODate))},
            {"grn_number", s(number)},
            {"items", {{{"product_id", productServerId.toLongLong()}, {"quantity_received", quantity}}}},
            {"local_grn_id", s(id)}};
        writeRows(
            [&](SqlConnection &c) {
                // Locally the note points at the order's local id, which stays valid whether or
                // not the order has reached the server.
                TableRows::insertRow(c, u"goods_received_notes"_qs,
                                     {{u"id"_qs, id},
                                      {u"grn_number"_qs, number},
                                      {u"purchase_order_id"_qs, orderId},
                                      {u"supplier_id"_qs, localIdOf(u"contacts"_qs, supplierServerId)},
                                      {u"received_date"_qs, nowSeconds()},
                                      {u"synced"_qs, qint64(0)}});
                c.execute(u"UPDATE goods_received_notes SET idempotency_key = ? WHERE id = ?"_qs, {key, id});
                TableRows::insertRow(c, u"goods_received_note_items"_qs,
                                     {{u"id"_qs, newId()},
                                      {u"goods_received_note_id"_qs, id},
                                      {u"product_id"_qs, localIdOf(u"products"_qs, productServerId)},
                                      {u"quantity_received"_qs, quantity}});
            },
            u"/purchase/grn/store"_qs, id, u"grn"_qs, payload, 1, key);
        return id;
    }

    // The order being returned is given by its server id, so it has to be one the device has
    // pulled. One piece is taken back each time, which makes the price also the total of the
    // return.
    QString takeBack(const QString &number, const QString &orderServerId, const QString &productServerId, double price)
    {
        const QString id = newId();
        const QString key = newId();
        // Here the key travels in the body as well as on the row and the queue entry, unlike in
        // the purchase order and the goods note.
        const json payload = {{"order_id", orderServerId.toLongLong()},
                              {"return_date", s(QDate::currentDate().toString(Qt::ISODate))},
                              {"refund_method", "cash"},
                              {"return_number", s(number)},
                              {"items",
                               {{{"product_id", productServerId.toLongLong()},
                                 {"quantity", 1.0},
                                 {"unit_price", price},
                                 {"purchase_price", price / 2},
                                 {"tax", 0.0},
                                 {"discount", 0.0}}}},
                              {"idempotency_key", s(key)}};
        writeRows(
            [&](SqlConnection &c) {
                // The return hangs on the local copy of the sale; if that sale had not been
                // pulled, the lookup would give an empty order id. The test asserts its presence
                // before any return is made.
                TableRows::insertRow(c, u"sales_returns"_qs,
                                     {{u"id"_qs, id},
                                      {u"return_number"_qs, number},
                                      {u"order_id"_qs, localIdOf(u"orders"_qs, orderServerId)},
                                      {u"return_date"_qs, nowSeconds()},
                                      {u"status"_qs, u"completed"_qs},
                                      {u"total_amount"_qs, price},
                                      {u"refund_method"_qs, u"cash"_qs},
                                      {u"synced"_qs, qint64(0)},
                                      {u"created_at"_qs, nowSeconds()}});
                c.execute(u"UPDATE sales_returns SET idempotency_key = ? WHERE id = ?"_qs, {key, id});
                TableRows::insertRow(c, u"sales_return_items"_qs,
                                     {{u"id"_qs, newId()},
                                      {u"sales_return_id"_qs, id},
                                      {u"product_id"_qs, localIdOf(u"products"_qs, productServerId)},
                                      {u"quantity"_qs, 1.0},
                                      {u"unit_price"_qs, price}});
            },
            u"/sales-returns"_qs, id, u"sales_return"_qs, payload, 0, key);
        return id;
    }

    // The number is written to the local row and is not in the payload, so the later match with
    // the server's payment_number depends on what the row holds after syncing.
    QString pay(const QString &number, const QString &supplierServerId, const QString &accountServerId, double amount)
    {
        const QString id = newId();
        const QString key = newId();
        const json payload = {{"supplier_id", supplierServerId.toLongLong()},
                              {"amount", amount},
                              {"account_id", accountServerId.toLongLong()},
                              {"payment_method", "cash"},
                              {"payment_date", "2026-12-03"},
                              {"idempotency_key", s(key)}};
        writeRows(
            [&](SqlConnection &c) {
                // The key is inserted together with the row here, where the other documents set it
                // by a second statement. The effect is the same, as both happen within one
                // transaction.
                TableRows::insertRow(c, u"supplier_payments"_qs,
                                     {{u"id"_qs, id},
                                      {u"payment_number"_qs, number},
                                      {u"supplier_id"_qs, localIdOf(u"contacts"_qs, supplierServerId)},
                                      {u"payment_account_id"_qs, localIdOf(u"accounts"_qs, accountServerId)},
                                      {u"amount"_qs, amount},
                                      {u"idempotency_key"_qs, key},
                                      {u"synced"_qs, qint64(0)}});
            },
            u"/purchase/payment/store"_qs, id, u"supplier_payment"_qs, payload, 1, key);
        return id;
    }

    // No key is given for a product. Its payload carries the local id instead, which is what a
    // repeated creation has in common with the first one.
    QString addProduct(const QString &name, const QString &code, double price)
    {
        const QString id = newId();
        write(u"INSERT INTO products (id, name, code, selling_price, synced) VALUES (?, ?, ?, ?, 0)"_qs,
              {id, name, code, price}, u"/product/store"_qs, id, u"product"_qs, u"POST"_qs, u"create"_qs,
              {{"local_id", s(id)}, {"name", s(name)}, {"product_code", s(code)}, {"selling_price", price}});
        return id;
    }
    // The body names the product by its local id, and the path holds no id at all. The row is
    // marked unsynced in the same transaction, so the edit and its pending state appear together.
    void editProduct(const QString &serverId, const QString &name, double price)
    {
        const QString id = localIdOf(u"products"_qs, serverId);
        write(u"UPDATE products SET name = ?, selling_price = ?, synced = 0 WHERE id = ?"_qs, {name, price, id},
              u"/product/update"_qs, id, u"product"_qs, u"POST"_qs, u"update"_qs,
              {{"id", s(id)}, {"name", s(name)}, {"selling_price", price}});
    }
    // The body carries the server id because the local row is deleted in the same transaction, and
    // nothing in the products table could translate a local id afterwards.
    void deleteProduct(const QString &serverId)
    {
        // Looked up before the delete, since the row that links the two ids is about to go. The
        // queue entry keeps the local id as its entity.
        const QString id = localIdOf(u"products"_qs, serverId);
        write(u"DELETE FROM products WHERE id = ?"_qs, {id}, u"/product/delete"_qs, id, u"product"_qs, u"POST"_qs,
              u"delete"_qs, {{"id", serverId.toLongLong()}});
    }
    // The contact is a customer on both sides, by is_customer on the row and by type in the body.
    // The key is on the row and the queue entry, so a creation sent twice can be recognised.
    QString addContact(const QString &name, const QString &phone)
    {
        const QString id = newId();
        const QString key = newId();
        write(
            u"INSERT INTO contacts (id, name, phone, is_customer, synced, idempotency_key) VALUES (?, ?, ?, 1, 0, ?)"_qs,
            {id, name, phone, key}, u"/contacts"_qs, id, u"contact"_qs, u"POST"_qs, u"create"_qs,
            {{"id", s(id)}, {"name", s(name)}, {"phone", s(phone)}, {"type", "customer"}}, key);
        return id;
    }
    // The server id is part of the path, so the body holds the new values alone. The version of 1
    // is the one seedShop gives its contacts, so this fits a contact that has not been changed
    // since.
    void editContact(const QString &serverId, const QString &name, const QString &phone)
    {
        const QString id = localIdOf(u"contacts"_qs, serverId);
        write(u"UPDATE contacts SET name = ?, phone = ?, synced = 0 WHERE id = ?"_qs, {name, phone, id},
              u"/contacts/"_qs + serverId, id, u"contact"_qs, u"PUT"_qs, u"update"_qs,
              {{"name", s(name)}, {"phone", s(phone)}, {"version", 1}});
    }
    // The path already names the record, so the body is an empty object. As with products, the
    // local id must be read before the row is gone.
    void deleteContact(const QString &serverId)
    {
        const QString id = localIdOf(u"contacts"_qs, serverId);
        write(u"DELETE FROM contacts WHERE id = ?"_qs, {id}, u"/contacts/"_qs + serverId, id, u"contact"_qs,
              u"DELETE"_qs, u"delete"_qs, json::object());
    }
    // The parent is needed in two forms: the local id for the row's parent_id and the server's
    // number for the body. The type and nature are fixed, so the parent should be an expense
    // account.
    QString addAccount(const QString &code, const QString &name, const QString &parentServerId)
    {
        const QString id = newId();
        const QString key = newId();
        const QString parent = localIdOf(u"accounts"_qs, parentServerId);
        write(u"INSERT INTO accounts (id, code, name, type, nature, parent_id, synced, idempotency_key) "
              u"VALUES (?, ?, ?, 'expense', 'debit', ?, 0, ?)"_qs,
              {id, code, name, parent, key}, u"/accounts"_qs, id, u"account"_qs, u"POST"_qs, u"create"_qs,
              {{"code", s(code)},
               {"name", s(name)},
               {"type", "expense"},
               {"nature", "debit"},
               {"parent_id", parentServerId.toLongLong()}},
              key);
        return id;
    }
    // Only the name changes, and unlike a contact's edit the body carries no version.
    void editAccount(const QString &serverId, const QString &name)
    {
        const QString id = localIdOf(u"accounts"_qs, serverId);
        write(u"UPDATE accounts SET name = ?, synced = 0 WHERE id = ?"_qs, {name, id}, u"/accounts/"_qs + serverId, id,
              u"account"_qs, u"PUT"_qs, u"update"_qs, {{"name", s(name)}});
    }
    // Meant for an account that has been pulled: the path is built from the server id, and the row
    // is found through it.
    void deleteAccount(const QString &serverId)
    {
        const QString id = localIdOf(u"accounts"_qs, serverId);
        write(u"DELETE FROM accounts WHERE id = ?"_qs, {id}, u"/accounts/"_qs + serverId, id, u"account"_qs,
              u"DELETE"_qs, u"delete"_qs, json::object());
    }

    // Queue rows not yet completed.
    qint64 unsent() { return count(db(), u"sync_queue"_qs, u"status <> 'completed'"_qs); }
};

// What a table holds by server id: the compared columns of each row, and the rows without one.
struct Holding
{
    // Keyed by server id, so two rows with the same id share one entry and the later one read
    // replaces the earlier.
    std::map<QString, QStringList> byServerId;
    // Counts each row read, duplicates and rows without a server id included. Compared with the
    // size of the map, it shows what the map itself hides.
    qint64 rows = 0;
    // Rows the server has not acknowledged; once syncing is done there should be none.
    qint64 withoutServerId = 0;
};

// The columns are compared by position, so their order must be that of the members later given to
// serverValues.
Holding holding(AppDatabase &db, const QString &table, const QString &columns)
{
    Holding h;
    // The server id is selected ahead of the compared columns and so always sits at position 0.
    for (const SqlRow &row : await(db.rawSelect(u"SELECT server_id, "_qs + columns + u" FROM "_qs + table))) {
        ++h.rows;
        // A null and an empty text are treated alike: both mean that the row has no server id.
        const QString serverId = isNull(row.at(0)) ? QString() : sqlValueText(row.at(0));
        if (serverId.isEmpty()) {
            ++h.withoutServerId;
            continue;
        }
        QStringList values;
        // Starts at 1 to leave the server id out of the values, as it is already the key.
        for (std::size_t i = 1; i < row.values().size(); ++i)
            values << sqlValueText(row.values()[i]);
        // Two rows with the same server id leave one entry here but count as 2 in rows, and that
        // difference is how a duplicate is caught.
        h.byServerId[serverId] = values;
    }
    return h;
}

// A server record's compared members, as the device stores them.
QStringList serverValues(const json &record, const std::vector<const char *> &members)
{
    QStringList values;
    // A missing member and a null one both become the text NULL, so a field the server leaves out
    // equals an empty column on the device. Whole numbers are turned into doubles first, so that a
    // price sent as 5 reads the same as one stored as 5.0.
    for (const char *m : members) {
        const auto it = record.find(m);
        if (it == record.end() || it->is_null())
            values << u"NULL"_qs;
        else if (it->is_string())
            values << QString::fromStdString(it->get<std::string>());
        else
            values << sqlValueText(SqlValue(it->is_number_integer() ? double(it->get<qint64>()) : it->get<double>()));
    }
    return values;
}

// The parameter tells which server the case meets: false for one that answers the unified pull,
// true for one that answers it with 404.
class PullConvergenceTest : public ::testing::TestWithParam<bool>
{
protected:
    // Whether the server offers the unified request is known once per process: each case starts
    // from not knowing, and leaves it so.
    PullConvergenceTest() { UnifiedPullService::resetSupported(); }
    ~PullConvergenceTest() override { UnifiedPullService::resetSupported(); }

    bool unifiedAnswers404() const { return GetParam(); }
    PushStore &store() { return loopback.server().pushStore(); }
    ServerTenant &tenant() { return loopback.demoTenant(); }

    // The next post to each path reaches the server, which acts on it, and its reply is lost.
    void loseRepliesTo(std::initializer_list<QString> paths)
    {
        for (const QString &path : paths) {
            ScriptedReply lost;
            // Limited to posts, so that a request to the same path by another method does not use
            // up the lost reply.
            lost.method = "POST";
            lost.path = path;
            lost.kind = ScriptedReply::Kind::closeConnection;
            // The request is carried out before the connection closes. Were it dropped earlier,
            // the server would hold nothing, and the second attempt would be a plain first
            // creation instead of a repeat.
            lost.afterHandling = true;
            loopback.server().script(lost);
        }
    }

    // The shop as both devices first find it.
    void seedShop()
    {
        // An hour back, so that the seeded records are older than anything the devices change
        // during the test.
        const std::string earlier = ChangeLog::timeText(QDateTime::currentDateTimeUtc().addSecs(-3600)).toStdString();
        // Gives back the server id as text, the form the device helpers take; they turn it into a
        // number where a payload needs one.
        const auto product = [&](const char *name, const char *code, double price) {
            return QString::number(store().insert(u"product"_qs, {{"name", name},
                                                                  {"product_code", code},
                                                                  {"selling_price", price},
                                                                  {"quantity", 10},
                                                                  {"version", 1},
                                                                  {"updated_at", earlier}}));
        };
        tea = product("Tea", "T-1", 5);
        milk = product("Milk", "M-1", 3.5);
        rice = product("Rice", "R-1", 12);
        // The id of this product is not kept because no device touches it. It shows that an
        // unchanged record also stays single and intact.
        product("Sugar", "S-1", 4);
        const auto account = [&](const char *code, const char *name, const char *type, const QString &parent,
                                 bool system) {
            // An account at the top has an empty parent, which is sent as a JSON null rather than
            // as 0.
            return QString::number(
                store().insert(u"account"_qs, {{"code", code},
                                               {"name", name},
                                               {"type", type},
                                               {"parent_id", parent.isEmpty() ? json() : json(parent.toLongLong())},
                                               {"is_system", system},
                                               {"updated_at", earlier}}));
        };
        // Parents are inserted before their children, since a child needs the id its parent was
        // given.
        const QString assets = account("1000", "Assets", "asset", {}, true);
        cash = account("1110", "Cash", "asset", assets, true);
        const QString income = account("4000", "Income", "income", {}, true);
        sales = account("4100", "Sales", "income", income, true);
        expenses = account("5000", "Expenses", "expense", {}, true);
        // This account and the next are not system accounts; they are the ones the first test
        // renames and deletes.
        rent = account("5200", "Rent", "expense", expenses, false);
        transport = account("5500", "Transport", "expense", expenses, false);
        const auto contact = [&](const char *name, const char *phone) {
            return QString::number(store().insert(
                u"contact"_qs,
                {{"name", name}, {"phone", phone}, {"type", "customer"}, {"version", 1}, {"updated_at", earlier}}));
        };
        amal = contact("Amal", "0501");
        badr = contact("Badr", "0502");
    }

    // Documents both devices find too: a supplier and a sale made on the server's side.
    void seedTrade()
    {
        // Must run after seedShop, because the sale below refers to the id of tea.
        const std::string earlier = ChangeLog::timeText(QDateTime::currentDateTimeUtc().addSecs(-3600)).toStdString();
        // The payable account a supplier payment is booked on.
        store().insert(
            u"account"_qs,
            {{"code", "2100"}, {"name", "Accounts Payable"}, {"type", "liability"}, {"updated_at", earlier}});
        supplier = QString::number(store().insert(u"contact"_qs, {{"name", "Gulf Foods"},
                                                                  {"phone", "0560"},
                                                                  {"type", "supplier"},
                                                                  {"version", 1},
                                                                  {"updated_at", earlier}}));
        // Two pieces at 12 make the 24 of the order. The second device later returns one of them
        // at the same price.
        earlierSale = QString::number(store().insert(
            u"order"_qs,
            {{"order_amount", 24.0},
             {"payment_method", "card"},
             {"order_status", "completed"},
             {"order_date", earlier},
             {"order_details",
              {{{"product_id", tea.toLongLong()}, {"quantity", 2.0}, {"price", 12.0}, {"total_tax", 0.0}}}},
             {"updated_at", earlier}}));
    }

    // Cycles A, B, A… until a round changes nothing on the server and leaves nothing unsent.
    int syncUntilQuiet(Device &a, Device &b)
    {
        int cycles = 0;
        // Five rounds at most, so a pair of devices that never settles makes the test fail instead
        // of running for ever.
        for (int round = 0; round < 5; ++round) {
            // Read before either device moves, so that a push by any of the two in this round
            // shows as a difference.
            const qint64 before = tenant().changes.lastSequence();
            a.cycle();
            b.cycle();
            cycles += 2;
            // All three conditions are needed. An unchanged server alone could mean that a request
            // failed and still waits in a queue, and empty queues alone could mean that a push has
            // just landed which the other device has not seen.
            if (tenant().changes.lastSequence() == before && a.unsent() == 0 && b.unsent() == 0)
                break;
        }
        // A gets one more turn after B's last one, which also covers a loop that ran out of
        // rounds. Three rounds therefore give 3 × 2 + 1 = 7 cycles.
        a.cycle();
        return cycles + 1;
    }

    // Both devices hold exactly the server's records of a table, once each, with its values.
    void expectConverged(Device &a, Device &b, const QString &resource, const QString &table, const QString &columns,
                         const std::vector<const char *> &members)
    {
        // The columns and the members must name the same fields in the same order, as the values
        // are compared as plain lists. Failed checks do not stop the test, so one run reports on
        // each table and device.
        SCOPED_TRACE(table.toStdString());
        std::map<QString, QStringList> server;
        // The ids become text here, because the devices' holdings are keyed by text.
        for (const json &record : store().records(resource))
            server[QString::number(record.at("id").get<qint64>())] = serverValues(record, members);
        for (Device *d : {&a, &b}) {
            SCOPED_TRACE(d == &a ? "device A" : "device B");
            const Holding h = holding(d->db(), table, columns);
            EXPECT_EQ(h.withoutServerId, 0) << "every row the device made reached the server";
            EXPECT_EQ(h.rows, qint64(h.byServerId.size())) << "each server id once";
            // Comparing whole maps catches a missing record, a surplus one and a differing value
            // at once. A deleted record that lingers on a device shows up as a surplus.
            EXPECT_EQ(h.byServerId, server);
        }
    }

    // The server is started on a scope of its own; both devices are pointed at it.
    TestScope serverScope;
    // Declared after its scope: members are built in this order and destroyed in reverse, so the
    // scope outlives the server that uses it.
    LoopbackServer loopback{serverScope};
    // Server ids as text, empty until the seeding functions fill them.
    QString tea, milk, rice, amal, badr, expenses, rent, transport, cash, sales, supplier, earlierSale;
};

} // namespace

TEST_P(PullConvergenceTest, twoDevicesEditingOfflineEndWithTheServersRecordsEachOnce)
{
    seedShop();
    if (unifiedAnswers404()) {
        // Scripted before any device has cycled, so that the very first pull already meets the
        // 404.
        ScriptedReply missing =
            ScriptedReply::json(u"/api/v1/sync/unified-pull"_qs, 404, json{{"message", "Not found"}});
        missing.times = -1;
        loopback.server().script(missing);
    }
    Device a(loopback);
    Device b(loopback);
    // The first cycles bring the seeded records down. Without them localIdOf would find nothing,
    // and the offline edits would touch no row.
    a.cycle();
    b.cycle();
    for (Device *d : {&a, &b}) {
        // The figures are those of seedShop: 4 products, 2 contacts and 7 accounts. A shortfall
        // stops the test here, before later steps work with empty ids.
        ASSERT_EQ(count(d->db(), u"products"_qs, u"server_id IS NOT NULL"_qs), 4);
        ASSERT_EQ(count(d->db(), u"contacts"_qs, u"server_id IS NOT NULL"_qs), 2);
        ASSERT_EQ(count(d->db(), u"accounts"_qs, u"server_id IS NOT NULL"_qs), 7);
    }

    // Offline on A: two new products (one batch), an edit, a deletion; a new contact; a new
    // account and an edited one.
    a.addProduct(u"Coffee"_qs, u"C-A1"_qs, 22);
    a.addProduct(u"Dates"_qs, u"D-A2"_qs, 15);
    a.editProduct(tea, u"Tea Gold"_qs, 6);
    a.deleteProduct(rice);
    a.addContact(u"Dana"_qs, u"0599"_qs);
    a.addAccount(u"5300"_qs, u"Salaries"_qs, expenses);
    a.editAccount(rent, u"Shop Rent"_qs);
    // Offline on B: a new product, an edit; a contact edited, one deleted, one added; an
    // account deleted.
    b.addProduct(u"Saffron"_qs, u"SF-B1"_qs, 25);
    // Only the price changes, from 3.5 to 3.75. The two devices edit and delete different records,
    // so the outcome never depends on whose change to the same record wins.
    b.editProduct(milk, u"Milk"_qs, 3.75);
    b.editContact(amal, u"Amal"_qs, u"0511"_qs);
    b.deleteContact(badr);
    b.addContact(u"Huda"_qs, u"0577"_qs);
    b.deleteAccount(transport);

    // A's batch and its contact's creation reach the server, and their replies are lost.
    loseRepliesTo({u"/api/v1/sync/batch"_qs, u"/api/v1/contacts"_qs});

    // Device A takes the first turn, so its requests are the ones that run into the lost replies.
    const int cycles = syncUntilQuiet(a, b);
    // Seven cycles are three rounds and the closing one, so the third round at the latest must
    // have changed nothing.
    EXPECT_LE(cycles, 7) << "settles within a few turns";

    // The column code is set against the server's product_code; the pairs go by position and not
    // by name.
    expectConverged(a, b, u"product"_qs, u"products"_qs, u"name, code, selling_price"_qs,
                    {"name", "product_code", "selling_price"});
    expectConverged(a, b, u"contact"_qs, u"contacts"_qs, u"name, phone"_qs, {"name", "phone"});
    expectConverged(a, b, u"account"_qs, u"accounts"_qs, u"code, name"_qs, {"code", "name"});

    // What each device made is on the server once; what was deleted is gone everywhere.
    EXPECT_EQ(store().records(u"product"_qs).size(), 6u);
    // Two seeded, two added and one deleted leave 3. The products go the same way: 4 + 3 - 1 = 6.
    EXPECT_EQ(store().records(u"contact"_qs).size(), 3u);
    // Seven seeded, one added and one deleted give 7 again, so the size alone would not show a
    // lost change; the record checks below do.
    EXPECT_EQ(store().records(u"account"_qs).size(), 7u);
    // Coffee, Dates and Saffron. The four seeded products are not in this count, and a batch that
    // was carried out twice would raise it above 3.
    EXPECT_EQ(store().creations(u"product"_qs), 3);
    EXPECT_EQ(store().creations(u"contact"_qs), 2);
    EXPECT_FALSE(store().record(u"product"_qs, rice.toLongLong()));
    EXPECT_FALSE(store().record(u"contact"_qs, badr.toLongLong()));
    EXPECT_FALSE(store().record(u"account"_qs, transport.toLongLong()));
    // The edits must survive on the server itself: two stale copies that agree with each other
    // would satisfy a comparison between the devices alone.
    EXPECT_EQ(store().record(u"product"_qs, tea.toLongLong())->at("name"), "Tea Gold");
    EXPECT_EQ(store().record(u"contact"_qs, amal.toLongLong())->at("phone"), "0511");
    EXPECT_EQ(store().record(u"account"_qs, rent.toLongLong())->at("name"), "Shop Rent");
    for (Device *d : {&a, &b})
        EXPECT_EQ(d->unsent(), 0) << "nothing left unsent";
    // The lost replies were lost: their changes went out again and were known.
    EXPECT_GE(loopback.server().requestsTo(u"/api/v1/sync/batch"_qs).size(), 2);
    qsizetype contactCreations = 0;
    // Other methods may use the same path, so only the posts are counted.
    for (const RecordedRequest &r : loopback.server().requestsTo(u"/api/v1/contacts"_qs))
        contactCreations += r.method == "POST";
    // Dana's creation goes out twice, once with its reply lost and once more, and Huda's goes out
    // once, which makes 3. The store still counts 2 creations.
    EXPECT_GE(contactCreations, 3);
    // The repeated contact carries the key of its first attempt, so the store answers it as a
    // repeat instead of adding a record.
    EXPECT_GE(store().idempotentReplays(), 1);

    const auto unified = loopback.server().requestsTo(u"/api/v1/sync/unified-pull"_qs);
    if (unifiedAnswers404()) {
        // Device A's first pull uses up this one request. What it learns is kept for the whole
        // process, so device B does not ask either.
        EXPECT_EQ(unified.size(), 1) << "the first 404 sends every later pull of the process the per-entity road";
        EXPECT_FALSE(UnifiedPullService::isSupported());
    } else {
        // One request for each cycle: those of syncUntilQuiet and the two first ones made before
        // the offline work. With 7 cycles that is 9.
        EXPECT_EQ(unified.size(), qsizetype(cycles + 2)) << "every pull asked what changed";
    }
}

INSTANTIATE_TEST_SUITE_P(BothServerKinds, PullConvergenceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // The names end up in the test names, where GoogleTest accepts only
                             // letters, digits and underscores.
                             return info.param ? std::string("unifiedAnswered404") : std::string("unified");
                         });

// The documents of the shop's day: a till's sale with its lines and the receipt it booked offline,
// a journal voucher, a purchase order with the note of its goods, a sales return and a supplier
// payment, made offline on two devices, some of their replies lost. Each ends on both devices once,
// under the server's id, with the server's values and its lines.
TEST_P(PullConvergenceTest, documentsMadeOfflineEndOnBothDevicesOnceWithTheirLines)
{
    seedShop();
    // Comes second because the seeded sale needs the product ids that seedShop sets.
    seedTrade();
    if (unifiedAnswers404()) {
        ScriptedReply missing =
            ScriptedReply::json(u"/api/v1/sync/unified-pull"_qs, 404, json{{"message", "Not found"}});
        missing.times = -1;
        loopback.server().script(missing);
    }
    Device a(loopback);
    Device b(loopback);
    a.cycle();
    b.cycle();
    for (Device *d : {&a, &b}) {
        // The supplier and the earlier sale must be on both devices, since the orders, returns and
        // payments made below look up their local ids.
        ASSERT_FALSE(d->localIdOf(u"contacts"_qs, supplier).isEmpty());
        ASSERT_FALSE(d->localIdOf(u"orders"_qs, earlierSale).isEmpty());
    }

    // A: a sale of two lines and its receipt, an order from the supplier and its goods received.
    const QString sale = a.sell({{tea, 2, 5}, {milk, 1, 3.5}});
    // The amount is the total of the sale above, 2 × 5 + 3.5 = 13.5, debited to cash and credited
    // to sales. It is booked without a key.
    a.book(u"RV"_qs, u"RV-A-0001"_qs, 13.5, cash, sales, false);
    // The local id is kept because the note on the next line must name an order that the server
    // does not know yet.
    const QString order = a.orderFromSupplier(u"PO-A-0001"_qs, supplier, rice, 20, 9);
    a.receive(u"GRN-A-0001"_qs, order, supplier, rice, 20);
    // B: a journal voucher, a return of the server's sale, a payment to the supplier.
    b.book(u"JV"_qs, u"JV-B-0001"_qs, 250, rent, cash, true);
    // The price is the 12 the seeded sale charged for each piece, so the return matches its line.
    b.takeBack(u"SR-B-0001"_qs, earlierSale, tea, 12);
    // 180 is the full value of the order made on the other device, 20 × 9.
    b.pay(u"SP-B-0001"_qs, supplier, cash, 180);

    // The sale and the journal voucher reach the server and their replies are lost: the pull
    // finds each by the key it was sent with.
    loseRepliesTo({u"/api/v1/pos/place/order"_qs, u"/api/v1/vouchers"_qs});

    const int cycles = syncUntilQuiet(a, b);
    EXPECT_LE(cycles, 7) << "settles within a few turns";

    expectConverged(a, b, u"order"_qs, u"orders"_qs, u"order_amount, payment_method"_qs,
                    {"order_amount", "payment_method"});
    // The server calls the number voucher_no and the total amount, while the local columns are
    // voucher_number and total_amount.
    expectConverged(a, b, u"vouchers"_qs, u"vouchers"_qs, u"voucher_number, type, total_amount"_qs,
                    {"voucher_no", "type", "amount"});
    // The number alone is compared for the orders, the notes and the returns; the totals and lines
    // of these documents are not checked here.
    expectConverged(a, b, u"purchase/order"_qs, u"purchase_orders"_qs, u"po_number"_qs, {"po_number"});
    expectConverged(a, b, u"purchase/grn"_qs, u"goods_received_notes"_qs, u"grn_number"_qs, {"grn_number"});
    expectConverged(a, b, u"sales-return"_qs, u"sales_returns"_qs, u"return_number"_qs, {"return_number"});
    expectConverged(a, b, u"purchase/payment"_qs, u"supplier_payments"_qs, u"payment_number, amount"_qs,
                    {"payment_number", "amount"});

    // Made once each, whatever was lost on the way.
    for (const char *resource :
         {"order", "vouchers", "purchase/order", "purchase/grn", "sales-return", "purchase/payment"})
        EXPECT_EQ(store().creations(QString::fromLatin1(resource)), resource == std::string("vouchers") ? 3 : 1)
            << resource << ": the vouchers are the receipt, the journal voucher and the payment's";
    // Two replies were scripted to be lost, so at least two requests must have come again and been
    // recognised by their key.
    EXPECT_GE(store().idempotentReplays(), 2);

    // The sale kept its local row on the device that made it and has its two lines on both.
    const json placed = store().records(u"order"_qs).back();
    // Taken from the last order in the store: the seeded sale went in before it, and the test
    // makes just one more.
    const QString saleServerId = QString::number(placed.at("id").get<qint64>());
    // Asked by the local id the sale was made under. Had the pull added a second row for the
    // server's record, this row would not carry the id.
    EXPECT_EQ(a.serverIdOf(u"orders"_qs, sale), saleServerId) << "claimed, not copied";
    for (Device *d : {&a, &b}) {
        SCOPED_TRACE(d == &a ? "device A" : "device B");
        // Each device has its own local id for the sale, and the lines refer to that one, so it is
        // looked up for each device before counting.
        const QString local = d->localIdOf(u"orders"_qs, saleServerId);
        EXPECT_EQ(count(d->db(), u"order_items"_qs, u"order_id = '"_qs + local + u"'"_qs), 2);
        // The test makes one journal voucher, on device B, so two lines on A prove that the pull
        // brought the lines along, and two on B that it did not double them.
        EXPECT_EQ(count(d->db(), u"voucher_items"_qs, u"voucher_id IN (SELECT id FROM vouchers WHERE type = 'JV')"_qs),
                  2);
        EXPECT_EQ(d->unsent(), 0) << "nothing left unsent";
    }
    // The note names the order by the id the server gave it.
    const json note = store().records(u"purchase/grn"_qs).front();
    // The request named the order by a local id in text form; the stored note must hold the number
    // of the order instead. One order and one note exist, so the first of each is the right pair.
    EXPECT_EQ(note.at("purchase_order_id"), store().records(u"purchase/order"_qs).front().at("id"));
}
