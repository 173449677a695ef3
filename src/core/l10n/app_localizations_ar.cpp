#include "core/l10n/app_localizations_ar.h"

QString AppLocalizationsAr::accountingEntryPreview() const
{
    return QStringLiteral("معاينة القيد المحاسبي");
}
QString AppLocalizationsAr::accountName() const
{
    return QStringLiteral("اسم الحساب");
}
QString AppLocalizationsAr::accountsPayable() const
{
    return QStringLiteral("ذمم الموردين");
}
QString AppLocalizationsAr::approved() const
{
    return QStringLiteral("معتمد");
}
QString AppLocalizationsAr::approveImmediately() const
{
    return QStringLiteral("اعتماد فوري");
}
QString AppLocalizationsAr::approveImmediatelyDesc() const
{
    return QStringLiteral("اعتماد القيد وتحديث أرصدة الحسابات الآن");
}
QString AppLocalizationsAr::balanced() const
{
    return QStringLiteral("متوازن");
}
QString AppLocalizationsAr::cancel() const
{
    return QStringLiteral("إلغاء");
}
QString AppLocalizationsAr::cancelled() const
{
    return QStringLiteral("ملغي");
}
QString AppLocalizationsAr::category() const
{
    return QStringLiteral("التصنيف");
}
QString AppLocalizationsAr::completed() const
{
    return QStringLiteral("مكتمل");
}
QString AppLocalizationsAr::confirmed() const
{
    return QStringLiteral("مؤكد");
}
QString AppLocalizationsAr::contraVoucher() const
{
    return QStringLiteral("قيد عكسي");
}
QString AppLocalizationsAr::countByCategory() const
{
    return QStringLiteral("حسب التصنيف");
}
QString AppLocalizationsAr::countByProduct() const
{
    return QStringLiteral("حسب المنتج");
}
QString AppLocalizationsAr::createInvoice() const
{
    return QStringLiteral("إنشاء فاتورة");
}
QString AppLocalizationsAr::credit() const
{
    return QStringLiteral("دائن");
}
QString AppLocalizationsAr::debit() const
{
    return QStringLiteral("مدين");
}
QString AppLocalizationsAr::delivered() const
{
    return QStringLiteral("تم التسليم");
}
QString AppLocalizationsAr::description() const
{
    return QStringLiteral("الوصف");
}
QString AppLocalizationsAr::difference() const
{
    return QStringLiteral("الفرق");
}
QString AppLocalizationsAr::draft() const
{
    return QStringLiteral("مسودة");
}
QString AppLocalizationsAr::editCartItem() const
{
    return QStringLiteral("تعديل عنصر السلة");
}
QString AppLocalizationsAr::fullInventoryCount() const
{
    return QStringLiteral("جرد كامل");
}
QString AppLocalizationsAr::grandTotal() const
{
    return QStringLiteral("الإجمالي النهائي");
}
QString AppLocalizationsAr::inProgress() const
{
    return QStringLiteral("قيد التنفيذ");
}
QString AppLocalizationsAr::inventory() const
{
    return QStringLiteral("المخزون");
}
QString AppLocalizationsAr::journalEntry() const
{
    return QStringLiteral("قيد يومية");
}
QString AppLocalizationsAr::journalVoucher() const
{
    return QStringLiteral("قيد يومية");
}
QString AppLocalizationsAr::loading() const
{
    return QStringLiteral("جاري التحميل...");
}
QString AppLocalizationsAr::narration() const
{
    return QStringLiteral("البيان");
}
QString AppLocalizationsAr::neverSynced() const
{
    return QStringLiteral("لم تتم المزامنة بعد");
}
QString AppLocalizationsAr::newVoucher() const
{
    return QStringLiteral("قيد جديد");
}
QString AppLocalizationsAr::orderDate() const
{
    return QStringLiteral("التاريخ");
}
QString AppLocalizationsAr::orderItems() const
{
    return QStringLiteral("عناصر الطلب");
}
QString AppLocalizationsAr::outstandingBalance() const
{
    return QStringLiteral("الرصيد المستحق");
}
QString AppLocalizationsAr::owes() const
{
    return QStringLiteral("مستحق");
}
QString AppLocalizationsAr::paid() const
{
    return QStringLiteral("مدفوع");
}
QString AppLocalizationsAr::paidAmount() const
{
    return QStringLiteral("المبلغ المدفوع");
}
QString AppLocalizationsAr::paidAmountHint() const
{
    return QStringLiteral("أدخل المبلغ المدفوع مقدماً. اترك 0 للدفع لاحقاً.");
}
QString AppLocalizationsAr::payment() const
{
    return QStringLiteral("الدفع");
}
QString AppLocalizationsAr::paymentVoucher() const
{
    return QStringLiteral("سند صرف");
}
QString AppLocalizationsAr::pending() const
{
    return QStringLiteral("قيد الانتظار");
}
QString AppLocalizationsAr::poNumber() const
{
    return QStringLiteral("رقم أمر الشراء");
}
QString AppLocalizationsAr::price() const
{
    return QStringLiteral("السعر");
}
QString AppLocalizationsAr::priceFirstNote() const
{
    return QStringLiteral("سيتم حساب الكمية تلقائياً من السعر الإجمالي.");
}
QString AppLocalizationsAr::processing() const
{
    return QStringLiteral("قيد المعالجة");
}
QString AppLocalizationsAr::productName() const
{
    return QStringLiteral("اسم المنتج");
}
QString AppLocalizationsAr::purchaseInvoice() const
{
    return QStringLiteral("فاتورة مشتريات");
}
QString AppLocalizationsAr::purchaseInvoiceDesc() const
{
    return QStringLiteral("تحويل أمر شراء معتمد إلى مخزون وقيود محاسبية");
}
QString AppLocalizationsAr::purchaseOrderDetails() const
{
    return QStringLiteral("تفاصيل أمر الشراء");
}
QString AppLocalizationsAr::quantity() const
{
    return QStringLiteral("الكمية");
}
QString AppLocalizationsAr::quantityFirstNote() const
{
    return QStringLiteral("الإجمالي = سعر الوحدة × الكمية.");
}
QString AppLocalizationsAr::quickPayment() const
{
    return QStringLiteral("سند صرف سريع");
}
QString AppLocalizationsAr::quickPaymentDesc() const
{
    return QStringLiteral("تسجيل دفعة نقدية أو بنكية صادرة");
}
QString AppLocalizationsAr::quickReceipt() const
{
    return QStringLiteral("سند قبض سريع");
}
QString AppLocalizationsAr::quickReceiptDesc() const
{
    return QStringLiteral("تسجيل دفعة نقدية أو بنكية واردة");
}
QString AppLocalizationsAr::receiptVoucher() const
{
    return QStringLiteral("سند قبض");
}
QString AppLocalizationsAr::refund() const
{
    return QStringLiteral("استرجاع");
}
QString AppLocalizationsAr::remainingAmount() const
{
    return QStringLiteral("المبلغ المتبقي");
}
QString AppLocalizationsAr::reversed() const
{
    return QStringLiteral("معكوس");
}
QString AppLocalizationsAr::save() const
{
    return QStringLiteral("حفظ");
}
QString AppLocalizationsAr::selectCustomer() const
{
    return QStringLiteral("اختر عميل");
}
QString AppLocalizationsAr::selectSupplier() const
{
    return QStringLiteral("اختر مورد");
}
QString AppLocalizationsAr::settled() const
{
    return QStringLiteral("مسدد");
}
QString AppLocalizationsAr::supplier() const
{
    return QStringLiteral("مورد");
}
QString AppLocalizationsAr::supplierPayment() const
{
    return QStringLiteral("دفعة مورد");
}
QString AppLocalizationsAr::supplierPaymentDesc() const
{
    return QStringLiteral("تسجيل دفعة لمورد لتخفيض الرصيد المستحق");
}
QString AppLocalizationsAr::suppliersWithDues() const
{
    return QStringLiteral("موردون بمستحقات");
}
QString AppLocalizationsAr::syncing() const
{
    return QStringLiteral("جاري المزامنة...");
}
QString AppLocalizationsAr::systemQty() const
{
    return QStringLiteral("الكمية بالنظام");
}
QString AppLocalizationsAr::total() const
{
    return QStringLiteral("الإجمالي");
}
QString AppLocalizationsAr::totalCredit() const
{
    return QStringLiteral("إجمالي الدائن");
}
QString AppLocalizationsAr::totalDebit() const
{
    return QStringLiteral("إجمالي المدين");
}
QString AppLocalizationsAr::totalLinePrice() const
{
    return QStringLiteral("السعر الإجمالي للبند");
}
QString AppLocalizationsAr::totalOutstanding() const
{
    return QStringLiteral("إجمالي المستحقات");
}
QString AppLocalizationsAr::unitPriceLabel() const
{
    return QStringLiteral("سعر الوحدة");
}
QString AppLocalizationsAr::vatInput() const
{
    return QStringLiteral("ضريبة المدخلات");
}
QString AppLocalizationsAr::voucherDate() const
{
    return QStringLiteral("تاريخ القيد");
}
QString AppLocalizationsAr::voucherItems() const
{
    return QStringLiteral("بنود القيد");
}

QString AppLocalizationsAr::items(int count) const
{
    return QString::number(count) + QStringLiteral(" منتجات");
}
