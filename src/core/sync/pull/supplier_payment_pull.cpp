/*
 * Pulls supplier payments page by page into supplier_payments, taking over payments already stored
 * here by idempotency key or payment number. One PaymentRun is shared by the callbacks of the
 * declaration: the entry point sets its time, prepare receives it, adjust reads its lookups and
 * leaves the number for claimed to log. A payment is held back while its supplier or account is
 * unknown here, but is written without its invoice or voucher link if those are unknown.
 */
#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/purchase_pull_support.h"
#include "core/sync/pull/purchase_pulls.h"
#include "core/sync/sync_timestamps.h"

#include <QDebug>

#include <memory>

namespace {

using namespace PullFields;
using namespace PurchasePullSupport;

struct PaymentRun : Lookups
{
    // The number of the record being written, for the line that tells a claim by number. Set and
    // read on the database worker, within one record's write.
    QString number;
};

// Used only for the skip message. contact_id wins when present and not null, the same order as in
// the supplier_id field: a null contact_id with supplier_id 7 logs 7.
QString supplierOf(const json &record)
{
    const auto it = record.find("contact_id");
    return asReceived(record, it != record.end() && !it->is_null() ? "contact_id" : "supplier_id");
}

QString accountOf(const json &record)
{
    const auto it = record.find("account_id");
    return asReceived(record, it != record.end() && !it->is_null() ? "account_id" : "payment_account_id");
}

// Called from adjust when an id is empty and from refused, so both cases read alike in the log.
void logSkip(const json &record, const QString &serverId)
{
    qInfo().noquote() << u"syncSupplierPayments: skip "_qs + serverId + u" — FK not yet synced (supplier="_qs +
                             supplierOf(record) + u", account="_qs + accountOf(record) + u')';
}

DocumentPull::Declaration supplierPayments(const std::shared_ptr<PaymentRun> &run, Preferences &preferences)
{
    DocumentPull::Declaration d;
    d.entity = u"supplier_payments"_qs;
    d.mapper = u"syncSupplierPayments"_qs;
    d.words = u"supplier payment"_qs;
    d.endpoint = u"/purchase/payment/list"_qs;
    d.listKey = "payments";
    d.pageSize = 200;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::newestChangeTime;
    d.changeKeys = {"updated_at", "created_at"};
    d.deviceTimeWhenEmpty = true;
    d.table = u"supplier_payments"_qs;
    d.failures = DocumentPull::Failures::catchHttp;
    // run->now is read here, while the declaration is built, so the caller must set it beforehand.
    // insertOnly keeps a later pull from replacing the creation time of a stored payment.
    Field createdAt = date("created_at", {"created_at"}, run->now);
    createdAt.insertOnly = true;
    // A supplier or account not pulled yet holds the payment back, and the cursor with it, so the
    // payment comes again once they are here.
    d.fields = {text("payment_number", {"payment_number"}),
                reference("supplier_id", {"contact_id", "supplier_id"}, &PullIdMaps::contacts, Missing::blockRecord),
                reference("payment_account_id", {"account_id", "payment_account_id"}, &PullIdMaps::accounts,
                          Missing::blockRecord),
                real("amount", {"amount"}),
                text("payment_method", {"payment_method"}, u"cash"_qs),
                text("check_number", {"check_number"}),
                date("payment_date", {"payment_date", "created_at"}, run->now),
                text("notes", {"notes"}),
                text("idempotency_key", {"idempotency_key"}),
                date("deleted_at", {"deleted_at"}),
                createdAt};
    d.claims.idempotencyKey = true;
    d.claims.numberColumn = "payment_number";
    d.claims.numberKeys = {"payment_number", "id"};
    d.reads = {{&PullIdMaps::contacts, u"contacts"_qs}, {&PullIdMaps::accounts, u"accounts"_qs}};
    // The callbacks hold run by shared pointer, so the lookups live at least as long as the
    // declaration.
    d.before = [run](PullContext &ctx) { return prepare(ctx, run, false, true, true); };
    d.adjust = [run](SqlConnection &, const json &record, Row &row) {
        // No supplier or account named at all: nothing to wait for, the payment is left out.
        if (row.text("supplier_id").isEmpty() || row.text("payment_account_id").isEmpty()) {
            logSkip(record, row.text("server_id"));
            return false;
        }
        // Must come before the copy to run->number, which claimed logs.
        numberOrServerId(row, "payment_number");
        run->number = row.text("payment_number");
        // Unlike the supplier and account, an unresolved invoice does not hold the payment back:
        // the column gets an empty value and the record goes on. The voucher below is treated the
        // same way.
        const std::optional<QString> invoice =
            localOf(run->purchaseInvoices, linkServerId(record, "purchase_invoice_id"));
        row.set("purchase_invoice_id", invoice ? SqlValue(*invoice) : SqlValue());
        const std::optional<QString> voucher = localOf(run->vouchers, linkServerId(record, "voucher_id"));
        row.set("voucher_id", voucher ? SqlValue(*voucher) : SqlValue());
        return true;
    };
    d.refused = [](const json &record, const QString &serverId, const QString &) { logSkip(record, serverId); };
    // Any claim that is not by key is logged with run->number, so the message relies on adjust
    // having run for the same record first.
    d.claimed = [run](DocumentPull::Claim how, const QString &, const QString &serverId) {
        if (how == DocumentPull::Claim::idempotencyKey)
            qInfo().noquote() << u"syncSupplierPayments: reclaimed orphan by idempotency_key → server_id="_qs +
                                     serverId;
        else
            qInfo().noquote() << u"syncSupplierPayments: reclaimed orphan payment_number="_qs + run->number +
                                     u" → server_id="_qs + serverId;
    };
    // preferences is captured by reference and must outlive the declaration; it comes from the
    // context the pull runs in.
    d.summary = [&preferences](const EntityPull::Outcome &outcome) {
        // 10 received and 0 written logs both lines; 0 received logs only the second.
        if (outcome.received > 0 && outcome.written == 0)
            qInfo().noquote() << u"DataSync: supplier payments — no rows processed, keeping cursor at "_qs +
                                     SyncTimestamps::get(preferences, u"supplier_payments"_qs).value_or(u"null"_qs) +
                                     u" so FK-blocked items retry on next sync"_qs;
        qInfo().noquote() << u"DataSync: synced "_qs + QString::number(outcome.written) + u'/' +
                                 QString::number(outcome.received) + u" supplier payments (delta="_qs +
                                 (outcome.delta ? u"true"_qs : u"false"_qs) + u')';
    };
    return d;
}

} // namespace

namespace PurchasePulls {

QCoro::Task<EntityPull::Outcome> supplierPayments(PullContext &ctx, PullCursor::Clock clock)
{
    auto run = std::make_shared<PaymentRun>();
    run->now = DateTime::now().toUnixSeconds();
    // The leading :: picks the builder in the unnamed namespace; without it the name would mean
    // this coroutine. The declaration is a local here, so it lives until the await is done.
    const DocumentPull::Declaration declaration = ::supplierPayments(run, ctx.preferences);
    QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, declaration, std::move(clock));
    co_return co_await pulling;
}

} // namespace PurchasePulls
