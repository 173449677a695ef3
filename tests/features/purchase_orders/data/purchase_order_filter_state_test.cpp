/*
 * Checks how a purchase order filter is saved as JSON text and read back, how its active
 * conditions are counted, and how copyWith sets or clears a value. Two golden texts fix the saved
 * form down to key order and number format, one for the empty filter and one for the state that
 * fullFilter builds. Reading malformed text is judged against the same empty text, so a change to
 * the saved form affects several tests at once.
 */
#include "features/purchase_orders/data/purchase_order_filter_state.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using PoStateChanges = PurchaseOrdersFilterState::Changes;

// Unset single values are written as null, lists as [], and text conditions as a contains mode
// with an empty query; no key is left out.
const QString poEmptyJson = QStringLiteral(
    R"({"po_number":{"mode":"contains","query":""},"status":null,"invoice_status":null,"date_from":null,)"
    R"("date_to":null,"exp_date_from":null,"exp_date_to":null,"supplier_ids":[],)"
    R"("supplier_name":{"mode":"contains","query":""},"product_ids":[],"product_name":{"mode":"contains","query":""},)"
    R"("category_ids":[],"brand_ids":[],"unit_ids":[],"amount_min":null,"amount_max":null,"sync_flag":"any",)"
    R"("sort":"none"})");

// A negative number is a date before 1970: -86400000 is one day before the epoch. The blanks
// around PO-00 are kept, and the whole amount 250 is written as 250.0.
const QString poFullJson = QStringLiteral(
    R"({"po_number":{"mode":"startsWith","query":" PO-00 "},"status":"approved","invoice_status":"to_invoice",)"
    R"("date_from":1767225600123,"date_to":1767311999000,"exp_date_from":-86400000,"exp_date_to":1767398399000,)"
    R"("supplier_ids":["s1","7"],"supplier_name":{"mode":"notContains","query":"تجارة"},"product_ids":["p1"],)"
    R"("product_name":{"mode":"equals","query":"Rice"},"category_ids":["c1"],"brand_ids":["b1"],"unit_ids":["u1"],)"
    R"("amount_min":250.0,"amount_max":1200.5,"sync_flag":"no","sort":"desc"})");

PurchaseOrdersFilterState fullFilter()
{
    return PurchaseOrdersFilterState::empty().copyWith(PoStateChanges{
        .poNumber = TextFilter(TextMatchMode::startsWith, u" PO-00 "_qs),
        .status = u"approved"_qs,
        .invoiceStatus = u"to_invoice"_qs,
        // Microseconds are not kept: a saved filter holds whole milliseconds.
        .dateRange = DateRange(DateTime::fromMicros(1'767'225'600'123'456), DateTime::fromMSecs(1'767'311'999'000)),
        .expectedDateRange = DateRange(DateTime::fromMSecs(-86'400'000), DateTime::fromMSecs(1'767'398'399'000)),
        .supplierIds = QStringList{u"s1"_qs, u"7"_qs},
        .supplierName = TextFilter(TextMatchMode::notContains, u"تجارة"_qs),
        .productIds = QStringList{u"p1"_qs},
        .productName = TextFilter(TextMatchMode::equals, u"Rice"_qs),
        .categoryIds = QStringList{u"c1"_qs},
        .brandIds = QStringList{u"b1"_qs},
        .unitIds = QStringList{u"u1"_qs},
        .amountRange = AmountRange(250, 1200.5),
        .syncFlag = TernaryFlag::no,
        .sort = AmountSort::desc,
    });
}

TEST(PurchaseOrdersFilterState, TheEmptyAndAFullFilterWriteTheirGoldenTexts)
{
    EXPECT_EQ(PurchaseOrdersFilterState::empty().toJson(), poEmptyJson);
    EXPECT_TRUE(PurchaseOrdersFilterState::empty().isEmpty());
    EXPECT_TRUE(PurchaseOrdersFilterState::empty().productIsEmpty());
    EXPECT_EQ(fullFilter().toJson(), poFullJson);
    // Fifteen fields are set, but the supplier ids and name count once, and so do the five product
    // conditions: 15 - 1 - 4 = 10.
    EXPECT_EQ(fullFilter().activeCount(), 10);
    // Read back, each text is written again as it was.
    EXPECT_EQ(PurchaseOrdersFilterState::fromJson(poEmptyJson).toJson(), poEmptyJson);
    const PurchaseOrdersFilterState back = PurchaseOrdersFilterState::fromJson(poFullJson);
    EXPECT_EQ(back.toJson(), poFullJson);
    // The start was given as 1767225600123456 microseconds; dropping the last three digits leaves
    // the milliseconds expected here.
    EXPECT_EQ(back.dateRange().start()->toMSecs(), 1'767'225'600'123);
    EXPECT_EQ(back.supplierName(), TextFilter(TextMatchMode::notContains, u"تجارة"_qs));
    EXPECT_EQ(back.amountRange(), AmountRange(250, 1200.5));
}

TEST(PurchaseOrdersFilterState, MalformedSavedTextFallsBackWholeOrPerKey)
{
    struct Case
    {
        const char *text;
        std::function<bool(const PurchaseOrdersFilterState &)> holds;
    };
    // Compares the written text, so every saved key has to be at its empty value.
    const auto isEmptyFilter = [](const PurchaseOrdersFilterState &s) { return s.toJson() == poEmptyJson; };
    // Many texts also hold a valid "sort": "desc". If that survives, only the bad key fell back;
    // if it is gone, the whole filter was dropped. The largest date accepted in these cases is
    // 8640000000000000 ms, exactly 100,000,000 days after the epoch, while 9000000000000000 is
    // rejected together with everything beside it.
    const Case cases[] = {
        {"", isEmptyFilter},
        {"[]", isEmptyFilter},
        {"\"approved\"", isEmptyFilter},
        {"{\"status\": \"draft\"", isEmptyFilter},
        {"{}", isEmptyFilter},
        // A value of the wrong kind where text or a list is needed drops the whole filter.
        {R"({"status": 3, "sort": "desc"})", isEmptyFilter},
        {R"({"invoice_status": true, "sort": "desc"})", isEmptyFilter},
        {R"({"supplier_ids": "s1", "sort": "desc"})", isEmptyFilter},
        {R"({"unit_ids": {"a": 1}, "sort": "desc"})", isEmptyFilter},
        {R"({"po_number": {"mode": "contains", "query": 12}, "sort": "desc"})", isEmptyFilter},
        // So does a date no instant can hold, either way, in either range.
        {R"({"date_from": 9000000000000000, "sort": "desc"})", isEmptyFilter},
        {R"({"exp_date_to": -9000000000000000, "sort": "desc"})", isEmptyFilter},
        {R"({"date_to": 18446744073709551615, "sort": "desc"})", isEmptyFilter},
        // Values only of another shape fall back for their key alone.
        {R"({"date_from": 1767225600000.0, "date_to": "1767225600000", "sort": "desc"})",
         [](const PurchaseOrdersFilterState &s) { return !s.dateRange().isActive() && s.sort() == AmountSort::desc; }},
        {R"({"exp_date_from": 8640000000000000})",
         [](const PurchaseOrdersFilterState &s) {
             // The start is tested for presence before it is read, since a rejected date would
             // leave nothing to dereference.
             return s.expectedDateRange().start() && s.expectedDateRange().start()->toMSecs() == 8'640'000'000'000'000;
         }},
        {R"({"amount_min": " 250 ", "amount_max": "lots"})",
         [](const PurchaseOrdersFilterState &s) { return s.amountRange().min() == 250.0 && !s.amountRange().max(); }},
        {R"({"supplier_ids": [12, 7], "product_ids": null})",
         [](const PurchaseOrdersFilterState &s) {
             // Numbers in an id list are taken over as text, and null stands for an empty list.
             return s.supplierIds() == QStringList{u"12"_qs, u"7"_qs} && s.productIds().isEmpty();
         }},
        {R"({"sort": "DESC", "sync_flag": true, "status": "sent"})",
         [](const PurchaseOrdersFilterState &s) {
             // Sort names are matched by exact case, so "DESC" counts as unknown, while the status
             // text is kept as given.
             return s.sort() == AmountSort::none && s.syncFlag() == TernaryFlag::any && s.status() == u"sent"_qs;
         }},
        {R"({"supplier_name": "acme", "product_name": {"mode": "around", "query": "rice"}})",
         [](const PurchaseOrdersFilterState &s) {
             // A bare string in place of a condition object leaves the condition off; an unknown
             // mode turns into contains and keeps its query.
             return !s.supplierName().isActive() && s.productName() == TextFilter(TextMatchMode::contains, u"rice"_qs);
         }},
    };
    for (const Case &c : cases) {
        const PurchaseOrdersFilterState state = PurchaseOrdersFilterState::fromJson(QString::fromUtf8(c.text));
        EXPECT_TRUE(c.holds(state)) << c.text << " gave " << state.toJson().toStdString();
    }
}

TEST(PurchaseOrdersFilterState, ActiveCountCountsEachGroupOnce)
{
    // Six values are set, yet category and brand both belong to the product group, leaving status,
    // date, supplier, product and amount.
    const PurchaseOrdersFilterState five = PurchaseOrdersFilterState::empty().copyWith(PoStateChanges{
        .status = u"draft"_qs,
        .dateRange = DateRange(DateTime::fromUnixSeconds(1), DateTime::fromUnixSeconds(2)),
        .supplierIds = QStringList{u"s1"_qs, u"s2"_qs},
        .categoryIds = QStringList{u"c"_qs},
        .brandIds = QStringList{u"b"_qs},
        .amountRange = AmountRange(10, std::nullopt),
    });
    EXPECT_EQ(five.activeCount(), 5);
    EXPECT_EQ(PurchaseOrdersFilterState::empty().copyWith({.sort = AmountSort::desc}).activeCount(), 1);
    EXPECT_EQ(PurchaseOrdersFilterState::empty().copyWith({.syncFlag = TernaryFlag::yes}).activeCount(), 1);
    // A query of blanks is no condition, whatever its mode.
    const PurchaseOrdersFilterState blank = PurchaseOrdersFilterState::empty().copyWith(
        {.poNumber = TextFilter(TextMatchMode::notContains, u"  "_qs), .productName = TextFilter({}, u" "_qs)});
    EXPECT_TRUE(blank.isEmpty());
    EXPECT_TRUE(blank.productIsEmpty());
}

TEST(PurchaseOrdersFilterState, CopyWithClearsOnlyWhatItIsTold)
{
    const PurchaseOrdersFilterState base =
        PurchaseOrdersFilterState::empty().copyWith({.status = u"draft"_qs, .invoiceStatus = u"no"_qs});
    // The clear flag wins over a value given in the same call: "approved" is not taken over and
    // the old "draft" goes too. Clearing is a flag of its own because changes without a status
    // mean keep it, as the next calls show.
    const PurchaseOrdersFilterState cleared = base.copyWith({.status = u"approved"_qs, .clearStatus = true});
    EXPECT_FALSE(cleared.status());
    EXPECT_EQ(cleared.invoiceStatus(), u"no"_qs);
    const PurchaseOrdersFilterState noInvoice = base.copyWith({.clearInvoiceStatus = true});
    EXPECT_EQ(noInvoice.status(), u"draft"_qs);
    EXPECT_FALSE(noInvoice.invoiceStatus());
    EXPECT_EQ(base.copyWith({}).toJson(), base.toJson());
}

} // namespace
