/*
 * Supplies the Arabic wording of the shared messages as literals laid down at compile time. The
 * parameterless accessors override the pure virtual ones that the message list declares, so a key
 * added there leaves this class abstract, and its static catalogue unbuildable, until a text is
 * added here. Two methods take input: items puts a number before a fixed word, and upcomingPage
 * looks a screen name up in a table built on first use. The object itself holds no changing state,
 * so one const instance can serve all screens.
 */
#include "core/l10n/app_localizations_ar.h"

#include <QHash>

QString AppLocalizationsAr::accountingEntryPreview() const
{
    // The compiler decodes the Arabic straight from the source, so saving the file in another
    // encoding could change the letters shown.
    return QStringLiteral("معاينة القيد المحاسبي");
}
QString AppLocalizationsAr::accountName() const
{
    return QStringLiteral("اسم الحساب");
}
// The wording says suppliers' payables, which is narrower than payables in general; it does not
// suit debts to anyone else.
QString AppLocalizationsAr::accountsPayable() const
{
    return QStringLiteral("ذمم الموردين");
}
// Shares its root with both approveImmediately texts, so a new term for approval has to be changed
// in all three.
QString AppLocalizationsAr::approved() const
{
    return QStringLiteral("معتمد");
}
QString AppLocalizationsAr::approveImmediately() const
{
    return QStringLiteral("اعتماد فوري");
}
// Tells the user that approval also updates the account balances at once, so the text must follow
// any change in what the option does.
QString AppLocalizationsAr::approveImmediatelyDesc() const
{
    return QStringLiteral("اعتماد القيد وتحديث أرصدة الحسابات الآن");
}
QString AppLocalizationsAr::balanced() const
{
    return QStringLiteral("متوازن");
}
// Names the action, as a button does; cancelled() below is the state that results. The two are not
// interchangeable.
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
// Kept apart from approved(): this word means confirmed, the other authorised, and a status list
// may show both.
QString AppLocalizationsAr::confirmed() const
{
    return QStringLiteral("مؤكد");
}
QString AppLocalizationsAr::contraVoucher() const
{
    return QStringLiteral("قيد عكسي");
}
// Says only "by category", without a word for counting, so the place that shows it must make clear
// what is counted. countByProduct works the same way.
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
// The words for credit and debit return inside totalCredit and totalDebit, so reword each pair
// together.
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
// Reads "final total", which sets it apart from the bare total() and from totalLinePrice(), the
// total of a single line.
QString AppLocalizationsAr::grandTotal() const
{
    return QStringLiteral("الإجمالي النهائي");
}
// The first word means "under" here, not the accounting entry that the same spelling names in
// journalEntry. pending() and processing() use it this way too, so a blanket replacement of the
// accounting term would spoil all three statuses.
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
// The same text as journalEntry(), under its own key so that either can be reworded alone. Code
// must not compare the shown text to tell the two apart.
QString AppLocalizationsAr::journalVoucher() const
{
    return QStringLiteral("قيد يومية");
}
// Ends in three plain dots, not the single ellipsis character; syncing() does the same, so keep
// them alike.
QString AppLocalizationsAr::loading() const
{
    return QStringLiteral("جاري التحميل...");
}
// The accounting word for the explanation of an entry, distinct from the general description()
// above.
QString AppLocalizationsAr::narration() const
{
    return QStringLiteral("البيان");
}
QString AppLocalizationsAr::neverSynced() const
{
    return QStringLiteral("لم تتم المزامنة بعد");
}
// Uses the word for an entry, as voucherDate() and voucherItems() do, while the receipt and
// payment vouchers use another word for the document. Change the first group together.
QString AppLocalizationsAr::newVoucher() const
{
    return QStringLiteral("قيد جديد");
}
// Says only "the date", so the order has to be clear from its surroundings.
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
// An adjective meaning due, with no amount or name in it; settled() is its opposite.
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
// Promises that 0 means paying later, so the text holds only while the field it describes accepts
// 0 as nothing paid in advance.
QString AppLocalizationsAr::paidAmountHint() const
{
    return QStringLiteral("أدخل المبلغ المدفوع مقدماً. اترك 0 للدفع لاحقاً.");
}
QString AppLocalizationsAr::payment() const
{
    return QStringLiteral("الدفع");
}
// quickPayment() is this text with "quick" added, and quickReceipt() extends receiptVoucher()
// likewise; keep each pair in step.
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
// Describes the mode in which the total price is entered and the quantity follows: a total of 20
// at a unit price of 4 gives 5. The text only announces this; the calculation is not done here.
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
// The opposite mode to priceFirstNote(): a unit price of 4 and a quantity of 5 give a total of 20.
// The literal is stored in reading order, total first, and right-to-left layout puts the total on
// the right.
QString AppLocalizationsAr::quantityFirstNote() const
{
    return QStringLiteral("الإجمالي = سعر الوحدة × الكمية.");
}
QString AppLocalizationsAr::quickPayment() const
{
    return QStringLiteral("سند صرف سريع");
}
// Differs from quickReceiptDesc() mainly in the last word, outgoing here and incoming there.
// Swapping them would reverse the direction of the money for the user.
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
// Describes an entry that was reversed, whereas refund() names giving goods or money back; they
// are separate terms.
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
// States the effect as well as the action: the payment lowers the balance due, the term also used
// by outstandingBalance().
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
// The quantity the system holds, worded so that it can stand beside a counted quantity and their
// difference().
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
// Says "input tax" without naming value-added tax, so it relies on the reader knowing the
// accounting term.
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
    // The literal starts with a space that parts number and word: 3 gives "3 منتجات".
    // QString::number writes the digits 0 to 9 whatever the locale, and 0 or a negative count is
    // printed as it stands.
    return QString::number(count) + QStringLiteral(" منتجات");
}

std::optional<AppLocalizations::UpcomingPage> AppLocalizationsAr::upcomingPage(const QString &screen) const
{
    // Built once, on the first call, and kept for the process. Keys are compared exactly, case
    // included, so they must match the route table's screen names; a misspelt key simply yields no
    // page. Titles may repeat, as two invoice screens show, so a title does not identify a screen.
    // Removing an entry makes its screen answer with none.
    static const QHash<QString, UpcomingPage> pages = {
        {QStringLiteral("DashboardScreen"),
         {QStringLiteral("الرئيسية"),
          QStringLiteral("ستظهر هنا مبيعات اليوم والطلبات والنقد وتنبيهات المخزون. هذه الصفحة غير متاحة بعد: افتح نقطة "
                         "البيع أو الطلبات أو المنتجات أو جهات الاتصال من القائمة.")}},
        {QStringLiteral("PurchaseListScreen"),
         {QStringLiteral("المشتريات"),
          QStringLiteral(
              "ستظهر هنا أوامر الشراء واستلام البضاعة وفواتير الشراء ودفعات الموردين. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("PurchaseOrderListScreen"),
         {QStringLiteral("أوامر الشراء"),
          QStringLiteral("ستظهر هنا الأوامر المرسلة إلى الموردين. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("PurchaseOrderFormScreen"),
         {QStringLiteral("أمر شراء"),
          QStringLiteral("سيُكتب هنا أمر الشراء: المورد والمنتجات وكمياتها وأسعارها. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("PurchaseOrderDetailScreen"),
         {QStringLiteral("أمر شراء"),
          QStringLiteral("سيظهر هنا أمر الشراء ببنوده والبضاعة المستلمة وفاتورته. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("PurchaseInvoiceListScreen"),
         {QStringLiteral("فواتير الشراء"), QStringLiteral("ستظهر هنا فواتير الموردين. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("DirectPurchaseInvoiceScreen"),
         {QStringLiteral("فاتورة شراء جديدة"),
          QStringLiteral("ستُدخل هنا فاتورة المورد دون أمر شراء. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("PurchaseInvoiceDetailScreen"),
         {QStringLiteral("فاتورة شراء"),
          QStringLiteral("ستظهر هنا فاتورة الشراء ببنودها ودفعاتها ومرتجعاتها. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("PurchaseInvoiceScreen"),
         {QStringLiteral("فاتورة شراء"),
          QStringLiteral("ستُنشأ هنا فاتورة أمر الشراء من البضاعة المستلمة. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("GrnFormScreen"),
         {QStringLiteral("استلام البضاعة"),
          QStringLiteral("ستُعد هنا البضاعة المستلمة مقابل أمر الشراء. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("SupplierPaymentScreen"),
         {QStringLiteral("دفعة مورد"),
          QStringLiteral("ستُسجل هنا الدفعة للمورد مقابل فواتيره. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("SupplierPaymentListScreen"),
         {QStringLiteral("دفعات الموردين"),
          QStringLiteral("ستظهر هنا الدفعات المدفوعة للموردين. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("SupplierDuesScreen"),
         {QStringLiteral("مستحقات الموردين"),
          QStringLiteral("سيظهر هنا ما على المتجر لكل مورد. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("SupplierDueDetailScreen"),
         {QStringLiteral("مستحقات الموردين"),
          QStringLiteral("ستظهر هنا فواتير المورد المفتوحة والمتبقي على كل منها. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("ReportsScreen"),
         {QStringLiteral("التقارير"),
          QStringLiteral("ستظهر هنا تقارير المبيعات والمخزون والحسابات. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("TrialBalanceScreen"),
         {QStringLiteral("ميزان المراجعة"),
          QStringLiteral("سيظهر هنا رصيد كل حساب مدينًا ودائنًا. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("ProfitLossScreen"),
         {QStringLiteral("الأرباح والخسائر"),
          QStringLiteral("ستظهر هنا إيرادات الفترة ومصروفاتها وربحها. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("BalanceSheetScreen"),
         {QStringLiteral("الميزانية العمومية"),
          QStringLiteral("ستظهر هنا الأصول والخصوم وحقوق الملكية في تاريخ معين. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("AgingReportScreen"),
         {QStringLiteral("أعمار الديون"),
          QStringLiteral("سيظهر هنا ما على العملاء والموردين حسب مدة استحقاقه. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("DailySalesScreen"),
         {QStringLiteral("المبيعات اليومية"),
          QStringLiteral("ستظهر هنا مبيعات كل يوم ومرتجعاته ومقبوضاته. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("InventoryReportScreen"),
         {QStringLiteral("تقرير المخزون"), QStringLiteral("ستظهر هنا كمية المخزون وقيمته. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("SalesPerformanceScreen"),
         {QStringLiteral("أداء المبيعات"),
          QStringLiteral("ستُقارن هنا المبيعات حسب المنتج والتصنيف والكاشير. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("PurchasedGoodsScreen"),
         {QStringLiteral("البضائع المشتراة"),
          QStringLiteral("ستظهر هنا البضائع المشتراة في فترة حسب المنتج والمورد. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("SoldGoodsScreen"),
         {QStringLiteral("البضائع المباعة"),
          QStringLiteral("ستظهر هنا البضائع المباعة في فترة حسب المنتج. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("HrScreen"),
         {QStringLiteral("الموارد البشرية"),
          QStringLiteral("ستُحفظ هنا رواتب الموظفين وحضورهم ومسيرات الرواتب. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("SalaryConfigScreen"),
         {QStringLiteral("الرواتب"),
          QStringLiteral("سيُحدد هنا راتب كل موظف وبدلاته واستقطاعاته. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("AttendanceScreen"),
         {QStringLiteral("الحضور"),
          QStringLiteral("ستُسجل هنا أيام حضور الموظفين وغيابهم وتأخرهم. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("PayrollScreen"),
         {QStringLiteral("مسير الرواتب"),
          QStringLiteral("سيُعد هنا مسير رواتب كل شهر ويُصرف. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("PayrollDetailScreen"),
         {QStringLiteral("مسير الرواتب"),
          QStringLiteral("سيظهر هنا مسير رواتب واحد بأجر كل موظف. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("PayslipScreen"),
         {QStringLiteral("قسيمة الراتب"),
          QStringLiteral("ستظهر هنا قسيمة راتب الموظف في مسير واحد. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("FixedAssetsScreen"),
         {QStringLiteral("الأصول الثابتة"),
          QStringLiteral("ستُحفظ هنا أصول المتجر الثابتة واستهلاكها. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("PartnersScreen"),
         {QStringLiteral("الشركاء"), QStringLiteral("سيُحفظ هنا الشركاء وحصصهم ومسحوباتهم. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("CurrencyScreen"),
         {QStringLiteral("العملات"),
          QStringLiteral("ستُحفظ هنا العملات التي يتعامل بها المتجر وأسعار صرفها. هذه الصفحة غير متاحة بعد.")}},
        {QStringLiteral("TaxScreen"),
         {QStringLiteral("الضرائب"),
          QStringLiteral("ستُحدد هنا نسب الضرائب على المبيعات والمشتريات. هذه الصفحة غير متاحة بعد.")}},
    };
    // constFind looks without inserting, so an unknown screen name leaves the shared table as it
    // was.
    const auto it = pages.constFind(screen);
    // Naming the optional type gives both branches a common type, which nullopt and a bare page
    // lack. The caller gets its own copy; its strings share their data with the table until
    // changed, so the copy is cheap.
    return it == pages.constEnd() ? std::nullopt : std::optional<UpcomingPage>(*it);
}
