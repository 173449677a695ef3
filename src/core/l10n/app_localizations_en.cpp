/*
 * Supplies the English wording for the keys that the base class declares. Nearly all methods take
 * no input, keep no state and return a fixed QStringLiteral, whose characters are laid out at
 * compile time, so a call allocates nothing for the text. Two methods take an argument: one puts a
 * count before a word, the other looks a screen name up in a table built on its first call and may
 * answer with nothing. The definitions have to match the key list that the header expands: a
 * definition for an unlisted key does not compile, and a listed key left undefined does not link.
 */
#include "core/l10n/app_localizations_en.h"

#include <QHash>

QString AppLocalizationsEn::accountingEntryPreview() const
{
    return QStringLiteral("Accounting Entry Preview");
}
QString AppLocalizationsEn::accountName() const
{
    return QStringLiteral("Account Name");
}
// The bookkeeping term for what a business owes its suppliers, so it names a liability and not the
// payments already made.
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
// Promises that approval changes the balances at once, so the text holds only for an action that
// does both in the same step.
QString AppLocalizationsEn::approveImmediatelyDesc() const
{
    return QStringLiteral("Approve and update account balances now");
}
// In double entry, an entry balances when both sides add up to the same figure: debits of 500
// against credits of 500 balance, while 500 against 450 leaves a difference of 50. Nothing is
// compared here; the caller decides when the word applies.
QString AppLocalizationsEn::balanced() const
{
    return QStringLiteral("Balanced");
}
QString AppLocalizationsEn::cancel() const
{
    return QStringLiteral("Cancel");
}
// The state of something called off, kept apart from cancel(), which is the command. The double l
// matches the spelling in the stock take refusals of domain_messages.cpp.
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
// Drops the word Voucher that the key carries, as journalVoucher(), paymentVoucher() and
// receiptVoucher() do, so it has to appear where it is already clear that vouchers are meant.
QString AppLocalizationsEn::contraVoucher() const
{
    return QStringLiteral("Contra");
}
// A phrase without a subject, like countByProduct(): it needs something beside it that says what
// is counted. fullInventoryCount() names the count itself.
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
// Keeps the word Entry, where journalVoucher() returns just Journal, so swapping the two keys
// changes what the user reads.
QString AppLocalizationsEn::journalEntry() const
{
    return QStringLiteral("Journal Entry");
}
QString AppLocalizationsEn::journalVoucher() const
{
    return QStringLiteral("Journal");
}
// The three dots are ordinary full stops and part of the text, as in syncing(), so a caller that
// appended its own would show six.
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
// Does not say which date is meant, unlike voucherDate(), so next to other dates it needs context
// from its surroundings.
QString AppLocalizationsEn::orderDate() const
{
    return QStringLiteral("Date");
}
// A bare noun with no number in it; items() is the form that includes the count.
QString AppLocalizationsEn::orderItems() const
{
    return QStringLiteral("Items");
}
QString AppLocalizationsEn::outstandingBalance() const
{
    return QStringLiteral("Outstanding Balance");
}
// A verb without its subject: whoever owes has to be named around it. settled() is the word for
// the opposite case, with nothing left to pay.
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
// Offers 0 as the way to defer payment, so a form that shows this hint has to accept 0 and not
// treat it as a missing amount.
QString AppLocalizationsEn::paidAmountHint() const
{
    return QStringLiteral("Enter the amount paid upfront. Leave 0 to pay later.");
}
QString AppLocalizationsEn::payment() const
{
    return QStringLiteral("Payment");
}
// The same text as payment(), yet a separate key: the general word and the voucher type coincide
// in English, while another language can need two different words. Merging the keys would take
// that choice away.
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
// The reverse of quantityFirstNote(): the quantity is the total divided by the unit price, so a
// total of 10.00 at 2.50 a unit gives 4. The note only describes this; the division is up to the
// code that shows it.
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
// Uses the short form PO, as poNumber() does, while purchaseOrderDetails() writes the words out.
// It names approval as a condition, so it suits an action that takes approved orders.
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
// The multiplication sign is not ASCII. QStringLiteral turns the text into UTF-16 at compile time,
// so the compiler has to read this file as UTF-8, or other characters appear in its place.
QString AppLocalizationsEn::quantityFirstNote() const
{
    return QStringLiteral("Total = Unit Price × Quantity.");
}
QString AppLocalizationsEn::quickPayment() const
{
    return QStringLiteral("Quick Payment");
}
// Outgoing here and incoming in quickReceiptDesc() are all that tells the two descriptions apart,
// since both speak of a payment. Keep the directions if the wording changes.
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
// Starts in lower case, unlike the other fixed texts in this class, which lets it follow a number,
// as in "3 suppliers with dues". It holds neither the number nor a space before it, so the caller
// adds both.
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
// The price of a whole line, as against unitPriceLabel() for a single unit: 3 units at 4.00 make a
// line price of 12.00.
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
// Input VAT is the tax a business pays on its purchases, as opposed to the tax it charges on its
// sales.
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
    // QString::number writes plain digits without grouping, whatever the locale, so 1200 gives
    // "1200 items" and 0 gives "0 items". The space at the start of the literal is what separates
    // the number from the word.
    return QString::number(count) + QStringLiteral(" items");
}

// Matches the screen name exactly, including case: "TaxScreen" gives the entry titled Tax, while
// "taxscreen" gives nullopt, as does a name outside the table. The caller has to test the result
// before reading it. Every text in the table says that its page is not available yet, so an entry
// stops being true once its screen is in place.
std::optional<AppLocalizations::UpcomingPage> AppLocalizationsEn::upcomingPage(const QString &screen) const
{
    // Built on the first call and kept until the program ends; C++ makes concurrent first calls
    // initialise it once, and later reads leave it unchanged. Names must be unique, because a
    // repeated one would replace the earlier entry, but titles need not be:
    // PurchaseOrderFormScreen and PurchaseOrderDetailScreen are both titled Purchase Order. Long
    // sentences are split into adjacent literals that are joined with nothing between them, so the
    // space at a break has to stay inside one of the pieces.
    static const QHash<QString, UpcomingPage> pages = {
        {QStringLiteral("DashboardScreen"),
         {QStringLiteral("Home"),
          QStringLiteral("Today's sales, orders, cash and stock alerts will be shown here. This page is not available "
                         "yet: open the point of sale, orders, products or contacts from the menu.")}},
        {QStringLiteral("PurchaseListScreen"),
         {QStringLiteral("Purchase"), QStringLiteral("Purchase orders, goods received, purchase invoices and supplier "
                                                     "payments will be listed here. This page is not available yet.")}},
        {QStringLiteral("PurchaseOrderListScreen"),
         {QStringLiteral("Purchase Orders"),
          QStringLiteral("The orders sent to suppliers will be listed here. This page is not available yet.")}},
        {QStringLiteral("PurchaseOrderFormScreen"),
         {QStringLiteral("Purchase Order"),
          QStringLiteral("A purchase order will be written here: the supplier, the products, their quantities and "
                         "prices. This page is not available yet.")}},
        {QStringLiteral("PurchaseOrderDetailScreen"),
         {QStringLiteral("Purchase Order"),
          QStringLiteral("A purchase order will be shown here with its lines, the goods received and its invoice. This "
                         "page is not available yet.")}},
        {QStringLiteral("PurchaseInvoiceListScreen"),
         {QStringLiteral("Purchase Invoices"),
          QStringLiteral("The suppliers' invoices will be listed here. This page is not available yet.")}},
        {QStringLiteral("DirectPurchaseInvoiceScreen"),
         {QStringLiteral("New Purchase Invoice"),
          QStringLiteral(
              "A supplier's invoice will be entered here without a purchase order. This page is not available yet.")}},
        {QStringLiteral("PurchaseInvoiceDetailScreen"),
         {QStringLiteral("Purchase Invoice"), QStringLiteral("A purchase invoice will be shown here with its lines, "
                                                             "payments and returns. This page is not available yet.")}},
        {QStringLiteral("PurchaseInvoiceScreen"),
         {QStringLiteral("Purchase Invoice"), QStringLiteral("The invoice of a purchase order will be made here from "
                                                             "the goods received. This page is not available yet.")}},
        {QStringLiteral("GrnFormScreen"),
         {QStringLiteral("Goods Received"),
          QStringLiteral(
              "The goods received against a purchase order will be counted in here. This page is not available yet.")}},
        {QStringLiteral("SupplierPaymentScreen"),
         {QStringLiteral("Supplier Payment"),
          QStringLiteral("A payment to a supplier will be recorded here against the supplier's invoices. This page is "
                         "not available yet.")}},
        {QStringLiteral("SupplierPaymentListScreen"),
         {QStringLiteral("Supplier Payments"),
          QStringLiteral("The payments made to suppliers will be listed here. This page is not available yet.")}},
        {QStringLiteral("SupplierDuesScreen"),
         {QStringLiteral("Supplier Dues"),
          QStringLiteral("What the shop owes each supplier will be listed here. This page is not available yet.")}},
        {QStringLiteral("SupplierDueDetailScreen"),
         {QStringLiteral("Supplier Dues"), QStringLiteral("A supplier's open invoices and what is still owed on each "
                                                          "will be shown here. This page is not available yet.")}},
        {QStringLiteral("ReportsScreen"),
         {QStringLiteral("Reports"),
          QStringLiteral(
              "The sales, stock and accounting reports will be offered here. This page is not available yet.")}},
        {QStringLiteral("TrialBalanceScreen"),
         {QStringLiteral("Trial Balance"),
          QStringLiteral(
              "The debit and credit balance of every account will be shown here. This page is not available yet.")}},
        {QStringLiteral("ProfitLossScreen"),
         {QStringLiteral("Profit and Loss"),
          QStringLiteral(
              "The income, expenses and profit of a period will be shown here. This page is not available yet.")}},
        {QStringLiteral("BalanceSheetScreen"),
         {QStringLiteral("Balance Sheet"),
          QStringLiteral(
              "The assets, liabilities and equity on a date will be shown here. This page is not available yet.")}},
        {QStringLiteral("AgingReportScreen"),
         {QStringLiteral("Aging Report"), QStringLiteral("What customers and suppliers owe, by how long it has been "
                                                         "due, will be shown here. This page is not available yet.")}},
        {QStringLiteral("DailySalesScreen"),
         {QStringLiteral("Daily Sales"),
          QStringLiteral("Each day's sales, returns and takings will be shown here. This page is not available yet.")}},
        {QStringLiteral("InventoryReportScreen"),
         {QStringLiteral("Inventory Report"),
          QStringLiteral("The quantity and value of the stock will be shown here. This page is not available yet.")}},
        {QStringLiteral("SalesPerformanceScreen"),
         {QStringLiteral("Sales Performance"),
          QStringLiteral(
              "Sales by product, category and cashier will be compared here. This page is not available yet.")}},
        {QStringLiteral("PurchasedGoodsScreen"),
         {QStringLiteral("Purchased Goods"), QStringLiteral("The goods bought in a period, by product and supplier, "
                                                            "will be shown here. This page is not available yet.")}},
        {QStringLiteral("SoldGoodsScreen"),
         {QStringLiteral("Sold Goods"),
          QStringLiteral(
              "The goods sold in a period, by product, will be shown here. This page is not available yet.")}},
        {QStringLiteral("HrScreen"),
         {QStringLiteral("HR & Payroll"),
          QStringLiteral(
              "The staff's salaries, attendance and payroll will be kept here. This page is not available yet.")}},
        {QStringLiteral("SalaryConfigScreen"),
         {QStringLiteral("Salaries"),
          QStringLiteral(
              "Each employee's salary, allowances and deductions will be set here. This page is not available yet.")}},
        {QStringLiteral("AttendanceScreen"),
         {QStringLiteral("Attendance"),
          QStringLiteral(
              "The staff's days present, absent and late will be recorded here. This page is not available yet.")}},
        {QStringLiteral("PayrollScreen"),
         {QStringLiteral("Payroll"),
          QStringLiteral("Each month's payroll will be prepared and paid here. This page is not available yet.")}},
        {QStringLiteral("PayrollDetailScreen"),
         {QStringLiteral("Payroll"),
          QStringLiteral("One payroll will be shown here with each employee's pay. This page is not available yet.")}},
        {QStringLiteral("PayslipScreen"),
         {QStringLiteral("Payslip"),
          QStringLiteral("An employee's payslip for one payroll will be shown here. This page is not available yet.")}},
        {QStringLiteral("FixedAssetsScreen"),
         {QStringLiteral("Fixed Assets"),
          QStringLiteral(
              "The shop's fixed assets and their depreciation will be kept here. This page is not available yet.")}},
        {QStringLiteral("PartnersScreen"),
         {QStringLiteral("Partners"),
          QStringLiteral(
              "The partners, their shares and their drawings will be kept here. This page is not available yet.")}},
        {QStringLiteral("CurrencyScreen"),
         {QStringLiteral("Currency"), QStringLiteral("The currencies the shop works in and their exchange rates will "
                                                     "be kept here. This page is not available yet.")}},
        {QStringLiteral("TaxScreen"),
         {QStringLiteral("Tax"),
          QStringLiteral(
              "The tax rates applied to sales and purchases will be set here. This page is not available yet.")}},
    };
    // constFind does not insert, unlike operator[] on a non-const hash, so asking for an unknown
    // name adds no entry.
    const auto it = pages.constFind(screen);
    // The found value is wrapped explicitly because nullopt and a plain UpcomingPage have no
    // common type for the conditional. The end test has to come first, since the end iterator must
    // not be dereferenced. The result holds its own copy of the entry.
    return it == pages.constEnd() ? std::nullopt : std::optional<UpcomingPage>(*it);
}
