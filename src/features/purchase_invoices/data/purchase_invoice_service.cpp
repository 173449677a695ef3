#include "features/purchase_invoices/data/purchase_invoice_service.h"

// Placeholder bodies until the service's own land: every call refuses.

PurchaseInvoiceService::PurchaseInvoiceService(AppScope &scope) : m_scope(scope), m_now(&DateTime::now) {}

QCoro::Task<PurchaseInvoiceSummary> PurchaseInvoiceService::getInvoiceSummary(QString)
{
    throw PurchaseInvoiceException(QStringLiteral("Purchase Order not found"));
    co_return {};
}

QCoro::Task<QString> PurchaseInvoiceService::createFromPurchaseOrder(QString, double)
{
    throw PurchaseInvoiceException(QStringLiteral("Purchase Order not found"));
    co_return {};
}

QCoro::Task<QString> PurchaseInvoiceService::createDirectInvoice(std::vector<PurchaseInvoiceLineItem>, QString,
                                                                 std::optional<QString>, QString, double)
{
    throw PurchaseInvoiceException(QStringLiteral("Invoice must have at least one item"));
    co_return {};
}
