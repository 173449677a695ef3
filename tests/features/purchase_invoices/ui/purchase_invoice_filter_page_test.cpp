/*
 * Tests the purchase invoice filter sheet in a real window over a small seeded database, and two
 * functions of its product section without any window. The fixture's open() starts a coroutine
 * that shows the sheet and later leaves its outcome in result and done. Clicks and keystrokes
 * change the page's pending state, which the summaries, Reset and the count on Apply follow. Only
 * Apply hands that state back; closing leaves result empty. A section's body exists only while the
 * section is open, so a test expands it before looking for its fields.
 */
#include "features/purchase_invoices/ui/widgets/purchase_invoice_filter_page.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_product_body.h"

#include "brands_table.h"
#include "features/orders/data/order_query_rows.h"
#include "features/purchase_invoices/purchase_invoice_rows.h"
#include "features/purchase_orders/purchase_order_rows.h"
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_lookup_multi_select.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_section_bodies.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/filters/ui/filter_sheet_header.h"
#include "shared/filters/ui/filter_text_condition.h"
#include "shared/filters/ui/filter_text_condition_input.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// The invoice list's filter sheet as a user meets it: the working copy, Reset and Apply, and the
// product section with its own order, ranges and lookups.

namespace {

using PiSection = PurchaseInvoiceFilterPage::Section;

// 9 March 2026, a Monday.
DateTime piSheetNow()
{
    // Passed to the sheet as its clock, so whatever it derives from the current day does not
    // change with the day the tests run.
    return DateTime::fromMSecs(QDateTime(QDate(2026, 3, 9), QTime(14, 0)).toMSecsSinceEpoch());
}

// The task starts at the call and runs until the sheet waits for the user, so the page already
// exists when open() looks for it. The references are written after that wait, so what they refer
// to must outlive the sheet; here they are fixture members.
QCoro::Task<void> showInvoiceSheet(QWidget *context, AppScope &scope, PurchaseInvoicesFilterState initial,
                                   std::optional<PurchaseInvoicesFilterState> &out, bool &done)
{
    auto shown = PurchaseInvoiceFilterPage::show(context, scope, std::move(initial), &piSheetNow);
    out = co_await shown;
    // Set last, so a test that sees done can read the result.
    done = true;
}

class PurchaseInvoiceSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        await(scope.database().run([](SqlConnection &c) {
            c.transaction([&] {
                OrderQueryRows::addProduct(c, {u"p-a"_qs, u"alpha"_qs});
                OrderQueryRows::addProduct(c, {u"p-z"_qs, u"Zeta"_qs});
                PurchaseOrderRows::addPoSupplier(c, u"s-noor"_qs, u"Al Noor Trading"_qs);
                // Eleven brands are one more than the lookup shows at first.
                for (int i = 0; i < 11; ++i)
                    c.insert(BrandsCompanion::insert(QStringLiteral("b%1").arg(i), QStringLiteral("Brand %1").arg(i)));
                // Two invoices, of which only i2 is a draft: an empty filter counts 2 and a draft
                // filter counts 1.
                PurchaseInvoiceRows::addPiInvoice(c, {.id = u"i1"_qs, .number = u"PI-1"_qs}, {u"p-z"_qs});
                PurchaseInvoiceRows::addPiInvoice(c, {.id = u"i2"_qs, .number = u"PI-2"_qs, .status = u"draft"_qs});
            });
        }));
        // Fixed so that the layout does not depend on the direction the application happens to
        // have.
        window.setLayoutDirection(Qt::LeftToRight);
        window.resize(420, 900);
        // The window must be shown, since isVisible() is false for a child of a hidden window.
        window.show();
    }

    // Meant to be called once in a test: done and result are not cleared, so a second sheet would
    // start with the first one's outcome.
    PurchaseInvoiceFilterPage *open(const PurchaseInvoicesFilterState &initial = PurchaseInvoicesFilterState::empty())
    {
        showInvoiceSheet(&window, scope.appScope(), initial, result, done);
        page = window.findChild<PurchaseInvoiceFilterPage *>();
        return page;
    }
    std::string summary(PiSection section) const { return s(page->row(section)->summaryLabel()->text()); }
    QString applyLabel() const { return page->footer()->applyButton()->label(); }
    // The count comes from the database after the filter changes, so callers poll this and do not
    // check it once.
    bool counted(int n) const { return applyLabel() == QStringLiteral("Apply (%1)").arg(n); }
    // A click on the header toggles the section. This helper therefore expects a closed one; on an
    // open section it would close it and fail.
    void expand(PiSection section)
    {
        QTest::mouseClick(page->row(section)->header(), Qt::LeftButton);
        ASSERT_TRUE(page->isExpanded(section));
    }
    // Null while the product section is closed, because the body goes away with it.
    PurchaseInvoiceProductBody *product() const
    {
        return qobject_cast<PurchaseInvoiceProductBody *>(page->body(int(PiSection::product)));
    }

    // Declared before the window and so destroyed after it: the sheet's widgets go while the
    // database and services still exist.
    TestScope scope;
    QWidget window;
    PurchaseInvoiceFilterPage *page = nullptr;
    std::optional<PurchaseInvoicesFilterState> result;
    bool done = false;
};

// The pick order only arranges the product list and narrows nothing. It must therefore not show in
// a summary or the badge, nor enable Reset, and both stored invoices are still counted.
TEST_F(PurchaseInvoiceSheetTest, ThePickOrderAloneLeavesResetOffAndEverySummaryAtAll)
{
    ASSERT_TRUE(open(PurchaseInvoicesFilterState::empty().copyWith({.productPickSort = ProductPickSort::mostUsed})));
    for (const PiSection section : {PiSection::invoiceNumber, PiSection::status, PiSection::date, PiSection::supplier,
                                    PiSection::product, PiSection::amount})
        EXPECT_EQ(summary(section), "All") << int(section);
    EXPECT_EQ(summary(PiSection::sort), "Newest");
    EXPECT_FALSE(page->header()->badge()->isVisible());
    EXPECT_FALSE(page->footer()->resetButton()->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return counted(2); })) << s(applyLabel());

    // Closing hands nothing back.
    QTest::mouseClick(page->header()->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // An empty optional tells the caller that nothing was applied, which differs from an applied
    // empty filter.
    EXPECT_FALSE(result);
}

TEST_F(PurchaseInvoiceSheetTest, ResetEmptiesTheOpenFieldsTheSixProductRangesIncludedAndApplyHandsTheCopyBack)
{
    ASSERT_TRUE(open(PurchaseInvoicesFilterState::empty().copyWith({
        .productName = TextFilter(TextMatchMode::contains, u"ze"_qs),
        .productSellingPrice = AmountRange(5, 50),
        .productPurchasePrice = AmountRange(2, 20),
        .productQuantityRange = AmountRange(1, 9.5),
    })));
    expand(PiSection::product);
    PurchaseInvoiceProductBody *body = product();
    ASSERT_TRUE(body);
    // The fields run selling price, purchase price, quantity, each with its lower bound first.
    // Whole bounds show one decimal, so 5 reads "5.0".
    const char *filled[] = {"5.0", "50.0", "2.0", "20.0", "1.0", "9.5"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s(body->field(i)->text()), filled[i]) << i;

    // Typing commits at once and is never rewritten: "5" then ".5" reads 5.5.
    auto *sell = body->findChild<FilterRangeBody *>(u"sellRange"_qs);
    ASSERT_TRUE(sell);
    QLineEdit *from = sell->minField()->lineEdit();
    from->setFocus();
    // Selecting the text makes the first key replace the "5.0" already there.
    from->selectAll();
    QTest::keyClicks(from, u"5"_qs);
    EXPECT_EQ(page->pending().productSellingPrice().min(), 5.0);
    // Had the field rewritten "5" as "5.0" when it committed, these keys would have made "5.0.5".
    QTest::keyClicks(from, u".5"_qs);
    EXPECT_EQ(s(from->text()), "5.5");
    EXPECT_EQ(page->pending().productSellingPrice().min(), 5.5);

    expand(PiSection::invoiceNumber);
    auto *number = page->body(int(PiSection::invoiceNumber))->findChild<QLineEdit *>();
    ASSERT_TRUE(number);
    QTest::keyClicks(number, u"PI"_qs);
    EXPECT_EQ(summary(PiSection::invoiceNumber), "Contains 'PI'");

    QTest::mouseClick(page->footer()->resetButton(), Qt::LeftButton);
    EXPECT_TRUE(page->pending().isEmpty());
    // The body pointer taken before Reset is still used, so Reset has to empty the fields in place
    // and not rebuild the open section.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(body->field(i)->text().isEmpty()) << i;
    auto *name = body->findChild<FilterTextCondition *>(u"productNameCondition"_qs);
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->input()->field()->lineEdit()->text().isEmpty());
    EXPECT_TRUE(number->text().isEmpty());
    EXPECT_TRUE(page->isExpanded(PiSection::product));
    EXPECT_FALSE(page->footer()->resetButton()->isEnabled());

    auto *status = page->body(int(PiSection::status));
    EXPECT_FALSE(status) << "a closed section has no body";
    expand(PiSection::status);
    QTest::mouseClick(page->body(int(PiSection::status))->findChild<QAbstractButton *>(u"statusChip_draft"_qs),
                      Qt::LeftButton);
    // Only i2 is a draft, so the count falls from 2 to 1.
    EXPECT_TRUE(waitUntil([&] { return counted(1); })) << s(applyLabel());
    QTest::mouseClick(page->footer()->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status(), u"draft"_qs);
    // Comparing the whole state as JSON shows that nothing of the cleared ranges, name or number
    // came back with the status.
    EXPECT_EQ(s(result->toJson()), s(PurchaseInvoicesFilterState::empty().copyWith({.status = u"draft"_qs}).toJson()));
}

TEST_F(PurchaseInvoiceSheetTest, ElevenBrandsShowTenAndOneMoreUntilTheSectionIsOpenedAgain)
{
    ASSERT_TRUE(open());
    expand(PiSection::product);
    // Counts only chips whose name marks them as a brand, which leaves out the "show more" chip.
    // isVisibleTo() asks whether a chip is hidden within the lookup, whatever the state of the
    // window around it.
    auto shownBrands = [&] {
        auto *lookup = product()->findChild<FilterLookupMultiSelect *>(u"brandsLookup"_qs);
        int shown = 0;
        for (QAbstractButton *chip : lookup->findChildren<QAbstractButton *>())
            if (chip->isVisibleTo(lookup) && chip->objectName().startsWith(u"lookupChip_"_qs))
                ++shown;
        return shown;
    };
    // Looked up anew each time, as the chip is destroyed when its section closes.
    auto more = [&] { return product()->findChild<VChip *>(u"lookupShowMore"_qs); };
    ASSERT_TRUE(waitUntil([&] { return more() != nullptr; }));
    EXPECT_EQ(shownBrands(), 10);
    // 11 brands less the 10 shown leaves 1.
    EXPECT_EQ(s(more()->label()), "Show 1 more");
    QTest::mouseClick(more(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownBrands() == 11; }));

    // Closing the section lets the body go; opened again, it starts short.
    QTest::mouseClick(page->row(PiSection::product)->header(), Qt::LeftButton);
    // The body is deleted later by the loop, so the section is opened again only after it has
    // gone.
    ASSERT_TRUE(waitUntil([&] { return product() == nullptr; }));
    expand(PiSection::product);
    ASSERT_TRUE(waitUntil([&] { return more() != nullptr && shownBrands() == 10; }));
}

TEST(PurchaseInvoiceProductBody, SortsByNameCodeUnitsOrByUse)
{
    const std::vector<FilterPickItem> products{{u"c"_qs, u"alpha"_qs}, {u"a"_qs, u"Zeta"_qs}, {u"b"_qs, u"beta"_qs}};
    const PurchaseInvoiceProductBody::UsageCounts counts{{u"a"_qs, 3}, {u"b"_qs, 1}};
    // Returns ids in place of names, so the expected order reads directly against the counts
    // above.
    auto ids = [&](ProductPickSort sort) {
        QStringList out;
        for (const FilterPickItem &item : PurchaseInvoiceProductBody::sorted(products, sort, counts))
            out << item.id;
        return out;
    };
    // Capitals before small letters, no locale rules.
    EXPECT_EQ(ids(ProductPickSort::name), (QStringList{u"a"_qs, u"c"_qs, u"b"_qs}));
    // The counts are a = 3 and b = 1; c has no entry and ranks as unused, so it comes last here
    // and first under leastUsed.
    EXPECT_EQ(ids(ProductPickSort::mostUsed), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
    EXPECT_EQ(ids(ProductPickSort::leastUsed), (QStringList{u"c"_qs, u"b"_qs, u"a"_qs}));
}

// Checks the one-line summary in both languages. A filter with three parts shows all of them; with
// four, the first two are shown and the rest become "+2". The pick order adds no part, and the
// blanks around " ri " are trimmed.
TEST(PurchaseInvoiceProductBody, SummaryJoinsUpToThreePartsThenCountsTheRest)
{
    struct Case
    {
        // Holds only the fields that a case sets; copyWith() applies them to an empty state, so
        // nothing else can add a part.
        PurchaseInvoicesFilterState::Changes changes;
        const char *english;
        const char *arabic;
    };
    const QStringList two{u"p1"_qs, u"p2"_qs};
    const Case cases[] = {
        {{.productPickSort = ProductPickSort::leastUsed}, "All", "الكل"},
        {{.productIds = two, .productSellingPrice = AmountRange(1, std::nullopt), .stockFlag = StockFlag::low},
         "2 picked · sell ✓ · low stk",
         "2 مختار · بيع ✓ · مخزون↓"},
        {{.productIds = two,
          .productSellingPrice = AmountRange(1, std::nullopt),
          .unitIds = QStringList{u"u"_qs},
          .stockFlag = StockFlag::low},
         "2 picked · sell ✓ · +2",
         "2 مختار · بيع ✓ · +2"},
        {{.productName = TextFilter(TextMatchMode::startsWith, u" ri "_qs),
          .categoryIds = QStringList{u"c"_qs},
          .hasExpiryFlag = TernaryFlag::no},
         "Starts with 'ri' · 1 cat · exp",
         "يبدأ بـ 'ri' · 1 تصنيف · صلاحية"},
    };
    for (const Case &c : cases) {
        const PurchaseInvoicesFilterState state = PurchaseInvoicesFilterState::empty().copyWith(c.changes);
        // The second argument chooses the language: false gives English, true Arabic.
        EXPECT_EQ(s(PurchaseInvoiceProductBody::summary(state, false)), c.english);
        EXPECT_EQ(s(PurchaseInvoiceProductBody::summary(state, true)), c.arabic);
    }
}

} // namespace
