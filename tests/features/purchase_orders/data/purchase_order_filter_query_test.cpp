/*
 * Runs purchase order filters against a small seeded database and compares the ids that come back,
 * order included. The fixture writes four orders before the test body starts; the tests then turn
 * filter states into a one-off select, a count or a live watch. One-off reads are awaited through
 * run, while watches deliver through callbacks into local variables that the test polls with
 * waitUntil. One test needs no rows at all and checks only the table names a filter state reports
 * as read.
 */
#include "features/purchase_orders/data/purchase_order_filter_query.h"

#include "core/db/app_database.h"
#include "features/purchase_orders/purchase_order_rows.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

// Which purchase orders a filter selects, in which order, and how the live selection follows
// the tables it reads.

namespace {

using namespace PurchaseOrderRows;
using PoQueryChanges = PurchaseOrdersFilterState::Changes;

// PO-0012 is also the beginning of PO-00123, so a contains condition on "po-001" finds both, while
// an equals condition on "po-0012" has to stop at the first.
const QString po12 = u"po-12"_qs;   // PO-0012, rice from Al Noor, approved, synced
const QString po123 = u"po-123"_qs; // PO-00123, oil and rice from Delta, draft
const QString po7 = u"po-7"_qs;     // PO-0007, soap from Delta, received, expected later
const QString po9 = u"po-9"_qs;     // PO-0009, no lines, from a customer-named supplier id

// Dates and totals rank the orders differently, so the two sort keys cannot be mistaken for each
// other: newest first gives 400, 300, 200, 100 for po9, po12, po123, po7, while highest total
// first gives 500, 350, 200, 50 for po12, po7, po123, po9. Changing a value here moves the
// expected lists below.
void seedPurchases(SqlConnection &c)
{
    OrderQueryRows::addProduct(c, {u"p-rice"_qs, u"Basmati Rice"_qs, u"cat-food"_qs, u"brand-a"_qs, u"unit-kg"_qs});
    OrderQueryRows::addProduct(c, {u"p-oil"_qs, u"Olive Oil"_qs, u"cat-food"_qs, u"brand-b"_qs, u"unit-l"_qs});
    OrderQueryRows::addProduct(c, {u"p-soap"_qs, u"Dish Soap"_qs, u"cat-home"_qs, u"brand-a"_qs, u"unit-pc"_qs});
    // Musk stands on no order line at first, which gives a product that exists yet selects
    // nothing; the live test later adds the lines that bring it in.
    OrderQueryRows::addProduct(c, {u"p-musk"_qs, u"White Musk"_qs, u"cat-home"_qs});
    addPoSupplier(c, u"s-noor"_qs, u"Al Noor Trading"_qs);
    addPoSupplier(c, u"s-delta"_qs, u"Delta Foods"_qs);
    // A customer whose name matches a supplier's condition sold the shop nothing.
    addPoSupplier(c, u"c-noor"_qs, u"Noor Customer"_qs, false);
    addPurchaseOrder(c,
                     {.id = po12,
                      .number = u"PO-0012"_qs,
                      .supplierId = u"s-noor"_qs,
                      .date = 300,
                      .expectedDate = 400,
                      .status = u"approved"_qs,
                      .total = 500,
                      .synced = true},
                     {{u"p-rice"_qs}});
    // Two lines on one order: a condition that both match must still return the order once, and
    // brand-b is found through the oil line alone.
    addPurchaseOrder(c,
                     {.id = po123,
                      .number = u"PO-00123"_qs,
                      .supplierId = u"s-delta"_qs,
                      .date = 200,
                      .status = u"draft"_qs,
                      .invoiceStatus = u"to_invoice"_qs,
                      .total = 200},
                     {{u"p-oil"_qs}, {u"p-rice"_qs}});
    addPurchaseOrder(c,
                     {.id = po7,
                      .number = u"PO-0007"_qs,
                      .supplierId = u"s-delta"_qs,
                      .date = 100,
                      .expectedDate = 900,
                      .status = u"received"_qs,
                      .total = 350,
                      .synced = true},
                     {{u"p-soap"_qs}});
    // Expected date and lines are left out, so this order drops out of an expected date range or a
    // product pick; its unset sync mark counts as not synced.
    addPurchaseOrder(c, {.id = po9, .number = u"PO-0009"_qs, .supplierId = u"c-noor"_qs, .date = 400, .total = 50});
}

PurchaseOrdersFilterState with(const PoQueryChanges &changes)
{
    return PurchaseOrdersFilterState::empty().copyWith(changes);
}

TextFilter condition(TextMatchMode mode, const QString &query)
{
    return TextFilter(mode, query);
}

QStringList idsOf(const std::vector<PurchaseOrder> &rows)
{
    QStringList ids;
    for (const PurchaseOrder &order : rows)
        ids << order.id;
    return ids;
}

struct PurchaseOrderFilterQueryTest : ::testing::Test
{
    TestScope scope;
    AppDatabase &db() { return scope.database(); }

    PurchaseOrderFilterQueryTest()
    {
        await(db().run([](SqlConnection &c) { c.transaction([&] { seedPurchases(c); }); }));
    }

    QStringList select(const PurchaseOrdersFilterState &state)
    {
        return idsOf(await(db().run([state](SqlConnection &c) { return PurchaseOrderFilterQuery::run(c, state); })));
    }
};

TEST_F(PurchaseOrderFilterQueryTest, EachConditionAndScopeSelectsItsOrders)
{
    const TextMatchMode contains = TextMatchMode::contains;
    // Seeded dates are plain numbers in the same unit, so at(200) to at(300) touches the dates of
    // po123 and po12 exactly and shows that both ends count.
    const auto at = [](qint64 seconds) { return DateTime::fromUnixSeconds(seconds); };
    struct Case
    {
        const char *name;
        PurchaseOrdersFilterState state;
        QStringList expected;
    };
    // Conditions combine by narrowing. Picked rice and soap within cat-home leaves soap, hence po7
    // alone. "noor" fits two contact names, but the one not marked as a supplier is passed over,
    // so po9 is missing; picking c-noor by id skips that check and finds it. Without an amount
    // sort the lists run by date, newest first: a minimum of 350 keeps totals 500 and 350, listed
    // as po12 then po7.
    const Case cases[] = {
        {"nothing set: all, newest order date first", {}, {po9, po12, po123, po7}},
        {"status", with({.status = u"received"_qs}), {po7}},
        {"invoice status", with({.invoiceStatus = u"to_invoice"_qs}), {po123}},
        {"both date ends inclusive", with({.dateRange = DateRange(at(200), at(300))}), {po12, po123}},
        {"a date end alone", with({.dateRange = DateRange(std::nullopt, at(100))}), {po7}},
        {"an expected date leaves out orders without one",
         with({.expectedDateRange = DateRange(at(0), std::nullopt)}),
         {po12, po7}},
        {"an expected date end", with({.expectedDateRange = DateRange(std::nullopt, at(400))}), {po12}},
        {"an amount minimum", with({.amountRange = AmountRange(350, std::nullopt)}), {po12, po7}},
        {"an amount maximum", with({.amountRange = AmountRange(std::nullopt, 200)}), {po9, po123}},
        {"synced", with({.syncFlag = TernaryFlag::yes}), {po12, po7}},
        {"not synced", with({.syncFlag = TernaryFlag::no}), {po9, po123}},
        {"PO number contains, any case", with({.poNumber = condition(contains, u"po-001"_qs)}), {po12, po123}},
        {"PO number not containing",
         with({.poNumber = condition(TextMatchMode::notContains, u"po-001"_qs)}),
         {po9, po7}},
        {"PO number equals", with({.poNumber = condition(TextMatchMode::equals, u"po-0012"_qs)}), {po12}},
        {"PO number ends with", with({.poNumber = condition(TextMatchMode::endsWith, u"07"_qs)}), {po7}},
        {"supplier name, suppliers only", with({.supplierName = condition(contains, u"noor"_qs)}), {po12}},
        {"picked suppliers as they stand", with({.supplierIds = QStringList{u"c-noor"_qs}}), {po9}},
        {"picked suppliers narrowed by name",
         with({.supplierIds = QStringList{u"s-noor"_qs, u"s-delta"_qs},
               .supplierName = condition(contains, u"delta"_qs)}),
         {po123, po7}},
        {"a supplier name that matches no one, whatever the products",
         with({.supplierName = condition(contains, u"nobody"_qs), .productName = condition(contains, u"rice"_qs)}),
         {}},
        {"product name: any line selects the order",
         with({.productName = condition(contains, u"RICE"_qs)}),
         {po12, po123}},
        {"picked products with no read of their table", with({.productIds = QStringList{u"p-soap"_qs}}), {po7}},
        {"picked products within a category",
         with({.productIds = QStringList{u"p-rice"_qs, u"p-soap"_qs}, .categoryIds = QStringList{u"cat-home"_qs}}),
         {po7}},
        {"brand", with({.brandIds = QStringList{u"brand-b"_qs}}), {po123}},
        {"unit", with({.unitIds = QStringList{u"unit-kg"_qs}}), {po12, po123}},
        {"a product that matches none", with({.productName = condition(contains, u"caviar"_qs)}), {}},
        {"a product bought by no order", with({.productName = condition(contains, u"musk"_qs)}), {}},
        {"product and supplier together",
         with({.supplierName = condition(contains, u"delta"_qs), .productName = condition(contains, u"rice"_qs)}),
         {po123}},
        {"highest total first, whatever the dates", with({.sort = AmountSort::desc}), {po12, po7, po123, po9}},
        {"lowest total first", with({.sort = AmountSort::asc}), {po9, po123, po7, po12}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(select(c.state), c.expected) << c.name;
    // The count the sheet shows is that of the same select.
    const PurchaseOrdersFilterState food = with({.categoryIds = QStringList{u"cat-food"_qs}});
    // Three lines carry food, the rice of po12 and the oil and rice of po123, but the count is of
    // orders, so 2.
    EXPECT_EQ(await(db().run([food](SqlConnection &c) { return PurchaseOrderFilterQuery::count(c, food); })), 2);
}

// SQL engines cap the parameters of one statement, and a list of this size would pass common caps
// if each id took its own.
TEST_F(PurchaseOrderFilterQueryTest, FiftyThousandPickedIdsAreOneBoundValue)
{
    QStringList products;
    QStringList suppliers;
    for (int i = 0; i < 50'000; ++i) {
        products << u"p-gone-%1"_qs.arg(i);
        suppliers << u"s-gone-%1"_qs.arg(i);
    }
    // The ids that exist are appended last, so a list cut short at any point would lose them and
    // the selection would come back empty.
    products << u"p-oil"_qs;
    suppliers << u"s-delta"_qs;
    EXPECT_EQ(select(with({.productIds = products})), QStringList{po123});
    EXPECT_EQ(select(with({.supplierIds = suppliers, .productIds = products})), QStringList{po123});
    EXPECT_EQ(select(with({.supplierIds = suppliers, .supplierName = condition(TextMatchMode::startsWith, u"del"_qs)})),
              (QStringList{po123, po7}));
}

TEST_F(PurchaseOrderFilterQueryTest, TheListFillsInAsAMatchingLineIsWritten)
{
    // Unset means no callback yet, which an empty list or a zero would not tell apart. Both are
    // declared ahead of the watches that write to them, so they outlive the watch objects.
    std::optional<QStringList> musk;
    std::optional<int> count;
    auto watch = PurchaseOrderFilterQuery::watchMatching(
        db(), with({.productName = condition(TextMatchMode::contains, u"musk"_qs)}),
        [&](const std::vector<PurchaseOrder> &rows) { musk = idsOf(rows); });
    auto counting = PurchaseOrderFilterQuery::watchMatchCount(
        db(), with({.productName = condition(TextMatchMode::contains, u"musk"_qs)}), [&](int n) { count = n; });
    // The first results must be in before anything is written; otherwise a later match could come
    // from the opening read and prove nothing about following changes.
    ASSERT_TRUE(waitUntil([&] { return musk && count; }));
    EXPECT_TRUE(musk->isEmpty());
    EXPECT_EQ(*count, 0);

    // A line of musk on an order that matched nothing: the open list takes the order in.
    await(db().run([](SqlConnection &c) { addPoLine(c, po7, u"po-7-line-musk"_qs, {u"p-musk"_qs}); }));
    ASSERT_TRUE(waitUntil([&] { return musk == QStringList{po7}; }));
    ASSERT_TRUE(waitUntil([&] { return count == 1; }));

    // Once one order matches, a second one joins as its line is written too.
    await(db().run([](SqlConnection &c) { addPoLine(c, po12, u"po-12-line-musk"_qs, {u"p-musk"_qs}); }));
    // po12 got its line second but is dated 300 against 100, so it comes first.
    ASSERT_TRUE(waitUntil([&] { return musk == (QStringList{po12, po7}); }));

    // A supplier renamed into a condition brings its orders along.
    std::optional<QStringList> byName;
    auto named = PurchaseOrderFilterQuery::watchMatching(
        db(), with({.supplierName = condition(TextMatchMode::startsWith, u"omega"_qs)}),
        [&](const std::vector<PurchaseOrder> &rows) { byName = idsOf(rows); });
    ASSERT_TRUE(waitUntil([&] { return byName.has_value(); }));
    EXPECT_TRUE(byName->isEmpty());
    // The last argument names contacts, the table this statement writes, and the open selection
    // depends on that table for the supplier's name.
    await(db().rawExecute(u"UPDATE contacts SET name = ? WHERE id = ?"_qs, {u"Omega Foods"_qs, u"s-delta"_qs},
                          {u"contacts"_qs}));
    ASSERT_TRUE(waitUntil([&] { return byName == (QStringList{po123, po7}); }));
}

TEST_F(PurchaseOrderFilterQueryTest, TheTablesReadFollowTheConditions)
{
    // Lines are reported even for an empty filter. A supplier and a unit condition together add
    // contacts and products, and the comparison fixes the order of the names too.
    EXPECT_EQ(PurchaseOrderFilterQuery::tablesRead({}),
              (QStringList{u"purchase_orders"_qs, u"purchase_order_items"_qs}));
    EXPECT_EQ(PurchaseOrderFilterQuery::tablesRead(
                  with({.supplierIds = QStringList{u"s"_qs}, .unitIds = QStringList{u"u"_qs}})),
              (QStringList{u"purchase_orders"_qs, u"purchase_order_items"_qs, u"contacts"_qs, u"products"_qs}));
}

} // namespace
