/*
 * Seeds the local database for supplier payment tests and hands them the repositories, a scripted
 * server and the sync queue. The seeding helpers insert rows with plain SQL and return the new
 * local id, which tests pass on to the repositories or to other helpers. The app's own engine is
 * paused, so push() sends the queue through a second one that never really waits. A second struct
 * wraps such a shop and fills it with six payments for filter tests. Member order matters in both,
 * because initializers use members declared above them.
 */
#pragma once

#include "features/supplier_payments/data/supplier_dues_repository.h"
#include "features/supplier_payments/data/supplier_payment_repository.h"

#include "db_probe.h"
#include "loopback_server.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "sync_queue_table.h"
#include "tenant_server.h"

#include <QUuid>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// A shop signed in to the loopback server, its engine paused: a payable and a cash account, a
// supplier known to the server, and purchase invoices and vouchers made to measure.
struct SupplierPaymentShop
{
    using json = nlohmann::ordered_json;

    // Must stay first: the server, both repositories and the database are taken from it, and it
    // has to outlive them.
    TestScope scope;
    LoopbackServer server{scope};
    SupplierPaymentRepository &payments = scope.appScope().service<SupplierPaymentRepository>();
    SupplierDuesRepository &dues = scope.appScope().service<SupplierDuesRepository>();
    AppDatabase &db = scope.database();

    static inline const QString storePath = u"/api/v1/purchase/payment/store"_qs;
    static inline const QString reversePath = u"/api/v1/purchase/payment/reverse"_qs;
    static inline const DateTime march7 = DateTime::parseLocal(u"2025-03-07 15:30:00"_qs);

    // These three run account() and contact() before the constructor body. Those helpers may use
    // db, but not engine or nextInvoiceServerId, which are declared further down and not yet
    // initialized at this point.
    QString payable = account(u"2100"_qs, u"201"_qs, u"accounts_payable"_qs);
    QString cash = account(u"1110"_qs, u"101"_qs);
    QString supplier = contact(u"31"_qs, u"Nile Traders"_qs);

    SupplierPaymentShop()
    {
        server.signInDemo(scope);
        scope.appScope().syncEngine().pause();
    }
    // The wait runs while the members are still alive. They then go in reverse order, the engine
    // before the scope it was built on.
    ~SupplierPaymentShop() { idle(); }

    // The queue sent by an engine of the test's own, its waits skipped.
    void push()
    {
        // Built on the first push and kept, so later pushes go through the same engine.
        if (!engine) {
            SyncEngine::Timing timing;
            // An hour's delay keeps an enqueue from setting off a push of its own in the middle of
            // a test.
            timing.afterEnqueue = std::chrono::hours(1);
            timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
            engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
        }
        // The push is awaited first, then idle() waits out the reports still in flight, so a test
        // reads the rows after both.
        await(engine->pushPending());
        idle();
    }
    // True at once if no push has made an engine. Otherwise both conditions must hold at the same
    // moment.
    bool idle()
    {
        return !engine || waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }
    std::unique_ptr<SyncEngine> engine;
    int nextInvoiceServerId = 77;

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    static SqlValue orNull(const std::optional<QString> &text) { return text ? SqlValue(*text) : SqlValue(); }

    // Returns the local id, not the server's. Each account is stored as a debit asset, the payable
    // one included, so only the code and the role tell them apart in kind.
    QString account(const QString &code, const std::optional<QString> &serverId,
                    const std::optional<QString> &role = {})
    {
        const QString id = newId();
        execute(db,
                u"INSERT INTO accounts (id, server_id, code, name, type, nature, default_for, synced) "
                u"VALUES (?, ?, ?, ?, 'asset', 'debit', ?, 1)"_qs,
                {id, orNull(serverId), code, u"Account "_qs + code, orNull(role)});
        return id;
    }
    QString contact(const std::optional<QString> &serverId, const QString &name, bool system = false)
    {
        const QString id = newId();
        execute(db, u"INSERT INTO contacts (id, server_id, name, is_supplier, is_system) VALUES (?, ?, ?, 1, ?)"_qs,
                {id, orNull(serverId), name, qint64(system)});
        return id;
    }
    // Known to the server, under 77 for the first, 78 for the next, and so on.
    QString invoice(double total, double paid, const QString &status = u"approved"_qs)
    {
        const QString id = newId();
        const QString serverId = QString::number(nextInvoiceServerId++);
        // Total, paid amount and status go in as passed, none worked out from the others:
        // invoice(100, 100) stays approved unless the caller gives another status. The number is
        // PI-1 each time, so tell invoices apart by id.
        execute(db,
                u"INSERT INTO purchase_invoices (id, server_id, invoice_number, supplier_id, status, total, "
                u"paid_amount) VALUES (?, ?, 'PI-1', ?, ?, ?, ?)"_qs,
                {id, serverId, supplier, status, total, paid});
        return id;
    }
    // One voucher line on an account, its voucher in the status given.
    QString voucher(const QString &contactId, const QString &accountId, double debit, double credit,
                    const QString &status = u"approved"_qs, const QString &type = u"PV"_qs,
                    qint64 unixSeconds = 1'740'000'000)
    {
        const QString id = newId();
        // The voucher goes in before its line, which refers to it by id. The default date falls on
        // 19 February 2025 in UTC, before march7.
        execute(db,
                u"INSERT INTO vouchers (id, voucher_number, type, status, contact_id, voucher_date) "
                u"VALUES (?, ?, ?, ?, ?, ?)"_qs,
                {id, u"V-"_qs + id.left(4), type, status, contactId, unixSeconds});
        execute(db,
                u"INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit, credit) "
                u"VALUES (?, ?, ?, 'x', ?, ?)"_qs,
                {newId(), id, accountId, debit, credit});
        return id;
    }

    void answerStore(int status, const QByteArray &body)
    {
        server.server().script(ScriptedReply::raw(storePath, status, body));
    }

    // Empty when no row has the id. There is no condition on deleted_at, so a payment marked
    // deleted is found too.
    std::optional<SqlRow> payment(const QString &id)
    {
        return await(db.run([id](SqlConnection &c) {
            return c.selectFirst(u"SELECT * FROM supplier_payments WHERE id = ?"_qs, {id});
        }));
    }
    std::vector<SyncQueueData> queue()
    {
        return await(db.run([](SqlConnection &c) { return c.select<SyncQueueTable>({}, {}, QStringLiteral("id")); }));
    }
    // The invoice must exist, as the first row is read directly.
    std::pair<double, QString> invoiceState(const QString &id)
    {
        const SqlRows rows =
            await(db.rawSelect(u"SELECT paid_amount, status FROM purchase_invoices WHERE id = ?"_qs, {id}));
        return {rows.at(0).real(u"paid_amount"), rows.at(0).text(u"status")};
    }
};

// Payments of three suppliers and a customer, each named by what sets it apart.
struct SupplierPaymentRows
{
    SupplierPaymentShop shop;
    QString nile = shop.supplier;
    QString delta = shop.contact(u"32"_qs, u"Delta Supply"_qs);
    QString cairo = shop.contact(u"33"_qs, u"Cairo Delta Foods"_qs);
    // Shares the word Delta with two suppliers but is stored as a customer, and none of the
    // payments below belong to it.
    QString customer = [this] {
        const QString id = SupplierPaymentShop::newId();
        execute(shop.db, u"INSERT INTO contacts (id, name, is_customer) VALUES (?, 'Delta Cafe', 1)"_qs, {id});
        return id;
    }();
    // Local midnight, from which payment times are counted: 86'399 seconds is 23:59:59 and 86'400
    // is the next midnight.
    DateTime day = DateTime::parseLocal(u"2026-03-05 00:00:00"_qs);

    // Inserts the row directly, not through the repository, so nothing is queued for sync here. A
    // deleted row gets 1 in deleted_at, the others NULL.
    void add(const QString &id, const QString &supplier, double amount, const QString &method, qint64 secondsIntoDay,
             std::optional<QString> number = {}, std::optional<QString> cheque = {},
             std::optional<QString> invoice = {}, bool synced = false, bool deleted = false)
    {
        execute(shop.db,
                u"INSERT INTO supplier_payments (id, payment_number, supplier_id, purchase_invoice_id, "
                u"payment_account_id, amount, payment_method, check_number, payment_date, synced, deleted_at) "
                u"VALUES (?, ?, ?, ?, 'acc', ?, ?, ?, ?, ?, ?)"_qs,
                {id, SupplierPaymentShop::orNull(number), supplier, SupplierPaymentShop::orNull(invoice), amount,
                 method, SupplierPaymentShop::orNull(cheque), day.toUnixSeconds() + secondsIntoDay, qint64(synced),
                 deleted ? SqlValue(qint64(1)) : SqlValue()});
    }

    SupplierPaymentRows()
    {
        // The filter cases depend on these values. PAY-00 is in the payment number of cash100 but
        // in the cheque number of cheque50, lastSecond and nextDay lie one second apart across
        // midnight, and reversed has the largest amount, so it would head a highest-first list if
        // deleted rows got through.
        add(u"cash100"_qs, nile, 100, u"cash"_qs, 100, u"PAY-0012"_qs);
        add(u"cheque50"_qs, delta, 50, u"check"_qs, 200, {}, u"pay-00x"_qs, {}, true);
        add(u"bank200"_qs, cairo, 200, u"bank"_qs, 300, u"PAY-0200"_qs, {}, u"inv-1"_qs, true);
        add(u"lastSecond"_qs, nile, 120, u"cash"_qs, 86'399, u"PAY-0300"_qs, {}, u"inv-2"_qs);
        add(u"nextDay"_qs, delta, 70, u"cash"_qs, 86'400, u"PAY-0400"_qs);
        add(u"reversed"_qs, nile, 999, u"cash"_qs, 50, u"PAY-0999"_qs, {}, {}, true, true);
    }
};
