#pragma once

#include "core/db/date_time.h"
#include "features/purchase_invoices/data/purchase_invoice_records.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class AppScope;

// The supplier's invoice, on its two roads (a scope service:
// scope.service<PurchaseInvoiceService>()).
//
// From a purchase order: the summary says what can be invoiced now; creation raises the stock,
// adds to the order lines' invoiced quantities, moves the order to "partial" or "received" and
// queues the invoice (and, for the order, the request to mark it received) in one transaction.
// No invoice row is written on the device: the server's invoice comes back with the pull.
//
// Direct: the invoice takes a number from the offline pool first (without one nothing is
// written); then the stock, the invoice with its lines and its queue row commit in one
// transaction.
//
// Refusals throw PurchaseInvoiceException and write nothing; other errors (the database's, the
// number pool's) pass through unchanged.
class PurchaseInvoiceService
{
public:
    explicit PurchaseInvoiceService(AppScope &scope);

    // Reads only. Refuses an unknown order, an order without lines, a negative unit price on a
    // line with something to invoice, and an order with nothing left to invoice.
    QCoro::Task<PurchaseInvoiceSummary> getInvoiceSummary(QString purchaseOrderId);
    // The new invoice's local id (the entity id of its queued store request). The paid amount is
    // clamped to 0 … the summary's total.
    QCoro::Task<QString> createFromPurchaseOrder(QString purchaseOrderId, double paidAmount);
    // The new invoice's local id. paymentMethod is sent as given ("cash", "bank" or "credit");
    // notes none or empty are left out.
    QCoro::Task<QString> createDirectInvoice(std::vector<PurchaseInvoiceLineItem> items, QString supplierId,
                                             std::optional<QString> notes, QString paymentMethod, double paidAmount);

    // The clock the direct road's invoice date and the stock's updated_at read; tests set it.
    void setClock(std::function<DateTime()> now) { m_now = std::move(now); }

private:
    // Refuses with the road's own words when the default inventory or accounts-payable account
    // is missing; nothing is posted to them here (the server books the invoice).
    QCoro::Task<void> requireDefaultAccounts(const char *inventoryMissing, const char *payableMissing);

    AppScope &m_scope;
    std::function<DateTime()> m_now;
};
