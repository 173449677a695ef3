// The typed layer on a real database file: what an insert from only the required values stores,
// database-assigned keys, refused writes, partial updates, date-times as stored, and the checks
// of the declared boolean columns.

#include "test_scope.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace {

// A whole second without a UTC flag, so storing it loses nothing. It shows up in the expected JSON
// as 1700000000000, because rows render date-times in milliseconds.
const DateTime kStamp = DateTime::fromUnixSeconds(1'700'000'000);

// Waits for a task and rethrows what it threw. (QCoro's waitFor, and so await(), stops its event
// loop only when the task returns: a task that throws would never give control back.)
template <class T> T awaitOrThrow(QCoro::Task<T> &&task)
{
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    // Carries the result of a task out of the coroutine as plain data. After a run exactly one of
    // the two members is set: value when the task returned, error when it threw.
    struct Outcome
    {
        // Optional, so an Outcome can exist before there is a result and T needs no default
        // constructor. A void task stores a bool here, since std::optional<void> cannot be formed.
        std::optional<Stored> value;
        std::exception_ptr error;
    };
    // The inner task is a by-value parameter, so it is moved into the coroutine frame and lives as
    // long as the wrapper does. The lambda captures nothing, which leaves no reference that could
    // dangle across a suspension.
    auto guarded = [](QCoro::Task<T> inner) -> QCoro::Task<Outcome> {
        Outcome outcome;
        try {
            // Awaiting a void task yields nothing to assign, so that branch records true instead.
            // The test must be constexpr, or the other branch would not compile for void.
            if constexpr (std::is_void_v<T>) {
                co_await inner;
                outcome.value = true;
            } else {
                outcome.value = co_await inner;
            }
        } catch (...) {
            // Swallowing the exception here is what lets the wrapper return normally, which
            // waitFor needs to stop its loop. The exception_ptr keeps the exception object alive
            // after the handler ends.
            outcome.error = std::current_exception();
        }
        co_return outcome;
    };
    // Blocks until the wrapper has finished, running an event loop meanwhile. The caller's task is
    // moved from and cannot be awaited again.
    Outcome outcome = QCoro::waitFor(guarded(std::move(task)));
    // Rethrowing keeps the dynamic type, so callers can catch InvalidDataException or
    // DatabaseException as if the call had been synchronous.
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    // With no error the value must be set, so the optional can be dereferenced without a check.
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

using ReadBack = std::function<nlohmann::ordered_json(AppDatabase &)>;

// Inserts the companion and reads the one row of its table back through the typed select.
template <class Table, class Companion> ReadBack insertThenRead(Companion c)
{
    // The companion is captured by copy because the closure runs long after the argument is gone.
    // Nothing touches the database until the closure is called, so a whole list of cases can be
    // built first.
    return [c](AppDatabase &db) {
        // The insert is awaited before the select starts, so the row is there to be read.
        awaitOrThrow(db.insert(c));
        const auto rows = awaitOrThrow(db.select(Table{}));
        // An EXPECT rather than an ASSERT, since ASSERT returns without a value and this lambda
        // has to return JSON. It also means the table must have been empty before the call.
        EXPECT_EQ(rows.size(), 1u);
        // front() on an empty result would be undefined behaviour, so no rows gives a JSON null.
        // That null then fails the comparison with the expected object.
        return rows.empty() ? nlohmann::ordered_json() : rows.front().toJson();
    };
}

// One table's check: how to write and read back its row, and the JSON the row must give.
struct DefaultsCase
{
    // Just a label for failure messages. The table really written to is fixed by the template
    // argument of insertThenRead.
    const char *table;
    ReadBack insertAndRead;
    const char *expected; // "now": the current second, as milliseconds
};

// Each case inserts a companion holding little more than the required values and compares the
// complete row, so a changed default, a renamed field or a new column shows up as a difference in
// the dump.
TEST(TypedInsert, columnsLeftOutTakeTheirDefaultsInEveryTable)
{
    // One database serves all the cases. That works because each case uses a table of its own,
    // which is still empty when its turn comes.
    TestScope scope;
    AppDatabase &db = scope.database();
    // Text placeholders repeat the JSON name of their field, so a value that lands in the wrong
    // column is visible at once. Reals are 2.5, which has an exact binary form and prints
    // unchanged. Ids such as "productId" point at no inserted row, so a foreign key enforced on
    // them would make the insert fail. Where the database assigns the key, the expected id is 1,
    // the first in a fresh table.
    const std::vector<DefaultsCase> cases = {
        {"products", insertThenRead<ProductsTable>(ProductsCompanion::insert("id", "name", 2.5)),
         R"({"id":"id","serverId":null,"name":"name","nameAr":null,"code":null,"sellingPrice":2.5,)"
         R"("purchasePrice":0.0,"quantity":0.0,"tax":0.0,"discount":0.0,"discountType":"flat",)"
         R"("categoryId":null,"brandId":null,"unitId":null,"supplierId":null,"image":null,)"
         R"("productType":"physical","active":true,"reorderLevel":0,"expiryDate":null,)"
         R"("expiryAlertDays":null,"hasVariants":false,"multiUnitEnabled":false,"version":1,"synced":false,)"
         R"("lastSynced":null,"createdAt":"now","updatedAt":"now"})"},
        {"product_variants",
         insertThenRead<ProductVariantsTable>(ProductVariantsCompanion::insert("id", "productId", "name")),
         R"({"id":"id","serverId":null,"productId":"productId","name":"name","nameAr":null,"code":null,)"
         R"("barcode":null,"sellingPrice":0.0,"purchasePrice":0.0,"quantity":0.0,"tax":0.0,"discount":0.0,)"
         R"("discountType":"flat","reorderLevel":0,"image":null,"variantAttributes":null,"active":true,)"
         R"("sortOrder":0,"version":1,"synced":false,"lastSynced":null,"createdAt":"now","updatedAt":"now"})"},
        {"categories", insertThenRead<CategoriesTable>(CategoriesCompanion::insert("id", "name")),
         R"({"id":"id","serverId":null,"name":"name","nameAr":null,"parentId":null,"image":null,)"
         R"("sortOrder":0,"active":true,"version":1,"synced":false,"createdAt":"now"})"},
        {"contacts", insertThenRead<ContactsTable>(ContactsCompanion::insert("id", "name")),
         R"({"id":"id","serverId":null,"name":"name","phone":null,"email":null,"address":null,)"
         R"("isCustomer":false,"isSupplier":false,"isEmployee":false,"isSystem":false,"balance":0.0,)"
         R"("taxNumber":null,"version":1,"synced":false,"createdAt":"now","updatedAt":"now"})"},
        {"accounts", insertThenRead<AccountsTable>(AccountsCompanion::insert("id", "code", "name", "type", "nature")),
         R"({"id":"id","serverId":null,"code":"code","name":"name","nameAr":null,"type":"type",)"
         R"("nature":"nature","parentId":null,"isParent":false,"isSystem":false,"defaultFor":null,)"
         R"("subType":null,"reconcile":false,"deprecated":false,"currentBalance":0.0,"openingBalance":0.0,)"
         R"("active":true,"synced":false,"createdAt":"now"})"},
        {"orders", insertThenRead<OrdersTable>(OrdersCompanion::insert("id", 2.5)),
         R"({"id":"id","serverId":null,"orderAmount":2.5,"totalTax":0.0,"totalDiscount":0.0,)"
         R"("orderStatus":"pending","returnStatus":"none","returnedAt":null,"paymentMethod":"cash",)"
         R"("customerId":null,"couponCode":null,"couponDiscount":0.0,"paidAmount":0.0,"source":"pos",)"
         R"("synced":false,"createdAt":"now"})"},
        {"order_items",
         insertThenRead<OrderItemsTable>(
             OrderItemsCompanion::insert("id", "orderId", "productId", "productName", 2.5, 2.5)),
         R"({"id":"id","orderId":"orderId","productId":"productId","variantId":null,)"
         R"("productName":"productName","quantity":2.5,"price":2.5,"purchasePrice":0.0,"tax":0.0,)"
         R"("discount":0.0,"unitId":null,"unitQuantity":null,"conversionFactor":null})"},
        {"vouchers", insertThenRead<VouchersTable>(VouchersCompanion::insert("id", "voucherNumber", "type", kStamp)),
         R"({"id":"id","serverId":null,"voucherNumber":"voucherNumber","type":"type","status":"draft",)"
         R"("contactId":null,"description":null,"totalAmount":0.0,"taxAmount":0.0,"taxConfigId":null,)"
         R"("voucherDate":1700000000000,"hash":null,"version":1,"synced":false,"createdAt":"now",)"
         R"("reverseOfId":null,"reversedByVoucherId":null,"reversedAt":null})"},
        {"voucher_items",
         insertThenRead<VoucherItemsTable>(
             VoucherItemsCompanion::insert("id", "voucherId", "accountId", "accountName")),
         R"({"id":"id","voucherId":"voucherId","accountId":"accountId","accountName":"accountName",)"
         R"("debit":0.0,"credit":0.0,"description":null,"taxLineType":null,"taxConfigId":null,)"
         R"("costCenterId":null})"},
        {"sync_queue",
         insertThenRead<SyncQueueTable>(
             SyncQueueCompanion::insert("entityType", "entityId", "operation", "payload", "endpoint", "method")),
         R"({"id":1,"entityType":"entityType","entityId":"entityId","operation":"operation",)"
         R"("payload":"payload","endpoint":"endpoint","method":"method","status":"pending","retryCount":0,)"
         R"("priority":1,"errorMessage":null,"idempotencyKey":"","createdAt":"now","tenantDomain":null})"},
        {"brands", insertThenRead<BrandsTable>(BrandsCompanion::insert("id", "name")),
         R"({"id":"id","serverId":null,"name":"name","nameAr":null,"active":true,"version":1,"synced":false,)"
         R"("createdAt":"now"})"},
        {"units", insertThenRead<UnitsTable>(UnitsCompanion::insert("id", "name")),
         R"({"id":"id","serverId":null,"name":"name","nameAr":null,"shortName":null,"active":true,)"
         R"("version":1,"synced":false,"createdAt":"now"})"},
        {"unit_conversions",
         insertThenRead<UnitConversionsTable>(UnitConversionsCompanion::insert("fromUnitId", "toUnitId", 2.5)),
         R"({"id":1,"serverId":null,"fromUnitId":"fromUnitId","toUnitId":"toUnitId","conversionFactor":2.5,)"
         R"("synced":false,"createdAt":"now"})"},
        {"purchase_orders",
         insertThenRead<PurchaseOrdersTable>(PurchaseOrdersCompanion::insert("id", "poNumber", "supplierId", kStamp)),
         R"({"id":"id","serverId":null,"poNumber":"poNumber","supplierId":"supplierId","status":"draft",)"
         R"("invoiceStatus":"no","date":1700000000000,"expectedDate":null,"notes":null,"totalAmount":0.0,)"
         R"("version":1,"synced":false,"createdAt":"now","updatedAt":"now"})"},
        {"purchase_order_items",
         insertThenRead<PurchaseOrderItemsTable>(
             PurchaseOrderItemsCompanion::insert("id", "purchaseOrderId", "productId", 2.5, 2.5, 2.5)),
         R"({"id":"id","purchaseOrderId":"purchaseOrderId","productId":"productId","variantId":null,)"
         R"("quantity":2.5,"unitPrice":2.5,"tax":0.0,"discount":0.0,"total":2.5,"receivedQuantity":0.0,)"
         R"("qtyInvoiced":0.0,"unitId":null,"unitQuantity":null,"conversionFactor":null,"version":1,)"
         R"("synced":false})"},
        {"stock_takes", insertThenRead<StockTakesTable>(StockTakesCompanion::insert("id", "reference", kStamp)),
         R"({"id":"id","serverId":null,"reference":"reference","status":"draft","notes":null,)"
         R"("date":1700000000000,"scopeType":"full","scopeValue":null,"synced":false,"createdAt":"now"})"},
        {"stock_take_items",
         insertThenRead<StockTakeItemsTable>(
             StockTakeItemsCompanion::insert("id", "stockTakeId", "productId", "productName", 2.5)),
         R"({"id":"id","stockTakeId":"stockTakeId","productId":"productId","variantId":null,)"
         R"("productName":"productName","systemQuantity":2.5,"countedQuantity":0.0,"variance":0.0,)"
         R"("notes":null,"synced":false,"countedAt":null})"},
        {"employee_salaries",
         insertThenRead<EmployeeSalariesTable>(EmployeeSalariesCompanion::insert("id", "contactId", 2.5)),
         R"({"id":"id","serverId":null,"contactId":"contactId","baseSalary":2.5,"allowances":0.0,)"
         R"("deductions":0.0,"paymentFrequency":"monthly","active":true,"synced":false,"createdAt":"now",)"
         R"("updatedAt":"now"})"},
        {"attendances",
         insertThenRead<AttendancesTable>(AttendancesCompanion::insert("id", "contactId", kStamp, "status")),
         R"({"id":"id","serverId":null,"contactId":"contactId","date":1700000000000,"status":"status",)"
         R"("checkIn":null,"checkOut":null,"hoursWorked":0.0,"notes":null,"synced":false,"createdAt":"now"})"},
        {"payrolls", insertThenRead<PayrollsTable>(PayrollsCompanion::insert("id", "reference", 7, 7)),
         R"({"id":"id","serverId":null,"reference":"reference","month":7,"year":7,"status":"draft",)"
         R"("totalAmount":0.0,"synced":false,"createdAt":"now"})"},
        {"payroll_items",
         insertThenRead<PayrollItemsTable>(PayrollItemsCompanion::insert("id", "payrollId", "contactId", 2.5, 2.5)),
         R"({"id":"id","serverId":null,"payrollId":"payrollId","contactId":"contactId","baseSalary":2.5,)"
         R"("allowances":0.0,"deductions":0.0,"daysWorked":0,"daysAbsent":0,"netSalary":2.5,)"
         R"("status":"pending","synced":false})"},
        {"fixed_assets", insertThenRead<FixedAssetsTable>(FixedAssetsCompanion::insert("id", "name", kStamp, 2.5, 2.5)),
         R"({"id":"id","serverId":null,"name":"name","nameAr":null,"assetCode":null,"category":null,)"
         R"("purchaseDate":1700000000000,"purchasePrice":2.5,"salvageValue":0.0,"usefulLifeMonths":60,)"
         R"("depreciationMethod":"straight_line","currentValue":2.5,"accumulatedDepreciation":0.0,)"
         R"("status":"active","location":null,"notes":null,"synced":false,"createdAt":"now",)"
         R"("updatedAt":"now"})"},
        {"sales_returns",
         insertThenRead<SalesReturnsTable>(SalesReturnsCompanion::insert("id", "returnNumber", kStamp)),
         R"({"id":"id","serverId":null,"returnNumber":"returnNumber","orderId":null,"contactId":null,)"
         R"("returnDate":1700000000000,"status":"draft","totalAmount":0.0,"taxAmount":0.0,"reason":null,)"
         R"("notes":null,"refundMethod":"cash","voucherId":null,"synced":false,"createdAt":"now"})"},
        {"sales_return_items",
         insertThenRead<SalesReturnItemsTable>(SalesReturnItemsCompanion{.id = "id",
                                                                         .salesReturnId = "salesReturnId",
                                                                         .productId = "productId",
                                                                         .productName = "productName",
                                                                         .quantity = 2.5,
                                                                         .unitPrice = 2.5,
                                                                         .total = 2.5}),
         R"({"id":"id","salesReturnId":"salesReturnId","productId":"productId","variantId":null,)"
         R"("productName":"productName","quantity":2.5,"unitPrice":2.5,"purchasePrice":0.0,"tax":0.0,)"
         R"("discount":0.0,"total":2.5})"},
        {"purchase_returns",
         insertThenRead<PurchaseReturnsTable>(PurchaseReturnsCompanion::insert("id", "returnNumber", kStamp)),
         R"({"id":"id","serverId":null,"returnNumber":"returnNumber","purchaseInvoiceId":null,)"
         R"("contactId":null,"returnDate":1700000000000,"status":"draft","totalAmount":0.0,"taxAmount":0.0,)"
         R"("reason":null,"notes":null,"voucherId":null,"synced":false,"createdAt":"now"})"},
        {"purchase_return_items",
         insertThenRead<PurchaseReturnItemsTable>(PurchaseReturnItemsCompanion{.id = "id",
                                                                               .purchaseReturnId = "purchaseReturnId",
                                                                               .productId = "productId",
                                                                               .productName = "productName",
                                                                               .quantity = 2.5,
                                                                               .unitPrice = 2.5,
                                                                               .total = 2.5}),
         R"({"id":"id","purchaseReturnId":"purchaseReturnId","productId":"productId","variantId":null,)"
         R"("productName":"productName","quantity":2.5,"unitPrice":2.5,"tax":0.0,"discount":0.0,"total":2.5})"},
        {"admin_roles", insertThenRead<AdminRolesTable>(AdminRolesCompanion::insert("id", "name")),
         R"({"id":"id","serverId":null,"name":"name","modules":"[]","active":true,"isSystem":false,)"
         R"("synced":false,"createdAt":"now"})"},
        {"subscription_types",
         insertThenRead<SubscriptionTypesTable>(SubscriptionTypesCompanion{.id = "id", .name = "name"}),
         R"({"id":"id","serverId":null,"name":"name","nameAr":null,"description":null,"defaultAmount":0.0,)"
         R"("defaultBillingCycle":"monthly","defaultCycleDays":null,"customFieldsSchema":null,)"
         R"("revenueAccountId":null,"isActive":true,"sortOrder":0,"synced":false,"createdAt":"now",)"
         R"("updatedAt":"now"})"},
        {"customer_subscriptions",
         insertThenRead<CustomerSubscriptionsTable>(
             CustomerSubscriptionsCompanion{.id = "id",
                                            .subscriptionNumber = "subscriptionNumber",
                                            .subscriptionTypeId = "subscriptionTypeId",
                                            .contactId = "contactId",
                                            .amount = 2.5,
                                            .startDate = kStamp,
                                            .nextBillingDate = kStamp}),
         R"({"id":"id","serverId":null,"subscriptionNumber":"subscriptionNumber",)"
         R"("subscriptionTypeId":"subscriptionTypeId","contactId":"contactId","amount":2.5,)"
         R"("billingCycle":"monthly","cycleDays":null,"startDate":1700000000000,"endDate":null,)"
         R"("nextBillingDate":1700000000000,"status":"active","autoRenew":true,"customFields":null,)"
         R"("totalBilled":0.0,"totalPaid":0.0,"notes":null,"synced":false,"createdAt":"now",)"
         R"("updatedAt":"now"})"},
        {"subscription_invoices",
         insertThenRead<SubscriptionInvoicesTable>(SubscriptionInvoicesCompanion{.id = "id",
                                                                                 .invoiceNumber = "invoiceNumber",
                                                                                 .subscriptionId = "subscriptionId",
                                                                                 .billingDate = kStamp,
                                                                                 .dueDate = kStamp,
                                                                                 .amount = 2.5}),
         R"({"id":"id","serverId":null,"invoiceNumber":"invoiceNumber","subscriptionId":"subscriptionId",)"
         R"("billingDate":1700000000000,"dueDate":1700000000000,"amount":2.5,"status":"pending",)"
         R"("voucherId":null,"paymentVoucherId":null,"paidAt":null,"synced":false,"createdAt":"now"})"},
        {"currencies",
         insertThenRead<CurrenciesTable>(CurrenciesCompanion::insert("id", "currencyCode", "currencySymbol")),
         R"({"id":"id","serverId":null,"currencyCode":"currencyCode","currencySymbol":"currencySymbol",)"
         R"("name":"","nameAr":null,"exchangeRate":1.0,"isBase":false,"decimalPlaces":2,"country":"",)"
         R"("active":true,"synced":false,"createdAt":"now"})"},
        {"sync_archive",
         insertThenRead<SyncArchiveTable>(SyncArchiveCompanion{.entityType = "entityType",
                                                               .entityId = "entityId",
                                                               .operation = "operation",
                                                               .payload = "payload",
                                                               .endpoint = "endpoint",
                                                               .method = "method",
                                                               .originalCreatedAt = kStamp}),
         R"({"id":1,"entityType":"entityType","entityId":"entityId","operation":"operation",)"
         R"("payload":"payload","endpoint":"endpoint","method":"method","errorMessage":null,"retryCount":0,)"
         R"("errorCode":"","originalCreatedAt":1700000000000,"archivedAt":"now"})"},
        {"goods_received_notes",
         insertThenRead<GoodsReceivedNotesTable>(
             GoodsReceivedNotesCompanion::insert("id", "grnNumber", "purchaseOrderId", "supplierId", kStamp)),
         R"({"id":"id","serverId":null,"grnNumber":"grnNumber","purchaseOrderId":"purchaseOrderId",)"
         R"("supplierId":"supplierId","receivedDate":1700000000000,"status":"draft","notes":null,)"
         R"("version":1,"synced":false,"createdAt":"now","updatedAt":"now"})"},
        {"goods_received_note_items",
         insertThenRead<GoodsReceivedNoteItemsTable>(
             GoodsReceivedNoteItemsCompanion::insert("id", "goodsReceivedNoteId", "productId", 7)),
         R"({"id":"id","goodsReceivedNoteId":"goodsReceivedNoteId","productId":"productId","variantId":null,)"
         R"("quantityReceived":7,"quantityRejected":0,"batchNumber":null,"expiryDate":null,"version":1,)"
         R"("synced":false})"},
        {"tax_configurations",
         insertThenRead<TaxConfigurationsTable>(TaxConfigurationsCompanion{.id = "id", .name = "name"}),
         R"({"id":"id","serverId":null,"name":"name","nameAr":null,"type":"vat","rate":0.0,"scope":"all",)"
         R"("isDefault":false,"isActive":true,"isInclusive":false,"outputAccountId":null,)"
         R"("inputAccountId":null,"synced":false,"createdAt":"now"})"},
        {"cost_centers",
         insertThenRead<CostCentersTable>(CostCentersCompanion{.id = "id", .name = "name", .code = "code"}),
         R"({"id":"id","serverId":null,"name":"name","nameAr":null,"code":"code","type":"cost_center",)"
         R"("parentId":null,"isActive":true,"sortOrder":0,"synced":false,"createdAt":"now"})"},
        {"purchase_invoices",
         insertThenRead<PurchaseInvoicesTable>(PurchaseInvoicesCompanion::insert("id", "invoiceNumber")),
         R"({"id":"id","serverId":null,"invoiceNumber":"invoiceNumber","supplierInvoiceNumber":null,)"
         R"("supplierId":null,"purchaseOrderId":null,"goodsReceivedNoteId":null,"status":"draft",)"
         R"("sourceType":"direct","invoiceDate":"now","dueDate":null,"subtotal":0.0,"taxAmount":0.0,)"
         R"("discount":0.0,"total":0.0,"paidAmount":0.0,"notes":null,"returnStatus":"none",)"
         R"("returnedAt":null,"version":1,"synced":false,"createdAt":"now","deletedAt":null})"},
        {"purchase_invoice_items",
         insertThenRead<PurchaseInvoiceItemsTable>(
             PurchaseInvoiceItemsCompanion::insert("id", "purchaseInvoiceId", "productId", 2.5, 2.5, 2.5)),
         R"({"id":"id","purchaseInvoiceId":"purchaseInvoiceId","productId":"productId","variantId":null,)"
         R"("purchaseOrderItemId":null,"quantity":2.5,"unitPrice":2.5,"taxRate":0.0,"discount":0.0,)"
         R"("total":2.5,"version":1})"},
        {"supplier_payments",
         insertThenRead<SupplierPaymentsTable>(SupplierPaymentsCompanion{
             .id = "id", .supplierId = "supplierId", .paymentAccountId = "paymentAccountId", .amount = 2.5}),
         R"({"id":"id","serverId":null,"paymentNumber":null,"supplierId":"supplierId",)"
         R"("purchaseInvoiceId":null,"paymentAccountId":"paymentAccountId","amount":2.5,)"
         R"("paymentMethod":"cash","checkNumber":null,"paymentDate":"now","notes":null,)"
         R"("idempotencyKey":null,"voucherId":null,"synced":false,"createdAt":"now","deletedAt":null})"},
        {"partners", insertThenRead<PartnersTable>(PartnersCompanion{.id = "id", .name = "name"}),
         R"({"id":"id","serverId":null,"name":"name","email":null,"phone":null,"ownershipPercentage":0.0,)"
         R"("joinDate":null,"status":"active","synced":false,"createdAt":"now","updatedAt":"now"})"},
    };
    // The closure does the writing, so each pass makes one insert and one select, and failures
    // carry the table name through SCOPED_TRACE.
    for (const DefaultsCase &c : cases) {
        SCOPED_TRACE(c.table);
        // Cut down to the whole second, because the stored default is too. With a clock at 10.9 s
        // the row holds 10000 ms; an uncut lower bound of 10900 would reject it.
        const qint64 before = DateTime::now().toUnixSeconds() * 1000;
        // Not const, because the current-time fields are overwritten below before the comparison.
        nlohmann::ordered_json row = c.insertAndRead(db);
        // Taken after the insert, so it cannot lie below the stored second even when the clock
        // ticks over in between: before 10000, stored 11000, after 11000 still passes.
        const qint64 after = DateTime::now().toUnixSeconds() * 1000;
        const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(c.expected);
        // Walks the expected object rather than the row, because the "now" markers are what tell
        // which fields hold the current time.
        for (auto &[key, value] : expected.items()) {
            // A key missing from the row is skipped, since row[key] on a non-const object would
            // add it as null. The dump comparison reports the missing key instead.
            if (value != "now" || !row.contains(key))
                continue;
            // Must stop here on failure, because get<qint64>() throws on a null or a string.
            // Stopping ends the whole test, so the tables after this one are not checked.
            ASSERT_TRUE(row[key].is_number_integer()) << key;
            const qint64 ms = row[key].get<qint64>();
            // The remainder test proves that the default is stored in whole seconds; the two
            // bounds prove that it was taken during this insert.
            EXPECT_TRUE(ms >= before && ms <= after && ms % 1000 == 0) << key << " = " << ms;
            // With the checked time replaced by the marker, the row can be compared with the
            // expected text as a whole.
            row[key] = "now";
        }
        // The dump tells 0 from 0.0 and keeps the key order.
        EXPECT_EQ(row.dump(), expected.dump());
    }
}

// Runs the same sequence on each table with a database-assigned key: 1, 2, delete 2, 3, delete
// everything, 4. A plain SQLite integer key takes the largest present id plus one, so it would
// give 2 again after the first delete and 1 after the second.
TEST(TypedInsert, integerKeysAreAssignedInOrderAndNeverGivenOutAgain)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // The insert is a closure because the same row has to be written several times, and the
    // companion type differs from table to table.
    struct Case
    {
        const char *table;
        // Returns the key that the database assigned, as reported by the typed insert.
        std::function<qint64()> insert;
    };
    // The closures hold db by reference, which is fine because scope outlives the list. Each call
    // builds the companion anew with the same contents, so repeated rows differ in nothing but the
    // assigned key.
    const std::vector<Case> cases = {
        {"sync_queue",
         [&] {
             return awaitOrThrow(db.insert(SyncQueueCompanion::insert("unit", "1", "create", "{}", "/units", "POST")));
         }},
        {"sync_archive",
         [&] {
             SyncArchiveCompanion c{.entityType = "unit",
                                    .entityId = "1",
                                    .operation = "create",
                                    .payload = "{}",
                                    .endpoint = "/units",
                                    .method = "POST",
                                    .originalCreatedAt = kStamp};
             return awaitOrThrow(db.insert(c));
         }},
        {"unit_conversions",
         [&] { return awaitOrThrow(db.insert(UnitConversionsCompanion::insert("u1", "u2", 12.0))); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        // The numbering starts at 1 because the scope gives a fresh database and no other case
        // writes to this table.
        EXPECT_EQ(c.insert(), 1);
        EXPECT_EQ(c.insert(), 2);
        // The result is the number of rows removed. Getting 1 shows that id 2 was really stored,
        // so the next insert does have a gap it could have reused.
        EXPECT_EQ(awaitOrThrow(db.rawExecute(QStringLiteral("DELETE FROM %1 WHERE id = 2").arg(c.table))), 1);
        EXPECT_EQ(c.insert(), 3) << "the deleted id is not reused";
        // Emptying the table is the harder case: no row is left from which the last key could be
        // worked out.
        awaitOrThrow(db.rawExecute(QStringLiteral("DELETE FROM %1").arg(c.table)));
        EXPECT_EQ(c.insert(), 4);
        // Reads the key column directly, so the number returned by insert is checked against what
        // the table holds.
        const SqlRows ids = awaitOrThrow(db.rawSelect(QStringLiteral("SELECT id FROM %1").arg(c.table)));
        ASSERT_EQ(ids.size(), 1u);
        // Compared as an SqlValue holding a qint64, so the value has to arrive as an integer.
        EXPECT_EQ(ids[0].value(u"id"), SqlValue(qint64(4)));
    }
}

// The message of the integrity refusal, empty when the write went through.
std::string refusalOf(const std::function<void()> &write)
{
    // Just the integrity refusal is turned into a string. An exception that is not an
    // InvalidDataException passes through and fails the calling test.
    try {
        write();
    } catch (const InvalidDataException &e) {
        return e.message().toStdString();
    }
    // An empty string therefore stands for a completed write, and tests that don't care about the
    // wording simply check that the result is not empty.
    return {};
}

// Takes the ways a write can be refused in turn: a required column left out, a null in a non-null
// column on insert and on update, and a refusal inside a transaction. After them the table is read
// to show that nothing was kept.
TEST(TypedWrites, aRefusedWriteReachesNothing)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // This wording and the next are compared character for character, so a change to the messages
    // in the typed layer has to be made here as well.
    const QString missing = QStringLiteral("This value was required, but isn't present");
    const QString null = QStringLiteral(
        "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");

    // Starts from a valid companion and spoils one slot, so the message can have a single cause.
    SyncQueueCompanion noType = SyncQueueCompanion::insert("unit", "1", "create", "{}", "/units", "POST");
    noType.entityType = Value<QString>::absent();
    // The expected text is built from the companion's own toString(), which ties the test to the
    // frame of the message and the field name but not to how a companion prints.
    EXPECT_EQ(refusalOf([&] { awaitOrThrow(db.insert(noType)); }),
              ("Sorry, " + noType.toString() + " cannot be used for that because: \n• entityType: " + missing + "\n")
                  .toStdString());

    // status has a default, yet an explicit null is not the same as leaving it out: the default
    // fills an absent slot, while a present null is refused.
    SyncQueueCompanion nullStatus = SyncQueueCompanion::insert("unit", "1", "create", "{}", "/units", "POST");
    nullStatus.status = Value<QString>::null();
    EXPECT_EQ(refusalOf([&] { awaitOrThrow(db.insert(nullStatus)); }),
              ("Sorry, " + nullStatus.toString() + " cannot be used for that because: \n• status: " + null + "\n")
                  .toStdString());
    // Covers both refused inserts at once; a row left by either of them would show here.
    EXPECT_TRUE(awaitOrThrow(db.select(db.syncQueue())).empty());

    // Leaving the same column out stores its default.
    awaitOrThrow(db.insert(SyncQueueCompanion::insert("unit", "1", "create", "{}", "/units", "POST")));
    // Kept as the reference for the update below, which has to leave this result as it is.
    const auto queued = awaitOrThrow(db.select(db.syncQueue()));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].status, "pending");

    // An update companion with one present slot. Its other slots are absent, which an update
    // accepts, so the null status is the sole reason for the refusal.
    SyncQueueCompanion clear;
    clear.status = Value<QString>::null();
    EXPECT_FALSE(refusalOf([&] { awaitOrThrow(db.update(clear, "id = ?", {queued[0].id})); }).empty());
    // Compares whole rows, so a change to a column other than status would be noticed too.
    EXPECT_TRUE(awaitOrThrow(db.select(db.syncQueue())) == queued) << "the refused update changed nothing";

    // Inside a transaction the refusal ends it: the row written before it is rolled back.
    EXPECT_FALSE(refusalOf([&] {
                     // The callback works on the connection itself, so its inserts run one after
                     // the other inside the open transaction. The exception from the second one
                     // leaves the callback, passes through transaction() and the await, and ends
                     // up in refusalOf.
                     awaitOrThrow(db.transaction([&](SqlConnection &c) {
                         c.insert(ProductsCompanion::insert("p1", "Tea", 2.0));
                         // Lacks sellingPrice, which is a required column of products, so
                         // inserting it is refused.
                         ProductsCompanion noPrice;
                         noPrice.id = QStringLiteral("p2");
                         noPrice.name = QStringLiteral("Coffee");
                         c.insert(noPrice);
                     }));
                 }).empty());
    // An empty table proves the rollback, since the insert of p1 had already gone through when p2
    // was refused.
    EXPECT_TRUE(awaitOrThrow(db.select(db.products())).empty());
}

// Applies a series of partial updates to one product and compares the complete row after each, so
// a column that was written without being asked for is found as well as one that was missed.
TEST(TypedWrites, anUpdateWritesOnlyItsPresentSlots)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // Fills code and quantity, so that clearing the one and counting down the other below are
    // visible changes.
    ProductsCompanion tea = ProductsCompanion::insert("p1", "Tea", 2.0);
    tea.code = std::optional<QString>("T-1");
    tea.quantity = 5.0;
    tea.createdAt = kStamp;
    // A fixed moment in the past: if an update refreshed updatedAt by itself, the row would no
    // longer match the expected JSON.
    tea.updatedAt = kStamp;
    awaitOrThrow(db.insert(tea));
    // A second product that no update names; it is checked at the end.
    awaitOrThrow(db.insert(ProductsCompanion::insert("p2", "Coffee", 3.0)));
    // Read back rather than built by hand, so the expected row starts with the defaults the
    // database filled in.
    const auto before = awaitOrThrow(db.select(db.products(), "id = 'p1'"));
    ASSERT_EQ(before.size(), 1u);

    // One update together with what it may alter. Fields that are not listed must keep the value
    // they had after the previous case.
    struct Case
    {
        const char *name;
        ProductsCompanion change;
        // The row count that update() must report.
        int changedRows;
        std::vector<std::pair<const char *, const char *>> changedFields; // field, JSON after
    };
    ProductsCompanion price; // no id, no name: an absent required column is no failure on an update
    price.sellingPrice = 2.5;
    ProductsCompanion noCode;
    // A present slot that holds null. It writes NULL, whereas an absent slot would leave "T-1" in
    // place.
    noCode.code = std::optional<QString>();
    ProductsCompanion takeOne;
    // Worked out by the database from the stored value: 5.0 - 1 gives the 4.0 expected below.
    takeOne.quantity = Value<double>::sqlExpression("quantity - 1");
    ProductsCompanion flags;
    flags.active = false;
    // This is 1800000000.75 s. The fraction is dropped on storing, so the row reads back as
    // 1800000000000 ms.
    flags.expiryDate = std::optional<DateTime>(DateTime::fromMicros(1'800'000'000'750'000));
    const std::vector<Case> cases = {
        {"one slot", price, 1, {{"sellingPrice", "2.5"}}},
        {"a present null", noCode, 1, {{"code", "null"}}},
        {"an SQL expression", takeOne, 1, {{"quantity", "4.0"}}},
        {"a boolean and a date-time", flags, 1, {{"active", "false"}, {"expiryDate", "1800000000000"}}},
        {"no slot at all", ProductsCompanion{}, 0, {}},
    };
    // Carried from case to case, as the updates build on each other in the database. A case moved
    // or added has to fit the state left by those before it.
    nlohmann::ordered_json expected = before[0].toJson();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An update without present slots reports 0 rows although the condition matches p1, and
        // the comparison below shows that it changed nothing.
        EXPECT_EQ(awaitOrThrow(db.update(c.change, "id = ?", {QStringLiteral("p1")})), c.changedRows);
        // Parsing the text keeps the number kind: "4.0" stays a real and dumps as 4.0, where an
        // integer 4 would not match.
        for (const auto &[field, json] : c.changedFields)
            expected[field] = nlohmann::ordered_json::parse(json);
        const auto after = awaitOrThrow(db.select(db.products(), "id = 'p1'"));
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].toJson().dump(), expected.dump());
    }
    // Every case was limited to p1, so p2 must still have the price it was inserted with.
    const auto coffee = awaitOrThrow(db.select(db.products(), "id = 'p2'"));
    ASSERT_EQ(coffee.size(), 1u);
    EXPECT_EQ(coffee[0].sellingPrice, 3.0) << "the condition limits the update";
}

// Follows each date-time through its three forms: seconds in the column, microseconds in the
// object read back, and milliseconds in the JSON.
TEST(TypedWrites, dateTimesAreStoredAsWholeSecondsAndReadBackLocal)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // A date-time to write, and what must become of it.
    struct Case
    {
        const char *id;
        DateTime written;
        // The whole seconds expected in the column.
        qint64 stored;
        // Whether the value survives the round trip under DateTime's ==. It is false when a
        // fraction was dropped, and also when the value was written as UTC, because it comes back
        // as local.
        bool readBackEqual;
    };
    // The fraction is cut toward zero, not rounded: 1700000000.999999 s is stored as 1700000000,
    // and -1.5 s as -1 where rounding down would give -2. The whole UTC second keeps its instant
    // and still compares unequal, which shows that == looks at the UTC flag too.
    const std::vector<Case> cases = {
        {"whole local second", DateTime::fromUnixSeconds(1'700'000'000), 1'700'000'000, true},
        {"milliseconds dropped", DateTime::fromMicros(1'700'000'000'999'999), 1'700'000'000, false},
        {"whole UTC second", DateTime::fromMicros(1'700'000'000'000'000, true), 1'700'000'000, false},
        {"1969-12-31 23:59:58.5 UTC", DateTime::fromMicros(-1'500'000, true), -1, false},
        {"the epoch", DateTime::fromUnixSeconds(0), 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // The case name doubles as the primary key, so the names must differ; the rows of earlier
        // cases stay in the table.
        awaitOrThrow(db.insert(StockTakesCompanion::insert(c.id, "ST-0001", c.written)));
        // Goes past the typed layer to see the raw column. typeof is asked for because SQLite
        // keeps a type with each value, so a real or a text could otherwise sit there unnoticed.
        const SqlRows raw = awaitOrThrow(
            db.rawSelect("SELECT date, typeof(date) AS kind FROM stock_takes WHERE id = ?", {QString(c.id)}));
        ASSERT_EQ(raw.size(), 1u);
        EXPECT_EQ(raw[0].value(u"date"), SqlValue(c.stored));
        EXPECT_EQ(raw[0].text(u"kind"), "integer");
        const auto rows = awaitOrThrow(db.select(db.stockTakes(), "id = ?", {QString(c.id)}));
        ASSERT_EQ(rows.size(), 1u);
        // The instant is exact to the stored second: -1 in the column gives -1000000 microseconds.
        EXPECT_EQ(rows[0].date.micros(), c.stored * 1'000'000);
        // The column holds no UTC mark, so even a value written as UTC is read back as local.
        EXPECT_FALSE(rows[0].date.isUtc());
        EXPECT_EQ(rows[0].date == c.written, c.readBackEqual);
        // The JSON form counts milliseconds, so the stored -1 becomes -1000.
        EXPECT_EQ(rows[0].toJson()["date"].get<qint64>(), c.stored * 1000);
    }
}

// Puts unusual values into a product with raw SQL, past the checks of the typed layer, and then
// reads them through the typed select. A value is either converted to the field's type or makes
// the query fail; it is not quietly replaced.
TEST(TypedReads, aStoredValueThatCannotBeReadFailsTheQuery)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // One raw assignment and the outcome of reading it back.
    struct Case
    {
        // SQL that goes after SET, so it uses the column's database name, while field below is the
        // JSON name of the same column.
        const char *assignment;
        const char *field;
        std::optional<std::string> json; // nullopt: the select fails
    };
    // Reals read into an integer field are cut toward zero: 3.75 gives 3 and -3.75 gives -3. Text
    // that spells a number is accepted, other text is not. The integer 4 in a price reads as 4.0,
    // and the number 12 in a name as the text "12". NULL is fine for the nullable
    // expiry_alert_days but not for version.
    const std::vector<Case> cases = {
        {"reorder_level = 3.75", "reorderLevel", "3"},
        {"reorder_level = -3.75", "reorderLevel", "-3"},
        {"reorder_level = '12'", "reorderLevel", "12"},
        {"reorder_level = 'twelve'", "reorderLevel", std::nullopt},
        {"selling_price = 'cheap'", "sellingPrice", std::nullopt},
        {"selling_price = 4", "sellingPrice", "4.0"},
        {"name = 12", "name", "\"12\""},
        {"version = NULL", "version", std::nullopt},
        {"expiry_alert_days = NULL", "expiryAlertDays", "null"},
        {"created_at = 'yesterday'", "createdAt", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.assignment);
        // A fresh row each time, so a value that fails does not spoil the next case.
        awaitOrThrow(db.rawExecute("DELETE FROM products"));
        awaitOrThrow(db.insert(ProductsCompanion::insert("p1", "Tea", 2.0)));
        // Needs no WHERE clause, since the table holds a single row at this point.
        const QString sql = QStringLiteral("UPDATE products SET %1").arg(c.assignment);
        // A bad value can be stopped at two places, by the table when it is written or by the
        // typed select when it is read. This block deals with the first.
        try {
            awaitOrThrow(db.rawExecute(sql));
        } catch (const DatabaseException &e) {
            // NOT NULL is enforced by the table itself; the mapper's own check is in the unit tests.
            EXPECT_FALSE(c.json.has_value()) << e.message().toStdString();
            // The update did not take effect, so the row still has its old value and reading it
            // would prove nothing.
            continue;
        }
        if (!c.json) {
            // Here the value did get into the table, so the typed select is what has to reject it.
            EXPECT_THROW(awaitOrThrow(db.select(db.products())), DatabaseException);
            continue;
        }
        const auto rows = awaitOrThrow(db.select(db.products()));
        ASSERT_EQ(rows.size(), 1u);
        // Comparing the dumped text checks the type along with the value: 4.0 differs from 4, and
        // "12" in quotes from 12.
        EXPECT_EQ(rows[0].toJson()[c.field].dump(), *c.json);
    }
}

// An INSERT of the table's required columns with placeholder values, and one boolean column set.
QString insertWithBoolean(const TableInfo &table, const ColumnInfo &boolean, SqlArgs &args)
{
    // Column names, placeholders and args grow together in one loop, so the n-th mark always
    // belongs to the n-th name and the n-th value.
    QStringList names, marks;
    // args is an output parameter; leftovers from an earlier call would shift the bindings.
    args.clear();
    for (const ColumnInfo &c : table.columns()) {
        // Keeps the required columns, the boolean under test, and primary keys the database does
        // not assign itself, even if those are not marked as required. The boolean is recognised
        // by address, so the caller must pass a reference into table.columns(), not a copy.
        if (!c.requiredOnInsert && &c != &boolean && !(c.primaryKey && !c.autoIncrement))
            continue;
        names << quoteIdentifier(c.sqlName);
        marks << QStringLiteral("?");
        // The null marks the slot that the caller looks up and fills. It has to stay the one null
        // in args, or the search could find the wrong slot.
        if (&c == &boolean)
            args.push_back(SqlValue());
        else if (c.kind == ColumnKind::Text)
            args.push_back(QStringLiteral("x"));
        else
            args.push_back(qint64(1));
    }
    // The three-argument form of arg() replaces all markers in one pass, so a percent sign inside
    // a name is not taken for a marker.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoteIdentifier(table.sqlName()), names.join(u", "), marks.join(u", "));
}

// Walks the declared tables instead of a fixed list, so a boolean column added to a declaration is
// covered without touching the test. Each one must refuse 2, -1 and text, and must accept 0 and 1.
TEST(DeclaredTables, everyBooleanColumnRefusesAValueOtherThanZeroOrOne)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // Counts the columns tried, so that the test cannot pass by finding none.
    int booleans = 0;
    for (const TableInfo *table : declaredTables()) {
        for (const ColumnInfo &c : table->columns()) {
            if (c.kind != ColumnKind::Boolean)
                continue;
            SCOPED_TRACE((table->sqlName() + u'.' + QLatin1String(c.sqlName)).toStdString());
            ++booleans;
            SqlArgs args;
            // The statement is built once per column; for each value below just the one argument
            // is exchanged.
            const QString sql = insertWithBoolean(*table, c, args);
            // The position of the null left by insertWithBoolean. It exists because c comes from
            // this table's own column list, so the index stays within args.
            const size_t at = size_t(
                std::find_if(args.begin(), args.end(), [](const SqlValue &v) { return isNull(v); }) - args.begin());
            // One value too large, one negative and one of the wrong type.
            for (const SqlValue &bad : {SqlValue(qint64(2)), SqlValue(qint64(-1)), SqlValue(QStringLiteral("yes"))}) {
                args[at] = bad;
                try {
                    awaitOrThrow(db.rawExecute(sql, args));
                    // Reached only when the insert went through. It records a failure without
                    // throwing, so the remaining values are still tried.
                    ADD_FAILURE() << "stored " << sqlValueText(bad).toStdString();
                } catch (const DatabaseException &e) {
                    // The wording matters: a missing required value or a duplicate key also raises
                    // a DatabaseException, and that would say nothing about the boolean's
                    // constraint.
                    EXPECT_TRUE(e.message().contains("CHECK constraint failed")) << e.message().toStdString();
                }
            }
            // Accepting 0 and 1 with the same statement also shows that the other placeholder
            // values are valid, so the refusals above were due to the boolean.
            for (qint64 good : {0, 1}) {
                args[at] = good;
                EXPECT_NO_THROW(awaitOrThrow(db.rawExecute(sql, args)));
                // Both inserts use the same placeholder key, so without this delete the second
                // could fail as a duplicate.
                awaitOrThrow(db.rawExecute(QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(table->sqlName()))));
            }
        }
    }
    EXPECT_GT(booleans, 0);
}

} // namespace

TEST(TypedInsert, theSameColumnsGivenInAnotherOrderLandInTheirOwnColumns)
{
    // A row built column by column, as a pull builds one, after a companion of the same columns:
    // both share one prepared statement, which must not bind one column's value into another.
    TestScope scope;
    AppDatabase &db = scope.database();
    const TableInfo &table = ProductsTable::info();
    // Finds columns by their database names, such as selling_price, not by the JSON names.
    const auto column = [&table](const char *name) { return table.column(QString::fromLatin1(name)); };
    // Both inserts run in one callback on the same connection, the typed one first, so the second
    // can meet a statement that the first has prepared.
    awaitOrThrow(db.run([&](SqlConnection &c) {
        c.insert(ProductsCompanion::insert("p1", "Tea", 2.0));
        // Given as price, name, id, while the companion's insert takes id, name, price. If values
        // were bound by their position in this list, 3.0 would end up as the id.
        c.insertColumns(table, {{column("selling_price"), 3.0, {}},
                                {column("name"), QStringLiteral("Coffee"), {}},
                                {column("id"), QStringLiteral("p2"), {}}});
    }));
    // Finding the row by its id already shows that "p2" reached the id column; the checks below do
    // the same for the name and the price.
    const auto coffee = awaitOrThrow(db.select(db.products(), "id = 'p2'"));
    ASSERT_EQ(coffee.size(), 1u);
    EXPECT_EQ(coffee[0].name, u"Coffee");
    EXPECT_EQ(coffee[0].sellingPrice, 3.0);
}
