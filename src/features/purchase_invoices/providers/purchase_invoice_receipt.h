#pragma once

#include "features/pos/data/receipt_builder.h"

struct PurchaseInvoiceDetail;

// The printout of a stored purchase invoice: its number, date, stored totals and each line under
// its product (and variant) name with its real quantity: a line of 2.75 prints 2.75. The payment
// reads "cash" when the invoice is paid in full, else "credit"; the supplier stands where a
// receipt names its customer.
class PurchaseInvoiceReceipt
{
public:
    static QString paymentLabel(double paidAmount, double total);
    // The page is headed as a purchase invoice and names the supplier as such, in the language
    // of the labels (`english`); the other captions are the labels'.
    static ReceiptData build(const PurchaseInvoiceDetail &detail, const ReceiptLabels &labels, bool isRtl,
                             bool english);
};
