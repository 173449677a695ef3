/*
 * Gives the voucher tests one object that holds the whole round trip, from the repository through
 * the local database and sync queue to the server's store. A test creates a voucher through the
 * repository, calls push() when the queue should be sent, then compares what the database, the
 * queue and the server hold. The helpers read those places afresh on each call, so a value taken
 * before a push has to be read again after it. Members depend on those declared above them: the
 * account fields insert rows while the object is still being built.
 */
#pragma once

#include "features/vouchers/data/voucher_repository.h"

#include "db_probe.h"
#include "loopback_server.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"
#include "sync_queue_table.h"

#include <QUuid>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// A shop signed in to the loopback server with a few accounts of its own, and an engine that
// pushes only when asked (its push after an enqueue is an hour away, its waits skipped).
struct VoucherBooks
{
    // Must stay the first member: the server, the repository and the account ids below are
    // initialised from it, and it has to outlive them on destruction.
    TestScope scope;
    LoopbackServer server{scope};
    std::unique_ptr<SyncEngine> engine;
    VoucherRepository &vouchers = scope.appScope().service<VoucherRepository>();

    // Accounts known to the server, by their roles in the tests.
    QString cash = account(u"1110"_qs, u"debit"_qs, u"101"_qs);
    QString bank = account(u"1120"_qs, u"debit"_qs, u"103"_qs);
    QString customer = account(u"1130"_qs, u"debit"_qs, u"102"_qs);
    QString inventory = account(u"1140"_qs, u"debit"_qs, u"104"_qs, 500);
    QString revenue = account(u"4100"_qs, u"credit"_qs, u"105"_qs);
    QString cogs = account(u"5100"_qs, u"debit"_qs, u"106"_qs);

    static inline const QString vouchersPath = u"/api/v1/vouchers"_qs;

    VoucherBooks()
    {
        // The accounts are already in the database here, since member initialisers run before the
        // constructor body.
        server.signInDemo(scope);
        SyncEngine::Timing timing;
        timing.afterEnqueue = std::chrono::hours(1);
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
    }
    // Waits before the members go, while the engine can still finish a report that uses the scope
    // and the server.
    ~VoucherBooks() { idle(); }

    bool idle()
    {
        return waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }
    void push()
    {
        // Awaiting the pass alone is not enough: reports may still be in flight, so the checks
        // that follow a push wait for them too.
        await(engine->pushPending());
        idle();
    }

    // A local account; serverId empty for one the server does not know yet.
    QString account(const QString &code, const QString &nature, const std::optional<QString> &serverId,
                    double balance = 0)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        execute(scope.database(),
                u"INSERT INTO accounts (id, server_id, code, name, type, nature, current_balance, synced) "
                u"VALUES (?, ?, ?, ?, 'asset', ?, ?, 1)"_qs,
                {id, serverId ? SqlValue(*serverId) : SqlValue(), code, u"Account "_qs + code, nature, balance});
        return id;
    }
    QString contact(const std::optional<QString> &serverId)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        execute(scope.database(), u"INSERT INTO contacts (id, server_id, name, is_customer) VALUES (?, ?, ?, 1)"_qs,
                {id, serverId ? SqlValue(*serverId) : SqlValue(), u"Customer"_qs});
        return id;
    }

    static VoucherItemInput line(const QString &accountId, double debit, double credit,
                                 std::optional<QString> description = {}, std::optional<QString> costCenter = {})
    {
        return VoucherItemInput{accountId, u"Account"_qs, debit, credit, std::move(description), std::move(costCenter)};
    }

    Voucher voucher(const QString &id) { return await(vouchers.getById(id)).value(); }
    double balance(const QString &accountId)
    {
        return await(
                   scope.database().rawSelect(u"SELECT current_balance FROM accounts WHERE id = ?"_qs, {accountId}))[0]
            .real(u"current_balance");
    }
    QString storedKey(const QString &voucherId)
    {
        return texts(scope.database(), u"SELECT idempotency_key FROM vouchers WHERE id = ?"_qs, {voucherId}).value(0);
    }
    std::vector<SyncQueueData> queue()
    {
        // Sorted by id; the tests take back() as the row queued last.
        return await(scope.database().run(
            [](SqlConnection &c) { return c.select<SyncQueueTable>({}, {}, QStringLiteral("id")); }));
    }
    qint64 voucherRows()
    {
        // Headers and lines together, so a two-line voucher adds 3 and a leftover of either kind
        // shows.
        return count(scope.database(), u"vouchers"_qs) + count(scope.database(), u"voucher_items"_qs);
    }
    std::vector<nlohmann::ordered_json> onServer() { return server.server().pushStore().records(u"vouchers"_qs); }
    qsizetype posts() { return server.server().requestsTo(vouchersPath).size(); }
};
