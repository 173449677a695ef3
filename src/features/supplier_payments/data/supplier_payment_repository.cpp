/*
 * Stores supplier payments in the local database, sends them to the server and moves the paid
 * amount of a linked invoice along with them. A new payment, its queue entry and its request body
 * are built in one callback for DirectPost; an accepted answer then fills in the server's id,
 * number and voucher and raises the invoice. A reversal runs the other way round: the server is
 * asked first, and the local row and invoice change only after it agrees. The synced and server_id
 * columns decide whether a payment can be dropped with deleteUnsent or has to go through
 * reversePayment.
 */
#include "features/supplier_payments/data/supplier_payment_repository.h"

#include "core/api/http_client.h"
#include "core/api/http_error.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/schema_migrator.h"
#include "core/db/sql_connection.h"
#include "core/sync/direct_post.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/server_id_write_back.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/new_uuid.h"
#include "features/accounts/data/account_repository.h"
#include "features/supplier_payments/data/supplier_dues_repository.h"
#include "purchase_invoices_table.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <cmath>

using json = nlohmann::ordered_json;

namespace {

const QString kPaymentLog = QStringLiteral("SupplierPaymentRepository: ");
const QString kPaymentStoreEndpoint = QStringLiteral("/purchase/payment/store");
const QString kReverseEndpoint = QStringLiteral("/purchase/payment/reverse");
const QString kPaymentsTable = QStringLiteral("supplier_payments");
// A payment goes before the queue's other changes.
constexpr int kStorePriority = 0;
// Paid to within a cent counts as paid.
constexpr double kPaidWithin = 0.01;

// The integer server id of a local id: the id itself when it is a whole number; else the row's
// server_id when that is one. Nothing when the row is missing or its server id is none or text.
std::optional<qint64> resolvedServerId(SqlConnection &c, const QString &table, const QString &localId)
{
    bool whole = false;
    // The flag turns true only when the entire text is a number: "57" gives 57 without a query,
    // while a UUID goes on to the lookup.
    const qint64 direct = localId.toLongLong(&whole);
    if (whole)
        return direct;
    try {
        // The table name is spliced in because SQL cannot bind an identifier; callers here pass
        // fixed literals, and the id itself is bound.
        const std::optional<SqlRow> row =
            c.selectFirst(u"SELECT server_id FROM "_qs + table + u" WHERE id = ?"_qs, {localId});
        if (!row)
            return std::nullopt;
        // The call sets the flag again, so from here it speaks of the server id: "812" gives 812,
        // while an empty text or a UUID gives nothing.
        const qint64 serverId = row->text(u"server_id").toLongLong(&whole);
        return whole ? std::optional<qint64>(serverId) : std::nullopt;
    } catch (...) {
        // A failed read counts as unresolved. idJson then sends the local id, and the payment
        // being written is not lost over a lookup.
        return std::nullopt;
    }
}

// A record named in the body: its server id as an integer, else its local id as text.
json idJson(SqlConnection &c, const QString &table, const QString &localId)
{
    const std::optional<qint64> serverId = resolvedServerId(c, table, localId);
    return serverId ? json(*serverId) : json(localId.toStdString());
}

// 2025-03-07, from the date's local fields.
QString bodyDate(const DateTime &date)
{
    // fromMSecsSinceEpoch yields local time, so a payment made at 00:30 on the 7th keeps the 7th
    // even where UTC still has the 6th.
    const QDate day = QDateTime::fromMSecsSinceEpoch(date.toMSecs()).date();
    return QString::number(day.year()) + u'-' + QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0')) + u'-' +
           QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0'));
}

// One payment's values, copied into the write callback and the accepted callback, so the row, the
// queue entry, the posted body and the later update agree on id and key.
struct NewPayment
{
    QString id;
    // Written to the row, the body and the queue entry alike; the direct post and a later push
    // must carry the same key to count as one payment.
    QString key;
    QString supplierId;
    // Never holds an empty text: recordPayment turns that into nothing, so the column becomes NULL
    // and the list's link filter can test for NULL.
    std::optional<QString> invoiceId;
    QString accountId;
    double amount = 0;
    QString method;
    std::optional<QString> checkNumber;
    DateTime paymentDate;
    std::optional<QString> notes;
    // Unix seconds, like the payment date once insertPayment has converted it.
    qint64 createdAt = 0;
};

bool given(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Builds the request from the same values as the row, but with server ids where they are known.
// Optional members are left out when absent or empty, not sent as null.
json storeBody(SqlConnection &c, const NewPayment &p)
{
    json body = json::object();
    body["supplier_id"] = idJson(c, u"contacts"_qs, p.supplierId);
    body["amount"] = p.amount;
    body["account_id"] = idJson(c, u"accounts"_qs, p.accountId);
    body["payment_method"] = p.method.toStdString();
    body["payment_date"] = bodyDate(p.paymentDate).toStdString();
    body["idempotency_key"] = p.key.toStdString();
    if (given(p.invoiceId))
        body["purchase_invoice_id"] = idJson(c, u"purchase_invoices"_qs, *p.invoiceId);
    if (given(p.notes))
        body["notes"] = p.notes->toStdString();
    if (given(p.checkNumber))
        body["check_number"] = p.checkNumber->toStdString();
    return body;
}

// Writes the row as unsent. The server's id, number and voucher are not in the column list;
// storeAccepted fills them in.
void insertPayment(SqlConnection &c, const NewPayment &p)
{
    // Only a missing value becomes NULL. An empty note is kept as empty text in the row, although
    // storeBody leaves it out of the request.
    const auto orNull = [](const std::optional<QString> &text) { return text ? SqlValue(*text) : SqlValue(); };
    // Twelve columns take eleven parameters, since synced is the literal 0 between the key and
    // created_at. Keep the list below in column order.
    c.execute(u"INSERT INTO supplier_payments (id, supplier_id, purchase_invoice_id, payment_account_id, amount, "
              "payment_method, check_number, payment_date, notes, idempotency_key, synced, created_at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"_qs,
              {p.id, p.supplierId, orNull(p.invoiceId), p.accountId, p.amount, p.method, orNull(p.checkNumber),
               p.paymentDate.toUnixSeconds(), orNull(p.notes), p.key, p.createdAt});
    // The insert is raw SQL, so the changed table is named by hand.
    c.markTablesChanged({kPaymentsTable});
}

// The member of a reply holding the stored payment: "payment", else "data", else the body.
const json &paymentObject(const json &body)
{
    // The first key present wins, whatever its value; memberText copes with one that is null or no
    // object. The returned reference points into the body and must not outlive it.
    for (const char *key : {"payment", "data"}) {
        const auto it = body.find(key);
        if (it != body.end())
            return *it;
    }
    return body;
}

// A missing member, a null one and an object that is no object all give nothing, which
// storeAccepted writes as NULL.
std::optional<QString> memberText(const json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return ServerIdWriteBack::serverIdText(*it);
}

// An invoice's paid amount moved by delta, and the status that follows from it; nothing when the
// invoice is not on the device. A failure is the payment's no longer: it is left out, in its
// own savepoint, so the payment's own change still commits.
void movePaidAmount(SqlConnection &c, const QString &invoiceId, double delta)
{
    try {
        c.transaction([&] {
            const std::optional<PurchaseInvoice> invoice =
                c.selectSingle<PurchaseInvoicesTable>(u"id = ?"_qs, {invoiceId});
            if (!invoice)
                return;
            PurchaseInvoicesCompanion change;
            // storeAccepted passes a positive delta and reversePayment a negative one. The
            // directions differ: growth has no upper cap, while a reduction stops at 0 and can
            // take the invoice back to approved.
            if (delta >= 0) {
                const double paid = invoice->paidAmount + delta;
                change.paidAmount = paid;
                // With a total of 100 and 60 paid, a payment of 39.995 gives 99.995, which is
                // within a cent and counts as paid; a payment of 20 gives 80 and partial_paid.
                if (invoice->total <= paid + kPaidWithin)
                    change.status = u"paid"_qs;
                else if (paid > 0)
                    change.status = u"partial_paid"_qs;
            } else {
                // Stops at zero: 30 paid less 50 gives 0, not -20, and the status becomes
                // approved. 100 paid less 40 gives 60 and partial_paid.
                const double paid = std::max(0.0, invoice->paidAmount + delta);
                change.paidAmount = paid;
                // The test above zero comes first because an invoice with a total of 0 would
                // otherwise still count as paid once nothing is paid on it.
                if (paid > 0 && paid >= invoice->total - kPaidWithin)
                    change.status = u"paid"_qs;
                else if (paid > 0)
                    change.status = u"partial_paid"_qs;
                else
                    change.status = u"approved"_qs;
            }
            c.update(change, u"id = ?"_qs, {invoiceId});
        });
    } catch (...) {
        qWarning().noquote() << kPaymentLog + u"invoice not updated: "_qs + invoiceId;
    }
}

// What a stored payment writes: its server id, number and voucher, synced, and its invoice's
// paid amount. A body that is no object names nothing: the push sends the payment again under
// its key and the write-back takes the server's answer then.
DirectPost::Store storeAccepted(const NewPayment &p, const DirectPostAnswer &answer)
{
    if (!answer.body.is_object()) {
        qWarning().noquote() << kPaymentLog + u"stored without a readable reply, left queued"_qs;
        return {};
    }
    // This refers into the answer's body, so the texts are copied out below; the returned callback
    // captures those copies and not the answer.
    const json &payment = paymentObject(answer.body);
    const std::optional<QString> serverId = memberText(payment, "id");
    const std::optional<QString> number = memberText(payment, "payment_number");
    std::optional<QString> voucherId = memberText(payment, "voucher_id");
    // A null voucher_id counts as missing too, so the second key is tried in both cases.
    if (!voucherId)
        voucherId = memberText(payment, "transection_id");
    return [p, serverId, number, voucherId](SqlConnection &c) {
        const auto orNull = [](const std::optional<QString> &text) { return text ? SqlValue(*text) : SqlValue(); };
        c.execute(u"UPDATE supplier_payments SET server_id = ?, payment_number = ?, voucher_id = ?, synced = 1 "
                  "WHERE id = ?"_qs,
                  {orNull(serverId), orNull(number), orNull(voucherId), p.id});
        c.markTablesChanged({kPaymentsTable});
        // The amount leaves getUnsentAmount, through synced = 1, in the same callback that adds it
        // to the invoice. With 20 paid and this payment of 50, the unsent sum falls by 50 and the
        // paid amount becomes 70.
        if (given(p.invoiceId))
            movePaidAmount(c, *p.invoiceId, p.amount);
    };
}

} // namespace

// Keeps only a reference, so the scope must outlive the repository and its running tasks.
SupplierPaymentRepository::SupplierPaymentRepository(AppScope &scope) : m_scope(scope) {}

// Runs first in the callbacks that may meet a database without the table. If creation fails, the
// statement that follows reports the missing table itself.
void SupplierPaymentRepository::ensureTable(SqlConnection &c)
{
    try {
        c.execute(SchemaMigrator::supplierPaymentsTableSql());
    } catch (const std::exception &e) {
        qWarning().noquote() << u"SupplierPaymentRepository._ensureTable: "_qs + QString::fromUtf8(e.what());
    }
}

QCoro::Task<QString> SupplierPaymentRepository::recordPayment(
    QString supplierId, QString paymentAccountId, double amount, DateTime paymentDate, QString paymentMethod,
    std::optional<QString> purchaseInvoiceId, std::optional<QString> notes, std::optional<QString> checkNumber)
{
    // NaN is no amount either: it fails the comparison.
    if (!(amount > 0) || !std::isfinite(amount))
        throw SupplierPaymentException(u"Amount must be greater than zero"_qs);
    // Only the exact text "check" demands a number, and an empty number counts as none. Like the
    // other refusals here, the exception reaches the caller when the task is awaited.
    if (paymentMethod == u"check" && !given(checkNumber))
        throw SupplierPaymentException(u"Check number is required for check payments"_qs);

    AppDatabase &db = m_scope.appDatabase();
    if (supplierId.isEmpty()) {
        // The order by rowid makes the choice repeatable: with several system suppliers, the
        // lowest rowid is taken each time.
        auto finding = db.run([](SqlConnection &c) {
            ensureTable(c);
            const std::optional<SqlRow> row =
                c.selectFirst(u"SELECT id FROM contacts WHERE is_system = 1 AND is_supplier = 1 ORDER BY rowid"_qs);
            return row ? std::optional<QString>(row->text(u"id")) : std::nullopt;
        });
        const std::optional<QString> cashSupplier = co_await finding;
        if (!cashSupplier)
            throw SupplierPaymentException(u"المورد النقدي غير متوفر — يرجى تنفيذ مزامنة كاملة أولاً"_qs);
        // Replaced before the payment is filled in, so the row and the request both name the cash
        // supplier.
        supplierId = *cashSupplier;
    }

    NewPayment p;
    // Two separate UUIDs: id names the row on this device and in the queue, key marks the request
    // for the server.
    p.id = newUuid();
    p.key = newUuid();
    p.supplierId = supplierId;
    p.invoiceId = given(purchaseInvoiceId) ? purchaseInvoiceId : std::nullopt;
    p.accountId = paymentAccountId;
    p.amount = amount;
    p.method = paymentMethod;
    p.checkNumber = checkNumber;
    p.paymentDate = paymentDate;
    p.notes = notes;
    p.createdAt = DateTime::now().toUnixSeconds();

    // The payment and its store request commit together, so a payment is never written without
    // being sent. The post is tried whatever the records' server ids: the server is the one to
    // say; a refusal leaves the request to the push, which resolves the local ids first.
    auto writing = [p](SqlConnection &c) -> DirectPost::Change {
        // The table has to exist before the insert, as this may be the first payment on the
        // device.
        ensureTable(c);
        insertPayment(c, p);
        json body = storeBody(c, p);
        // The entity type and id given here are what latestSendAttempt, retrySending and
        // deleteUnsent search the queue for; change them together. The body is dumped into the
        // entry before it is moved into the result below.
        QueuedChange change(kPaymentStoreEndpoint, p.id, u"supplier_payment"_qs, u"POST"_qs, u"create"_qs,
                            QString::fromStdString(body.dump()), kStorePriority, p.key);
        return {std::move(change), true, std::move(body)};
    };
    DirectPost::Answers answers;
    answers.component = kPaymentLog;
    // Captures the payment by value because it runs only once the server has answered.
    answers.accepted = [p](const DirectPostAnswer &answer) { return storeAccepted(p, answer); };
    auto posting = DirectPost::postOrQueue(m_scope, std::move(writing), std::move(answers));
    const DirectPost::Outcome outcome = co_await posting;
    // The outcome affects nothing but the log. The caller gets the id even when the post failed,
    // and can follow the sending through latestSendAttempt.
    if (outcome.road != DirectPost::Road::completed && outcome.road != DirectPost::Road::queued)
        qWarning().noquote() << kPaymentLog + u"direct push failed ("_qs + QString::number(outcome.answer.status) +
                                    u"): "_qs + outcome.answer.error;
    co_return p.id;
}

// Takes its arguments in another order than recordPayment, and its checks are those of
// recordPayment. Without an invoice, no paid amount moves when the server accepts it.
QCoro::Task<QString> SupplierPaymentRepository::createPayment(DateTime paymentDate, std::optional<QString> notes,
                                                              QString paymentAccountId, QString supplierId,
                                                              double amount)
{
    auto recording = recordPayment(std::move(supplierId), std::move(paymentAccountId), amount, paymentDate, u"cash"_qs,
                                   std::nullopt, std::move(notes));
    co_return co_await recording;
}

// Works in three steps: read the row, ask the server, mark the row. No database transaction stays
// open during the network wait, so amount and invoice are read beforehand and carried over.
QCoro::Task<void> SupplierPaymentRepository::reversePayment(QString paymentId)
{
    AppDatabase &db = m_scope.appDatabase();
    auto reading = db.run([paymentId](SqlConnection &c) {
        ensureTable(c);
        return c.selectFirst(u"SELECT server_id, amount, purchase_invoice_id FROM supplier_payments WHERE id = ?"_qs,
                             {paymentId});
    });
    const std::optional<SqlRow> row = co_await reading;
    if (!row)
        throw SupplierPaymentException(u"Payment not found"_qs);
    const QString serverId = row->text(u"server_id");
    // The server id decides here, not the synced flag, because the request names the payment by
    // that id.
    if (serverId.isEmpty())
        throw SupplierPaymentException(u"Unsynced payment — use the pending-payment sheet to delete it."_qs);
    const double amount = row->real(u"amount");
    const QString invoiceId = row->text(u"purchase_invoice_id");

    HttpRequest request = HttpRequest::post(kReverseEndpoint, json{{"id", PayloadResolver::serverIdJson(serverId)}});
    request.setHeader("Idempotency-Key", newUuid().toUtf8());
    // Held in a local so the client lives until the awaited reply is in.
    std::shared_ptr<HttpClient> client = m_scope.tenantHttpClient();
    // Declared outside the try for the check after it; 0 means that no status was received and is
    // refused there.
    int status = 0;
    try {
        auto posting = client->send(std::move(request));
        const HttpResponse response = co_await posting;
        status = response.status;
    } catch (const HttpError &error) {
        // Empty when no response arrived at all; the log then shows no body and the general
        // message below is thrown.
        const std::optional<HttpResponse> &reply = error.response();
        const QString bodyText = reply ? QString::fromUtf8(reply->body) : QString();
        qWarning().noquote() << u"reversePayment: "_qs + QString::number(error.statusCode()) + u' ' + bodyText;
        const std::optional<json> body = reply ? reply->json() : std::nullopt;
        if (body && body->is_object()) {
            // The server's own words are passed on only when they are text: {"message": "Already
            // reversed"} shows "Already reversed", while a list or a missing member falls through
            // to the general message.
            const auto message = body->find("message");
            if (message != body->end() && message->is_string())
                throw SupplierPaymentException(QString::fromStdString(message->get<std::string>()));
        }
        throw SupplierPaymentException(u"Network error during reversal"_qs);
    }
    // Covers statuses that come back without an exception: 200 and 204 pass, 302 and 0 are
    // refused.
    if (status <= 0 || status >= 300)
        throw SupplierPaymentException(u"Server rejected reversal ("_qs + QString::number(status) + u')');

    auto marking = db.transaction([paymentId, invoiceId, amount](SqlConnection &c) {
        // In SQL, NULL joined to a text is NULL, so COALESCE is what lets a payment without notes
        // get the mark. "rent" becomes "rent [REVERSED]". The row stays, and deleted_at takes it
        // out of the list.
        c.execute(u"UPDATE supplier_payments SET deleted_at = strftime('%s','now'), "
                  "notes = COALESCE(notes, '') || ' [REVERSED]' WHERE id = ?"_qs,
                  {paymentId});
        c.markTablesChanged({kPaymentsTable});
        // The negative amount takes the reducing branch of movePaidAmount; a payment without an
        // invoice has nothing to move.
        if (!invoiceId.isEmpty())
            movePaidAmount(c, invoiceId, -amount);
    });
    co_await marking;
}

QCoro::Task<double> SupplierPaymentRepository::getSupplierBalance(QString supplierId)
{
    auto finding = m_scope.service<AccountRepository>().getDefaultAccount(u"accounts_payable"_qs);
    const std::optional<Account> payable = co_await finding;
    if (!payable)
        co_return 0.0;
    // The parameters must follow the order of the placeholders in supplierPayableLines(), which
    // also has to supply the alias vi. Credits of 500 and debits of 200 give 300; a supplier paid
    // too much gives a negative balance.
    auto summing = m_scope.appDatabase().rawSelect(
        u"SELECT COALESCE(SUM(vi.credit), 0) - COALESCE(SUM(vi.debit), 0) AS balance "_qs +
            SupplierDuesRepository::supplierPayableLines(),
        {supplierId, payable->id});
    const SqlRows rows = co_await summing;
    co_return rows.empty() ? 0.0 : rows.front().real(u"balance");
}

// Sums what storeAccepted has not yet moved to the invoice: unsent payments of 30 and 20 beside a
// synced one of 70 give 50.
QCoro::Task<double> SupplierPaymentRepository::getUnsentAmount(QString purchaseInvoiceId)
{
    auto summing = m_scope.appDatabase().run([purchaseInvoiceId](SqlConnection &c) {
        ensureTable(c);
        const std::optional<SqlRow> row =
            c.selectFirst(u"SELECT COALESCE(SUM(amount), 0) AS unsent FROM supplier_payments "
                          "WHERE purchase_invoice_id = ? AND synced = 0 AND deleted_at IS NULL"_qs,
                          {purchaseInvoiceId});
        return row ? row->real(u"unsent") : 0.0;
    });
    co_return co_await summing;
}

QCoro::Task<std::optional<SyncQueueData>> SupplierPaymentRepository::latestSendAttempt(QString paymentId)
{
    auto reading = m_scope.appDatabase().run([paymentId](SqlConnection &c) -> std::optional<SyncQueueData> {
        // The id breaks ties between entries created at the same moment, and the limit of 1 keeps
        // the newest.
        std::vector<SyncQueueData> rows = c.select<SyncQueueTable>(
            u"entity_type = 'supplier_payment' AND entity_id = ?"_qs, {paymentId}, u"created_at DESC, id DESC"_qs, 1);
        if (rows.empty())
            return std::nullopt;
        return std::move(rows.front());
    });
    co_return co_await reading;
}

// Only changes queue rows and sends nothing itself. A payment with no matching entry is left as it
// is, without an error.
QCoro::Task<void> SupplierPaymentRepository::retrySending(QString paymentId)
{
    auto writing = m_scope.appDatabase().transaction([paymentId](SqlConnection &c) {
        SyncQueueCompanion again;
        again.status = SyncQueueDao::pending;
        again.retryCount = 0;
        // Assigned as an explicit empty value to clear the old error; a field left unset would not
        // be part of the change.
        again.errorMessage = std::optional<QString>();
        c.update(again, u"entity_type = 'supplier_payment' AND entity_id = ? AND status <> ?"_qs,
                 {paymentId, SyncQueueDao::inProgress});
    });
    co_await writing;
}

// The checks and the deletion share one transaction, so the state that was checked is the state
// that gets changed. The refusals come before the payment or the queue is touched.
QCoro::Task<void> SupplierPaymentRepository::deleteUnsent(QString paymentId)
{
    auto writing = m_scope.appDatabase().transaction([paymentId](SqlConnection &c) {
        ensureTable(c);
        const std::optional<SqlRow> payment =
            c.selectFirst(u"SELECT server_id, synced FROM supplier_payments WHERE id = ?"_qs, {paymentId});
        if (!payment)
            throw SupplierPaymentException(u"Payment not found"_qs);
        // Either sign is enough: the synced flag or a server id means the server has the payment.
        if (payment->integer(u"synced") != 0 || !payment->text(u"server_id").isEmpty())
            throw SupplierPaymentException(u"The server holds this payment; reverse it instead."_qs);
        // The post running now would store it on the server while the device forgot it.
        if (c.selectFirst(u"SELECT 1 FROM sync_queue WHERE entity_type = 'supplier_payment' AND entity_id = ? AND "
                          "status = ?"_qs,
                          {paymentId, SyncQueueDao::inProgress}))
            throw SupplierPaymentException(u"Payment is being sent to the server; try again in a moment"_qs);
        // The row is kept and only marked. The invoice needs no correction, since its paid amount
        // rises only when the server accepts a payment.
        c.execute(u"UPDATE supplier_payments SET deleted_at = strftime('%s','now') WHERE id = ?"_qs, {paymentId});
        c.markTablesChanged({kPaymentsTable});
        // Without this the push would still send a payment the device has dropped.
        c.deleteWhere<SyncQueueTable>(u"entity_type = 'supplier_payment' AND entity_id = ?"_qs, {paymentId});
    });
    co_await writing;
}
