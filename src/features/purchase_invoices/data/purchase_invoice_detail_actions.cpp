/*
 * Loads a stored purchase invoice with its display names, has an approval accepted by the server
 * before the local status changes, and refreshes purchase invoices from the server. Database reads
 * run as one callback on the connection and hand back plain values. The single-invoice requests go
 * through DirectPost with the scope's client and limit, and an answer that is not accepted becomes
 * an exception carrying the text of invoiceRequestFailure. The scope is held by reference, so it
 * must outlive a running task.
 */
#include "features/purchase_invoices/data/purchase_invoice_detail_actions.h"

#include "contacts_table.h"
#include "core/api/http_request.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/direct_post.h"
#include "core/sync/pull/pull_query.h"
#include "features/purchase_invoices/data/purchase_invoice_records.h"
#include "product_variants_table.h"
#include "products_table.h"

#include <nlohmann/json.hpp>

namespace {

// Why a request was not accepted, in the words a user can read: the server's message, else the
// status, else the client's failure (a time-out, no connection).
QString invoiceRequestFailure(const DirectPostAnswer &answer)
{
    // A status of 0 or less means there is no HTTP status to show, so the client's own error is
    // the fallback.
    return DirectPost::messageOf(answer,
                                 answer.status > 0 ? u"HTTP "_qs + QString::number(answer.status) : answer.error);
}

// Writes the id as a JSON number when the whole text reads as a 64-bit decimal integer, else as
// the text itself: "42" becomes 42, while "a-7", an empty id or a number too large stays a string.
nlohmann::ordered_json invoiceServerIdValue(const QString &serverId)
{
    bool numeric = false;
    const qint64 number = serverId.toLongLong(&numeric);
    return numeric ? nlohmann::ordered_json(number) : nlohmann::ordered_json(serverId.toStdString());
}

} // namespace

QString PurchaseInvoiceDetailLine::fullName() const
{
    return variantName ? productName + u" — "_qs + *variantName : productName;
}

QCoro::Task<std::optional<PurchaseInvoiceDetail>> PurchaseInvoiceDetailActions::read(QString invoiceId)
{
    auto reading = m_scope.appDatabase().run([invoiceId](SqlConnection &c) -> std::optional<PurchaseInvoiceDetail> {
        std::optional<PurchaseInvoice> invoice = c.selectSingle<PurchaseInvoicesTable>(u"id = ?"_qs, {invoiceId});
        if (!invoice)
            return std::nullopt;
        PurchaseInvoiceDetail detail;
        detail.invoice = std::move(*invoice);
        // An invoice without a supplier, or whose contact is gone, is still returned, with
        // supplierName left empty.
        if (detail.invoice.supplierId)
            if (std::optional<Contact> supplier =
                    c.selectSingle<ContactsTable>(u"id = ?"_qs, {*detail.invoice.supplierId}))
                detail.supplierName = supplier->name;
        // SQLite promises no order unless asked for one; sorting by rowid keeps the lines in a
        // steady order from one read to the next.
        for (PurchaseInvoiceItem &item :
             c.select<PurchaseInvoiceItemsTable>(u"purchase_invoice_id = ?"_qs, {invoiceId}, u"rowid"_qs)) {
            PurchaseInvoiceDetailLine line;
            // A product or variant gone from the catalogue does not fail its line.
            const std::optional<Product> product = c.selectSingle<ProductsTable>(u"id = ?"_qs, {item.productId});
            line.productName = product ? product->name : item.productId;
            if (item.variantId && !item.variantId->isEmpty())
                if (std::optional<ProductVariant> variant =
                        c.selectSingle<ProductVariantsTable>(u"id = ?"_qs, {*item.variantId}))
                    line.variantName = variant->name;
            // Moved only now, because the lookups above still read the item's product and variant
            // ids.
            line.item = std::move(item);
            detail.lines.push_back(std::move(line));
        }
        return detail;
    });
    co_return co_await reading;
}

QCoro::Task<bool> PurchaseInvoiceDetailActions::hasLines(QString invoiceId)
{
    // Stops at the first matching row instead of loading the lines. An unknown invoice simply
    // gives false.
    auto reading = m_scope.appDatabase().run([invoiceId](SqlConnection &c) {
        return c
            .selectFirst(u"SELECT 1 FROM purchase_invoice_items WHERE purchase_invoice_id = ? LIMIT 1"_qs, {invoiceId})
            .has_value();
    });
    co_return co_await reading;
}

// The two ids must belong to the same invoice: the server id goes into the request, the local id
// picks the row to update, and nothing here compares them. The row is written only after the
// server has accepted, so a refusal leaves it as it was.
QCoro::Task<void> PurchaseInvoiceDetailActions::approve(QString invoiceId, QString serverId)
{
    auto posting = DirectPost::send(m_scope.tenantHttpClient(),
                                    HttpRequest::post(approvePath, {{"id", invoiceServerIdValue(serverId)}}),
                                    m_scope.directPostLimit());
    const DirectPostAnswer answer = co_await posting;
    if (!answer.accepted)
        throw PurchaseInvoiceApprovalFailure(invoiceRequestFailure(answer));
    PurchaseInvoicesCompanion approved;
    approved.status = PurchaseInvoiceStatus::approved;
    auto storing = m_scope.appDatabase().update(approved, u"id = ?"_qs, {invoiceId});
    co_await storing;
}

QCoro::Task<void> PurchaseInvoiceDetailActions::refresh(QString invoiceId)
{
    auto reading = m_scope.appDatabase().run([invoiceId](SqlConnection &c) -> std::optional<QString> {
        const std::optional<PurchaseInvoice> invoice = c.selectSingle<PurchaseInvoicesTable>(u"id = ?"_qs, {invoiceId});
        // An unknown invoice, or one with no server id yet, skips the request but not the pull
        // below.
        if (!invoice || !invoice->serverId || invoice->serverId->isEmpty())
            return std::nullopt;
        return invoice->serverId;
    });
    const std::optional<QString> serverId = co_await reading;
    if (serverId) {
        auto asking = DirectPost::send(m_scope.tenantHttpClient(),
                                       HttpRequest::get(PullQuery::path(detailsPath, {{u"id"_qs, *serverId}})),
                                       m_scope.directPostLimit());
        const DirectPostAnswer answer = co_await asking;
        if (!answer.accepted)
            throw std::runtime_error(invoiceRequestFailure(answer).toStdString());
    }
    // The local shared_ptr keeps the sync service alive while this coroutine is suspended in the
    // pull.
    const std::shared_ptr<DataSyncService> pull = m_scope.dataSyncService();
    auto pulling = pull->syncEntityReportingFailures(u"purchase_invoices"_qs);
    co_await pulling;
}
