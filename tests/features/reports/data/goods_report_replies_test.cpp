/*
 * Feeds hand-written reply texts to the static parse functions of the four goods reports and pins
 * what each one accepts, replaces or refuses. replyOf decodes a text first, so the parsers meet
 * real JSON values, and no server or shared state is involved. The reports differ on purpose in
 * these checks: sold goods and inventory throw when a number comes as text, while purchased goods
 * and sales performance read such text or put a fallback in its place. The last two tests leave
 * the replies and check the stock status rule and the reading of edit fields.
 */
#include "features/reports/data/goods_line_input.h"
#include "features/reports/data/inventory_report_repository.h"
#include "features/reports/data/purchased_goods_repository.h"
#include "features/reports/data/sales_performance_repository.h"
#include "features/reports/data/sold_goods_repository.h"

#include "core/utils/bounded_json.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using json = nlohmann::ordered_json;

// Decodes a test body before a parser sees it. A text that does not decode marks the test as
// failed but still yields JSON null, since a fatal assertion cannot be used in a function that
// returns a value.
json replyOf(const char *text)
{
    std::optional<json> parsed = parseBoundedJson(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(json());
}

// A reply each report refuses whole, whatever its number readers: the shape is wrong.
TEST(GoodsReportReplies, WrongShapesFailEveryReport)
{
    // The parsers return unrelated types, so each is wrapped in a lambda that drops its result and
    // lets one loop drive all four.
    const std::function<void(const json &)> parsers[] = {
        [](const json &b) { (void)InventoryReportRepository::parse(b); },
        [](const json &b) { (void)SoldGoodsRepository::parse(b); },
        [](const json &b) { (void)PurchasedGoodsRepository::parse(b); },
        [](const json &b) { (void)SalesPerformanceRepository::parse(b); },
    };
    // Three bodies are no object at all, three hold a "data" that is no list or has a row that is
    // no object, and two hold a "summary" that is no object.
    const char *bodies[] = {R"([])", R"("text")", R"(7)", R"({"data": {}})", R"({"data": [1]})", R"({"data": [[]]})",
                            R"({"summary": []})", R"({"summary": "x"})"};
    for (const auto &parse : parsers)
        for (const char *body : bodies) {
            SCOPED_TRACE(body);
            EXPECT_THROW(parse(replyOf(body)), std::exception);
        }
    // Missing or null lists and totals are an empty report.
    for (const auto &parse : parsers)
        for (const char *body : {R"({})", R"({"data": null, "summary": null})"})
            EXPECT_NO_THROW(parse(replyOf(body))) << body;
}

TEST(GoodsReportReplies, SoldGoodsTakeOnlyJsonNumbers)
{
    // The rows get poorer one by one: the first is full with numeric ids, the second has a text id
    // and a capitalised status, the third has nothing but an id and so shows the fallbacks.
    const SoldGoodsData data = SoldGoodsRepository::parse(replyOf(R"({"data": [
        {"id": 41, "product_id": 7, "product_name": "Milk", "customer_name": "", "quantity": 2, "price": 3.5,
         "date": "2026-03-02 10:15", "order_number": "ORD-9", "order_id": 9, "order_status": "pending"},
        {"id": "42", "quantity": 1.25, "order_status": "Pending"},
        {"id": "43"}]})"));
    // The count is asserted fatally because the lines below index into the list.
    ASSERT_EQ(data.items.size(), 3u);
    const SoldGoodsItem &first = data.items[0];
    // Numeric ids arrive as text, so 41 and "41" would name the same line.
    EXPECT_EQ(first.id, u"41"_qs);
    EXPECT_EQ(first.productId, u"7"_qs);
    EXPECT_EQ(first.orderId, u"9"_qs);
    // An empty name in the reply stays a present, empty value; the third row, which has no name,
    // holds no value at all.
    EXPECT_EQ(first.customerName, u""_qs);
    EXPECT_EQ(first.date, u"2026-03-02 10:15"_qs);
    EXPECT_DOUBLE_EQ(first.quantity, 2.0);
    EXPECT_TRUE(first.isPending());
    // The status is compared as it is spelled; a missing one is completed.
    EXPECT_FALSE(data.items[1].isPending());
    EXPECT_EQ(data.items[2].orderStatus, u"completed"_qs);
    EXPECT_FALSE(data.items[2].customerName.has_value());
    EXPECT_FALSE(data.items[2].source.has_value());
    // No summary: the lines are counted, the totals are not added up from them.
    EXPECT_EQ(data.totalItems, 3);
    // The rows add up to 2 + 1.25 = 3.25, so a 0 here proves that nothing was summed.
    EXPECT_DOUBLE_EQ(data.totalQty, 0);
    EXPECT_DOUBLE_EQ(data.totalRevenue, 0);

    // The summary's count wins over the number of rows, here 0, and its fraction is cut: 7.9 gives
    // 7.
    EXPECT_EQ(SoldGoodsRepository::parse(replyOf(R"({"data": [], "summary": {"total_items": 7.9}})")).totalItems, 7);
    // One wrong type per body, in a row or in the summary, so a failure points to a single field.
    for (const char *body : {R"({"data": [{"quantity": "3"}]})", R"({"data": [{"price": true}]})",
                             R"({"summary": {"total_qty": "4"}})", R"({"summary": {"total_items": "2"}})",
                             R"({"summary": {"total_revenue": [1]}})"}) {
        SCOPED_TRACE(body);
        EXPECT_THROW((void)SoldGoodsRepository::parse(replyOf(body)), std::exception);
    }
}

TEST(GoodsReportReplies, PurchasedGoodsReadNumbersLeniently)
{
    // The same kinds of slips that sold goods refuse: "3" is read as 3, while "abc", true and an
    // object become 0 without failing the reply.
    const PurchasedGoodsData data = PurchasedGoodsRepository::parse(replyOf(R"({"data": [
        {"id": 5, "quantity": "3", "unit_price": "abc", "invoice_status": "draft", "supplier_name": "Nour"},
        {"id": 6, "quantity": true, "unit_price": "2.5", "invoice_status": "Draft"},
        {"id": 7}],
        "summary": {"total_items": "12.5", "total_qty": "4.5", "total_value": {"x": 1}}})"));
    ASSERT_EQ(data.items.size(), 3u);
    EXPECT_DOUBLE_EQ(data.items[0].quantity, 3.0);
    EXPECT_DOUBLE_EQ(data.items[0].unitPrice, 0.0);
    EXPECT_TRUE(data.items[0].isDraft());
    EXPECT_DOUBLE_EQ(data.items[1].quantity, 0.0);
    EXPECT_DOUBLE_EQ(data.items[1].unitPrice, 2.5);
    // The status is matched with its case, so "Draft" does not count as a draft.
    EXPECT_FALSE(data.items[1].isDraft());
    // A missing status falls back to approved, which leaves the line out of the drafts.
    EXPECT_EQ(data.items[2].invoiceStatus, u"approved"_qs);
    EXPECT_FALSE(data.items[2].supplierName.has_value());
    // A text of 12.5 is no whole number: the rows are counted instead.
    EXPECT_EQ(data.totalItems, 3);
    EXPECT_DOUBLE_EQ(data.totalQty, 4.5);
    EXPECT_DOUBLE_EQ(data.totalValue, 0.0);

    struct Case
    {
        // A raw piece of JSON, so the inner quotes matter: 12.5 is a number and "\"12\"" is a
        // text.
        const char *totalItems;
        qint64 expected;
    };
    // With no rows the row count is 0, which is what "x" and null fall back to. A number is cut,
    // 12.5 to 12, and 1e300, too large for the integer, ends at 0.
    for (const Case &c : {Case{"12.5", 12}, Case{"\"12\"", 12}, Case{"\"x\"", 0}, Case{"null", 0}, Case{"1e300", 0}}) {
        SCOPED_TRACE(c.totalItems);
        const std::string body = std::string(R"({"data": [], "summary": {"total_items": )") + c.totalItems + "}}";
        EXPECT_EQ(PurchasedGoodsRepository::parse(replyOf(body.c_str())).totalItems, c.expected);
    }
}

TEST(GoodsReportReplies, SalesPerformanceNeverFailsOnANumber)
{
    struct Case
    {
        // Pasted as raw JSON into five fields at once. The integer is expected where a count or
        // quantity is read, the real where revenue is read.
        const char *value;
        qint64 integer;
        double real;
    };
    // Whole numbers are cut toward zero, -7.6 to -7, also from text. 1e300 stops at the largest
    // qint64 instead of overflowing, while revenue keeps it as a double.
    const Case cases[] = {
        {"7", 7, 7.0},        {"7.6", 7, 7.6},     {"-7.6", -7, -7.6}, {"\"7.6\"", 7, 7.6}, {"\"7\"", 7, 7.0},
        {"\"abc\"", 0, 0.0},  {"true", 0, 0.0},    {"null", 0, 0.0},   {"[]", 0, 0.0},      {"1e300", qint64(9223372036854775807LL), 1e300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const std::string body = std::string(R"({"data": [{"name": "Tea", "total_qty": )") + c.value +
                                 R"(, "transaction_count": )" + c.value + R"(, "total_revenue": )" + c.value +
                                 R"(}], "summary": {"grand_total_qty": )" + c.value + R"(, "grand_total_revenue": )" +
                                 c.value + "}}";
        const SalesPerformanceData data = SalesPerformanceRepository::parse(replyOf(body.c_str()));
        // The row survives even when none of its numbers can be read.
        ASSERT_EQ(data.items.size(), 1u);
        EXPECT_EQ(data.items[0].totalQty, c.integer);
        EXPECT_EQ(data.items[0].transactionCount, c.integer);
        EXPECT_DOUBLE_EQ(data.items[0].totalRevenue, c.real);
        EXPECT_EQ(data.grandTotalQty, c.integer);
        EXPECT_DOUBLE_EQ(data.grandTotalRevenue, c.real);
        // The summary never names this total, and it stays 0 although the row may carry a count of
        // 7.
        EXPECT_EQ(data.grandTransactionCount, 0);
    }
}

TEST(GoodsReportReplies, InventoryCutsTowardZeroAndFallsBackToThresholds)
{
    // Soap mixes a numeric code, a fraction and a numeric flag; the second row is mostly nulls,
    // with its flag as text.
    const InventoryReportData data = InventoryReportRepository::parse(replyOf(R"({"data": [
        {"id": 1, "name": "Soap", "code": 6281, "quantity": 7.9, "unit": "pc", "has_variants": 1,
         "variants": [{"name": "Lemon", "quantity": -0.5}, {"name": "Rose", "quantity": 3, "effective_threshold": 2.7}]},
        {"name": null, "quantity": null, "effective_threshold": 4, "has_variants": "true", "variants": null}]})"));
    ASSERT_EQ(data.items.size(), 2u);
    const InventoryItem &soap = data.items[0];
    EXPECT_EQ(soap.code, u"6281"_qs);
    EXPECT_EQ(soap.quantity, 7);
    // Without a threshold in the reply the product gets 10, and so does the Lemon variant below.
    EXPECT_EQ(soap.effectiveThreshold, 10);
    EXPECT_TRUE(soap.hasVariants);
    ASSERT_EQ(soap.variants.size(), 2u);
    // Cutting toward zero turns -0.5 into 0; rounding down would give -1.
    EXPECT_EQ(soap.variants[0].quantity, 0);
    EXPECT_EQ(soap.variants[0].effectiveThreshold, 10);
    EXPECT_EQ(soap.variants[1].effectiveThreshold, 2);
    const InventoryItem &blank = data.items[1];
    EXPECT_EQ(blank.name, u""_qs);
    EXPECT_EQ(blank.quantity, 0);
    // The number 1 counts as true for soap, but the text "true" does not.
    EXPECT_FALSE(blank.hasVariants);
    EXPECT_FALSE(blank.unit.has_value());
    EXPECT_EQ(data.totalProducts, 2);
    // The status counts are not worked out from the rows: soap, at 7 with a threshold of 10, would
    // otherwise make lowStock 1.
    EXPECT_EQ(data.inStock + data.lowStock + data.outOfStock, 0);

    // Leniency ends at text for a number and at variants that are no list of objects.
    for (const char *body : {R"({"data": [{"quantity": "5"}]})", R"({"data": [{"variants": {}}]})",
                             R"({"data": [{"variants": [3]}]})", R"({"summary": {"in_stock": "2"}})"}) {
        SCOPED_TRACE(body);
        EXPECT_THROW((void)InventoryReportRepository::parse(replyOf(body)), std::exception);
    }
}

TEST(GoodsReportReplies, StockStatusAgainstItsThreshold)
{
    struct Case
    {
        qint64 quantity;
        qint64 threshold;
        InventoryStatus status;
    };
    // Zero or less is out whatever the threshold, up to and including the threshold is low, above
    // it is in stock. With a threshold of 0 a single piece is already in stock.
    for (const Case &c : {Case{0, 10, InventoryStatus::outOfStock}, Case{-3, 10, InventoryStatus::outOfStock},
                          Case{1, 10, InventoryStatus::lowStock}, Case{10, 10, InventoryStatus::lowStock},
                          Case{11, 10, InventoryStatus::inStock}, Case{1, 0, InventoryStatus::inStock}}) {
        SCOPED_TRACE(testing::Message() << c.quantity << " of " << c.threshold);
        EXPECT_EQ(inventoryStatusOf(c.quantity, c.threshold), c.status);
    }
}

TEST(GoodsReportReplies, EditFieldsRefuseWhatIsNoUsableNumber)
{
    struct Case
    {
        const char16_t *text;
        std::optional<double> quantity;
        std::optional<double> price;
    };
    // A quantity must be above 0 while a price may be 0, so "0" gives no quantity but a price of
    // 0. Spaces around a number are ignored, and 1e400, which overflows a double, is refused like
    // "inf". For "-0" the comparison cannot tell -0.0 from 0.0.
    const Case cases[] = {
        {u"", {}, {}},          {u"abc", {}, {}},     {u"0", {}, 0.0},    {u"-1", {}, {}},  {u"inf", {}, {}},
        {u"nan", {}, {}},       {u"2.5", 2.5, 2.5},   {u" 3 ", 3.0, 3.0}, {u"1e400", {}, {}}, {u"-0", {}, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(GoodsLineInput::quantity(QStringView(c.text)), c.quantity);
        EXPECT_EQ(GoodsLineInput::unitPrice(QStringView(c.text)), c.price);
    }
}

} // namespace
