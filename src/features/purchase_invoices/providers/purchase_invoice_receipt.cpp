/*
 * Turns a stored purchase invoice into the receipt structure the sales printout uses. Figures are
 * copied as stored, not summed again from the lines, and the supplier fills the customer's place.
 */
#include "features/purchase_invoices/providers/purchase_invoice_receipt.h"

#include "features/purchase_invoices/data/purchase_invoice_detail_actions.h"

// Paid 100 of 100 gives "cash" and 99.99 gives "credit"; a total of 0 with nothing paid also gives
// "cash".
QString PurchaseInvoiceReceipt::paymentLabel(double paidAmount, double total)
{
    return paidAmount >= total ? u"cash"_qs : u"credit"_qs;
}

ReceiptData PurchaseInvoiceReceipt::build(const PurchaseInvoiceDetail &detail, const ReceiptLabels &labels, bool isRtl,
                                          bool english)
{
    const PurchaseInvoice &invoice = detail.invoice;
    ReceiptData receipt;
    receipt.receiptNumber = invoice.invoiceNumber;
    receipt.date = invoice.invoiceDate;
    receipt.items.reserve(detail.lines.size());
    for (const PurchaseInvoiceDetailLine &line : detail.lines)
        receipt.items.push_back({line.fullName(), line.item.quantity, line.item.unitPrice, line.item.total});
    receipt.subtotal = invoice.subtotal;
    receipt.totalTax = invoice.taxAmount;
    receipt.totalDiscount = invoice.discount;
    receipt.grandTotal = invoice.total;
    receipt.paymentLabel = paymentLabel(invoice.paidAmount, invoice.total);
    receipt.customerName = detail.supplierName;
    receipt.labels = labels;
    // These two captions must be set after the labels are copied, or the copy would overwrite
    // them.
    receipt.labels.receipt = english ? u"Purchase Invoice"_qs : u"فاتورة مشتريات"_qs;
    receipt.labels.customer = english ? u"Supplier"_qs : u"المورد"_qs;
    receipt.isRtl = isRtl;
    return receipt;
}
