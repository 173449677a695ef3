#include "core/l10n/app_localizations_en.h"

QString AppLocalizationsEn::accountingEntryPreview() const
{
    return QStringLiteral("Accounting Entry Preview");
}
QString AppLocalizationsEn::accountName() const
{
    return QStringLiteral("Account Name");
}
QString AppLocalizationsEn::accountsPayable() const
{
    return QStringLiteral("Accounts Payable");
}
QString AppLocalizationsEn::approved() const
{
    return QStringLiteral("Approved");
}
QString AppLocalizationsEn::approveImmediately() const
{
    return QStringLiteral("Approve Immediately");
}
QString AppLocalizationsEn::approveImmediatelyDesc() const
{
    return QStringLiteral("Approve and update account balances now");
}
QString AppLocalizationsEn::balanced() const
{
    return QStringLiteral("Balanced");
}
QString AppLocalizationsEn::cancel() const
{
    return QStringLiteral("Cancel");
}
QString AppLocalizationsEn::cancelled() const
{
    return QStringLiteral("Cancelled");
}
QString AppLocalizationsEn::category() const
{
    return QStringLiteral("Category");
}
QString AppLocalizationsEn::completed() const
{
    return QStringLiteral("Completed");
}
QString AppLocalizationsEn::confirmed() const
{
    return QStringLiteral("Confirmed");
}
QString AppLocalizationsEn::contraVoucher() const
{
    return QStringLiteral("Contra");
}
QString AppLocalizationsEn::countByCategory() const
{
    return QStringLiteral("By Category");
}
QString AppLocalizationsEn::countByProduct() const
{
    return QStringLiteral("By Product");
}
QString AppLocalizationsEn::createInvoice() const
{
    return QStringLiteral("Create Invoice");
}
QString AppLocalizationsEn::credit() const
{
    return QStringLiteral("Credit");
}
QString AppLocalizationsEn::debit() const
{
    return QStringLiteral("Debit");
}
QString AppLocalizationsEn::delivered() const
{
    return QStringLiteral("Delivered");
}
QString AppLocalizationsEn::description() const
{
    return QStringLiteral("Description");
}
QString AppLocalizationsEn::difference() const
{
    return QStringLiteral("Difference");
}
QString AppLocalizationsEn::draft() const
{
    return QStringLiteral("Draft");
}
QString AppLocalizationsEn::editCartItem() const
{
    return QStringLiteral("Edit Cart Item");
}
QString AppLocalizationsEn::fullInventoryCount() const
{
    return QStringLiteral("Full Count");
}
QString AppLocalizationsEn::grandTotal() const
{
    return QStringLiteral("Grand Total");
}
QString AppLocalizationsEn::inProgress() const
{
    return QStringLiteral("In Progress");
}
QString AppLocalizationsEn::inventory() const
{
    return QStringLiteral("Inventory");
}
QString AppLocalizationsEn::journalEntry() const
{
    return QStringLiteral("Journal Entry");
}
QString AppLocalizationsEn::journalVoucher() const
{
    return QStringLiteral("Journal");
}
QString AppLocalizationsEn::loading() const
{
    return QStringLiteral("Loading...");
}
QString AppLocalizationsEn::narration() const
{
    return QStringLiteral("Narration");
}
QString AppLocalizationsEn::neverSynced() const
{
    return QStringLiteral("Never synced");
}
QString AppLocalizationsEn::newVoucher() const
{
    return QStringLiteral("New Voucher");
}
QString AppLocalizationsEn::orderDate() const
{
    return QStringLiteral("Date");
}
QString AppLocalizationsEn::orderItems() const
{
    return QStringLiteral("Items");
}
QString AppLocalizationsEn::outstandingBalance() const
{
    return QStringLiteral("Outstanding Balance");
}
QString AppLocalizationsEn::owes() const
{
    return QStringLiteral("Owes");
}
QString AppLocalizationsEn::paid() const
{
    return QStringLiteral("Paid");
}
QString AppLocalizationsEn::paidAmount() const
{
    return QStringLiteral("Paid Amount");
}
QString AppLocalizationsEn::paidAmountHint() const
{
    return QStringLiteral("Enter the amount paid upfront. Leave 0 to pay later.");
}
QString AppLocalizationsEn::payment() const
{
    return QStringLiteral("Payment");
}
QString AppLocalizationsEn::paymentVoucher() const
{
    return QStringLiteral("Payment");
}
QString AppLocalizationsEn::pending() const
{
    return QStringLiteral("Pending");
}
QString AppLocalizationsEn::poNumber() const
{
    return QStringLiteral("PO Number");
}
QString AppLocalizationsEn::price() const
{
    return QStringLiteral("Price");
}
QString AppLocalizationsEn::priceFirstNote() const
{
    return QStringLiteral("Quantity will be auto-calculated from total price.");
}
QString AppLocalizationsEn::processing() const
{
    return QStringLiteral("Processing");
}
QString AppLocalizationsEn::productName() const
{
    return QStringLiteral("Product Name");
}
QString AppLocalizationsEn::purchaseInvoice() const
{
    return QStringLiteral("Purchase Invoice");
}
QString AppLocalizationsEn::purchaseInvoiceDesc() const
{
    return QStringLiteral("Convert an approved PO into stock and accounting entries");
}
QString AppLocalizationsEn::purchaseOrderDetails() const
{
    return QStringLiteral("Purchase Order Details");
}
QString AppLocalizationsEn::quantity() const
{
    return QStringLiteral("Quantity");
}
QString AppLocalizationsEn::quantityFirstNote() const
{
    return QStringLiteral("Total = Unit Price × Quantity.");
}
QString AppLocalizationsEn::quickPayment() const
{
    return QStringLiteral("Quick Payment");
}
QString AppLocalizationsEn::quickPaymentDesc() const
{
    return QStringLiteral("Record outgoing cash or bank payment");
}
QString AppLocalizationsEn::quickReceipt() const
{
    return QStringLiteral("Quick Receipt");
}
QString AppLocalizationsEn::quickReceiptDesc() const
{
    return QStringLiteral("Record incoming cash or bank payment");
}
QString AppLocalizationsEn::receiptVoucher() const
{
    return QStringLiteral("Receipt");
}
QString AppLocalizationsEn::refund() const
{
    return QStringLiteral("Refund");
}
QString AppLocalizationsEn::remainingAmount() const
{
    return QStringLiteral("Remaining Amount");
}
QString AppLocalizationsEn::reversed() const
{
    return QStringLiteral("Reversed");
}
QString AppLocalizationsEn::save() const
{
    return QStringLiteral("Save");
}
QString AppLocalizationsEn::selectCustomer() const
{
    return QStringLiteral("Select Customer");
}
QString AppLocalizationsEn::selectSupplier() const
{
    return QStringLiteral("Select Supplier");
}
QString AppLocalizationsEn::settled() const
{
    return QStringLiteral("Settled");
}
QString AppLocalizationsEn::supplier() const
{
    return QStringLiteral("Supplier");
}
QString AppLocalizationsEn::supplierPayment() const
{
    return QStringLiteral("Supplier Payment");
}
QString AppLocalizationsEn::supplierPaymentDesc() const
{
    return QStringLiteral("Record payment to a supplier to reduce outstanding balance");
}
QString AppLocalizationsEn::suppliersWithDues() const
{
    return QStringLiteral("suppliers with dues");
}
QString AppLocalizationsEn::syncing() const
{
    return QStringLiteral("Syncing...");
}
QString AppLocalizationsEn::systemQty() const
{
    return QStringLiteral("System Qty");
}
QString AppLocalizationsEn::total() const
{
    return QStringLiteral("Total");
}
QString AppLocalizationsEn::totalCredit() const
{
    return QStringLiteral("Total Credit");
}
QString AppLocalizationsEn::totalDebit() const
{
    return QStringLiteral("Total Debit");
}
QString AppLocalizationsEn::totalLinePrice() const
{
    return QStringLiteral("Total Line Price");
}
QString AppLocalizationsEn::totalOutstanding() const
{
    return QStringLiteral("Total Outstanding");
}
QString AppLocalizationsEn::unitPriceLabel() const
{
    return QStringLiteral("Unit Price");
}
QString AppLocalizationsEn::vatInput() const
{
    return QStringLiteral("VAT Input");
}
QString AppLocalizationsEn::voucherDate() const
{
    return QStringLiteral("Voucher Date");
}
QString AppLocalizationsEn::voucherItems() const
{
    return QStringLiteral("Voucher Items");
}

QString AppLocalizationsEn::items(int count) const
{
    return QString::number(count) + QStringLiteral(" items");
}
