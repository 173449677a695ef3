/*
 * Checks the saved form of an order filter and the rules for changing and counting its conditions.
 * A state is written as JSON text with fixed keys, read back and compared as text, so the format
 * on the user's device stays stable. Reading tolerates damaged input in two ways: some faults give
 * up the whole filter, others only the key they occur in. The remaining tests cover how conditions
 * are grouped when counted and how a copy replaces or clears fields.
 */
#include "features/orders/data/orders_filter_state.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Changes = OrdersFilterState::Changes;

// The exact text of a filter with nothing set, with its keys in the order they are written.
// Several tests compare against it, so a new key or a changed default has to be entered here as
// well.
const QString emptyJson = QStringLiteral(
    R"({"order_number":{"mode":"contains","query":""},"status":null,"date_from":null,"date_to":null,)"
    R"("customer_ids":[],"customer_name":{"mode":"contains","query":""},"product_ids":[],)"
    R"("product_name":{"mode":"contains","query":""},"category_ids":[],"brand_ids":[],"unit_ids":[],)"
    R"("payment_methods":[],"sources":[],"return_status":null,"sync_flag":"any","coupon_flag":"any",)"
    R"("amount_min":null,"amount_max":null,"sort":"none"})");

// Unset conditions are written out as null, empty lists or default words instead of being left
// out, so the saved text has the same keys for every state.
TEST(OrdersFilterState, TheEmptyStateWritesAllNineteenKeys)
{
    EXPECT_EQ(OrdersFilterState::empty().toJson(), emptyJson);
    EXPECT_TRUE(OrdersFilterState::empty().isEmpty());
    EXPECT_EQ(OrdersFilterState::empty().activeCount(), 0);
}

// Reading and writing again must not change a single character, since any tidying up would show as
// a difference.
TEST(OrdersFilterState, SavedTextReadsBackToTheSameText)
{
    // The samples hold values that invite correction: a query with outer spaces, a minimum of 100
    // above a maximum of 12.5, a date before 1970 and a numeric customer id kept as text. In the
    // second sample the dates span one UTC day, from midnight to 23:59:59.
    const QString texts[] = {
        emptyJson,
        QStringLiteral(
            R"({"order_number":{"mode":"notContains","query":" 10 "},"status":"pending","date_from":1767225600000,)"
            R"("date_to":1767311999000,"customer_ids":["c1","7"],"customer_name":{"mode":"startsWith","query":"Hu"},)"
            R"("product_ids":["p1"],"product_name":{"mode":"equals","query":"حليب"},"category_ids":["cat"],)"
            R"("brand_ids":["b"],"unit_ids":["u"],"payment_methods":["cash","card"],"sources":["pos_mobile"],)"
            R"("return_status":"partial","sync_flag":"no","coupon_flag":"yes","amount_min":100.0,)"
            R"("amount_max":12.5,"sort":"desc"})"),
        QStringLiteral(
            R"({"order_number":{"mode":"endsWith","query":"a1"},"status":null,"date_from":null,"date_to":-1000,)"
            R"("customer_ids":[],"customer_name":{"mode":"contains","query":""},"product_ids":[],)"
            R"("product_name":{"mode":"contains","query":""},"category_ids":[],"brand_ids":[],"unit_ids":[],)"
            R"("payment_methods":[],"sources":[],"return_status":null,"sync_flag":"yes","coupon_flag":"no",)"
            R"("amount_min":0.1,"amount_max":null,"sort":"asc"})"),
    };
    for (const QString &text : texts)
        EXPECT_EQ(OrdersFilterState::fromJson(text).toJson(), text);
}

// Goes the other way round from the previous test: it starts from a state built in code and checks
// the fields after reading, not only the text.
TEST(OrdersFilterState, AStateWrittenAndReadKeepsEveryField)
{
    const OrdersFilterState state = OrdersFilterState::empty().copyWith(Changes{
        .orderNumber = TextFilter(TextMatchMode::startsWith, u"3F"_qs),
        .status = u"confirmed"_qs,
        // Microseconds are not kept: a saved filter holds whole milliseconds.
        .dateRange = DateRange(DateTime::fromMicros(1'767'225'600'123'456), std::nullopt),
        .customerIds = QStringList{u"c1"_qs},
        .amountRange = AmountRange(100, std::nullopt),
        .sort = AmountSort::asc,
    });
    const QString text = state.toJson();
    // A whole amount is written with a fraction, 100.0 and not 100.
    EXPECT_NE(text.indexOf(u"\"amount_min\":100.0"_qs), -1) << text.toStdString();
    EXPECT_NE(text.indexOf(u"\"date_from\":1767225600123,"_qs), -1) << text.toStdString();
    const OrdersFilterState back = OrdersFilterState::fromJson(text);
    // The text is the same although the start lost its microseconds, because the first writing had
    // already cut them off.
    EXPECT_EQ(back.toJson(), text);
    EXPECT_EQ(back.orderNumber(), state.orderNumber());
    EXPECT_EQ(back.status(), state.status());
    EXPECT_EQ(back.customerIds(), state.customerIds());
    EXPECT_EQ(back.amountRange(), state.amountRange());
    EXPECT_EQ(back.sort(), AmountSort::asc);
    // 1767225600123456 microseconds become 1767225600123 milliseconds; the last 456 are dropped.
    // The date range is therefore checked by its milliseconds and not compared with the original
    // range.
    EXPECT_EQ(back.dateRange().start()->toMSecs(), 1'767'225'600'123);
}

// Separates two kinds of fault. Text that is no JSON object, or a key of the wrong kind in certain
// fields, gives the empty filter; other odd values are ignored or converted on their own, and the
// rest of the filter is kept.
TEST(OrdersFilterState, UntrustedSavedTextFallsBackWholeOrPerKey)
{
    struct Case
    {
        const char *text;
        // A predicate instead of an expected state, because some cases look at only a few fields.
        std::function<bool(const OrdersFilterState &)> holds;
    };
    // Compares the written text, so a single field left over from a rejected filter makes the case
    // fail.
    const auto isEmptyState = [](const OrdersFilterState &s) { return s.toJson() == emptyJson; };
    // The rows that must be dropped whole also carry a valid sources list. If only the faulty key
    // were ignored, that list would remain and the result would not be empty.
    const Case cases[] = {
        {"", isEmptyState},
        {"[]", isEmptyState},
        {"null", isEmptyState},
        {"{}", isEmptyState},
        {"12", isEmptyState},
        {"{\"status\": \"pending\"", isEmptyState},
        // A key of the wrong kind drops the whole filter, not just that key.
        {R"({"status": 3, "sources": ["pos"]})", isEmptyState},
        {R"({"return_status": false, "sources": ["pos"]})", isEmptyState},
        {R"({"customer_ids": "7", "sources": ["pos"]})", isEmptyState},
        {R"({"order_number": {"mode": "equals", "query": 5}, "sources": ["pos"]})", isEmptyState},
        // Values only out of range fall back for their key alone.
        {R"({"amount_min": "12.5"})", [](const OrdersFilterState &s) { return s.amountRange().min() == 12.5; }},
        {R"({"amount_min": " 7 ", "amount_max": "abc", "status": "pending"})",
         [](const OrdersFilterState &s) {
             // Text amounts are read as numbers with outer spaces ignored, so " 7 " gives 7. "abc"
             // leaves the maximum open without harming the status. Dates are stricter: the next
             // case shows a date given as text being ignored.
             return s.amountRange().min() == 7.0 && !s.amountRange().max() && s.status() == u"pending"_qs;
         }},
        {R"({"date_from": 1.5, "date_to": "1767225600000", "sources": ["pos"]})",
         [](const OrdersFilterState &s) { return !s.dateRange().isActive() && s.sources() == QStringList{u"pos"_qs}; }},
        {R"({"customer_ids": [7, 9]})",
         [](const OrdersFilterState &s) { return s.customerIds() == QStringList{u"7"_qs, u"9"_qs}; }},
        {R"({"sync_flag": "maybe", "coupon_flag": 1, "sort": "up", "status": "pending"})",
         [](const OrdersFilterState &s) {
             // Unknown words, and a number where a word is expected, fall back to the neutral
             // value, so the filter never narrows the orders by a condition it did not understand.
             return s.syncFlag() == TernaryFlag::any && s.couponFlag() == TernaryFlag::any &&
                    s.sort() == AmountSort::none && s.status() == u"pending"_qs;
         }},
        {R"({"product_name": "milk", "customer_name": {"mode": "sideways", "query": "Hu"}})",
         [](const OrdersFilterState &s) {
             // An unknown mode becomes contains and keeps its query, while a bare string in place
             // of the object counts as no condition.
             return !s.productName().isActive() && s.customerName() == TextFilter(TextMatchMode::contains, u"Hu"_qs);
         }},
    };
    for (const Case &c : cases) {
        const OrdersFilterState state = OrdersFilterState::fromJson(QString::fromUtf8(c.text));
        // Prints the state that was actually read, since a failed predicate alone does not say
        // which field was wrong.
        EXPECT_TRUE(c.holds(state)) << c.text << " gave " << state.toJson().toStdString();
    }
    EXPECT_EQ(OrdersFilterState::fromJson(u"{\"status\": 3}"_qs).activeCount(), 0);
}

// The count stands for the groups of conditions a user has set, not for the number of filled
// fields.
TEST(OrdersFilterState, ActiveCountCountsEachGroupOnce)
{
    const TextFilter hu(TextMatchMode::contains, u"Hu"_qs);
    // Each row fills one group and must count as 1, even where it sets several fields: customer
    // ids with a customer name, or a product name with categories and units. Brands have a row of
    // their own to show that they also count without the other product fields.
    const std::pair<const char *, Changes> groups[] = {
        {"order number", {.orderNumber = TextFilter(TextMatchMode::equals, u"10"_qs)}},
        {"status", {.status = u"pending"_qs}},
        {"date", {.dateRange = DateRange(std::nullopt, DateTime::fromUnixSeconds(1))}},
        {"customer ids and name", {.customerIds = QStringList{u"c1"_qs}, .customerName = hu}},
        {"product name, categories and units",
         {.productName = hu, .categoryIds = QStringList{u"cat"_qs}, .unitIds = QStringList{u"u"_qs}}},
        {"brands alone", {.brandIds = QStringList{u"b"_qs}}},
        {"payment methods", {.paymentMethods = QStringList{u"card"_qs}}},
        {"sources", {.sources = QStringList{u"pos"_qs}}},
        {"return status", {.returnStatus = u"full"_qs}},
        {"sync flag", {.syncFlag = TernaryFlag::no}},
        {"coupon flag", {.couponFlag = TernaryFlag::yes}},
        {"amount", {.amountRange = AmountRange(std::nullopt, 5)}},
        {"sort", {.sort = AmountSort::desc}},
    };
    for (const auto &[name, changes] : groups) {
        const OrdersFilterState state = OrdersFilterState::empty().copyWith(changes);
        EXPECT_EQ(state.activeCount(), 1) << name;
        EXPECT_FALSE(state.isEmpty()) << name;
    }

    // Sets at least one field in each group at the same time.
    const OrdersFilterState all = OrdersFilterState::empty().copyWith(Changes{
        .orderNumber = hu,
        .status = u"pending"_qs,
        .dateRange = DateRange(DateTime::fromUnixSeconds(1), std::nullopt),
        .customerName = hu,
        .productIds = QStringList{u"p"_qs},
        .paymentMethods = QStringList{u"cash"_qs},
        .sources = QStringList{u"pos"_qs},
        .returnStatus = u"none"_qs,
        .syncFlag = TernaryFlag::yes,
        .couponFlag = TernaryFlag::no,
        .amountRange = AmountRange(1, 2),
        .sort = AmountSort::asc,
    });
    // Twelve groups: order number, status, date, customer, product, payment method, source, return
    // status, sync, coupon, amount and sort. The list above has thirteen rows because the product
    // group appears in it twice.
    EXPECT_EQ(all.activeCount(), 12);

    // A condition of blanks is no condition, whatever its mode.
    const OrdersFilterState blank =
        OrdersFilterState::empty().copyWith({.orderNumber = TextFilter(TextMatchMode::equals, u"   "_qs)});
    // The query of three spaces is stored in the state but must not count as active, or the user
    // would see a filter that selects nothing in particular.
    EXPECT_TRUE(blank.isEmpty());
    EXPECT_EQ(blank.activeCount(), 0);
}

// A field left out of the changes keeps its value. Fields that may be empty need a separate clear
// flag, because leaving them out already means "keep".
TEST(OrdersFilterState, CopyWithReplacesOnlyWhatItIsGiven)
{
    const OrdersFilterState base = OrdersFilterState::empty().copyWith(
        {.status = u"pending"_qs, .sources = QStringList{u"pos"_qs}, .returnStatus = u"full"_qs});
    // The flag wins when a new value is given as well, so the status ends up empty and not
    // confirmed.
    const OrdersFilterState cleared = base.copyWith({.status = u"confirmed"_qs, .clearStatus = true});
    EXPECT_FALSE(cleared.status());
    EXPECT_EQ(cleared.returnStatus(), u"full"_qs);
    EXPECT_EQ(cleared.sources(), QStringList{u"pos"_qs});

    // An empty list is a value like any other and replaces the old one, so lists need no clear
    // flag.
    const OrdersFilterState changed = base.copyWith({.sources = QStringList{}, .clearReturnStatus = true});
    EXPECT_EQ(changed.status(), u"pending"_qs);
    EXPECT_TRUE(changed.sources().isEmpty());
    EXPECT_FALSE(changed.returnStatus());
    // The state copied from is unchanged.
    EXPECT_EQ(base.sources(), QStringList{u"pos"_qs});
}

} // namespace
