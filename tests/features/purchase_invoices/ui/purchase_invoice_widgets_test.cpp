/*
 * Checks the parts of the invoice list one by one, without a router. The card tests build cards
 * from invoices in memory and look at their texts, colours and boxes. The chips report each new
 * filter through a callback, which the fixture collects so that a test can compare it with the
 * state it expects. The picker test writes orders into a database and follows the list as one of
 * them changes. Supplier names are read from the database, so their texts are waited for.
 */
#include "features/purchase_invoices/ui/widgets/purchase_invoice_active_chips.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_card.h"
#include "features/purchase_invoices/ui/widgets/purchase_order_picker.h"
#include "features/purchase_orders/purchase_order_rows.h"

#include "core/l10n/app_localizations.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QTest>
#include <QVBoxLayout>

// The invoice list's pieces as a user meets them: the card, the chips of the filter that is
// set and the purchase order picker.

namespace {

using namespace PurchaseOrderRows;
using PiChanges = PurchaseInvoicesFilterState::Changes;

// 9 March 2026, a Monday.
DateTime chipsNow()
{
    // A fixed clock in local time, handed to the chips in place of the real one, so that names
    // such as "Today" do not depend on the day the tests run.
    return DateTime::fromMSecs(QDateTime(QDate(2026, 3, 9), QTime(14, 0)).toMSecsSinceEpoch());
}

// The direction and the messages have to belong to the same language. The three text colours
// differ, which lets a test tell the neutral text2 from the others.
VDocumentCard::Look invoiceLook(const QString &language)
{
    VDocumentCard::Look look;
    look.rtl = language == u"ar";
    look.messages = &AppLocalizations::lookup(language);
    look.text = Qt::black;
    look.text2 = Qt::darkGray;
    look.faint = Qt::gray;
    return look;
}

PurchaseInvoice invoiceWith(double total, double paid)
{
    PurchaseInvoice invoice;
    invoice.id = u"pi-1"_qs;
    invoice.invoiceNumber = u"PI-0042"_qs;
    invoice.status = u"partial_paid"_qs;
    invoice.supplierId = u"s-1"_qs;
    // Half an hour before midnight in local time. A date text taken from UTC would already read 8
    // March in zones west of it, so this time shows that the local day is used.
    invoice.invoiceDate = DateTime::fromMSecs(QDateTime(QDate(2026, 3, 7), QTime(23, 30)).toMSecsSinceEpoch());
    invoice.total = total;
    invoice.paidAmount = paid;
    invoice.returnStatus = u"none"_qs;
    return invoice;
}

TEST(PurchaseInvoiceCard, StatusWordsFollowTheListsTableAndUnknownStatusesShowAsStored)
{
    struct Case
    {
        const char *status;
        const char *english;
        const char *arabic;
    };
    // Only draft and approved change with the language; the other known statuses keep their Arabic
    // word in both. "reversed" has no word of its own and comes back unchanged.
    const Case cases[] = {
        {"draft", "Draft", "مسودة"},
        {"approved", "Approved", "معتمد"},
        {"partial_paid", "مدفوعة جزئياً", "مدفوعة جزئياً"},
        {"paid", "مدفوعة", "مدفوعة"},
        {"overdue", "متأخرة", "متأخرة"},
        {"cancelled", "ملغاة", "ملغاة"},
        {"reversed", "reversed", "reversed"},
    };
    for (const Case &c : cases) {
        const QString status = QString::fromUtf8(c.status);
        // True asks for English here.
        EXPECT_EQ(s(PurchaseInvoiceCard::statusLabel(status, true)), c.english) << c.status;
        EXPECT_EQ(s(PurchaseInvoiceCard::statusLabel(status, false)), c.arabic) << c.status;
    }
    EXPECT_EQ(PurchaseInvoiceCard::statusColor(u"reversed"_qs), PurchaseInvoiceCard::statusColor(u"cancelled"_qs));
    // An invoice without a return gives an empty text, not a word for "none".
    EXPECT_EQ(s(PurchaseInvoiceCard::returnLabel(u"none"_qs)), "");
    EXPECT_EQ(s(PurchaseInvoiceCard::returnLabel(u"full"_qs)), "مرتجع");
    EXPECT_EQ(s(PurchaseInvoiceCard::returnLabel(u"partial"_qs)), "مرتجع جزئي");
}

TEST(PurchaseInvoiceCard, ShowsTotalPaidAndWhatIsLeftNeverBelowZero)
{
    const VDocumentCard::Look look = invoiceLook(u"en"_qs);
    auto amounts = [&](const PurchaseInvoice &invoice) {
        PurchaseInvoiceCard card(QRectF(0, 0, 420, PurchaseInvoiceCard::height(look, 420)), invoice, u"Noor"_qs, look);
        std::vector<const VDocumentCardPiece *> shown;
        for (const VDocumentCardPiece &piece : card.pieces())
            if (piece.part == VDocumentCardPart::moneyAmount)
                shown.push_back(&piece);
        return shown;
    };
    const auto owing = amounts(invoiceWith(1150, 400));
    ASSERT_EQ(owing.size(), 3u);
    EXPECT_EQ(s(owing[0]->text), "1150.00");
    EXPECT_EQ(s(owing[1]->text), "400.00");
    // 1150 - 400 = 750, the part still owed. It must also stand out from the neutral colour, which
    // is checked next.
    EXPECT_EQ(s(owing[2]->text), "750.00");
    EXPECT_NE(owing[2]->color, look.text2);

    // Paid above the total leaves nothing, in the neutral colour.
    const auto overpaid = amounts(invoiceWith(100, 120));
    ASSERT_EQ(overpaid.size(), 3u);
    // 100 - 120 would be -20, but the card stops at zero.
    EXPECT_EQ(s(overpaid[2]->text), "0.00");
    EXPECT_EQ(overpaid[2]->color, look.text2);

    PurchaseInvoice direct = invoiceWith(10, 0);
    EXPECT_EQ(s(PurchaseInvoiceCard::dateText(direct)), "2026-03-07");
    // Three cases are told apart: a supplier id whose name is not known gives dots, a known name
    // is shown as it is, and an invoice without a supplier id gives a dash.
    EXPECT_EQ(s(PurchaseInvoiceCard::supplierText(direct, std::nullopt)), "...");
    EXPECT_EQ(s(PurchaseInvoiceCard::supplierText(direct, u"Noor"_qs)), "Noor");
    direct.supplierId.reset();
    EXPECT_EQ(s(PurchaseInvoiceCard::supplierText(direct, std::nullopt)), "—");
}

TEST(PurchaseInvoiceCard, EveryPartStaysInsideTheCardAtEveryWidthAndDirection)
{
    // A long total, a return label and a longer supplier name make the card fuller than the other
    // tests do.
    PurchaseInvoice invoice = invoiceWith(123456.78, 1000);
    invoice.returnStatus = u"partial"_qs;
    for (const QString &language : {u"en"_qs, u"ar"_qs}) {
        const VDocumentCard::Look look = invoiceLook(language);
        // A grid cell of a phone (stacked, chips one under another), a list row, a wide desktop row.
        for (const qreal width : {170.0, 420.0, 1100.0}) {
            // The height is asked for with the same look and width the card is then built with. If
            // the two calls differed, parts could fall outside the box without the layout being at
            // fault.
            const QRectF box(0, 0, width, PurchaseInvoiceCard::height(look, width));
            PurchaseInvoiceCard card(box, invoice, u"Gulf Fragrance Trading"_qs, look);
            int chips = 0;
            for (const VDocumentCardPiece &piece : card.pieces()) {
                EXPECT_TRUE(box.contains(piece.box)) << s(language) << " " << width << " part " << int(piece.part);
                // The comparison counts as 1 for a money chip and 0 for other parts, so the sum is
                // the number of chips: total, paid and what is left.
                chips += piece.part == VDocumentCardPart::moneyChip;
            }
            EXPECT_EQ(chips, 3) << width;
            EXPECT_EQ(card.find(VDocumentCardPart::amount), nullptr) << "the chips carry the total";
        }
    }
}

// The chips do not keep a changed filter themselves: each click hands the next state to onChanged,
// and the fixture only stores it. The widget therefore goes on showing the filter last given to
// setFilter, and one test can remove chip after chip from the same starting point.
class PurchaseInvoiceChipsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        await(scope.database().run([](SqlConnection &c) { addPoSupplier(c, u"s-noor"_qs, u"Al Noor Trading"_qs); }));
        auto *layout = new QVBoxLayout(&window);
        // The window owns the chips through the parent pointer, so the fixture does not delete
        // them. The clock is passed as a function.
        chips = new PurchaseInvoicesActiveChips(scope.appScope(), &chipsNow, &window);
        chips->onChanged = [this](PurchaseInvoicesFilterState next) { changes.push_back(std::move(next)); };
        layout->addWidget(chips);
        window.setLayoutDirection(Qt::LeftToRight);
        // The great width leaves room for many chips side by side, as remove() clicks the buttons
        // where they lie.
        window.resize(3200, 120);
        window.show();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> shown;
        for (QWidget *chip : chips->chips())
            shown.push_back(s(chip->objectName().mid(QStringLiteral("activeChip_").size())));
        return shown;
    }
    std::string label(const QString &key) const
    {
        QWidget *chip = chips->findChild<QWidget *>(QStringLiteral("activeChip_") + key);
        // A missing chip gets a text of its own, so that a failed comparison does not look like a
        // chip with an empty label.
        return chip ? s(FilterActiveChips::chipText(chip)) : "<no chip>";
    }
    void remove(const QString &key)
    {
        auto *button = chips->findChild<QAbstractButton *>(QStringLiteral("activeChipRemove_") + key);
        // A failed assertion leaves only this helper, so callers also check that a change has
        // arrived.
        ASSERT_NE(button, nullptr) << s(key);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    TestScope scope;
    QWidget window;
    PurchaseInvoicesActiveChips *chips = nullptr;
    std::vector<PurchaseInvoicesFilterState> changes;
};

TEST_F(PurchaseInvoiceChipsTest, EveryCriterionHasItsChipAndRemovingOneEmptiesThatFieldAlone)
{
    // Some values are chosen for how they are shown: " Al " has blanks around it, and 8.6 and
    // 100.4 are not whole. The pick order is set too, although it has no chip, to see that
    // removing a chip leaves it alone.
    const PurchaseInvoicesFilterState all = PurchaseInvoicesFilterState::empty().copyWith(PiChanges{
        .status = u"partial_paid"_qs,
        .dateRange = DateRange::forDays(QDate(2026, 2, 1), QDate(2026, 2, 28)),
        .supplierIds = QStringList{u"s-noor"_qs},
        .supplierName = TextFilter(TextMatchMode::startsWith, u" Al "_qs),
        .productIds = QStringList{u"p1"_qs, u"p2"_qs},
        .productName = TextFilter(TextMatchMode::contains, u"rice"_qs),
        .productSellingPrice = AmountRange(10, 20),
        .productPurchasePrice = AmountRange(std::nullopt, 8.6),
        .categoryIds = QStringList{u"c1"_qs, u"c2"_qs, u"c3"_qs},
        .brandIds = QStringList{u"b1"_qs},
        .unitIds = QStringList{u"u1"_qs, u"u2"_qs},
        .hasVariantsFlag = TernaryFlag::yes,
        .hasExpiryFlag = TernaryFlag::no,
        .stockFlag = StockFlag::low,
        .productQuantityRange = AmountRange(100.4, std::nullopt),
        .productPickSort = ProductPickSort::mostUsed,
        .invoiceNumber = TextFilter(TextMatchMode::equals, u"PI-7"_qs),
        .sort = AmountSort::asc,
        .amountRange = AmountRange(500, 2500),
    });
    chips->setFilter(all);

    struct Case
    {
        const char *key;
        const char *label;
        PiChanges removal;
    };
    // The cases stand in the order the chips are expected in. Labels trim the text and round the
    // amounts, so 8.6 reads as 9 and 100.4 as 100. A field missing from the changes keeps its
    // value; that is why the status needs clearStatus, while the others are emptied by setting an
    // empty value.
    const std::vector<Case> cases = {
        {"status", "Partial", {.clearStatus = true}},
        {"date", "02/01 → 02/28", {.dateRange = DateRange()}},
        {"invoiceNumber", "Number Equals 'PI-7'", {.invoiceNumber = TextFilter()}},
        {"supplier", "Supplier: Al Noor Trading", {.supplierIds = QStringList()}},
        {"supplierName", "Supplier Starts with 'Al'", {.supplierName = TextFilter()}},
        {"products", "Products (2)", {.productIds = QStringList()}},
        {"productName", "Product Contains 'rice'", {.productName = TextFilter()}},
        {"sellPrice", "Selling: 10 – 20", {.productSellingPrice = AmountRange()}},
        {"buyPrice", "Purchase: ≤ 9", {.productPurchasePrice = AmountRange()}},
        {"categories", "Categories (3)", {.categoryIds = QStringList()}},
        {"brands", "Brands (1)", {.brandIds = QStringList()}},
        {"units", "Units (2)", {.unitIds = QStringList()}},
        {"variants", "Has variants", {.hasVariantsFlag = TernaryFlag::any}},
        {"expiry", "No expiry", {.hasExpiryFlag = TernaryFlag::any}},
        {"stock", "Low stock", {.stockFlag = StockFlag::any}},
        {"quantity", "Qty: ≥ 100", {.productQuantityRange = AmountRange()}},
        {"amount", "Amount: 500 – 2500", {.amountRange = AmountRange()}},
        {"sort", "Lowest", {.sort = AmountSort::none}},
    };
    std::vector<std::string> expected;
    for (const Case &c : cases)
        expected.push_back(c.key);
    expected.push_back("clearAll");
    EXPECT_EQ(names(), expected);
    // The label needs the supplier's name from the database, so wait for it here; the loop below
    // compares each label at once.
    EXPECT_TRUE(waitUntil([&] { return label(u"supplier"_qs) == "Supplier: Al Noor Trading"; }))
        << label(u"supplier"_qs);

    for (const Case &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(label(key), c.label) << c.key;
        // The count is taken before the click, so that one click must give exactly one change and
        // an older state cannot be mistaken for it.
        const std::size_t before = changes.size();
        remove(key);
        ASSERT_EQ(changes.size(), before + 1) << c.key;
        // Only the chip's own field changed: the pick order and every other criterion stay.
        EXPECT_EQ(s(changes.back().toJson()), s(all.copyWith(c.removal).toJson())) << c.key;
    }

    QTest::mouseClick(chips->findChild<QAbstractButton *>(u"activeChip_clearAll"_qs), Qt::LeftButton);
    // Clearing everything also drops the pick order, unlike the removal of a single chip: the
    // result has to equal the empty filter in full.
    EXPECT_EQ(s(changes.back().toJson()), s(PurchaseInvoicesFilterState::empty().toJson()));
}

TEST_F(PurchaseInvoiceChipsTest, ThePickOrderAloneShowsNoRowAndDatesReadAsTheirPeriod)
{
    chips->setFilter(PurchaseInvoicesFilterState::empty().copyWith({.productPickSort = ProductPickSort::leastUsed}));
    EXPECT_TRUE(names().empty());
    // Without chips the row takes no height, so the list below it does not start with a gap.
    EXPECT_EQ(chips->height(), 0);

    struct Case
    {
        DateRange range;
        const char *english;
        const char *arabic;
    };
    // The same day as in chipsNow(); the period names below hold only while the two agree.
    const QDate today(2026, 3, 9);
    // A range is named when it matches a period around today. January is a whole month as well,
    // but not the current one, so it reads as its two dates. A range with an end and no start has
    // no two dates to write and falls back to the general words. The arrow turns round in Arabic.
    const Case cases[] = {
        {DateRange::forDays(QDate(2026, 3, 1), QDate(2026, 3, 31)), "This month", "هذا الشهر"},
        {DateRange::forDays(today, today), "Today", "اليوم"},
        {DateRange::forDays(QDate(2026, 1, 1), QDate(2026, 1, 31)), "01/01 → 01/31", "01/01 ← 01/31"},
        {DateRange(std::nullopt, DateRange::forDays(today, today).end()), "Custom range", "فترة مخصّصة"},
    };
    for (const Case &c : cases) {
        window.setLayoutDirection(Qt::LeftToRight);
        chips->setFilter(PurchaseInvoicesFilterState::empty().copyWith({.dateRange = c.range}));
        EXPECT_EQ(label(u"date"_qs), c.english);
        // The filter is not set again: turning the window round is enough for the chip to change
        // its words.
        window.setLayoutDirection(Qt::RightToLeft);
        EXPECT_EQ(label(u"date"_qs), c.arabic);
    }
}

TEST_F(PurchaseInvoiceChipsTest, ASupplierWithoutAContactKeepsItsEllipsisAndCanGo)
{
    chips->setFilter(PurchaseInvoicesFilterState::empty().copyWith({.supplierIds = QStringList{u"gone"_qs}}));
    // A fixed wait, because there is no change to wait for. The point is that the ellipsis is
    // still there after the lookup has had time to answer.
    QTest::qWait(50);
    EXPECT_EQ(label(u"supplier"_qs), "Supplier: …");
    remove(u"supplier"_qs);
    ASSERT_FALSE(changes.empty());
    // The supplier was the only criterion, so removing its chip leaves an empty filter. A chip
    // whose name was never found can still be removed.
    EXPECT_TRUE(changes.back().isEmpty());
}

TEST(PurchaseOrderPicker, OffersApprovedThenDraftsThenTheRestLeavingOutCancelledAndReceived)
{
    TestScope scope;
    // The orders are written in mixed order, and their dates disagree with the expected list, so
    // neither the order of writing nor the date alone could produce it.
    await(scope.database().run([](SqlConnection &c) {
        addPoSupplier(c, u"s-noor"_qs, u"Al Noor Trading"_qs);
        // Newest first within a status.
        addPurchaseOrder(
            c,
            {.id = u"sent"_qs, .number = u"PO-0007"_qs, .supplierId = u"s-noor"_qs, .date = 700, .status = u"sent"_qs});
        // No status is given here, so the order takes the helper's default, which the test counts
        // on being a draft.
        addPurchaseOrder(c, {.id = u"draft-old"_qs, .number = u"PO-0001"_qs, .supplierId = u"s-noor"_qs, .date = 100});
        addPurchaseOrder(c, {.id = u"cancelled"_qs,
                             .number = u"PO-0006"_qs,
                             .supplierId = u"s-noor"_qs,
                             .date = 600,
                             .status = u"cancelled"_qs});
        // No contact is written for this supplier, so the picker has to show a dash for it.
        addPurchaseOrder(c, {.id = u"approved"_qs,
                             .number = u"PO-0002"_qs,
                             .supplierId = u"s-gone"_qs,
                             .date = 200,
                             .status = u"approved"_qs,
                             .total = 1234.5});
        addPurchaseOrder(c, {.id = u"partial"_qs,
                             .number = u"PO-0005"_qs,
                             .supplierId = u"s-noor"_qs,
                             .date = 500,
                             .status = u"partial"_qs});
        addPurchaseOrder(c, {.id = u"received"_qs,
                             .number = u"PO-0004"_qs,
                             .supplierId = u"s-noor"_qs,
                             .date = 400,
                             .status = u"received"_qs});
        addPurchaseOrder(c, {.id = u"draft-new"_qs, .number = u"PO-0003"_qs, .supplierId = u"s-noor"_qs, .date = 300});
    }));
    QWidget window;
    window.setLayoutDirection(Qt::LeftToRight);
    auto *picker = new PurchaseOrderPicker(scope.appScope(), &window);
    EXPECT_TRUE(picker->showsEmpty()) << "nothing is listed before the first answer";
    ASSERT_TRUE(waitUntil([&] { return picker->rowCount() == 5; }));
    QStringList ids;
    for (int row = 0; row < picker->rowCount(); ++row)
        ids << picker->orderAt(row).id;
    // The approved order leads although it dates from 200, and the drafts follow with 300 before
    // 100. Sent and partial share the last group, where the dates 700 and 500 decide. Two of the
    // seven orders are left out.
    EXPECT_EQ(ids, (QStringList{u"approved"_qs, u"draft-new"_qs, u"draft-old"_qs, u"sent"_qs, u"partial"_qs}));
    // Row 0 is the approved order and leads to a new invoice, while row 4, the partial one, leads
    // to its own detail.
    EXPECT_EQ(s(PurchaseOrderPicker::routeFor(picker->orderAt(0))), "purchase-invoice");
    EXPECT_EQ(s(PurchaseOrderPicker::routeFor(picker->orderAt(4))), "purchase-order-detail");
    EXPECT_TRUE(waitUntil([&] {
        return picker->supplierText(picker->orderAt(0)) == u"—" &&
               picker->supplierText(picker->orderAt(1)) == u"Al Noor Trading";
    }));

    // The list follows the orders live.
    await(scope.database().run([](SqlConnection &c) {
        c.execute(u"UPDATE purchase_orders SET status = 'received' WHERE id = 'approved'"_qs);
        // The update is raw SQL, so the changed table is named by hand for the lists that watch
        // it.
        c.markTablesChanged({u"purchase_orders"_qs});
    }));
    // A received order is not offered, so the five rows become four and the newer draft moves up
    // to the first place.
    ASSERT_TRUE(waitUntil([&] { return picker->rowCount() == 4; }));
    EXPECT_EQ(picker->orderAt(0).id, u"draft-new"_qs);
}

} // namespace
