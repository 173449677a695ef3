/*
 * Compares whole JSON texts, so a renamed key, another key order or a different number format in
 * the saved filter fails at once. Two golden strings mark the two ends, nothing set and every
 * group in use, and piStateWith() builds the states in between from empty() and copyWith(). The
 * preset test runs a table of short texts through fromJson(), each with its own check of the
 * result. The counting test holds activeCount(), isEmpty() and productIsEmpty() against one
 * another, and the last test separates a field left out of copyWith() from one given as empty.
 */
#include "features/purchase_invoices/data/purchase_invoices_filter_state.h"

#include <gtest/gtest.h>

#include <functional>

// The invoice list's filter: the saved text it writes, how it reads older and damaged presets,
// and what it counts as set.

namespace {

using Changes = PurchaseInvoicesFilterState::Changes;

// An unset field is still written: null for the status or a bound, [] for ids, and the default's
// name for a flag or an order. The preset cases below also measure "empty" by this text, so a key
// added to the filter has to be added here and in piFullJson.
const QString piEmptyJson = QStringLiteral(
    R"({"status":null,"date_from":null,"date_to":null,"supplier_ids":[],)"
    R"("supplier_name":{"mode":"contains","query":""},"product_ids":[],"product_name":{"mode":"contains","query":""},)"
    R"("product_sell_min":null,"product_sell_max":null,"product_buy_min":null,"product_buy_max":null,)"
    R"("category_ids":[],"brand_ids":[],"unit_ids":[],"has_variants":"any","has_expiry":"any","stock_flag":"any",)"
    R"("qty_min":null,"qty_max":null,"product_sort":"name","invoice_number":{"mode":"contains","query":""},)"
    R"("sort":"none","amount_min":null,"amount_max":null})");

// Amounts are written as reals even when whole (10 gives 10.0), dates as integers. The query "
// Rice " keeps its outer blanks, and the Arabic query is written without escapes. product_buy_max
// is null because a range may be open at one end.
const QString piFullJson = QStringLiteral(
    R"({"status":"partial_paid","date_from":1767225600123,"date_to":1767311999000,"supplier_ids":["s1","7"],)"
    R"("supplier_name":{"mode":"notContains","query":"تجارة"},"product_ids":["p1"],)"
    R"("product_name":{"mode":"startsWith","query":" Rice "},"product_sell_min":10.0,"product_sell_max":99.5,)"
    R"("product_buy_min":-1.0,"product_buy_max":null,"category_ids":["c1"],"brand_ids":["b1"],"unit_ids":["u1"],)"
    R"("has_variants":"yes","has_expiry":"no","stock_flag":"low","qty_min":0.0,"qty_max":12.0,)"
    R"("product_sort":"leastUsed","invoice_number":{"mode":"endsWith","query":"INV-7"},"sort":"desc",)"
    R"("amount_min":250.0,"amount_max":1200.5})");

// The result differs from the empty filter only in the fields named by the caller. It goes through
// copyWith(), so a fault there shows up in the other tests as well.
PurchaseInvoicesFilterState piStateWith(const Changes &changes)
{
    return PurchaseInvoicesFilterState::empty().copyWith(changes);
}

// Must stay in step with piFullJson, value for value. It also serves as the case of seven active
// groups and as the base of the copyWith() test, so putting a group back to its default here
// breaks those too. The designated initialisers have to follow the order in which Changes declares
// its fields.
PurchaseInvoicesFilterState piFullFilter()
{
    return piStateWith({
        .status = u"partial_paid"_qs,
        // Microseconds are not kept: a saved filter holds whole milliseconds.
        .dateRange = DateRange(DateTime::fromMicros(1'767'225'600'123'456), DateTime::fromMSecs(1'767'311'999'000)),
        .supplierIds = QStringList{u"s1"_qs, u"7"_qs},
        .supplierName = TextFilter(TextMatchMode::notContains, u"تجارة"_qs),
        .productIds = QStringList{u"p1"_qs},
        .productName = TextFilter(TextMatchMode::startsWith, u" Rice "_qs),
        .productSellingPrice = AmountRange(10, 99.5),
        .productPurchasePrice = AmountRange(-1, std::nullopt),
        .categoryIds = QStringList{u"c1"_qs},
        .brandIds = QStringList{u"b1"_qs},
        .unitIds = QStringList{u"u1"_qs},
        .hasVariantsFlag = TernaryFlag::yes,
        .hasExpiryFlag = TernaryFlag::no,
        .stockFlag = StockFlag::low,
        .productQuantityRange = AmountRange(0, 12),
        .productPickSort = ProductPickSort::leastUsed,
        .invoiceNumber = TextFilter(TextMatchMode::endsWith, u"INV-7"_qs),
        .sort = AmountSort::desc,
        .amountRange = AmountRange(250, 1200.5),
    });
}

TEST(PurchaseInvoicesFilterState, TheEmptyAndAFullFilterWriteTheirGoldenTextsAndReadThemBack)
{
    // Writing is checked against the fixed texts before reading is tried. A round trip alone would
    // still pass if writer and reader changed a key together, and presets already saved would then
    // be lost.
    EXPECT_EQ(PurchaseInvoicesFilterState::empty().toJson(), piEmptyJson);
    EXPECT_EQ(piFullFilter().toJson(), piFullJson);
    EXPECT_EQ(PurchaseInvoicesFilterState::fromJson(piEmptyJson).toJson(), piEmptyJson);
    // The fields are checked one by one as well as the text, because a value read into the wrong
    // field and written back from it would leave the text unchanged.
    const PurchaseInvoicesFilterState back = PurchaseInvoicesFilterState::fromJson(piFullJson);
    EXPECT_EQ(back.toJson(), piFullJson);
    // The start was built from 1'767'225'600'123'456 microseconds; the last 456 are cut off, which
    // leaves 1'767'225'600'123 milliseconds.
    EXPECT_EQ(back.dateRange().start()->toMSecs(), 1'767'225'600'123);
    EXPECT_EQ(back.dateRange().end()->toMSecs(), 1'767'311'999'000);
    EXPECT_EQ(back.status(), u"partial_paid"_qs);
    EXPECT_EQ(back.supplierIds(), (QStringList{u"s1"_qs, u"7"_qs}));
    EXPECT_EQ(back.supplierName(), TextFilter(TextMatchMode::notContains, u"تجارة"_qs));
    EXPECT_EQ(back.productName(), TextFilter(TextMatchMode::startsWith, u" Rice "_qs));
    EXPECT_EQ(back.productSellingPrice(), AmountRange(10, 99.5));
    // The missing maximum comes back as no bound, not as 0. The quantity range in the next line
    // shows the other side: its minimum of 0 is a real bound and survives.
    EXPECT_EQ(back.productPurchasePrice(), AmountRange(-1, std::nullopt));
    EXPECT_EQ(back.productQuantityRange(), AmountRange(0, 12));
    EXPECT_EQ(back.hasVariantsFlag(), TernaryFlag::yes);
    EXPECT_EQ(back.hasExpiryFlag(), TernaryFlag::no);
    EXPECT_EQ(back.stockFlag(), StockFlag::low);
    EXPECT_EQ(back.productPickSort(), ProductPickSort::leastUsed);
    EXPECT_EQ(back.invoiceNumber(), TextFilter(TextMatchMode::endsWith, u"INV-7"_qs));
    EXPECT_EQ(back.amountRange(), AmountRange(250, 1200.5));
    // The product list's own order is part of the text, so a preset keeps it.
    EXPECT_NE(piStateWith({.productPickSort = ProductPickSort::mostUsed}).toJson(), piEmptyJson);
}

TEST(PurchaseInvoicesFilterState, OlderAndDamagedPresetsFallBackWholeOrPerKey)
{
    // One preset text and the condition its filter must meet. A predicate for each case lets a row
    // name just the fields it is about.
    struct Case
    {
        const char *text;
        std::function<bool(const PurchaseInvoicesFilterState &)> holds;
    };
    // Compares the written text instead of calling isEmpty(), which is the stricter test:
    // isEmpty() is also true for a filter that carries only a product list order, as the last case
    // shows.
    const auto isEmptyFilter = [](const PurchaseInvoicesFilterState &s) { return s.toJson() == piEmptyJson; };
    // The damaged objects carry "sort": "desc" beside the bad value on purpose. If only the bad
    // key were skipped, the sort would survive and the text would differ from piEmptyJson, so
    // these rows prove that the whole filter is dropped. The same goes for a date too large to be
    // held.
    const Case cases[] = {
        {"", isEmptyFilter},
        {"[]", isEmptyFilter},
        {"[{\"sort\": \"desc\"}]", isEmptyFilter},
        {"not json", isEmptyFilter},
        {"{\"sort\": \"desc\"", isEmptyFilter},
        {"{}", isEmptyFilter},
        // A value of the wrong kind where a text or a list is needed drops the whole filter.
        {R"({"status": 3, "sort": "desc"})", isEmptyFilter},
        {R"({"supplier_id": 12, "sort": "desc"})", isEmptyFilter},
        {R"({"product_id": ["p1"], "sort": "desc"})", isEmptyFilter},
        {R"({"category_ids": "c1", "sort": "desc"})", isEmptyFilter},
        {R"({"invoice_number": {"mode": "contains", "query": 12}, "sort": "desc"})", isEmptyFilter},
        {R"({"date_to": 9000000000000000, "sort": "desc"})", isEmptyFilter},
        // A single id of an older preset, where the list is missing or null.
        {R"({"supplier_id": "s-old", "product_id": "p-old"})",
         [](const PurchaseInvoicesFilterState &s) {
             // Each old single id becomes a list of one.
             return s.supplierIds() == QStringList{u"s-old"_qs} && s.productIds() == QStringList{u"p-old"_qs};
         }},
        {R"({"supplier_ids": null, "supplier_id": "s-old", "product_id": null})",
         [](const PurchaseInvoicesFilterState &s) {
             // A null list counts as missing, so the old supplier key is used. A null old id gives
             // an empty list, not a list holding one empty id.
             return s.supplierIds() == QStringList{u"s-old"_qs} && s.productIds().isEmpty();
         }},
        // A list present, even empty, wins, and the old key is not looked at.
        {R"({"supplier_ids": [], "supplier_id": "s-old", "product_ids": ["p1"], "product_id": 5})",
         [](const PurchaseInvoicesFilterState &s) {
             // The number 5 under product_id would drop the whole filter if it were read, as
             // supplier_id 12 does above. That p1 survives proves the old key is skipped once its
             // list is there.
             return s.supplierIds().isEmpty() && s.productIds() == QStringList{u"p1"_qs};
         }},
        {R"({"unit_ids": [3, "u2"]})",
         [](const PurchaseInvoicesFilterState &s) {
             // Inside a list a number is turned into text, so 3 becomes "3". This is milder than
             // for a single value, where a number as the status drops the filter.
             return s.unitIds() == QStringList{u"3"_qs, u"u2"_qs};
         }},
        // A date bound as a real, even a whole one, or as text is no bound.
        {R"({"date_from": 1767225600000.0, "date_to": "1767225600000", "sort": "asc"})",
         [](const PurchaseInvoicesFilterState &s) { return !s.dateRange().isActive() && s.sort() == AmountSort::asc; }},
        {R"({"date_from": -86400000})",
         [](const PurchaseInvoicesFilterState &s) { return s.dateRange().start()->toMSecs() == -86'400'000; }},
        {R"({"amount_min": " 250 ", "amount_max": "lots", "qty_max": true})",
         [](const PurchaseInvoicesFilterState &s) {
             // Text is accepted as an amount once its blanks are trimmed: " 250 " gives 250.
             // "lots" gives no bound, and true is not taken as 1. Neither harms the other keys.
             return s.amountRange() == AmountRange(250, std::nullopt) && !s.productQuantityRange().isActive();
         }},
        // The selling-price bounds of older presets, wherever the new keys give none.
        {R"({"product_price_min": 5, "product_price_max": "9.5"})",
         [](const PurchaseInvoicesFilterState &s) { return s.productSellingPrice() == AmountRange(5, 9.5); }},
        {R"({"product_sell_min": null, "product_price_min": 5, "product_sell_max": 7, "product_price_max": 9})",
         [](const PurchaseInvoicesFilterState &s) { return s.productSellingPrice() == AmountRange(5, 7); }},
        {R"({"product_buy_min": 3, "product_price_max": 9})",
         [](const PurchaseInvoicesFilterState &s) {
             // The old price bound belongs to the selling price alone, so 9 does not become the
             // upper end of the purchase range that starts at 3.
             return s.productPurchasePrice() == AmountRange(3, std::nullopt) &&
                    s.productSellingPrice() == AmountRange(std::nullopt, 9);
         }},
        // Names are matched exactly; anything else is the field's default.
        {R"({"sort": "DESC", "product_sort": "MostUsed", "stock_flag": 1, "has_variants": "no"})",
         [](const PurchaseInvoicesFilterState &s) {
             // A wrong name or a number in these fields costs only that field: "DESC" gives none,
             // "MostUsed" gives name and 1 gives any, while the valid "no" beside them is still
             // read.
             return s.sort() == AmountSort::none && s.productPickSort() == ProductPickSort::name &&
                    s.stockFlag() == StockFlag::any && s.hasVariantsFlag() == TernaryFlag::no;
         }},
        {R"({"supplier_name": "acme", "product_name": {"mode": "around", "query": "rice"}, "status": "draft"})",
         [](const PurchaseInvoicesFilterState &s) {
             // Plain text where an object is expected leaves the supplier name unset. An unknown
             // mode falls back to contains but keeps its query, so "around" with "rice" still
             // filters on rice.
             return !s.supplierName().isActive() &&
                    s.productName() == TextFilter(TextMatchMode::contains, u"rice"_qs) && s.status() == u"draft"_qs;
         }},
        {R"({"product_sort": "mostUsed", "unknown_key": [1, 2]})",
         [](const PurchaseInvoicesFilterState &s) {
             // The order of the product list is kept although the filter counts as empty, and an
             // unknown key is passed over without harm.
             return s.productPickSort() == ProductPickSort::mostUsed && s.isEmpty();
         }},
    };
    for (const Case &c : cases) {
        // The texts are plain char strings, so they are decoded as UTF-8 before parsing.
        const PurchaseInvoicesFilterState state = PurchaseInvoicesFilterState::fromJson(QString::fromUtf8(c.text));
        // EXPECT rather than ASSERT, so one failing preset does not hide the rest; the message
        // shows both the text read and the filter it gave.
        EXPECT_TRUE(c.holds(state)) << c.text << " gave " << state.toJson().toStdString();
    }
}

// The seven groups are status, dates, supplier, product, invoice number, sort and amount. Several
// conditions within one group add only 1.
TEST(PurchaseInvoicesFilterState, ActiveCountCountsEachGroupOnce)
{
    struct Case
    {
        const char *name;
        PurchaseInvoicesFilterState state;
        int count;
        // Held apart from the count because the count cannot tell which group is active: a
        // supplier name and an expiry flag both give 1, but only the flag makes the product group
        // non-empty.
        bool productIsEmpty;
    };
    // Short instants are enough here, since only the presence of the two ends matters.
    const auto at = [](qint64 seconds) { return DateTime::fromUnixSeconds(seconds); };
    // A default-constructed state must count as nothing, just like empty(). The five in the fourth
    // case are status, dates, supplier, product (through its category) and amount; two date ends
    // and two suppliers add nothing more. A bound of 0 counts as set, as the quantity and amount
    // maximums show.
    const Case cases[] = {
        {"nothing", {}, 0, true},
        {"only the product list's order", piStateWith({.productPickSort = ProductPickSort::mostUsed}), 0, true},
        {"queries of blanks in any mode",
         piStateWith({.supplierName = TextFilter(TextMatchMode::notContains, u"  "_qs),
                      .productName = TextFilter(TextMatchMode::equals, u"\t"_qs),
                      .invoiceNumber = TextFilter(TextMatchMode::startsWith, u" "_qs)}),
         0, true},
        {"status, both date ends, two suppliers, a category and an amount minimum",
         piStateWith({.status = u"paid"_qs,
                      .dateRange = DateRange(at(1), at(2)),
                      .supplierIds = QStringList{u"s1"_qs, u"s2"_qs},
                      .categoryIds = QStringList{u"c"_qs},
                      .amountRange = AmountRange(10, std::nullopt)}),
         5, false},
        {"a supplier name alone", piStateWith({.supplierName = TextFilter({}, u"noor"_qs)}), 1, true},
        {"every product condition is one group",
         piStateWith({.productIds = QStringList{u"p"_qs},
                      .productName = TextFilter({}, u"rice"_qs),
                      .productSellingPrice = AmountRange(1, 2),
                      .productPurchasePrice = AmountRange(std::nullopt, 3),
                      .brandIds = QStringList{u"b"_qs},
                      .unitIds = QStringList{u"u"_qs},
                      .hasVariantsFlag = TernaryFlag::no,
                      .hasExpiryFlag = TernaryFlag::yes,
                      .stockFlag = StockFlag::high,
                      .productQuantityRange = AmountRange(0, std::nullopt)}),
         1, false},
        {"the expiry flag alone", piStateWith({.hasExpiryFlag = TernaryFlag::no}), 1, false},
        {"the stock flag alone", piStateWith({.stockFlag = StockFlag::low}), 1, false},
        {"a quantity maximum alone", piStateWith({.productQuantityRange = AmountRange(std::nullopt, 0)}), 1, false},
        {"invoice number, sort and amount maximum",
         piStateWith({.invoiceNumber = TextFilter(TextMatchMode::notContains, u"x"_qs),
                      .sort = AmountSort::asc,
                      .amountRange = AmountRange(std::nullopt, 0)}),
         3, true},
        {"all seven", piFullFilter(), 7, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.state.activeCount(), c.count) << c.name;
        // isEmpty() has to agree with a count of zero in every case, so the two cannot drift apart
        // when a group is added to one of them.
        EXPECT_EQ(c.state.isEmpty(), c.count == 0) << c.name;
        EXPECT_EQ(c.state.productIsEmpty(), c.productIsEmpty) << c.name;
    }
    // An id alone makes the supplier group active, while a query of one blank does not.
    EXPECT_FALSE(piStateWith({.supplierIds = QStringList{u"s"_qs}}).supplierIsEmpty());
    EXPECT_TRUE(piStateWith({.supplierName = TextFilter({}, u" "_qs)}).supplierIsEmpty());
}

TEST(PurchaseInvoicesFilterState, CopyWithKeepsWhatItIsNotGivenAndClearStatusWins)
{
    const PurchaseInvoicesFilterState base = piFullFilter();
    // Clearing needs a flag of its own because an empty optional in status already means "leave it
    // as it is". With both given, the clearing wins over "paid".
    EXPECT_FALSE(base.copyWith({.status = u"paid"_qs, .clearStatus = true}).status());
    EXPECT_EQ(base.copyWith({}).toJson(), base.toJson());
    // Three kinds of "nothing" in one call: the status is not given and stays partial_paid, while
    // the empty list and the empty range are given values and replace s1, 7 and 250 to 1200.5.
    const PurchaseInvoicesFilterState changed =
        base.copyWith({.status = std::nullopt, .supplierIds = QStringList{}, .amountRange = AmountRange()});
    EXPECT_TRUE(changed.supplierIds().isEmpty());
    EXPECT_FALSE(changed.amountRange().isActive());
    EXPECT_EQ(changed.status(), u"partial_paid"_qs);
    EXPECT_EQ(changed.invoiceNumber(), base.invoiceNumber());
}

} // namespace
