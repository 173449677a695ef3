/*
 * Runs the order filter against a small seeded shop and compares the ids it returns, including
 * their sequence. A filter state and an optional search text go in; the query resolves the
 * customer and product conditions to ids, joins them with the conditions on the order itself and
 * returns the matching rows. The same selection is then tested as a count and as a live watch that
 * must report again when a table it reads has changed. The seed rows are shared by the database
 * tests, so changing one alters the expected ids of many cases.
 */
#include "features/orders/data/orders_filter_query.h"

#include "core/db/app_database.h"
#include "order_query_rows.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

// Which orders a filter state and a search text select, in which order, and how the live
// selection follows the tables it reads.

namespace {

using namespace OrderQueryRows;
using Changes = OrdersFilterState::Changes;

// Three sales and a refund, newest first: refund, cc33, bb22, aa11.
void seedShop(SqlConnection &c)
{
    // The values are id, name, category, brand and unit. Soap shares its brand with milk and its
    // unit with perfume, so a condition on one of these can select more than one product.
    addProduct(c, {u"p-milk"_qs, u"Fresh Milk"_qs, u"cat-dairy"_qs, u"brand-a"_qs, u"unit-l"_qs});
    addProduct(c, {u"p-oud"_qs, u"Oud Perfume"_qs, u"cat-perfume"_qs, u"brand-b"_qs, u"unit-pc"_qs});
    addProduct(c, {u"p-soap"_qs, u"Dish Soap"_qs, u"cat-home"_qs, u"brand-a"_qs, u"unit-pc"_qs});
    addCustomer(c, u"c-huda"_qs, u"Huda Karim"_qs);
    addCustomer(c, u"c-omar"_qs, u"Omar Haddad"_qs);
    addCustomer(c, u"s-huda"_qs, u"Huda Supplies"_qs, false);
    addOrder(c,
             {.id = u"aa11-0001"_qs, .amount = 10, .createdAt = 100, .status = u"completed"_qs,
              .serverId = u"1042"_qs, .customerId = u"c-huda"_qs, .synced = true},
             {{.productId = u"p-milk"_qs, .productName = u"Fresh Milk"_qs}});
    // The perfume line carries an Arabic name while the catalogue calls the product Oud Perfume,
    // so the cases can tell a match on the line's text from a match on the product. The coupon
    // code is set but empty, which differs from having none.
    addOrder(c,
             {.id = u"bb22-0002"_qs, .amount = 30, .createdAt = 200, .status = u"pending"_qs,
              .customerId = u"c-omar"_qs, .couponCode = QString(), .paymentMethod = u"card"_qs,
              .source = u"online_store"_qs},
             {{.productId = u"p-oud"_qs, .productName = u"عطر عود"_qs}, {.productId = u"p-soap"_qs, .productName = u"Soap"_qs}});
    addOrder(c,
             {.id = u"cc33-0003"_qs, .amount = 20, .createdAt = 300, .status = u"confirmed"_qs,
              .serverId = u"2077"_qs, .couponCode = u"EID"_qs, .paymentMethod = u"bank_transfer"_qs,
              .source = u"pos_mobile"_qs, .returnStatus = u"partial"_qs, .synced = true},
             {{.productId = u"p-soap"_qs, .productName = u"Dish Soap"_qs}});
    // The customer id names the refunded sale instead of a contact, so conditions on customers do
    // not find this order. Its negative amount places it below every sale when sorting by amount.
    addOrder(c,
             {.id = u"dd44-0004"_qs, .amount = -30, .createdAt = 400, .status = u"refunded"_qs,
              .customerId = u"refund:bb22-0002"_qs},
             {{.productId = u"p-oud"_qs, .productName = u"عطر عود"_qs, .quantity = -1}});
}

// Short names for the seeded ids, used in the expected lists; refund is the newest order and aa
// the oldest.
const QString refund = u"dd44-0004"_qs;
const QString cc = u"cc33-0003"_qs;
const QString bb = u"bb22-0002"_qs;
const QString aa = u"aa11-0001"_qs;

// Starts from the empty state, so a case names only the conditions it is about.
OrdersFilterState with(const Changes &changes)
{
    return OrdersFilterState::empty().copyWith(changes);
}

TextFilter text(TextMatchMode mode, const QString &query)
{
    return TextFilter(mode, query);
}

struct OrdersFilterQueryTest : ::testing::Test
{
    TestScope scope;
    AppDatabase &db() { return scope.database(); }

    // Seeds in one transaction, so the shop is committed as a whole before the first query of a
    // test.
    OrdersFilterQueryTest() { await(db().run([](SqlConnection &c) { c.transaction([&] { seedShop(c); }); })); }

    // Returns the ids in the order of the rows, so a wrong sort fails a case just as a wrong
    // selection does. The state and the search are copied into the task, which therefore does not
    // depend on the caller's variables.
    QStringList select(const OrdersFilterState &state, std::optional<QString> search = {})
    {
        const std::vector<Order> rows =
            await(db().run([state, search](SqlConnection &c) { return OrdersFilterQuery::run(c, state, search); }));
        QStringList ids;
        for (const Order &o : rows)
            ids << o.id;
        return ids;
    }
};

// Runs one condition, or one meaningful combination, per row against the same data. The queries
// only read, so the cases do not affect one another.
TEST_F(OrdersFilterQueryTest, EachConditionSelectsItsOrders)
{
    const TextMatchMode contains = TextMatchMode::contains;
    struct Case
    {
        const char *name;
        OrdersFilterState state;
        std::optional<QString> search;
        // The full expected sequence: newest first unless the state asks for a sort by amount.
        QStringList expected;
    };
    // Conditions of different groups must all hold: customers Omar and Huda give bb and aa, soap
    // gives cc and bb, so together only bb is left. Within the products, picked ids are narrowed
    // by category: soap and milk within cat-home leave soap. The excluding text cases matter
    // because an SQL comparison with a missing server id yields NULL, which would drop the order
    // instead of keeping it. With amounts of 10, 30, 20 and -30, the highest first is bb, cc, aa,
    // refund.
    const Case cases[] = {
        {"nothing set: all, newest first", {}, {}, {refund, cc, bb, aa}},
        {"status", with({.status = u"pending"_qs}), {}, {bb}},
        {"both date ends inclusive",
         with({.dateRange = DateRange(DateTime::fromUnixSeconds(200), DateTime::fromUnixSeconds(300))}), {}, {cc, bb}},
        {"a date start alone", with({.dateRange = DateRange(DateTime::fromUnixSeconds(301), std::nullopt)}), {},
         {refund}},
        {"a minimum of 0 leaves refunds out", with({.amountRange = AmountRange(0, std::nullopt)}), {}, {cc, bb, aa}},
        {"a maximum", with({.amountRange = AmountRange(std::nullopt, 20)}), {}, {refund, cc, aa}},
        {"payment methods", with({.paymentMethods = QStringList{u"card"_qs, u"bank_transfer"_qs}}), {}, {cc, bb}},
        {"sources", with({.sources = QStringList{u"pos"_qs}}), {}, {refund, aa}},
        {"return status", with({.returnStatus = u"partial"_qs}), {}, {cc}},
        {"synced", with({.syncFlag = TernaryFlag::yes}), {}, {cc, aa}},
        {"not synced", with({.syncFlag = TernaryFlag::no}), {}, {refund, bb}},
        {"an empty coupon code is a coupon", with({.couponFlag = TernaryFlag::yes}), {}, {cc, bb}},
        {"no coupon", with({.couponFlag = TernaryFlag::no}), {}, {refund, aa}},
        {"order number by server id", with({.orderNumber = text(contains, u"1042"_qs)}), {}, {aa}},
        {"order number by local id, any case", with({.orderNumber = text(TextMatchMode::startsWith, u"BB"_qs)}), {},
         {bb}},
        {"not containing keeps orders without a server id",
         with({.orderNumber = text(TextMatchMode::notContains, u"2077"_qs)}), {}, {refund, bb, aa}},
        {"not containing tests the local id too", with({.orderNumber = text(TextMatchMode::notContains, u"aa"_qs)}),
         {}, {refund, cc, bb}},
        {"customer name, customers only", with({.customerName = text(contains, u"huda"_qs)}), {}, {aa}},
        {"picked customers", with({.customerIds = QStringList{u"c-omar"_qs}}), {}, {bb}},
        {"picked customers narrowed by name",
         with({.customerIds = QStringList{u"c-huda"_qs, u"c-omar"_qs}, .customerName = text(contains, u"omar"_qs)}),
         {}, {bb}},
        {"a customer name that matches no one beats the products",
         with({.customerName = text(contains, u"nobody"_qs), .productName = text(contains, u"oud"_qs)}), {}, {}},
        {"product name: any line selects the order", with({.productName = text(contains, u"OUD"_qs)}), {},
         {refund, bb}},
        {"picked products within a category",
         with({.productIds = QStringList{u"p-soap"_qs, u"p-milk"_qs}, .categoryIds = QStringList{u"cat-home"_qs}}), {},
         {cc, bb}},
        {"picked products outside the category match nothing",
         with({.productIds = QStringList{u"p-milk"_qs}, .categoryIds = QStringList{u"cat-perfume"_qs}}), {}, {}},
        {"brand", with({.brandIds = QStringList{u"brand-b"_qs}}), {}, {refund, bb}},
        {"unit", with({.unitIds = QStringList{u"unit-l"_qs}}), {}, {aa}},
        {"customer and product together", with({.customerIds = QStringList{u"c-omar"_qs, u"c-huda"_qs},
                                                .productIds = QStringList{u"p-soap"_qs}}),
         {}, {bb}},
        {"search by local id", {}, u" CC33 "_qs, {cc}},
        {"search by server id", {}, u"2077"_qs, {cc}},
        {"search by a line's product name, any case", {}, u"mILk"_qs, {aa}},
        {"search by an Arabic product name", {}, u"عود"_qs, {refund, bb}},
        {"a blank search is none", {}, u"   "_qs, {refund, cc, bb, aa}},
        {"search and conditions together", with({.syncFlag = TernaryFlag::no}), u"soap"_qs, {bb}},
        {"highest amount first, the refund last", with({.sort = AmountSort::desc}), {}, {bb, cc, aa, refund}},
        {"lowest amount first", with({.sort = AmountSort::asc}), {}, {refund, aa, cc, bb}},
    };
    // Uses a non-fatal check, so one failing case is reported by name and the remaining ones still
    // run.
    for (const Case &c : cases)
        EXPECT_EQ(select(c.state, c.search), c.expected) << c.name;
}

// When no customer matches the name, no order can match either. The built select says so through
// its nothing flag, and the count has to give 0, not the number of all orders.
TEST_F(OrdersFilterQueryTest, AnEmptyScopeIsKnownBeforeTheSelectRuns)
{
    const OrdersFilterState none = with({.customerName = TextFilter(TextMatchMode::equals, u"nobody"_qs)});
    // Builds the select inside a database task because finding the matching customers already
    // needs the connection.
    const OrdersFilterQuery::Select built = await(db().run(
        [none](SqlConnection &c) { return OrdersFilterQuery::build(c, none, std::nullopt); }));
    EXPECT_TRUE(built.nothing);
    EXPECT_EQ(await(db().run([none](SqlConnection &c) { return OrdersFilterQuery::count(c, none); })), 0);
    // The count of the sheet takes no search.
    EXPECT_EQ(await(db().run([](SqlConnection &c) { return OrdersFilterQuery::count(c, OrdersFilterState{}); })), 4);
}

// Picking many ids must not run into the limit a database sets on the placeholders of one
// statement. Of the 1501 picked products only p-soap exists, so the result is the same as for
// picking soap alone.
TEST_F(OrdersFilterQueryTest, ThousandsOfPickedIdsAreOneBoundValue)
{
    QStringList picked;
    for (int i = 0; i < 1500; ++i)
        picked << u"p-missing-%1"_qs.arg(i);
    picked << u"p-soap"_qs;
    EXPECT_EQ(select(with({.productIds = picked})), (QStringList{cc, bb}));
    // Reuses the long list as customer ids. None of its entries is a customer of the shop, so only
    // the added c-omar selects an order.
    QStringList customers = picked;
    customers << u"c-omar"_qs;
    EXPECT_EQ(select(with({.customerIds = customers})), QStringList{bb});
}

// Three watches stay open while products, orders, order lines and contacts are changed in turn.
// Each change must reach the watch it concerns, including changes that do not touch the orders
// table at all.
TEST_F(OrdersFilterQueryTest, TheLiveSelectionFollowsEveryTableItReads)
{
    // Empty until the first report arrives, which keeps "not reported yet" apart from "reported
    // with no orders".
    std::optional<QStringList> byProduct;
    std::optional<QStringList> byCustomer;
    std::optional<int> count;
    const auto ids = [](const std::vector<Order> &rows) {
        QStringList out;
        for (const Order &o : rows)
            out << o.id;
        return out;
    };
    // The watches are declared after the variables their callbacks capture by reference, so they
    // are destroyed before those variables when the test ends.
    auto productWatch = OrdersFilterQuery::watchMatching(
        db(), with({.productName = text(TextMatchMode::contains, u"musk"_qs)}), std::nullopt,
        [&](const std::vector<Order> &rows) { byProduct = ids(rows); });
    auto customerWatch = OrdersFilterQuery::watchMatching(
        db(), with({.customerName = text(TextMatchMode::startsWith, u"lina"_qs)}), std::nullopt,
        [&](const std::vector<Order> &rows) { byCustomer = ids(rows); });
    auto countWatch = OrdersFilterQuery::watchMatchCount(db(), OrdersFilterState{}, [&](int n) { count = n; });
    // The first reports arrive asynchronously, so the test waits for all three before it
    // dereferences any of them.
    ASSERT_TRUE(waitUntil([&] { return byProduct && byCustomer && count; }));
    EXPECT_TRUE(byProduct->isEmpty());
    EXPECT_TRUE(byCustomer->isEmpty());
    EXPECT_EQ(*count, 4);

    // A new product, then an order that matches only through its line: no new subscription.
    await(db().run([](SqlConnection &c) {
        // The product and the order that uses it are committed together, so the watch has no need
        // to report a state with only one of them.
        c.transaction([&] {
            addProduct(c, {u"p-musk"_qs, u"White Musk"_qs});
            addOrder(c, {.id = u"ee55-0005"_qs, .createdAt = 500},
                     {{.productId = u"p-musk"_qs, .productName = u"White Musk"_qs}});
        });
    }));
    // The comparison is false while the watch still holds the old list, so this waits for the new
    // report instead of checking too early.
    ASSERT_TRUE(waitUntil([&] { return byProduct == QStringList{u"ee55-0005"_qs}; }));
    ASSERT_TRUE(waitUntil([&] { return count == 5; }));

    // A second line of musk on an old order joins it to the selection.
    await(db().insert(OrderItemsCompanion::insert(u"aa-line-2"_qs, aa, u"p-musk"_qs, u"White Musk"_qs, 1, 95)));
    // The older order comes second, because the live selection keeps the newest-first sort: ee55
    // was created at 500 and aa11 at 100.
    ASSERT_TRUE(waitUntil([&] { return byProduct == QStringList{u"ee55-0005"_qs, aa}; }));

    // A customer renamed into the condition brings their orders along.
    await(db().rawExecute(u"UPDATE contacts SET name = ? WHERE id = ?"_qs, {u"Lina Omar"_qs, u"c-omar"_qs},
                          {u"contacts"_qs}));
    // Only the contact was written, so the watch has to follow the contacts table to notice. The
    // order bb22 belongs to c-omar, whose new name starts with Lina, and the match ignores case.
    ASSERT_TRUE(waitUntil([&] { return byCustomer == QStringList{bb}; }));
}

// The list of tables decides which changes wake a live selection. A table left out would leave a
// stale result on screen, and one too many would run the query for nothing.
TEST_F(OrdersFilterQueryTest, TheTablesReadFollowTheConditions)
{
    // Order lines are listed even when no condition is set, so a change to a line also wakes an
    // unfiltered selection.
    EXPECT_EQ(OrdersFilterQuery::tablesRead({}), (QStringList{u"orders"_qs, u"order_items"_qs}));
    // Picked customers bring in contacts even without a name condition, and a unit brings in
    // products, because the unit is stored on the product and not on the order line.
    EXPECT_EQ(OrdersFilterQuery::tablesRead(with({.customerIds = QStringList{u"c"_qs}, .unitIds = QStringList{u"u"_qs}})),
              (QStringList{u"orders"_qs, u"order_items"_qs, u"contacts"_qs, u"products"_qs}));
}

} // namespace
