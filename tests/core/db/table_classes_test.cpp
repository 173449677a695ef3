// The generated table, row and companion classes without a database: the declared tables'
// insert forms, the integrity check and its message, the column map, the row mapper, the JSON
// and text forms, equality and hash, and the DDL of a declared table.

#include "core/db/database_error.h"
#include "core/db/table_info.h"
#include "declared_tables.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <tuple>

namespace {

// ---- the forty declared tables ----

template <class C>
concept HasInsertForm = requires
{
    &C::insert;
};

// The primary template is only declared, so a companion whose insert is not a plain function
// pointer, such as a non-static member, stops the build instead of yielding an empty parameter
// list.
template <class F> struct InsertSignature;
// Taking the address of a static member function gives R (*)(A...), which is what this matches.
// The decay turns parameters like const QString & into QString, so the tuple owns its values and
// can be built with empty braces.
template <class R, class... A> struct InsertSignature<R (*)(A...)>
{
    using Args = std::tuple<std::decay_t<A>...>;
};

// Lists the Dart-style camelCase field names rather than the SQL names, in map order, because the
// expected lists below are written that way and compared as whole lists.
QStringList presentFields(const ColumnMap &map)
{
    QStringList out;
    for (const ColumnValue &v : map)
        out << QString::fromLatin1(v.column->fieldName);
    return out;
}

// Keeps the order in which the check reported the failures, so comparing the result with an
// expected list tests the order as well as the content.
QStringList fieldsOf(const std::vector<IntegrityFailure> &failures)
{
    QStringList out;
    for (const IntegrityFailure &f : failures)
        out << f.field;
    return out;
}

// A plain snapshot of one companion class. The companions are unrelated types, so their properties
// are copied into this common form once, and a single runtime loop can then compare them with the
// expectations.
struct CompanionFacts
{
    QString table;
    bool hasInsertForm;
    bool hasRowid;
    QStringList setByInsertForm;  // present slots of insert(...) built from default values
    QStringList missingOnInsert;  // what the check reports for an empty plain companion
    QStringList failuresOnUpdate; // the same companion used for an update
};

// Collects compile-time properties and the results of two integrity checks for one companion. It
// needs C::Table::info(), C::hasRowid, a default constructor and toColumns(), so a class lacking
// one of these fails to compile here.
template <class C> CompanionFacts factsOf()
{
    const TableInfo &table = C::Table::info();
    CompanionFacts f;
    f.table = table.sqlName();
    f.hasInsertForm = HasInsertForm<C>;
    f.hasRowid = C::hasRowid;
    // The branch must be decided at compile time: for a companion without insert, &C::insert would
    // not compile. Such a companion leaves setByInsertForm empty.
    if constexpr (HasInsertForm<C>) {
        // The arguments are value-initialised, so for products this calls insert with two default
        // strings and 0.0. Their content does not matter, because only which slots become present
        // is recorded.
        const C inserted = std::apply(&C::insert, typename InsertSignature<decltype(&C::insert)>::Args{});
        f.setByInsertForm = presentFields(inserted.toColumns());
    }
    // With no slot set, the insert check has to report exactly the required columns, while the
    // update check has nothing to object to. The same column map serves for both calls.
    const C empty{};
    f.missingOnInsert = fieldsOf(checkIntegrity(table, empty.toColumns(), true));
    f.failuresOnUpdate = fieldsOf(checkIntegrity(table, empty.toColumns(), false));
    return f;
}

// The elements of a braced list are evaluated from left to right, so the facts come out in the
// order of the template arguments. The test below relies on this when it pairs entries by index.
template <class... C> std::vector<CompanionFacts> factsOfAll()
{
    return {factsOf<C>()...};
}

// One hand-written expectation. The required names are stated independently of the generated
// metadata, so a column that gains or loses NOT NULL or a default shows up as a difference.
struct ExpectedTable
{
    const char *table;
    bool insertForm;
    QStringList required;
};

// Declaration order; the required columns of each table (NOT NULL, no default, not the
// database-assigned key), which are also the parameters of its insert form.
const std::vector<ExpectedTable> &expectedTables()
{
    // Built once on the first call and returned by reference, so callers may keep references to
    // its elements for the rest of the run.
    static const std::vector<ExpectedTable> tables = {
        {"products", true, {"id", "name", "sellingPrice"}},
        {"product_variants", true, {"id", "productId", "name"}},
        {"categories", true, {"id", "name"}},
        {"contacts", true, {"id", "name"}},
        {"accounts", true, {"id", "code", "name", "type", "nature"}},
        {"orders", true, {"id", "orderAmount"}},
        {"order_items", true, {"id", "orderId", "productId", "productName", "quantity", "price"}},
        {"vouchers", true, {"id", "voucherNumber", "type", "voucherDate"}},
        {"voucher_items", true, {"id", "voucherId", "accountId", "accountName"}},
        {"sync_queue", true, {"entityType", "entityId", "operation", "payload", "endpoint", "method"}},
        {"brands", true, {"id", "name"}},
        {"units", true, {"id", "name"}},
        {"unit_conversions", true, {"fromUnitId", "toUnitId", "conversionFactor"}},
        {"purchase_orders", true, {"id", "poNumber", "supplierId", "date"}},
        {"purchase_order_items", true, {"id", "purchaseOrderId", "productId", "quantity", "unitPrice", "total"}},
        {"stock_takes", true, {"id", "reference", "date"}},
        {"stock_take_items", true, {"id", "stockTakeId", "productId", "productName", "systemQuantity"}},
        {"employee_salaries", true, {"id", "contactId", "baseSalary"}},
        {"attendances", true, {"id", "contactId", "date", "status"}},
        {"payrolls", true, {"id", "reference", "month", "year"}},
        {"payroll_items", true, {"id", "payrollId", "contactId", "baseSalary", "netSalary"}},
        {"fixed_assets", true, {"id", "name", "purchaseDate", "purchasePrice", "currentValue"}},
        {"sales_returns", true, {"id", "returnNumber", "returnDate"}},
        {"sales_return_items",
         false,
         {"id", "salesReturnId", "productId", "productName", "quantity", "unitPrice", "total"}},
        {"purchase_returns", true, {"id", "returnNumber", "returnDate"}},
        {"purchase_return_items",
         false,
         {"id", "purchaseReturnId", "productId", "productName", "quantity", "unitPrice", "total"}},
        {"admin_roles", true, {"id", "name"}},
        {"subscription_types", false, {"id", "name"}},
        {"customer_subscriptions",
         false,
         {"id", "subscriptionNumber", "subscriptionTypeId", "contactId", "amount", "startDate", "nextBillingDate"}},
        {"subscription_invoices", false, {"id", "invoiceNumber", "subscriptionId", "billingDate", "dueDate", "amount"}},
        {"currencies", true, {"id", "currencyCode", "currencySymbol"}},
        {"sync_archive",
         false,
         {"entityType", "entityId", "operation", "payload", "endpoint", "method", "originalCreatedAt"}},
        {"goods_received_notes", true, {"id", "grnNumber", "purchaseOrderId", "supplierId", "receivedDate"}},
        {"goods_received_note_items", true, {"id", "goodsReceivedNoteId", "productId", "quantityReceived"}},
        {"tax_configurations", false, {"id", "name"}},
        {"cost_centers", false, {"id", "name", "code"}},
        {"purchase_invoices", true, {"id", "invoiceNumber"}},
        {"purchase_invoice_items", true, {"id", "purchaseInvoiceId", "productId", "quantity", "unitPrice", "total"}},
        {"supplier_payments", false, {"id", "supplierId", "paymentAccountId", "amount"}},
        {"partners", false, {"id", "name"}},
    };
    return tables;
}

// Three lists are matched by position: the facts of the companion classes, the expected entries
// and declaredTables(). A new table therefore has to be added at the same position in the template
// arguments and in expectedTables().
TEST(GeneratedTables, everyDeclaredTableHasItsInsertFormAndRequiredColumns)
{
    const std::vector<CompanionFacts> facts =
        factsOfAll<ProductsCompanion, ProductVariantsCompanion, CategoriesCompanion, ContactsCompanion,
                   AccountsCompanion, OrdersCompanion, OrderItemsCompanion, VouchersCompanion, VoucherItemsCompanion,
                   SyncQueueCompanion, BrandsCompanion, UnitsCompanion, UnitConversionsCompanion,
                   PurchaseOrdersCompanion, PurchaseOrderItemsCompanion, StockTakesCompanion, StockTakeItemsCompanion,
                   EmployeeSalariesCompanion, AttendancesCompanion, PayrollsCompanion, PayrollItemsCompanion,
                   FixedAssetsCompanion, SalesReturnsCompanion, SalesReturnItemsCompanion, PurchaseReturnsCompanion,
                   PurchaseReturnItemsCompanion, AdminRolesCompanion, SubscriptionTypesCompanion,
                   CustomerSubscriptionsCompanion, SubscriptionInvoicesCompanion, CurrenciesCompanion,
                   SyncArchiveCompanion, GoodsReceivedNotesCompanion, GoodsReceivedNoteItemsCompanion,
                   TaxConfigurationsCompanion, CostCentersCompanion, PurchaseInvoicesCompanion,
                   PurchaseInvoiceItemsCompanion, SupplierPaymentsCompanion, PartnersCompanion>();
    // In these three tables the database assigns an integer id, which is why their required lists
    // above do not contain "id". In the other tables the id is text and the caller has to supply
    // it.
    const std::set<QString> integerKeyed = {"sync_queue", "sync_archive", "unit_conversions"};

    const auto &expected = expectedTables();
    // Both sizes are asserted before the loop because it indexes all three lists with the same i;
    // a shorter list would otherwise be read past its end.
    ASSERT_EQ(facts.size(), expected.size());
    ASSERT_EQ(declaredTables().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ExpectedTable &e = expected[i];
        const CompanionFacts &f = facts[i];
        // Adds the table name to failures inside this iteration, since the same expectations run
        // for all the tables and a line number alone would not tell which one failed.
        SCOPED_TRACE(e.table);
        EXPECT_EQ(declaredTables()[i]->sqlName(), QString::fromLatin1(e.table)) << "declaration order";
        // This one is an assertion, unlike the check before it: if the class at this position
        // belongs to another table, the comparisons that follow would be made against the wrong
        // expectation.
        ASSERT_EQ(f.table, QString::fromLatin1(e.table));
        EXPECT_EQ(f.hasInsertForm, e.insertForm);
        // The runtime flag in the table info has to agree with what the compiler found in the
        // companion class, so that code using only the metadata gets the same answer.
        EXPECT_EQ(declaredTables()[i]->hasInsertForm(), e.insertForm);
        if (e.insertForm) {
            // Compares order too: the slots come out in column order, for example id, orderAmount
            // for orders. A parameter for an optional column would add a name here.
            EXPECT_EQ(f.setByInsertForm, e.required) << "the insert form takes exactly the required columns";
        }
        // Checked for tables without an insert form as well, so their required columns are covered
        // even though no insert signature can be compared.
        EXPECT_EQ(f.missingOnInsert, e.required);
        EXPECT_TRUE(f.failuresOnUpdate.isEmpty()) << "an absent column is no failure on an update";
        // In SQLite an INTEGER PRIMARY KEY column is itself the rowid, so a separate rowid slot
        // makes sense only where the key is text.
        const bool textKey = !integerKeyed.contains(f.table);
        EXPECT_EQ(f.hasRowid, textKey) << "only a text-keyed companion carries rowid";
        EXPECT_EQ(declaredTables()[i]->hasTextKey(), textKey);
    }
}

// ---- the integrity check ----

const QString kMissing = QStringLiteral("This value was required, but isn't present");
// The two texts tell the two kinds of failure apart: kMissing is for an absent slot, this one for
// a slot that is present but holds null. The tests compare whole messages, so wording and
// punctuation have to match exactly.
const QString kNull =
    QStringLiteral("This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");

// Turns the outcome into a value: nullopt when the companion is accepted, otherwise the message.
// Only InvalidDataException counts as a refusal; another exception type passes through and fails
// the test that called this.
template <class C> std::optional<QString> refusal(const C &c, bool inserting)
{
    try {
        checkedColumns(c, inserting);
        return std::nullopt;
    } catch (const InvalidDataException &e) {
        return e.message();
    }
}

// One row of the check table. The std::function hides the companion type, which lets products,
// queue entries, stock takes and brands share one vector.
struct CheckCase
{
    const char *name;
    std::function<std::pair<std::optional<QString>, QString>()> run; // the refusal and the companion text
    QString expectedLines;                                           // empty: accepted
};

// The companion is taken and captured by value, so the case keeps its own copy. Its text is
// returned along with the refusal because the message quotes the companion, and the test can then
// build the expected message without spelling out each slot.
template <class C> std::function<std::pair<std::optional<QString>, QString>()> check(C c, bool inserting)
{
    return [c, inserting] { return std::pair{refusal(c, inserting), c.toString()}; };
}

// Accepted names are returned in double quotes, ready for SQL; refused ones throw with the name in
// the message. The accepted cases show a leading letter or underscore, both letter cases and a
// digit after the first character.
TEST(CheckedIdentifier, quotesAPlainNameAndRefusesAnyOtherNamingIt)
{
    struct Case
    {
        const char *name;
        const char *quoted; // null: refused
    };
    // The refused names each break the rule in another way: empty, leading digit, statement text,
    // embedded quote, space, hyphen, a non-ASCII letter and a trailing newline. The newline case
    // matters because in many regex dialects $ also matches just before a final newline.
    const Case cases[] = {
        {"orders", R"("orders")"},
        {"_staging", R"("_staging")"},
        {"Order_Items2", R"("Order_Items2")"},
        {"", nullptr},
        {"2nd", nullptr},
        {"orders; DROP TABLE orders", nullptr},
        {R"(a"b)", nullptr},
        {"a b", nullptr},
        {"a-b", nullptr},
        {"na\xc3\xafve", nullptr},
        {"orders\n", nullptr},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        if (c.quoted) {
            EXPECT_EQ(checkedIdentifier(name), QString::fromUtf8(c.quoted));
            continue;
        }
        // Reaching ADD_FAILURE means the name was accepted. A try block is used rather than
        // EXPECT_THROW because the message is checked too, and it must repeat the refused name
        // unchanged.
        try {
            checkedIdentifier(name);
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseException &e) {
            EXPECT_EQ(e.message(), u"unsafe identifier: "_qs + name);
        }
    }
}

// Two rules are exercised together. An absent required column is refused only on insert, since an
// update leaves it as it is; a present null in a NOT NULL column is refused in both modes.
TEST(IntegrityCheck, refusesMissingRequiredOnInsertAndPresentNullAlwaysInColumnOrder)
{
    ProductsCompanion withoutPrice;
    withoutPrice.id = QStringLiteral("p1");
    withoutPrice.name = QStringLiteral("Tea");
    // Copied from withoutPrice, so the two differ in the price slot alone: absent in one, present
    // with null in the other. That isolates the two messages for the same column.
    ProductsCompanion nullPrice = withoutPrice;
    nullPrice.sellingPrice = Value<double>::null();

    // Holds one failure of each kind. entityType is left absent, and status is null although it
    // has a default, because a default applies only to an absent column. The null errorMessage is
    // legal, since that column is nullable.
    SyncQueueCompanion queue;
    queue.entityId = QStringLiteral("42");
    queue.operation = QStringLiteral("create");
    queue.payload = QStringLiteral("{}");
    queue.endpoint = QStringLiteral("/units");
    queue.method = QStringLiteral("POST");
    queue.status = Value<QString>::null();
    queue.errorMessage = std::nullopt;

    ProductsCompanion nullableNull = ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("Tea"), 1.0);
    nullableNull.serverId = std::nullopt;
    nullableNull.expiryDate = std::nullopt;

    // An expression slot carries an empty SqlValue in the column map, just like a null, and
    // differs only by its expression text. The check has to look at the expression first, or
    // "quantity - 1" would be refused as a null.
    ProductsCompanion expression;
    expression.quantity = Value<double>::sqlExpression(QStringLiteral("quantity - 1"));

    // id is left out as well, but it must not appear in the message because the database assigns
    // it. Only conversionFactor is reported.
    UnitConversionsCompanion withoutFactor;
    withoutFactor.fromUnitId = QStringLiteral("u1");
    withoutFactor.toUnitId = QStringLiteral("u2");

    StockTakesCompanion withoutDate;
    withoutDate.id = QStringLiteral("s1");
    withoutDate.reference = QStringLiteral("ST-0001");

    // The counterpart of the conversion case: a brand's id is text, so nothing fills it in and its
    // absence is an error.
    BrandsCompanion withoutId;
    withoutId.name = QStringLiteral("Acme");

    const std::vector<CheckCase> cases = {
        {"missing required, insert", check(withoutPrice, true), "• sellingPrice: " + kMissing + "\n"},
        {"missing required, update", check(withoutPrice, false), {}},
        {"present null, insert", check(nullPrice, true), "• sellingPrice: " + kNull + "\n"},
        {"present null, update", check(nullPrice, false), "• sellingPrice: " + kNull + "\n"},
        {"both kinds, in column order", check(queue, true),
         "• entityType: " + kMissing + "\n• status: " + kNull + "\n"},
        {"present null with a default, on update", check(queue, false), "• status: " + kNull + "\n"},
        {"every required missing", check(SyncQueueCompanion{}, true),
         "• entityType: " + kMissing + "\n• entityId: " + kMissing + "\n• operation: " + kMissing +
             "\n• payload: " + kMissing + "\n• endpoint: " + kMissing + "\n• method: " + kMissing + "\n"},
        {"null in nullable columns", check(nullableNull, true), {}},
        {"an SQL expression is not checked", check(expression, false), {}},
        {"integer key may be absent, factor may not", check(withoutFactor, true),
         "• conversionFactor: " + kMissing + "\n"},
        {"stock take without date", check(withoutDate, true), "• date: " + kMissing + "\n"},
        {"brand without id", check(withoutId, true), "• id: " + kMissing + "\n"},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        // run() yields both the refusal and the companion's text, so the expected message is built
        // from the same object that was checked.
        const auto [message, companionText] = c.run();
        if (c.expectedLines.isEmpty()) {
            // value_or supplies the text of an unexpected refusal for the failure output; without
            // it only the fact of a refusal would be shown.
            EXPECT_FALSE(message.has_value()) << message.value_or(QString()).toStdString();
            continue;
        }
        // Has to stop here when no message came back, because the next statement dereferences the
        // optional.
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->toStdString(),
                  ("Sorry, " + companionText + " cannot be used for that because: \n" + c.expectedLines).toStdString());
    }
}

// The one place where the quoted companion text is spelled out in full. Other cases take it from
// toString(), so a change in that format would go unnoticed there.
TEST(IntegrityCheck, messageShowsTheCompanionWithPresentAndAbsentSlotsAndRowidLast)
{
    // The absent id causes the refusal, and the other slots show the forms: a plain text, a null
    // in a nullable column, a boolean and a date. The unset ones print as Value.absent().
    BrandsCompanion c;
    c.name = QStringLiteral("Acme");
    c.nameAr = std::nullopt;
    c.active = false;
    // Converted to UTC so that the printed text, ending in Z, does not depend on the time zone of
    // the machine running the test.
    c.createdAt = DateTime::fromUnixSeconds(0).toUtc();
    c.rowid = 9;
    EXPECT_EQ(refusal(c, true).value_or(QString()).toStdString(),
              (QStringLiteral("Sorry, BrandsCompanion(id: Value.absent(), serverId: Value.absent(), name: Value(Acme), "
                              "nameAr: Value(null), active: Value(false), version: Value.absent(), "
                              "synced: Value.absent(), createdAt: Value(1970-01-01 00:00:00.000Z), rowid: Value(9)) "
                              "cannot be used for that because: \n• id: ") +
               kMissing + "\n")
                  .toStdString());

    // An integer-keyed companion: id is a real column and stays absent after insert(...). The null
    // status is set only for its printed form; nothing is checked for integrity here.
    SyncQueueCompanion q = SyncQueueCompanion::insert("t", "1", "create", "{}", "/x", "POST");
    q.status = Value<QString>::null();
    const QString text = q.toString();
    EXPECT_TRUE(text.startsWith("SyncQueueCompanion(id: Value.absent(), entityType: Value(t), ")) << text.toStdString();
    EXPECT_TRUE(text.contains(", status: Value(null), ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(", createdAt: Value.absent(), tenantDomain: Value.absent())"))
        << "no rowid on an integer-keyed table";
}

// ---- the column map ----

struct Bound
{
    QString column;
    SqlValue value;
    QString expression;
};

// Uses sqlName, unlike presentFields, since these tests are about what goes into a statement.
std::vector<Bound> bound(const ColumnMap &map)
{
    std::vector<Bound> out;
    for (const ColumnValue &v : map)
        out.push_back({QString::fromLatin1(v.column->sqlName), v.value, v.expression});
    return out;
}

// A void function because ASSERT_EQ returns from the enclosing function on failure. That return
// protects the indexed loop below, but the calling test carries on afterwards.
void expectBound(const ColumnMap &map, const std::vector<Bound> &expected)
{
    const std::vector<Bound> actual = bound(map);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].column.toStdString());
        EXPECT_EQ(actual[i].column, expected[i].column);
        EXPECT_EQ(actual[i].value, expected[i].value);
        EXPECT_EQ(actual[i].expression, expected[i].expression);
    }
}

// 1'700'000'000'999'999 microseconds are stored as 1'700'000'000 seconds, with no rounding up.
// rowid is set to 17 yet yields no entry, because it is not a declared column.
TEST(ColumnMap, holdsOnlyPresentSlotsInColumnOrderAndNeverRowid)
{
    ContactsCompanion c;
    c.updatedAt = DateTime::fromMicros(1'700'000'000'999'999); // set before name: order is the table's
    c.name = QStringLiteral("Sara");
    c.rowid = 17;
    expectBound(c.toColumns(), {{"name", QStringLiteral("Sara"), {}}, {"updated_at", qint64(1'700'000'000), {}}});

    // With no slot set there is no entry at all, rather than a row of NULLs, so absent slots
    // cannot overwrite stored values.
    EXPECT_TRUE(ContactsCompanion{}.toColumns().empty());
}

// Covers text, real, integer, boolean and date slots, plus null and expression. Booleans go in as
// the integers 1 and 0, and dates as whole seconds, so the reading side has to convert both back.
TEST(ColumnMap, bindsEachKindAsItIsStored)
{
    ProductsCompanion c = ProductsCompanion::insert("p1", "Tea", 7);
    // Assigning nullopt to a nullable slot makes it present with null, which yields a bound NULL.
    // Value::null(), used for lastSynced below, has the same effect; leaving the slot alone would
    // give no entry.
    c.code = std::nullopt;
    c.quantity = Value<double>::sqlExpression("quantity + 1");
    c.active = true;
    c.reorderLevel = 3;
    // Minus 1.5 seconds is stored as -1, not -2: the fraction is dropped toward zero even before
    // 1970.
    c.expiryDate = DateTime::fromMicros(-1'500'000, true);
    c.expiryAlertDays = std::optional<qint64>(5);
    c.hasVariants = false;
    c.lastSynced = Value<std::optional<DateTime>>::null();
    expectBound(c.toColumns(), {
                                   {"id", QStringLiteral("p1"), {}},
                                   {"name", QStringLiteral("Tea"), {}},
                                   {"code", SqlValue(), {}},
                                   {"selling_price", 7.0, {}},
                                   {"quantity", SqlValue(), "quantity + 1"},
                                   {"active", qint64(1), {}},
                                   {"reorder_level", qint64(3), {}},
                                   {"expiry_date", qint64(-1), {}},
                                   {"expiry_alert_days", qint64(5), {}},
                                   {"has_variants", qint64(0), {}},
                                   {"last_synced", SqlValue(), {}},
                               });
}

// ---- date-times as stored ----

TEST(DateTimeStorage, dropsTheFractionTowardZeroAfterFlooringToMilliseconds)
{
    struct Case
    {
        DateTime written;
        qint64 seconds;
        // JSON keeps the milliseconds, so it is more exact than the stored column. The same
        // DateTime therefore yields different numbers in the two places, not just different units.
        qint64 jsonMillis;
    };
    const std::vector<Case> cases = {
        {DateTime::fromMicros(1'700'000'000'123'456), 1'700'000'000, 1'700'000'000'123},
        {DateTime::fromMicros(1'700'000'000'999'999, true), 1'700'000'000, 1'700'000'000'999},
        {DateTime::fromMicros(-1'500'000, true), -1, -1'500}, // 1969-12-31 23:59:58.5 UTC
        {DateTime::fromMicros(-1), 0, -1},
        {DateTime::fromMicros(-2'000'500), -2, -2'001},
        {DateTime::fromUnixSeconds(-86'400), -86'400, -86'400'000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written.micros());
        ContactsCompanion comp;
        comp.createdAt = c.written;
        // Only createdAt is set, so one entry is expected, and the assertion makes the index 0
        // below valid.
        ASSERT_EQ(comp.toColumns().size(), 1u);
        EXPECT_EQ(comp.toColumns()[0].value, SqlValue(c.seconds));
        EXPECT_EQ(table_detail::Codec<DateTime>::json(c.written).dump(), std::to_string(c.jsonMillis));
    }
}

// ---- the row mapper ----

// A products result row with a valid value in every column.
std::vector<std::pair<QString, SqlValue>> productColumns()
{
    // Nullable columns are a mix of NULL and real values, so both show up in the JSON test. The
    // negative quantity is deliberate input too: the mapper converts kinds and does not check
    // ranges.
    return {
        {"id", QStringLiteral("p1")},
        {"server_id", QStringLiteral("901")},
        {"name", QStringLiteral("Tea")},
        {"name_ar", SqlValue()},
        {"code", QStringLiteral("T-1")},
        {"selling_price", 7.0},
        {"purchase_price", 4.5},
        {"quantity", -2.0},
        {"tax", 15.0},
        {"discount", 0.0},
        {"discount_type", QStringLiteral("flat")},
        {"category_id", SqlValue()},
        {"brand_id", SqlValue()},
        {"unit_id", QStringLiteral("u1")},
        {"supplier_id", SqlValue()},
        {"image", SqlValue()},
        {"product_type", QStringLiteral("physical")},
        {"active", qint64(1)},
        {"reorder_level", qint64(7)},
        {"expiry_date", SqlValue()},
        {"expiry_alert_days", qint64(10)},
        {"has_variants", qint64(0)},
        {"multi_unit_enabled", qint64(0)},
        {"version", qint64(3)},
        {"synced", qint64(1)},
        {"last_synced", qint64(1'700'000'100)},
        {"created_at", qint64(1'700'000'000)},
        {"updated_at", qint64(1'700'000'050)},
    };
}

// Overrides are given by plain column name and replace the valid value. A name that matches no
// column changes nothing, so a misspelt override would leave the row valid.
SqlRow productRow(const std::vector<std::pair<QString, SqlValue>> &overrides = {}, const QString &prefix = {})
{
    auto columns = productColumns();
    for (const auto &[name, value] : overrides)
        for (auto &c : columns)
            if (c.first == name)
                c.second = value;
    // The prefix is added after the overrides have been applied, so override names are written
    // without it.
    if (!prefix.isEmpty())
        for (auto &c : columns)
            c.first = prefix + u'.' + c.first;
    return SqlRow::fromPairs(columns);
}

// SQLite may hand back a value of another type than the column declares. Each case replaces one
// column of a valid row, so a failure to read can only come from that column.
TEST(RowMapper, convertsEachStoredValueByItsColumnKind)
{
    struct Case
    {
        const char *column;
        SqlValue stored;
        const char *field;
        // The value is compared as JSON text, which shows the kind as well: 7.0 for a real, 7 for
        // an integer, and quotes around a text that was stored as a number.
        std::optional<std::string> json; // nullopt: the read fails
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Integers drop the fraction, clamp at the 64-bit limits and accept text only if all of it is
    // an integer. Reals accept integers but no text. Booleans are false for zero and true for 0.5,
    // so no truncation comes first. Dates drop the fraction, but refuse text and out-of-range
    // numbers instead of clamping. NULL fails unless the column is nullable.
    const std::vector<Case> cases = {
        {"reorder_level", 3.9, "reorderLevel", "3"},
        {"reorder_level", -3.9, "reorderLevel", "-3"},
        {"reorder_level", 1e300, "reorderLevel", "9223372036854775807"},
        {"reorder_level", -inf, "reorderLevel", "-9223372036854775808"},
        {"reorder_level", QStringLiteral("42"), "reorderLevel", "42"},
        {"reorder_level", QStringLiteral("4x"), "reorderLevel", std::nullopt},
        {"reorder_level", QStringLiteral("4.5"), "reorderLevel", std::nullopt},
        {"reorder_level", SqlValue(), "reorderLevel", std::nullopt},
        {"version", SqlValue(), "version", std::nullopt},
        {"expiry_alert_days", SqlValue(), "expiryAlertDays", "null"},
        {"expiry_alert_days", 2.5, "expiryAlertDays", "2"},
        {"selling_price", qint64(7), "sellingPrice", "7.0"},
        {"selling_price", QStringLiteral("7.5"), "sellingPrice", std::nullopt},
        {"selling_price", SqlValue(), "sellingPrice", std::nullopt},
        {"name", qint64(12), "name", "\"12\""},
        {"name", 2.5, "name", "\"2.5\""},
        {"name", SqlValue(), "name", std::nullopt},
        {"name_ar", SqlValue(), "nameAr", "null"},
        {"active", qint64(0), "active", "false"},
        {"active", qint64(2), "active", "true"},
        {"active", 0.5, "active", "true"},
        {"active", QStringLiteral("yes"), "active", "true"},
        {"active", SqlValue(), "active", std::nullopt},
        {"created_at", qint64(-1), "createdAt", "-1000"},
        {"created_at", 1'700'000'000.9, "createdAt", "1700000000000"},
        {"created_at", QStringLiteral("2024-01-01 10:00:00"), "createdAt", std::nullopt},
        {"created_at", std::numeric_limits<qint64>::max(), "createdAt", std::nullopt},
        {"created_at", -1e300, "createdAt", std::nullopt},
        {"created_at", SqlValue(), "createdAt", std::nullopt},
        {"expiry_date", SqlValue(), "expiryDate", "null"},
        {"expiry_date", qint64(1'800'000'000), "expiryDate", "1800000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " <- " + sqlValueText(c.stored).toStdString());
        const SqlRow row = productRow({{c.column, c.stored}});
        if (!c.json) {
            // Both causes, an unusable value and a NULL in a NOT NULL column, come out as
            // DatabaseException, so callers need to handle one type only.
            EXPECT_THROW(ProductsTable::map(row), DatabaseException);
            continue;
        }
        const Product p = ProductsTable::map(row);
        EXPECT_EQ(p.toJson()[c.field].dump(), *c.json);
    }
}

// One second before the epoch must give exactly -1'000'000 microseconds. The last line builds the
// same instant in UTC and converts it, since equality also looks at whether a DateTime is UTC.
TEST(RowMapper, readsDateTimesAsLocalWholeSeconds)
{
    const Product p = ProductsTable::map(productRow({{"created_at", qint64(-1)}}));
    EXPECT_EQ(p.createdAt.micros(), -1'000'000);
    EXPECT_FALSE(p.createdAt.isUtc());
    EXPECT_EQ(p.createdAt, DateTime::fromMicros(-1'000'000, true).toLocal());
}

TEST(RowMapper, withAPrefixReadsOnlyPrefixedColumns)
{
    // A joined row: the product under "c.", decoys under the plain names and another prefix.
    auto columns = productColumns();
    // Each column appears three times: a NULL under its plain name, a decoy text under "d." and
    // the real value under "c.". Falling back to the plain name would therefore either throw or
    // lose a value.
    std::vector<std::pair<QString, SqlValue>> joined;
    for (const auto &[name, value] : columns) {
        joined.push_back({name, SqlValue()});
        joined.push_back({"d." + name, QStringLiteral("decoy")});
        joined.push_back({"c." + name, value});
    }
    // The prefix is passed without its dot; the mapper puts the dot between prefix and column
    // name, as in "c.name".
    const Product prefixed = ProductsTable::map(SqlRow::fromPairs(joined), u"c");
    const Product plain = ProductsTable::map(productRow());
    // Comparing the JSON text covers all columns at once, and on a mismatch it prints both rows in
    // readable form.
    EXPECT_EQ(prefixed.toJson().dump(), plain.toJson().dump());
    EXPECT_THROW(ProductsTable::map(SqlRow::fromPairs(joined)), DatabaseException) << "plain names hold NULLs";

    // A missing entry counts as NULL: fine for a nullable column, a failure for a NOT NULL one.
    auto withoutOptional = columns;
    // Removes the column from the row instead of setting it to NULL, as happens when a query does
    // not select it.
    std::erase_if(withoutOptional, [](const auto &c) { return c.first == "expiry_alert_days"; });
    EXPECT_FALSE(ProductsTable::map(SqlRow::fromPairs(withoutOptional)).expiryAlertDays.has_value());
    auto withoutVersion = columns;
    std::erase_if(withoutVersion, [](const auto &c) { return c.first == "version"; });
    EXPECT_THROW(ProductsTable::map(SqlRow::fromPairs(withoutVersion)), DatabaseException);
}

// ---- JSON and text forms ----

TEST(RowForms, jsonHasEveryFieldInColumnOrderWithItsKind)
{
    const Product p = ProductsTable::map(productRow());
    EXPECT_EQ(p.toJson().dump(),
              R"({"id":"p1","serverId":"901","name":"Tea","nameAr":null,"code":"T-1","sellingPrice":7.0,)"
              R"("purchasePrice":4.5,"quantity":-2.0,"tax":15.0,"discount":0.0,"discountType":"flat",)"
              R"("categoryId":null,"brandId":null,"unitId":"u1","supplierId":null,"image":null,)"
              R"("productType":"physical","active":true,"reorderLevel":7,"expiryDate":null,"expiryAlertDays":10,)"
              R"("hasVariants":false,"multiUnitEnabled":false,"version":3,"synced":true,)"
              R"("lastSynced":1700000100000,"createdAt":1700000000000,"updatedAt":1700000050000})");

    // Shows an integer id as an unquoted number and an integer factor of 12 as 12.0, because the
    // column is declared real. created_at 0 is the epoch, a valid instant, and must not turn into
    // null.
    const UnitConversion u = UnitConversionsTable::map(SqlRow::fromPairs({
        {"id", qint64(5)},
        {"server_id", SqlValue()},
        {"from_unit_id", QStringLiteral("u1")},
        {"to_unit_id", QStringLiteral("u2")},
        {"conversion_factor", qint64(12)},
        {"synced", qint64(0)},
        {"created_at", qint64(0)},
    }));
    EXPECT_EQ(u.toJson().dump(), R"({"id":5,"serverId":null,"fromUnitId":"u1","toUnitId":"u2",)"
                                 R"("conversionFactor":12.0,"synced":false,"createdAt":0})");
}

TEST(RowForms, textFormNamesTheClassAndEveryField)
{
    const Brand b = BrandsTable::map(SqlRow::fromPairs({
        {"id", QStringLiteral("b1")},
        {"server_id", SqlValue()},
        {"name", QStringLiteral("Acme")},
        {"name_ar", SqlValue()},
        {"active", qint64(1)},
        {"version", qint64(3)},
        {"synced", qint64(0)},
        {"created_at", qint64(1'700'000'000)},
    }));
    // Rows are read as local time, so the expected text is worked out with Qt in the zone of the
    // running machine. A fixed text would pass in one time zone only; there is no trailing Z,
    // unlike a UTC value.
    const QString local = QDateTime::fromSecsSinceEpoch(1'700'000'000).toString("yyyy-MM-dd HH:mm:ss.zzz");
    EXPECT_EQ(b.toString(), "Brand(id: b1, serverId: null, name: Acme, nameAr: null, active: true, version: 3, "
                            "synced: false, createdAt: " +
                                local + ")");

    // Chosen for its reals and its nullable date: 4.0 and 0.0 keep their decimal, -4.25 its sign,
    // and the date without a value prints as null.
    const StockTakeItem item = StockTakeItemsTable::map(SqlRow::fromPairs({
        {"id", QStringLiteral("i1")},
        {"stock_take_id", QStringLiteral("s1")},
        {"product_id", QStringLiteral("p1")},
        {"variant_id", SqlValue()},
        {"product_name", QStringLiteral("Tea")},
        {"system_quantity", 4.0},
        {"counted_quantity", 0.0},
        {"variance", -4.25},
        {"notes", SqlValue()},
        {"synced", qint64(0)},
        {"counted_at", SqlValue()},
    }));
    EXPECT_EQ(item.toString(),
              "StockTakeItem(id: i1, stockTakeId: s1, productId: p1, variantId: null, productName: Tea, "
              "systemQuantity: 4.0, countedQuantity: 0.0, variance: -4.25, notes: null, "
              "synced: false, countedAt: null)");
    EXPECT_EQ(item.toJson()["countedAt"].dump(), "null");
}

// ---- equality and hash ----

TEST(RowEquality, comparesEveryFieldAsItsKindAndHashesEqualRowsAlike)
{
    const Product base = ProductsTable::map(productRow());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        // Both sides can be edited because some cases need the same change in each copy, such as
        // NaN in both or a code that is reset in both.
        std::function<void(Product &)> left, right;
        bool equal;
    };
    // Reals compare as numbers: 0.0 equals -0.0, while NaN differs from NaN. A default QString in
    // nameAr is still a value, so it differs from nullopt. Dates compare by microsecond and by UTC
    // flag, which makes the same instant in UTC and local time unequal.
    const std::vector<Case> cases = {
        {"same values", [](Product &) {}, [](Product &) {}, true},
        {"0.0 and -0.0", [](Product &p) { p.discount = 0.0; }, [](Product &p) { p.discount = -0.0; }, true},
        {"NaN in both", [&](Product &p) { p.tax = nan; }, [&](Product &p) { p.tax = nan; }, false},
        {"one text differs", [](Product &) {}, [](Product &p) { p.name = "Tea "; }, false},
        {"null and a value", [](Product &) {}, [](Product &p) { p.nameAr = QString(); }, false},
        {"null and null", [](Product &p) { p.code.reset(); }, [](Product &p) { p.code.reset(); }, true},
        {"boolean differs", [](Product &) {}, [](Product &p) { p.synced = false; }, false},
        {"same instant, UTC and local", [](Product &) {}, [](Product &p) { p.createdAt = p.createdAt.toUtc(); }, false},
        {"one microsecond apart", [](Product &) {},
         [](Product &p) { p.updatedAt = DateTime::fromMicros(p.updatedAt.micros() + 1); }, false},
        {"last field differs", [](Product &) {}, [](Product &p) { p.updatedAt = p.createdAt; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh copies for each case, so edits do not carry over to the next one.
        Product a = base, b = base;
        c.left(a);
        c.right(b);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(b == a, c.equal);
        // Holds in the NaN case too, where a == b is false although both have the same content.
        // Equality therefore has to test for the same object before it compares fields.
        EXPECT_TRUE(a == a) << "a row is always equal to itself";
        // Hashes are compared only for equal rows, since unequal rows may share one. This is what
        // makes 0.0 and -0.0 interesting: their bits differ, but their hashes must not.
        if (c.equal) {
            EXPECT_EQ(a.hashCode(), b.hashCode());
        }
    }
    // Changes version from 3 to 4 and expects another hash, which would fail if the hash were
    // constant or left this field out.
    EXPECT_NE(base.hashCode(), [&] {
        Product p = base;
        p.version = 4;
        return p.hashCode();
    }());
}

// ---- DDL ----

TEST(TableDefinition, createTableSqlHasTheDeclaredForm)
{
    // An integer key is declared inline, because SQLite accepts AUTOINCREMENT only directly after
    // INTEGER PRIMARY KEY; there is no closing key clause. The created_at default is an
    // expression, so it needs parentheses, and the CAST is there because strftime returns text.
    EXPECT_EQ(SyncQueueTable::info().createTableSql().toStdString(),
              R"(CREATE TABLE IF NOT EXISTS "sync_queue" ()"
              R"("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "entity_type" TEXT NOT NULL, )"
              R"("entity_id" TEXT NOT NULL, "operation" TEXT NOT NULL, "payload" TEXT NOT NULL, )"
              R"("endpoint" TEXT NOT NULL, "method" TEXT NOT NULL, "status" TEXT NOT NULL DEFAULT 'pending', )"
              R"("retry_count" INTEGER NOT NULL DEFAULT 0, "priority" INTEGER NOT NULL DEFAULT 1, )"
              R"("error_message" TEXT NULL, "idempotency_key" TEXT NOT NULL DEFAULT '', )"
              R"("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )"
              R"("tenant_domain" TEXT NULL))");
    // A text key gets a PRIMARY KEY clause at the end and an explicit NOT NULL, since SQLite lets
    // a non-integer primary key hold NULL. Booleans are integers whose CHECK admits only 0 and 1,
    // matching what the companions bind.
    EXPECT_EQ(AdminRolesTable::info().createTableSql().toStdString(),
              R"(CREATE TABLE IF NOT EXISTS "admin_roles" ("id" TEXT NOT NULL, "server_id" TEXT NULL, )"
              R"("name" TEXT NOT NULL, "modules" TEXT NOT NULL DEFAULT '[]', )"
              R"("active" INTEGER NOT NULL DEFAULT 1 CHECK ("active" IN (0, 1)), )"
              R"("is_system" INTEGER NOT NULL DEFAULT 0 CHECK ("is_system" IN (0, 1)), )"
              R"("synced" INTEGER NOT NULL DEFAULT 0 CHECK ("synced" IN (0, 1)), )"
              R"("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )"
              R"(PRIMARY KEY ("id")))");
    // system_quantity has no default, which is why it is a required column of the insert form,
    // while counted_quantity and variance fall back to 0.0. counted_at is a nullable date: an
    // INTEGER column without a default.
    EXPECT_EQ(StockTakeItemsTable::info().createTableSql().toStdString(),
              R"(CREATE TABLE IF NOT EXISTS "stock_take_items" ("id" TEXT NOT NULL, "stock_take_id" TEXT NOT NULL, )"
              R"("product_id" TEXT NOT NULL, "variant_id" TEXT NULL, "product_name" TEXT NOT NULL, )"
              R"("system_quantity" REAL NOT NULL, "counted_quantity" REAL NOT NULL DEFAULT 0.0, )"
              R"("variance" REAL NOT NULL DEFAULT 0.0, "notes" TEXT NULL, )"
              R"("synced" INTEGER NOT NULL DEFAULT 0 CHECK ("synced" IN (0, 1)), "counted_at" INTEGER NULL, )"
              R"(PRIMARY KEY ("id")))");
}

} // namespace
