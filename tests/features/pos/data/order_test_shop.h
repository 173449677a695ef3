/*
 * Sets up a shop for order tests: a loopback server and a local database filled by plain SQL with
 * accounts, products, variants and a unit. The cart helpers read those rows back and run them
 * through CartNotifier, and place() hands the resulting state to the order service. The remaining
 * helpers read what a placement left in the local tables, in the sync queue and on the server.
 * They wait for their asynchronous calls, so a test reads as sequential code.
 */
#pragma once

#include "features/pos/data/order_service.h"
#include "features/pos/providers/cart_provider.h"

#include "db_probe.h"
#include "loopback_server.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"
#include "core/utils/within_limit.h"
#include "sync_queue_table.h"

#include <QUuid>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

// A till signed in to the loopback server with the accounts a sale books on and three
// products the server knows; the engine paused, as checkout pauses it for the placement.
struct TillShop
{
    using json = nlohmann::ordered_json;
    static inline const QString placePath = u"/api/v1/pos/place/order"_qs;

    // Has to stay the first data member: the server, the order service and the account rows below
    // are made from it while the members are initialised, and as the first it is destroyed last.
    TestScope scope;
    LoopbackServer server{scope};
    OrderService &orders = scope.appScope().service<OrderService>();

    // These initialisers insert rows, so the accounts are stored before the constructor's body
    // runs. Each member keeps the random local id of its row, which tests compare voucher lines
    // against.
    QString cash = account(u"1110"_qs, u"main_cash"_qs, u"101"_qs);
    QString bank = account(u"1120"_qs, u"main_bank"_qs, u"103"_qs);
    QString receivable = account(u"1130"_qs, u"accounts_receivable"_qs, u"102"_qs);
    QString inventory = account(u"1140"_qs, u"inventory"_qs, u"104"_qs);
    QString revenue = account(u"4100"_qs, u"sales_revenue"_qs, u"105"_qs);
    QString cogs = account(u"5100"_qs, u"cogs"_qs, u"106"_qs);

    TillShop()
    {
        scope.appScope().syncEngine().pause();
        server.signInDemo(scope);
        // Short, so that a test in which the server does not answer goes on soon. The post itself
        // may outlast the deadline, hence the wait in the destructor.
        orders.setPostDeadline(std::chrono::milliseconds(200));
        // Tea sells at 10, costs 6, has 50 in stock, tax 25 and discount 2. The local ids differ
        // from the server ids, so a test can tell which of the two it was given.
        execute(scope.database(),
                u"INSERT INTO products (id, server_id, name, selling_price, purchase_price, quantity, tax, discount) "
                u"VALUES ('pa', '501', 'Tea', 10, 6, 50, 25, 2), ('pb', '8502', 'Soap', 7, 3, 0, 0, 0), "
                u"('pc', '503', 'Rice', 30, 20, 10, 0, 0)"_qs);
        // The server knows the products the till sells; a sale naming another is refused.
        for (const auto &[id, name] : {std::pair{501, "Tea"}, {8502, "Soap"}, {503, "Rice"}})
            server.demoTenant().push.insertAt(u"product"_qs, id, {{"name", name}});
        // The stock of Soap lies on its variants, 8 of Lemon and 4 of Lavender, while its own
        // quantity is 0. Lavender has no server id, so it stands for a variant the server has not
        // numbered.
        execute(scope.database(), u"UPDATE products SET has_variants = 1 WHERE id = 'pb'"_qs);
        execute(scope.database(),
                u"INSERT INTO product_variants (id, server_id, product_id, name, selling_price, purchase_price, "
                u"quantity) VALUES ('vb', '77', 'pb', 'Lemon', 7, 3, 8), ('vx', NULL, 'pb', 'Lavender', 7, 3, 4)"_qs);
        execute(scope.database(), u"INSERT INTO units (id, server_id, name) VALUES ('box', '12', 'Box')"_qs);
    }

    // A post given up on at its deadline ends before the server and the scope go.
    ~TillShop()
    {
        // The body of a destructor runs before the members are destroyed, so the server and the
        // scope still exist during this wait.
        waitUntil([] { return WithinLimit::running() == 0; });
    }

    // Type and nature are the same for every account, revenue included; the code and the role in
    // default_for tell them apart.
    QString account(const QString &code, const QString &role, const QString &serverId)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        execute(scope.database(),
                u"INSERT INTO accounts (id, server_id, code, name, type, nature, default_for, active, synced) "
                u"VALUES (?, ?, ?, ?, 'asset', 'debit', ?, 1, 1)"_qs,
                {id, serverId, code, u"Account "_qs + code, role});
        return id;
    }

    // Reads the row anew on each call, so after a sale it shows the changed values. The id must be
    // stored, because value() throws on an empty result.
    Product product(const QString &id)
    {
        return await(scope.database().run(
                         [id](SqlConnection &c) { return c.selectSingle<ProductsTable>(u"id = ?"_qs, {id}); }))
            .value();
    }
    ProductVariant variant(const QString &id)
    {
        return await(scope.database().run(
                         [id](SqlConnection &c) { return c.selectSingle<ProductVariantsTable>(u"id = ?"_qs, {id}); }))
            .value();
    }
    // A table name cannot be bound as a parameter, so it is joined into the SQL and only the id is
    // bound. Serves products and product_variants alike; the row must exist.
    double stock(const QString &table, const QString &id)
    {
        return await(scope.database().rawSelect(u"SELECT quantity FROM "_qs + table + u" WHERE id = ?"_qs, {id}))[0]
            .real(u"quantity");
    }

    // Two of Tea (discount 2 each, tax 25 %), one Lemon Soap, one box of six bags of Rice.
    CartState threeLines()
    {
        CartNotifier cart;
        cart.addProduct(product(u"pa"_qs));
        cart.addProduct(product(u"pa"_qs));
        cart.addVariant(variant(u"vb"_qs), product(u"pb"_qs));
        cart.addProduct(product(u"pc"_qs));
        // Adding Tea twice gave one line with quantity 2, which comes to (10 − 2) × 2 = 16, or 20
        // with tax. The 6 bags to a box are passed here because the stored unit row does not hold
        // them.
        cart.updateUnit(u"pc"_qs, u"box"_qs, u"Box"_qs, 6);
        return cart.state();
    }
    // Rice carries neither tax nor discount, so the line is simply 30 × quantity: 2.5 gives 75.
    CartState oneLine(double quantity = 1)
    {
        CartNotifier cart;
        cart.addProduct(product(u"pc"_qs));
        cart.updateQuantity(u"pc"_qs, quantity);
        return cart.state();
    }

    QString place(const CartState &cart, double paid, OrderSelections selections = {})
    {
        return await(orders.placeOrder(cart, paid, std::move(selections)));
    }

    std::vector<SyncQueueData> queue()
    {
        return await(scope.database().run(
            [](SqlConnection &c) { return c.select<SyncQueueTable>({}, {}, QStringLiteral("id")); }));
    }
    qint64 rows(const QString &table) { return count(scope.database(), table); }
    // The id as text, the form in which the local server_id columns hold it. At least one order
    // must have reached the server.
    QString lastServerOrderId()
    {
        return QString::number(server.server().pushStore().records(u"order"_qs).back()["id"].get<qint64>());
    }
    // Counts requests, not orders: an order posted twice counts twice.
    qsizetype posts() { return server.server().requestsTo(placePath).size(); }
    SqlRow orderRow(const QString &id)
    {
        return await(scope.database().rawSelect(u"SELECT * FROM orders WHERE id = ?"_qs, {id})).at(0);
    }
    // The voucher's lines as (account, debit, credit), in the order they were written.
    std::vector<std::tuple<QString, double, double>> voucherLines()
    {
        std::vector<std::tuple<QString, double, double>> lines;
        // The rowid grows with the inserts, which gives the order of writing. There is no filter
        // on a voucher, so after two sales the lines of both come back.
        for (const SqlRow &row : await(
                 scope.database().rawSelect(u"SELECT account_id, debit, credit FROM voucher_items ORDER BY rowid"_qs)))
            lines.emplace_back(row.text(u"account_id"), row.real(u"debit"), row.real(u"credit"));
        return lines;
    }
};
