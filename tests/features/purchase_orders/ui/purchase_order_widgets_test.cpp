/*
 * Checks the purchase order widgets by building them for real, driving them with simulated clicks
 * and keys, and reading back texts, colours and boxes. The card tests need no database, while the
 * filter sheet and chip tests seed one through a TestScope before their window shows. In the sheet
 * tests a coroutine opens the page and later stores its answer in the fixture; between the two,
 * edits change a pending filter whose match count appears on the Apply button. The chip tests
 * instead push filters in through setFilter and collect what comes out of onChanged. Counts and
 * supplier names arrive asynchronously, so the tests poll for them with waitUntil rather than
 * reading them once.
 */
#include "features/purchase_orders/purchase_order_rows.h"
#include "features/purchase_orders/ui/screens/purchase_list_screen.h"
#include "features/purchase_orders/ui/widgets/purchase_order_active_chips.h"
#include "features/purchase_orders/ui/widgets/purchase_order_card.h"
#include "features/purchase_orders/ui/widgets/purchase_order_filter_page.h"
#include "features/purchase_orders/ui/widgets/purchase_order_status_badge.h"

#include "core/l10n/app_localizations.h"
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_choice_chip.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/filters/ui/filter_sheet_header.h"
#include "shared/filters/ui/filter_ternary_toggle.h"
#include "shared/filters/ui/filter_text_condition.h"
#include "shared/filters/ui/filter_text_condition_input.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

// The purchase order list's pieces as a user meets them: the card and its badge, the filter
// sheet, the chips of the filter that is set, and the purchasing hub.

namespace {

using namespace PurchaseOrderRows;
using PoWidgetChanges = PurchaseOrdersFilterState::Changes;
using Section = PurchaseOrderFilterPage::Section;

// Leaves out any supplier name, because the card takes the name as a separate argument. The total
// of 1234.5 is chosen to exercise both digit grouping and padding to two decimals: it must print
// as 1,234.50.
PurchaseOrder orderWith(const QString &status)
{
    PurchaseOrder order;
    order.id = u"po-1"_qs;
    order.poNumber = u"PO-0042"_qs;
    order.supplierId = u"3f1c-supplier"_qs;
    order.status = status;
    order.date = DateTime::fromUnixSeconds(1'780'000'000);
    order.totalAmount = 1234.5;
    return order;
}

// The look holds only a pointer to the messages, so the object that lookup refers to has to
// outlive each card built from it. Only "ar" turns on right to left.
VDocumentCard::Look cardLook(const QString &language, Brightness brightness = Brightness::Light)
{
    VDocumentCard::Look look;
    look.rtl = language == u"ar";
    look.brightness = brightness;
    look.messages = &AppLocalizations::lookup(language);
    return look;
}

TEST(PoCard, ShowsTheStatusWordsColoursAndTheSupplierIdWhileNoNameIsKnown)
{
    struct Case
    {
        const char *status;
        const char *english;
        const char *arabic;
        quint32 tile;
        quint32 lightText;
    };
    // The last row is a status the badge has no words for: "partial" comes back unchanged in both
    // languages and takes the grey pair. Note that "received" reads "Delivered" here, while the
    // filter chip for the same status reads "Received".
    const Case cases[] = {
        {"approved", "Approved", "معتمد", 0x3B82F6, 0x1E40AF},
        {"received", "Delivered", "تم التسليم", 0x22C55E, 0x166534},
        {"draft", "Draft", "مسودة", 0xF59E0B, 0x92400E},
        {"cancelled", "Cancelled", "ملغي", 0xEF4444, 0x991B1B},
        {"partial", "partial", "partial", 0x64748B, 0x475569},
    };
    // No width is passed to height, so this is the height of the one-row layout, which the narrow
    // card below is compared with.
    const QRectF frame(0, 0, 380, PoCard::height(cardLook(u"en"_qs)));
    for (const Case &c : cases) {
        const QString status = QString::fromLatin1(c.status);
        EXPECT_EQ(s(PoStatusBadge::label(status, true)), c.english);
        EXPECT_EQ(s(PoStatusBadge::label(status, false)), c.arabic);
        // The table stores plain 0xRRGGBB values; the OR fills in the opaque alpha byte, so
        // 0x1E40AF becomes 0xFF1E40AF.
        EXPECT_EQ(PoStatusBadge::colors(status, Brightness::Light).text, QColor::fromRgb(0xFF000000u | c.lightText))
            << c.status;
        const PoCard card(frame, orderWith(status), std::nullopt, cardLook(u"en"_qs));
        EXPECT_EQ(card.find(VDocumentCardPart::tile)->color, QColor::fromRgb(0xFF000000u | c.tile)) << c.status;
        // The card's status part carries the raw status value, not the translated label checked
        // above.
        EXPECT_EQ(card.find(VDocumentCardPart::status)->text, status);
        EXPECT_EQ(card.find(VDocumentCardPart::contact)->text, u"3f1c-supplier"_qs);
        EXPECT_EQ(card.find(VDocumentCardPart::number)->text, u"PO-0042"_qs);
        EXPECT_EQ(card.find(VDocumentCardPart::amount)->text, u"1,234.50"_qs);
    }
    // The dark theme takes the dark pair.
    EXPECT_EQ(PoStatusBadge::colors(u"approved"_qs, Brightness::Dark).background, QColor::fromRgb(0xFF1E3A5F));

    // A name once known replaces the id; right to left the tile moves to the right edge.
    const PoCard named(frame, orderWith(u"approved"_qs), u"مؤسسة النور"_qs, cardLook(u"ar"_qs));
    EXPECT_EQ(named.find(VDocumentCardPart::contact)->text, u"مؤسسة النور"_qs);
    EXPECT_GT(named.find(VDocumentCardPart::tile)->box.left(), named.find(VDocumentCardPart::amount)->box.right());
    // A card too narrow for one row stacks its lines: badge at the end of the tile's row, the
    // number under the tile, the total last.
    const qreal narrowWidth = 170;
    // The height must be asked for with the same width the frame gets, since stacking needs more
    // room than the single row; the last check of the stacked card holds the total inside this
    // frame.
    const QRectF narrow(0, 0, narrowWidth, PoCard::height(cardLook(u"en"_qs), narrowWidth));
    EXPECT_GT(narrow.height(), frame.height());
    const PoCard stacked(narrow, orderWith(u"approved"_qs), u"Gulf Fragrance Trading"_qs, cardLook(u"en"_qs));
    const QRectF tile = stacked.find(VDocumentCardPart::tile)->box;
    EXPECT_GT(stacked.find(VDocumentCardPart::status)->box.left(), tile.right());
    EXPECT_GE(stacked.find(VDocumentCardPart::number)->box.top(), tile.bottom());
    EXPECT_GE(stacked.find(VDocumentCardPart::amount)->box.top(), stacked.find(VDocumentCardPart::date)->box.bottom());
    EXPECT_EQ(stacked.find(VDocumentCardPart::amount)->text, u"1,234.50"_qs);
    EXPECT_LE(stacked.find(VDocumentCardPart::amount)->box.bottom(), narrow.bottom());

    // A badge widget says what the card's badge says.
    PoStatusBadge badge(u"approved"_qs, true);
    EXPECT_EQ(badge.text(), u"Approved"_qs);
}

// 9 March 2026, a Monday.
DateTime sheetNow()
{
    // A fixed clock handed to the sheet in place of the real one, so that nothing it derives from
    // "now" depends on the day of the run. QDateTime without a time zone argument means local
    // time, so it is 14:00 wherever the test runs.
    return DateTime::fromMSecs(QDateTime(QDate(2026, 3, 9), QTime(14, 0)).toMSecsSinceEpoch());
}

// Runs up to its first suspension as soon as it is called, because a QCoro task starts eagerly.
// The context, scope, out and done are references that the coroutine uses after the caller has
// returned, so they must live until the sheet closes; the fixture's members do. done is set after
// out, so whoever sees done true can already read the answer.
QCoro::Task<void> showSheet(QWidget *context, AppScope &scope, PurchaseOrdersFilterState initial,
                            std::optional<PurchaseOrdersFilterState> &out, bool &done)
{
    auto shown = PurchaseOrderFilterPage::show(context, scope, std::move(initial), &sheetNow);
    out = co_await shown;
    done = true;
}

// Seeds three orders whose differences give each filter its own count. Orders a and c are synced
// and b is not; a belongs to Al Noor Trading, b and c to Delta Foods; only a is given the status
// approved. Changing a row here changes the numbers that the tests pass to counted.
class PurchaseOrderSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // await holds SetUp until the rows are written, so the sheet's first count already sees
        // them.
        await(scope.database().run([](SqlConnection &c) {
            c.transaction([&] {
                OrderQueryRows::addProduct(c, {u"p-rice"_qs, u"Basmati Rice"_qs});
                addPoSupplier(c, u"s-noor"_qs, u"Al Noor Trading"_qs);
                addPoSupplier(c, u"s-delta"_qs, u"Delta Foods"_qs);
                addPurchaseOrder(c,
                                 {.id = u"a"_qs,
                                  .number = u"PO-0001"_qs,
                                  .supplierId = u"s-noor"_qs,
                                  .status = u"approved"_qs,
                                  .synced = true},
                                 {{u"p-rice"_qs}});
                // No amount is given for these orders, and the test that starts from a minimum of
                // 250 relies on none of the three reaching it.
                addPurchaseOrder(c, {.id = u"b"_qs, .number = u"PO-0002"_qs, .supplierId = u"s-delta"_qs});
                addPurchaseOrder(c,
                                 {.id = u"c"_qs, .number = u"PO-0003"_qs, .supplierId = u"s-delta"_qs, .synced = true});
            });
        }));
        window.resize(420, 900);
        window.show();
    }

    // The returned task is dropped and the page is looked up at once, which works because
    // showSheet has already put the page under the window before it first suspends. findChild
    // gives null if it has not, so callers assert on the result. Meanwhile result and done stay
    // untouched until the sheet closes.
    PurchaseOrderFilterPage *open(const PurchaseOrdersFilterState &initial = PurchaseOrdersFilterState::empty())
    {
        showSheet(&window, scope.appScope(), initial, result, done);
        page = window.findChild<PurchaseOrderFilterPage *>();
        return page;
    }
    std::string summary(Section section) const { return s(page->row(section)->summaryLabel()->text()); }
    QString applyLabel() const { return page->footer()->applyButton()->label(); }
    // Compares the whole label, so a button without a number yet, or with an older count, simply
    // does not match and waitUntil keeps polling.
    bool counted(int n) const { return applyLabel() == QStringLiteral("Apply (%1)").arg(n); }
    // A failed ASSERT leaves only this helper, not the calling test, which carries on with the
    // next line.
    void expand(Section section)
    {
        QTest::mouseClick(page->row(section)->header(), Qt::LeftButton);
        ASSERT_TRUE(page->isExpanded(section));
    }
    // Finds a named control inside a section's body. findChild searches descendants only, so the
    // body's own name is compared first, for sections whose body is itself the control. The result
    // is null if there is no body, no such name, or a widget of another type; expand the section
    // before calling.
    template <class W = QAbstractButton> W *control(Section section, const QString &name) const
    {
        QWidget *body = page->body(int(section));
        if (!body)
            return nullptr;
        if (body->objectName() == name)
            return qobject_cast<W *>(body);
        return body->findChild<W *>(name);
    }

    // Declared before window so that it is destroyed after it: members go in reverse order, and
    // the sheet's widgets live under the window.
    TestScope scope;
    QWidget window;
    // Borrowed from the window's widget tree; the fixture does not own it.
    PurchaseOrderFilterPage *page = nullptr;
    std::optional<PurchaseOrdersFilterState> result;
    bool done = false;
};

TEST_F(PurchaseOrderSheetTest, OpensEmptyWithEveryRowAtAllAndCountsEveryOrder)
{
    ASSERT_TRUE(open());
    // Stops one short of sectionCount because sort is the last section and, having no unset state
    // to show, reads "Date" instead of "All".
    for (int i = 0; i < PurchaseOrderFilterPage::sectionCount - 1; ++i)
        EXPECT_EQ(summary(Section(i)), "All") << i;
    EXPECT_EQ(summary(Section::sort), "Date");
    EXPECT_FALSE(page->header()->badge()->isVisible());
    EXPECT_FALSE(page->footer()->resetButton()->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return counted(3); })) << s(applyLabel());
}

TEST_F(PurchaseOrderSheetTest, EachEditCountsAgainAndResetEmptiesTheCopyAndItsFields)
{
    // Starts from a filter already set, so the page has to fill its fields from the initial state.
    // The same bound is written two ways: "≥ 250" in the summary and "250.0" in the field.
    ASSERT_TRUE(open(PurchaseOrdersFilterState::empty().copyWith({.amountRange = AmountRange(250, std::nullopt)})));
    EXPECT_EQ(summary(Section::amount), "≥ 250");
    EXPECT_EQ(s(page->minController()->text()), "250.0");
    EXPECT_TRUE(waitUntil([&] { return counted(0); })) << s(applyLabel());

    expand(Section::amount);
    auto *range = page->findChild<FilterRangeBody *>();
    ASSERT_TRUE(range);
    QLineEdit *from = range->minField()->lineEdit();
    from->setFocus();
    // With the whole text selected, one Backspace empties the field. An empty minimum drops the
    // bound, so the count goes from 0 back to 3.
    from->selectAll();
    QTest::keyClick(from, Qt::Key_Backspace);
    EXPECT_TRUE(waitUntil([&] { return counted(3); })) << s(applyLabel());

    expand(Section::sync);
    auto *sync = control<FilterTernaryToggle>(Section::sync, u"syncSection"_qs);
    ASSERT_TRUE(sync);
    ASSERT_TRUE(sync->chip(TernaryFlag::yes));
    QTest::mouseClick(sync->chip(TernaryFlag::yes), Qt::LeftButton);
    EXPECT_EQ(summary(Section::sync), "Synced");
    // Orders a and c are synced, which makes 2.
    EXPECT_TRUE(waitUntil([&] { return counted(2); })) << s(applyLabel());

    expand(Section::supplier);
    auto *name = control<FilterTextCondition>(Section::supplier, u"supplierNameCondition"_qs);
    ASSERT_TRUE(name);
    QLineEdit *field = name->input()->field()->lineEdit();
    // Typed in lower case to show that matching "Delta Foods" ignores case. Two orders have that
    // supplier, but the sync condition is still set and leaves only c, hence 1.
    QTest::keyClicks(field, u"delta"_qs);
    EXPECT_EQ(summary(Section::supplier), "Contains 'delta'");
    EXPECT_TRUE(waitUntil([&] { return counted(1); })) << s(applyLabel());
    // Sync and supplier make 2; the amount emptied earlier no longer counts as a set condition.
    EXPECT_EQ(page->header()->badge()->text(), u"2"_qs);

    QTest::mouseClick(page->footer()->resetButton(), Qt::LeftButton);
    EXPECT_TRUE(page->pending().isEmpty());
    // field was fetched before the reset, so the open section has to clear the same line edit
    // rather than replace it with a new one.
    EXPECT_TRUE(field->text().isEmpty()) << "the open supplier section follows the reset";
    EXPECT_TRUE(page->minController()->text().isEmpty());
    EXPECT_TRUE(page->isExpanded(Section::supplier));
    EXPECT_FALSE(page->footer()->resetButton()->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return counted(3); })) << s(applyLabel());

    // Closing the sheet without Apply hands nothing back.
    QTest::mouseClick(page->header()->closeButton(), Qt::LeftButton);
    // An empty result alone would prove nothing, since it starts out empty; done shows that the
    // sheet really finished and gave no filter.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(result);
}

TEST_F(PurchaseOrderSheetTest, TheStatusChipsSetAndClearTheStatusAndApplyHandsItBack)
{
    ASSERT_TRUE(open());
    expand(Section::status);
    // Clicked twice on purpose: the chips act as a choice of one, not as toggles, and only the
    // "all" chip takes the status away again.
    QTest::mouseClick(control(Section::status, u"statusChip_approved"_qs), Qt::LeftButton);
    QTest::mouseClick(control(Section::status, u"statusChip_approved"_qs), Qt::LeftButton);
    EXPECT_EQ(page->pending().status(), u"approved"_qs) << "tapping the chosen chip keeps it";
    EXPECT_EQ(summary(Section::status), "Approved");
    EXPECT_TRUE(waitUntil([&] { return counted(1); })) << s(applyLabel());
    QTest::mouseClick(control(Section::status, u"statusChip_all"_qs), Qt::LeftButton);
    EXPECT_FALSE(page->pending().status());
    QTest::mouseClick(control(Section::status, u"statusChip_draft"_qs), Qt::LeftButton);
    // Pressed without waiting for the count that follows the draft click, so Apply must hand back
    // the pending filter even while its label is still catching up.
    QTest::mouseClick(page->footer()->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status(), u"draft"_qs);
}

class PurchaseOrderChipsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        await(scope.database().run([](SqlConnection &c) { addPoSupplier(c, u"s-noor"_qs, u"Al Noor Trading"_qs); }));
        auto *layout = new QVBoxLayout(&window);
        chips = new PurchaseOrdersActiveChips(scope.appScope(), &window);
        // Only records each new filter and does not pass it back through setFilter, so after one
        // removal a test can go on clicking the other chips of the filter it set.
        chips->onChanged = [this](PurchaseOrdersFilterState next) { changes.push_back(std::move(next)); };
        layout->addWidget(chips);
        window.resize(1600, 120);
        window.show();
    }
    // Gives the chips' keys in the order chips() returns them, cut from the object names:
    // "activeChip_status" becomes "status". Comparing the whole list therefore checks order as
    // well as presence.
    std::vector<std::string> names() const
    {
        std::vector<std::string> shown;
        for (QWidget *chip : chips->chips())
            shown.push_back(s(chip->objectName().mid(QStringLiteral("activeChip_").size())));
        return shown;
    }
    // Looks the chip up afresh on each call, so it can be polled while a supplier's name is
    // loading. The placeholder keeps a missing chip apart from one with empty text.
    std::string label(const QString &key) const
    {
        QWidget *chip = chips->findChild<QWidget *>(QStringLiteral("activeChip_") + key);
        return chip ? s(FilterActiveChips::chipText(chip)) : "<no chip>";
    }
    void remove(const QString &key)
    {
        auto *button = chips->findChild<QAbstractButton *>(QStringLiteral("activeChipRemove_") + key);
        ASSERT_NE(button, nullptr) << s(key);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    TestScope scope;
    QWidget window;
    PurchaseOrdersActiveChips *chips = nullptr;
    std::vector<PurchaseOrdersFilterState> changes;
};

TEST_F(PurchaseOrderChipsTest, OneChipPerPartSetWithItsWordsThenClearAll)
{
    // A default-constructed filter counts as empty: not even the clear-all chip shows, and the bar
    // takes up no height.
    chips->setFilter({});
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(chips->height(), 0);

    chips->setFilter(PurchaseOrdersFilterState::empty().copyWith({.sort = AmountSort::desc}));
    EXPECT_EQ(names(), (std::vector<std::string>{"sort", "clearAll"}));
    EXPECT_EQ(label(u"sort"_qs), "Highest");

    const QDate march1(2026, 3, 1);
    // Designated initialisers must follow the order in which the fields are declared, so a new
    // part has to go in at its declared place. Sort is left out here, and its chip is missing from
    // the expected names.
    chips->setFilter(PurchaseOrdersFilterState::empty().copyWith(PoWidgetChanges{
        .poNumber = TextFilter(TextMatchMode::contains, u" PO-1 "_qs),
        .status = u"received"_qs,
        .invoiceStatus = u"no"_qs,
        .dateRange = DateRange::forDays(march1, march1.addDays(14)),
        .expectedDateRange = DateRange(DateTime::fromUnixSeconds(1), std::nullopt),
        .supplierIds = QStringList{u"s-noor"_qs},
        .productIds = QStringList{u"p1"_qs, u"p2"_qs},
        .categoryIds = QStringList{u"c1"_qs, u"c2"_qs, u"c3"_qs},
        .unitIds = QStringList{u"u1"_qs},
        .amountRange = AmountRange(100, 250.75),
        .syncFlag = TernaryFlag::no,
    }));
    EXPECT_EQ(names(),
              (std::vector<std::string>{"poNumber", "status", "invoiceStatus", "date", "expectedDate", "supplier",
                                        "products", "categories", "units", "amount", "sync", "clearAll"}));
    // The blanks around " PO-1 " are trimmed before the text is quoted.
    EXPECT_EQ(label(u"poNumber"_qs), "Number Contains 'PO-1'");
    EXPECT_EQ(label(u"status"_qs), "Received");
    EXPECT_EQ(label(u"invoiceStatus"_qs), "No invoice");
    // The last day is part of the range: 1 March plus 14 days is 15 March, and that is the end
    // shown.
    EXPECT_EQ(label(u"date"_qs), "03/01 → 03/15");
    EXPECT_EQ(label(u"expectedDate"_qs), "Delivery: Custom");
    EXPECT_EQ(label(u"products"_qs), "Products (2)");
    EXPECT_EQ(label(u"categories"_qs), "Categories (3)");
    // Amounts on the chip are rounded to whole numbers, so 250.75 shows as 251.
    EXPECT_EQ(label(u"amount"_qs), "Amount: 100 – 251");
    EXPECT_EQ(label(u"sync"_qs), "Pending");
    // The filter holds only the supplier's id; the name comes from the contact seeded in SetUp and
    // reaches the chip later, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return label(u"supplier"_qs) == "Supplier: Al Noor Trading"; }))
        << label(u"supplier"_qs);

    // Removing the categories keeps the other product criteria.
    remove(u"categories"_qs);
    // One click must report exactly one change.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes.back().categoryIds().isEmpty());
    EXPECT_EQ(changes.back().productIds(), (QStringList{u"p1"_qs, u"p2"_qs}));
    EXPECT_EQ(changes.back().unitIds(), QStringList{u"u1"_qs});
    // Removing the number returns its mode to contains.
    remove(u"poNumber"_qs);
    EXPECT_EQ(changes.back().poNumber(), TextFilter());
    EXPECT_EQ(changes.back().status(), u"received"_qs);

    // Clear-all is itself the button, so it is found under the plain chip prefix and not through
    // remove, which looks for "activeChipRemove_" names.
    auto *clear = chips->findChild<QAbstractButton *>(u"activeChip_clearAll"_qs);
    ASSERT_TRUE(clear);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(changes.back().isEmpty());
}

TEST_F(PurchaseOrderChipsTest, ASupplierWithoutAContactKeepsItsEllipsis)
{
    chips->setFilter(PurchaseOrdersFilterState::empty().copyWith(
        {.supplierIds = QStringList{u"gone"_qs}, .amountRange = AmountRange(std::nullopt, 500)}));
    // The ellipsis is there from the start, so polling for it would succeed at once. Running the
    // event loop for 50 ms gives the lookup time to come back without a contact before the text is
    // read.
    QTest::qWait(50);
    EXPECT_EQ(label(u"supplier"_qs), "Supplier: …");
    EXPECT_EQ(label(u"amount"_qs), "Amount: ≤ 500");
}

TEST(PurchaseListScreen, OffersTheFourRegistersTheFirstUnderTheOneWordPurchase)
{
    QWidget window;
    // Fixes the direction so the hub does not take it from the application's locale.
    window.setLayoutDirection(Qt::LeftToRight);
    auto *hub = new PurchaseListScreen(&window);
    for (const char *route : {"purchase-orders", "purchase-invoice-list", "supplier-payment-list", "supplier-dues"})
        EXPECT_NE(hub->entry(QString::fromLatin1(route)), nullptr) << route;
    QStringList texts;
    for (VText *text : hub->entry(u"purchase-orders"_qs)->findChildren<VText *>())
        texts << text->text();
    // contains compares whole strings, so "Purchase Orders" cannot satisfy the check for
    // "Purchase" below; the entry needs both texts separately.
    EXPECT_TRUE(texts.contains(u"Purchase Orders"_qs)) << s(texts.join(u'|'));
    EXPECT_TRUE(texts.contains(u"Purchase"_qs)) << s(texts.join(u'|'));
}

} // namespace
