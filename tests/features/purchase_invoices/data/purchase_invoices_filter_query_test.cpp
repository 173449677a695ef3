/*
 * A small seeded shop of four live invoices and one deleted one is put through the purchase
 * invoice filter. The fixture seeds a fresh database for each test, and its helpers turn a filter
 * state into a list of ids or a count. One table-driven test checks selection and order, while the
 * others change or rename tables to see how live lists, errors and the set of tables read behave.
 * Expected ids follow from the seeded values, so a change to the seed must be carried through to
 * the cases.
 */
#include "features/purchase_invoices/data/purchase_invoices_filter_query.h"

#include "core/db/app_database.h"
#include "features/purchase_invoices/purchase_invoice_rows.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

// Which purchase invoices a filter selects, in which order, how the live selection follows the
// tables it reads, and the products' line counts.

namespace {

using namespace PurchaseInvoiceRows;
using Changes = PurchaseInvoicesFilterState::Changes;

const QString inv1 = u"inv-1"_qs;       // PI-0001 (supplier's SUP-77), rice from Al Noor, approved, 500
const QString inv2 = u"inv-2"_qs;       // PI-0002 (no supplier number), oil and rice from Delta, draft, 200
const QString inv3 = u"inv-3"_qs;       // PI-0003 (supplier's ab-PI-9), soap from Delta, paid, 350
const QString inv4 = u"inv-4"_qs;       // PI-0004, no lines, from a customer's id, 50
const QString invGone = u"inv-gone"_qs; // deleted, rice from Al Noor

// Creation times rise from inv-1 (100) to inv-4 (400), while the totals run 500, 200, 350, 50.
// Ordering by creation and ordering by total therefore give different lists, and a mix-up of the
// two shows.
void seedInvoices(SqlConnection &c)
{
    // Rice sits exactly at its reorder level; musk is on no invoice.
    addPiProduct(c, {.id = u"p-rice"_qs,
                     .name = u"Basmati Rice"_qs,
                     .sellingPrice = 12,
                     .purchasePrice = 8,
                     .quantity = 5,
                     .reorderLevel = 5,
                     .expiry = 1'900'000'000,
                     .categoryId = u"cat-food"_qs,
                     .brandId = u"brand-a"_qs,
                     .unitId = u"unit-kg"_qs});
    // The one product with variants and the one of brand-b. It has no expiry date, and its stock
    // of 50 is well above its reorder level of 10.
    addPiProduct(c, {.id = u"p-oil"_qs,
                     .name = u"Olive Oil"_qs,
                     .sellingPrice = 30,
                     .purchasePrice = 20,
                     .quantity = 50,
                     .reorderLevel = 10,
                     .hasVariants = true,
                     .categoryId = u"cat-food"_qs,
                     .brandId = u"brand-b"_qs,
                     .unitId = u"unit-l"_qs});
    // Its stock of 2 is above the reorder level of 1, so soap starts as high stock; the live-list
    // test later lowers it. It has no unit and no expiry date.
    addPiProduct(c, {.id = u"p-soap"_qs,
                     .name = u"Dish Soap"_qs,
                     .sellingPrice = 5,
                     .purchasePrice = 3,
                     .quantity = 2,
                     .reorderLevel = 1,
                     .categoryId = u"cat-home"_qs,
                     .brandId = u"brand-a"_qs});
    // Stock of 0 is below the reorder level of 3, so musk is low stock from the start but selects
    // nothing until a test writes a line for it.
    addPiProduct(c, {.id = u"p-musk"_qs, .name = u"White Musk"_qs, .quantity = 0, .reorderLevel = 3});
    addPiContact(c, u"s-noor"_qs, u"Al Noor Trading"_qs);
    addPiContact(c, u"s-delta"_qs, u"Delta Foods"_qs);
    // A customer whose name matches a supplier condition sold the shop nothing.
    addPiContact(c, u"c-noor"_qs, u"Noor Customer"_qs, false);
    addPiInvoice(c,
                 {.id = inv1,
                  .number = u"PI-0001"_qs,
                  .supplierInvoiceNumber = u"SUP-77"_qs,
                  .supplierId = u"s-noor"_qs,
                  .invoiceDate = 1000,
                  .total = 500,
                  .createdAt = 100},
                 {u"p-rice"_qs});
    // Two lines with unlike products let this invoice answer a product condition and its opposite:
    // oil is high stock with variants, rice is low stock without them.
    addPiInvoice(c,
                 {.id = inv2,
                  .number = u"PI-0002"_qs,
                  .supplierId = u"s-delta"_qs,
                  .status = u"draft"_qs,
                  .invoiceDate = 2000,
                  .total = 200,
                  .createdAt = 200},
                 {u"p-oil"_qs, u"p-rice"_qs});
    // The supplier's number contains PI-9 and the shop's own PI-0003 does not, so a match on that
    // text can come from the supplier's number alone.
    addPiInvoice(c,
                 {.id = inv3,
                  .number = u"PI-0003"_qs,
                  .supplierInvoiceNumber = u"ab-PI-9"_qs,
                  .supplierId = u"s-delta"_qs,
                  .status = u"paid"_qs,
                  .invoiceDate = 3000,
                  .total = 350,
                  .createdAt = 300},
                 {u"p-soap"_qs});
    // Having no lines, this invoice drops out as soon as a filter puts any condition on products,
    // even a negative one such as "not containing".
    addPiInvoice(c, {.id = inv4,
                     .number = u"PI-0004"_qs,
                     .supplierId = u"c-noor"_qs,
                     .invoiceDate = 4000,
                     .total = 50,
                     .createdAt = 400});
    // The newest invoice with the highest total: if deleted rows slipped through, it would head
    // the default list and the one sorted by descending total.
    addPiInvoice(c,
                 {.id = invGone,
                  .number = u"PI-0005"_qs,
                  .supplierId = u"s-noor"_qs,
                  .invoiceDate = 5000,
                  .total = 999,
                  .createdAt = 500,
                  .deleted = true},
                 {u"p-rice"_qs});
}

// Starts from the empty state, so a case names just the fields it is about and the rest stay
// unset.
PurchaseInvoicesFilterState piQueryWith(const Changes &changes)
{
    return PurchaseInvoicesFilterState::empty().copyWith(changes);
}

TextFilter piCondition(TextMatchMode mode, const QString &query)
{
    return TextFilter(mode, query);
}

// Keeps the order of the rows, so comparing the result with a list checks the sorting as well as
// the selection.
QStringList invoiceIdsOf(const std::vector<PurchaseInvoice> &rows)
{
    QStringList ids;
    for (const PurchaseInvoice &invoice : rows)
        ids << invoice.id;
    return ids;
}

// The seeding runs in the constructor, so each test begins with the same rows and may rename
// tables or add lines without disturbing the others.
struct PurchaseInvoicesFilterQueryTest : ::testing::Test
{
    TestScope scope;
    AppDatabase &db() { return scope.database(); }

    PurchaseInvoicesFilterQueryTest()
    {
        // The seed goes in as one transaction and is awaited, so a test body does not start on a
        // half-filled shop.
        await(db().run([](SqlConnection &c) { c.transaction([&] { seedInvoices(c); }); }));
    }

    QStringList select(const PurchaseInvoicesFilterState &state)
    {
        return invoiceIdsOf(
            await(db().run([state](SqlConnection &c) { return PurchaseInvoicesFilterQuery::run(c, state); })));
    }
    // Goes through the filter's own count query instead of measuring the list from select, which
    // lets the two be checked against each other.
    int count(const PurchaseInvoicesFilterState &state)
    {
        return await(db().run([state](SqlConnection &c) { return PurchaseInvoicesFilterQuery::count(c, state); }));
    }
};

TEST_F(PurchaseInvoicesFilterQueryTest, EachConditionAndScopeSelectsItsInvoices)
{
    const TextMatchMode contains = TextMatchMode::contains;
    const TextMatchMode notContains = TextMatchMode::notContains;
    // Builds dates on the same scale as the seeded invoiceDate values, so at(2000) to at(3000)
    // touches inv-2 and inv-3 exactly at the ends of the range.
    const auto at = [](qint64 seconds) { return DateTime::fromUnixSeconds(seconds); };
    // The name is printed when a case fails, since the loop would otherwise not tell which one it
    // was. The expected ids are in list order.
    struct Case
    {
        const char *name;
        PurchaseInvoicesFilterState state;
        QStringList expected;
    };
    // Product conditions are put to single lines, and one fitting line is enough. "Not containing
    // rice" thus keeps inv-2 for its oil, drops inv-1, which has nothing but rice, and drops
    // inv-4, which has no lines. Number conditions differ: "not containing" must hold for both of
    // an invoice's numbers. A supplier name looks among suppliers, so "noor" misses the customer
    // behind inv-4, while picking that customer's id finds it. For both price ends inclusive, 5 to
    // 12 takes in soap at 5 and rice at 12 but not oil at 30.
    const Case cases[] = {
        {"nothing set: every invoice not deleted, newest first", {}, {inv4, inv3, inv2, inv1}},
        {"status", piQueryWith({.status = u"paid"_qs}), {inv3}},
        {"both date ends inclusive", piQueryWith({.dateRange = DateRange(at(2000), at(3000))}), {inv3, inv2}},
        {"a date end alone", piQueryWith({.dateRange = DateRange(std::nullopt, at(1000))}), {inv1}},
        {"an amount minimum, inclusive", piQueryWith({.amountRange = AmountRange(350, std::nullopt)}), {inv3, inv1}},
        {"an amount maximum", piQueryWith({.amountRange = AmountRange(std::nullopt, 200)}), {inv4, inv2}},
        // The shop's number or the supplier's, whatever the case of either.
        {"own number contains", piQueryWith({.invoiceNumber = piCondition(contains, u"pi-0002"_qs)}), {inv2}},
        {"supplier's number contains", piQueryWith({.invoiceNumber = piCondition(contains, u"sup-7"_qs)}), {inv1}},
        {"only the supplier's number holds it",
         piQueryWith({.invoiceNumber = piCondition(contains, u"PI-9"_qs)}),
         {inv3}},
        {"supplier's number starts with",
         piQueryWith({.invoiceNumber = piCondition(TextMatchMode::startsWith, u"AB"_qs)}),
         {inv3}},
        {"supplier's number equals",
         piQueryWith({.invoiceNumber = piCondition(TextMatchMode::equals, u"sup-77"_qs)}),
         {inv1}},
        {"own number ends with",
         piQueryWith({.invoiceNumber = piCondition(TextMatchMode::endsWith, u"0004"_qs)}),
         {inv4}},
        // Neither number may hold it; a missing supplier number holds nothing.
        {"not containing, missing supplier numbers kept",
         piQueryWith({.invoiceNumber = piCondition(notContains, u"sup"_qs)}),
         {inv4, inv3, inv2}},
        {"not containing, the supplier's number excludes",
         piQueryWith({.invoiceNumber = piCondition(notContains, u"pi-9"_qs)}),
         {inv4, inv2, inv1}},
        {"not containing, the own number excludes",
         piQueryWith({.invoiceNumber = piCondition(notContains, u"pi-000"_qs)}),
         {}},
        {"supplier name, suppliers only", piQueryWith({.supplierName = piCondition(contains, u"noor"_qs)}), {inv1}},
        {"picked suppliers as they stand", piQueryWith({.supplierIds = QStringList{u"c-noor"_qs}}), {inv4}},
        {"picked suppliers narrowed by name",
         piQueryWith({.supplierIds = QStringList{u"s-noor"_qs, u"s-delta"_qs},
                      .supplierName = piCondition(contains, u"delta"_qs)}),
         {inv3, inv2}},
        {"picked suppliers and a name they do not answer",
         piQueryWith({.supplierIds = QStringList{u"s-noor"_qs}, .supplierName = piCondition(contains, u"delta"_qs)}),
         {}},
        {"a supplier name that matches no one, whatever the products",
         piQueryWith(
             {.supplierName = piCondition(contains, u"nobody"_qs), .productName = piCondition(contains, u"rice"_qs)}),
         {}},
        {"product name: any line selects the invoice",
         piQueryWith({.productName = piCondition(contains, u"RICE"_qs)}),
         {inv2, inv1}},
        {"product name not containing",
         piQueryWith({.productName = piCondition(notContains, u"rice"_qs)}),
         {inv3, inv2}},
        {"picked products", piQueryWith({.productIds = QStringList{u"p-soap"_qs}}), {inv3}},
        {"picked products within a category",
         piQueryWith(
             {.productIds = QStringList{u"p-rice"_qs, u"p-soap"_qs}, .categoryIds = QStringList{u"cat-home"_qs}}),
         {inv3}},
        {"category", piQueryWith({.categoryIds = QStringList{u"cat-food"_qs}}), {inv2, inv1}},
        {"brand", piQueryWith({.brandIds = QStringList{u"brand-b"_qs}}), {inv2}},
        {"unit", piQueryWith({.unitIds = QStringList{u"unit-kg"_qs}}), {inv2, inv1}},
        {"selling price, both ends inclusive",
         piQueryWith({.productSellingPrice = AmountRange(5, 12)}),
         {inv3, inv2, inv1}},
        {"selling price minimum", piQueryWith({.productSellingPrice = AmountRange(13, std::nullopt)}), {inv2}},
        {"purchase price maximum", piQueryWith({.productPurchasePrice = AmountRange(std::nullopt, 3)}), {inv3}},
        {"with variants", piQueryWith({.hasVariantsFlag = TernaryFlag::yes}), {inv2}},
        {"without variants", piQueryWith({.hasVariantsFlag = TernaryFlag::no}), {inv3, inv2, inv1}},
        {"with an expiry date", piQueryWith({.hasExpiryFlag = TernaryFlag::yes}), {inv2, inv1}},
        {"without an expiry date", piQueryWith({.hasExpiryFlag = TernaryFlag::no}), {inv3, inv2}},
        // Rice's quantity equals its reorder level: that is low already.
        {"low stock includes the reorder level itself", piQueryWith({.stockFlag = StockFlag::low}), {inv2, inv1}},
        {"high stock", piQueryWith({.stockFlag = StockFlag::high}), {inv3, inv2}},
        {"a quantity range", piQueryWith({.productQuantityRange = AmountRange(2, 5)}), {inv3, inv2, inv1}},
        {"a product that matches none", piQueryWith({.productName = piCondition(contains, u"caviar"_qs)}), {}},
        {"a product on no invoice", piQueryWith({.productName = piCondition(contains, u"musk"_qs)}), {}},
        {"product and supplier together",
         piQueryWith(
             {.supplierName = piCondition(contains, u"delta"_qs), .productName = piCondition(contains, u"rice"_qs)}),
         {inv2}},
        {"picked supplier and a product it never sold",
         piQueryWith({.supplierIds = QStringList{u"s-noor"_qs}, .productIds = QStringList{u"p-oil"_qs}}),
         {}},
        {"the product list's order restricts nothing",
         piQueryWith({.productPickSort = ProductPickSort::leastUsed}),
         {inv4, inv3, inv2, inv1}},
        {"highest total first, whatever the creation times",
         piQueryWith({.sort = AmountSort::desc}),
         {inv1, inv3, inv2, inv4}},
        {"lowest total first", piQueryWith({.sort = AmountSort::asc}), {inv4, inv2, inv3, inv1}},
        {"sorted within a scope",
         piQueryWith({.productName = piCondition(contains, u"rice"_qs), .sort = AmountSort::asc}),
         {inv2, inv1}},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a failure.
    for (const Case &c : cases) {
        EXPECT_EQ(select(c.state), c.expected) << c.name;
        // The sheet's count is that of the same select.
        EXPECT_EQ(count(c.state), c.expected.size()) << c.name;
    }
}

TEST_F(PurchaseInvoicesFilterQueryTest, PickedProductsAloneNeverReadTheProducts)
{
    // With the table renamed, a query that mentions products fails, so a successful select proves
    // that it was left alone.
    await(db().rawExecute(u"ALTER TABLE products RENAME TO products_away"_qs));
    // The picked ids can be compared with the product ids on the lines themselves. The unknown
    // p-gone matches no line and does not disturb the match on rice.
    EXPECT_EQ(select(piQueryWith({.productIds = QStringList{u"p-rice"_qs, u"p-gone"_qs}})), (QStringList{inv2, inv1}));
    // Any condition of the product's own does read them, and the read fails.
    EXPECT_THROW(select(piQueryWith({.productIds = QStringList{u"p-rice"_qs}, .stockFlag = StockFlag::low})),
                 std::exception);
}

TEST_F(PurchaseInvoicesFilterQueryTest, TheListFillsInAsAMatchingLineIsWritten)
{
    // An empty optional means that nothing has been delivered yet, which an empty list or a zero
    // could not express. Both are declared before the watches that write to them by reference, so
    // they outlive those watches.
    std::optional<QStringList> musk;
    std::optional<int> count;
    const PurchaseInvoicesFilterState state =
        piQueryWith({.productName = piCondition(TextMatchMode::contains, u"musk"_qs)});
    // The returned handle is kept in a local variable so that the watch lasts to the end of the
    // test.
    auto watch = PurchaseInvoicesFilterQuery::watchMatching(
        db(), state, [&](const std::vector<PurchaseInvoice> &rows) { musk = invoiceIdsOf(rows); });
    auto counting = PurchaseInvoicesFilterQuery::watchMatchCount(db(), state, [&](int n) { count = n; });
    // Waiting for both first deliveries before writing anything ensures that the later changes
    // come from live updates and not from a late first read.
    ASSERT_TRUE(waitUntil([&] { return musk && count; }));
    EXPECT_TRUE(musk->isEmpty());
    EXPECT_EQ(*count, 0);

    // A line of musk on an invoice that matched nothing: the open list takes the invoice in.
    await(db().run([](SqlConnection &c) { addPiLine(c, inv3, u"inv-3-musk"_qs, u"p-musk"_qs); }));
    // Comparing the optional with a value is false while it is empty or holds an older result, so
    // the wait passes over deliveries in between.
    ASSERT_TRUE(waitUntil([&] { return musk == QStringList{inv3}; }));
    ASSERT_TRUE(waitUntil([&] { return count == 1; }));

    // Once one invoice matches, a second joins as its line is written too.
    await(db().run([](SqlConnection &c) { addPiLine(c, inv1, u"inv-1-musk"_qs, u"p-musk"_qs); }));
    // inv-3 stays ahead of inv-1 because it was created later (300 against 100), although its line
    // of musk was written first.
    ASSERT_TRUE(waitUntil([&] { return musk == (QStringList{inv3, inv1}); }));
    ASSERT_TRUE(waitUntil([&] { return count == 2; }));

    // A product whose stock falls to its reorder level joins a low-stock list.
    std::optional<QStringList> low;
    // The minimum quantity of 1 keeps out musk, whose stock is 0. Musk is low stock and by now has
    // lines on inv-3 and inv-1, so without the minimum inv-3 would be listed before soap changes
    // and the step below would prove nothing.
    auto lowWatch = PurchaseInvoicesFilterQuery::watchMatching(
        db(), piQueryWith({.stockFlag = StockFlag::low, .productQuantityRange = AmountRange(1, std::nullopt)}),
        [&](const std::vector<PurchaseInvoice> &rows) { low = invoiceIdsOf(rows); });
    ASSERT_TRUE(waitUntil([&] { return low == (QStringList{inv2, inv1}); }));
    // Soap goes from 2 to its reorder level of 1, which is low stock and still meets the minimum
    // quantity of 1. The last argument names the table this statement changes.
    await(db().rawExecute(u"UPDATE products SET quantity = reorder_level WHERE id = ?"_qs, {u"p-soap"_qs},
                          {u"products"_qs}));
    // inv-3 joins at the front as the newest of the three, while the two rice invoices stay.
    ASSERT_TRUE(waitUntil([&] { return low == (QStringList{inv3, inv2, inv1}); }));
}

TEST_F(PurchaseInvoicesFilterQueryTest, AFailingReadReachesTheErrorHandler)
{
    // Holds the text given to the error handler; it stays empty until that handler is called.
    std::optional<QString> error;
    bool rows = false;
    // The rename comes before the watch starts, so its very first read fails. Picking a product
    // makes the query depend on the lines table.
    await(db().rawExecute(u"ALTER TABLE purchase_invoice_items RENAME TO purchase_invoice_items_away"_qs));
    auto watch = PurchaseInvoicesFilterQuery::watchMatching(
        db(), piQueryWith({.productIds = QStringList{u"p-rice"_qs}}),
        [&](const std::vector<PurchaseInvoice> &) { rows = true; }, [&](const QString &e) { error = e; });
    ASSERT_TRUE(waitUntil([&] { return error.has_value(); }));
    // A failed read must not look like an empty result, so the row callback may not have run at
    // all.
    EXPECT_FALSE(rows);
    EXPECT_FALSE(error->isEmpty());
}

TEST_F(PurchaseInvoicesFilterQueryTest, UsageCountsCountEveryLineOfEachProduct)
{
    // Deleted invoices' lines count too; a product on no line has no entry.
    const QHash<QString, int> counts = await(PurchaseInvoicesFilterQuery::fetchProductUsageCounts(db()));
    // Rice has lines on inv-1, inv-2 and the deleted invoice, which makes 3. Oil and soap have one
    // line each, and musk is absent instead of standing at 0.
    EXPECT_EQ(counts, (QHash<QString, int>{{u"p-rice"_qs, 3}, {u"p-oil"_qs, 1}, {u"p-soap"_qs, 1}}));

    // A second scope without the seed: no lines at all gives an empty map, not an error.
    TestScope bare;
    EXPECT_TRUE(await(PurchaseInvoicesFilterQuery::fetchProductUsageCounts(bare.database())).isEmpty());
}

TEST_F(PurchaseInvoicesFilterQueryTest, TheTablesReadFollowTheConditions)
{
    // The lines table is named even when no condition is set. List equality compares positions
    // too, so the order of the names is part of what is checked.
    EXPECT_EQ(PurchaseInvoicesFilterQuery::tablesRead({}),
              (QStringList{u"purchase_invoices"_qs, u"purchase_invoice_items"_qs}));
    // The supplier name brings in contacts and the expiry flag brings in products. A flag of "no"
    // is a condition like "yes" here, not the same as leaving it unset.
    EXPECT_EQ(PurchaseInvoicesFilterQuery::tablesRead(piQueryWith(
                  {.supplierName = piCondition(TextMatchMode::contains, u"a"_qs), .hasExpiryFlag = TernaryFlag::no})),
              (QStringList{u"purchase_invoices"_qs, u"purchase_invoice_items"_qs, u"contacts"_qs, u"products"_qs}));
}

} // namespace
