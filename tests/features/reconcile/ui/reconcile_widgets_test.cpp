/*
 * Builds each widget of the reconciliation list directly from a hand-made summary or report and
 * checks what it shows and what it answers when clicked. The widgets are parented to a narrow
 * right-to-left window, which is shown only in the cases that need real geometry, painting or an
 * open sheet. Callbacks store what they are given in local variables, and the checks read those
 * afterwards. The sheet is the asynchronous case: it answers through a coroutine, so its test
 * waits for it to appear and again for its answer.
 */
#include "core/theme/divergence_colors.h"
#include "features/reconcile/ui/widgets/category_chips.h"
#include "features/reconcile/ui/widgets/divergence_card_view.h"
#include "features/reconcile/ui/widgets/divergence_detail_sheet.h"
#include "features/reconcile/ui/widgets/divergence_list_model.h"
#include "features/reconcile/ui/widgets/entity_filter_bar.h"
#include "features/reconcile/ui/widgets/reconcile_action_bar.h"
#include "features/reconcile/ui/widgets/reconcile_note.h"
#include "features/reconcile/ui/widgets/reconcile_progress_banner.h"
#include "features/reconcile/ui/widgets/reconcile_words.h"
#include "features/reconcile/ui/widgets/score_ring.h"
#include "features/reconcile/ui/widgets/summary_header.h"
#include "reconcile_fixtures.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_text.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

// The pieces of the reconciliation list as the screen hands them a report: the summary, the
// chips, the cards and the sheet, in the Arabic interface unless a case says otherwise.

using namespace reconcile_fixtures;

namespace {

// Child widgets inherit the direction from this window, so the tests need not set it on each. It
// has to be declared before widgets that live on the stack with it as parent: they are then
// destroyed first and leave the window's list of children, which it would otherwise delete itself.
struct ArabicHost
{
    QWidget window;
    ArabicHost()
    {
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(420, 800);
    }
};

using SheetAnswer = std::optional<std::optional<DivergenceSheetAction>>;

// Opens the sheet and keeps what it closes with.
QCoro::Task<void> askSheet(QWidget *context, DivergencePtr divergence, SheetAnswer *answer)
{
    // The answer is two optionals deep: the outer one is empty until the sheet has closed, the
    // inner one is what the sheet gave. The divergence is taken by value, so the coroutine keeps
    // it alive while it waits, but the target of `answer` has to outlive the sheet.
    auto asking = DivergenceDetailSheet::ask(context, *divergence);
    *answer = co_await asking;
}

} // namespace

TEST(ReconcileSummaryHeader, PercentageColourAndRingFollowTheCounts)
{
    struct Case
    {
        qint64 inSync;
        qint64 differing;
        const char *shown;
        QColor color;
        bool check;
    };
    // The share is in sync over in sync plus differing: 3 and 1 give 75.0%, 199 and 1 give 99.5%.
    // With no rows at all it counts as full agreement and not as a division by zero. The check
    // mark already shows at 99.5%, short of a full 100%, but not at 95.0%.
    const Case cases[] = {
        {0, 0, "100.0%", DivergenceColors::green, true},  {3, 1, "75.0%", DivergenceColors::red, false},
        {199, 1, "99.5%", DivergenceColors::green, true}, {19, 1, "95.0%", DivergenceColors::lightGreen, false},
        {17, 3, "85.0%", DivergenceColors::amber, false},
    };
    for (const Case &c : cases) {
        ArabicHost host;
        DivergenceSummary summary;
        summary.inSyncCount = c.inSync;
        summary.divergenceCount = c.differing;
        SummaryHeader header(summary, &host.window);
        EXPECT_EQ(header.percentageText()->text(), QString::fromLatin1(c.shown)) << c.inSync << "/" << c.differing;
        EXPECT_EQ(header.color(), c.color) << c.shown;
        EXPECT_EQ(header.ring()->showsCheck(), c.check) << c.shown;
        EXPECT_EQ(header.countsText()->text(),
                  QString::number(c.inSync) + u" متطابق / "_qs + QString::number(c.differing) + u" مختلف"_qs);
    }
}

TEST(ReconcileSummaryHeader, PartialNoteCarriesTheReasonOrSaysNoneIsKnown)
{
    ArabicHost host;
    DivergenceSummary whole;
    // A complete scan has no note at all, hence a null pointer here and not an empty text.
    EXPECT_EQ(SummaryHeader(whole, &host.window).partialNote(), nullptr);

    DivergenceSummary partial;
    partial.partial = true;
    SummaryHeader without(partial, &host.window);
    // An assertion that ends the test, because the next line goes through the pointer.
    ASSERT_NE(without.partialNote(), nullptr);
    EXPECT_EQ(without.partialNote()->text()->text(),
              u"البيانات من السيرفر جُلبت جزئياً (تفاصيل غير متاحة). أعد المسح بعد استقرار الشبكة."_qs);

    // The reason takes the place of the "details not available" phrase between the same
    // parentheses.
    partial.partialReason = u"network error fetching orders: timeout"_qs;
    SummaryHeader with(partial, &host.window);
    EXPECT_TRUE(with.partialNote()->text()->text().contains(u"(network error fetching orders: timeout)"_qs));
}

TEST(ReconcileCategoryChips, OnlyKindsWithDifferencesGetAChipAfterTheirSum)
{
    ArabicHost host;
    // Two server-only rows and one duplicate: two kinds with differences, so three chips once the
    // one for the sum is added.
    const auto made = report({
        safePull(u"products"_qs, u"1"_qs, u"A"_qs),
        safePull(u"units"_qs, u"2"_qs, u"B"_qs),
        divergence(u"contacts"_qs, u"3"_qs, DivergenceCategory::duplicateLocal, DivergenceSeverity::safe,
                   DivergenceFixAction::mergeDuplicates, u"C"_qs),
    });
    // An empty optional stands for the sum chip, which lifts the filter; a category stands for its
    // own chip.
    std::vector<std::optional<DivergenceCategory>> chosen;
    CategoryChips chips(
        made->summary, DivergenceCategory::duplicateLocal,
        [&](std::optional<DivergenceCategory> category) { chosen.push_back(category); }, &host.window);
    const QList<CategoryChip *> shown = chips.chips();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0]->label(), u"الكل"_qs);
    EXPECT_EQ(shown[0]->count(), 3);
    // The chips were built with duplicateLocal chosen, so the sum chip must not be lit as well.
    EXPECT_FALSE(shown[0]->isSelected());
    EXPECT_EQ(shown[1]->label(), u"مفقود محلياً"_qs);
    EXPECT_EQ(shown[1]->count(), 2);
    EXPECT_EQ(shown[1]->accent(), DivergenceColors::blue);
    EXPECT_EQ(shown[2]->label(), u"مكرّر"_qs);
    EXPECT_TRUE(shown[2]->isSelected());

    shown[1]->click();
    shown[0]->click();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0], DivergenceCategory::onlyServer);
    EXPECT_EQ(chosen[1], std::nullopt);

    // The summary of an empty report still lists each kind with a count of 0, so the chips have to
    // be left out because of the counts, not because entries are absent.
    const auto none = report({});
    CategoryChips empty(
        none->summary, std::nullopt, [](auto) {}, &host.window);
    // isHidden() is asked and not isVisible(), since the host window is never shown here and
    // isVisible() would be false for any child.
    EXPECT_TRUE(empty.chips().isEmpty());
    EXPECT_TRUE(empty.isHidden());
}

TEST(ReconcileEntityFilterBar, MostDifferencesFirstAndTiesKeepTheSummaryOrder)
{
    ArabicHost host;
    // Products come last in the list but have two differences, so they must move to the front.
    // Units and brands have one each and must stay in the order in which the summary met them.
    const auto made = report({
        safePull(u"units"_qs, u"1"_qs, u"A"_qs),
        safePull(u"brands"_qs, u"2"_qs, u"B"_qs),
        safePull(u"products"_qs, u"3"_qs, u"C"_qs),
        safePull(u"products"_qs, u"4"_qs, u"D"_qs),
    });
    std::optional<QString> chosen;
    EntityFilterBar bar(
        made->summary, std::nullopt, [&](std::optional<QString> entity) { chosen = entity; }, &host.window);
    QStringList labels;
    for (VChip *chip : bar.chips())
        labels << chip->label();
    EXPECT_EQ(labels, (QStringList{u"كل الكيانات"_qs, u"منتجات · 2"_qs, u"وحدات · 1"_qs, u"علامات · 1"_qs}));
    // No entity was passed as chosen, so the chip for all of them is the lit one.
    EXPECT_TRUE(bar.chips().front()->isSelected());
    // Index 2 is the units chip, after the one for all and the products. The callback gets the
    // entity's key, not the Arabic label.
    bar.chips()[2]->click();
    EXPECT_EQ(chosen, u"units"_qs);
}

TEST(ReconcileCardView, QuickFixOnlyOnSafeCardsAndTapsReachTheirRow)
{
    ArabicHost host;
    DivergenceListModel model;
    // Row 0 is manual, row 1 needs confirming and row 2 is safe. Row 1 is the only one with a
    // subtitle, which the height check below uses.
    const auto made = report({
        divergence(u"vouchers"_qs, u"9"_qs, DivergenceCategory::onlyLocal, DivergenceSeverity::manual,
                   DivergenceFixAction::manual, u"سند receipt #9"_qs),
        divergence(u"contacts"_qs, u"5"_qs, DivergenceCategory::modifiedDiffers, DivergenceSeverity::needsConfirm,
                   DivergenceFixAction::overwriteFromServer, u"سارة"_qs, u"0500000000"_qs),
        safePull(u"products"_qs, u"7"_qs, u"شاي"_qs),
    });
    auto *layout = new QVBoxLayout(&host.window);
    auto *view = new DivergenceCardView(&model, &host.window);
    layout->addWidget(view);
    std::vector<int> cards, fixes;
    // The test takes a row and asks the model at the moment of the call, so it can be set before
    // the model has a report.
    view->setQuickFixTest([&](int row) { return model.divergenceAt(row).severity == DivergenceSeverity::safe; });
    view->setOnCardTap([&](int row) { cards.push_back(row); });
    view->setOnQuickFix([&](int row) { fixes.push_back(row); });
    // Two empty optionals mean no entity filter and no category filter.
    model.setReport(made, std::nullopt, std::nullopt);
    host.window.show();
    // The rectangles below come from the laid-out view, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));

    EXPECT_TRUE(view->quickFixRect(0).isNull());
    EXPECT_TRUE(view->quickFixRect(1).isNull());
    const QRect pill = view->quickFixRect(2);
    ASSERT_FALSE(pill.isNull());
    EXPECT_TRUE(view->cardRect(2).contains(pill));
    // Right to left, the pill sits at the card's left end.
    EXPECT_LT(pill.center().x(), view->cardRect(2).center().x());
    // A card with a subtitle is taller by its line.
    EXPECT_GT(view->cardRect(1).height(), view->cardRect(0).height());

    // Three clicks: the middle of card 1, the pill of card 2, and a point near card 2's corner
    // that misses the pill. The cards must hear 1 and 2 and the pill only 2, so a click on the
    // pill must not reach the card as well.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cardRect(1).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pill.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cardRect(2).topLeft() + QPoint(30, 10));
    EXPECT_EQ(cards, (std::vector<int>{1, 2}));
    EXPECT_EQ(fixes, (std::vector<int>{2}));

    // Rows are counted within the filtered list: product 7 was row 2 and is now row 0. A row
    // number kept from before a filter change would point at something else.
    model.setReport(made, u"products"_qs, std::nullopt);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.divergenceAt(0).id, u"7"_qs);
    model.setReport(made, std::nullopt, DivergenceCategory::onlyLocal);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.divergenceAt(0).id, u"9"_qs);
}

TEST(ReconcileCardView, AHundredThousandCardsFilterAndPaintOnlyWhatIsInView)
{
    ArabicHost host;
    std::vector<DivergencePtr> many;
    many.reserve(100000);
    // Odd numbers become orders and even ones products, 50000 of each. Two of three cards have a
    // subtitle, so the heights are mixed and a row's position cannot be had by multiplying its
    // number by one height.
    for (int i = 0; i < 100000; ++i)
        many.push_back(divergence(i % 2 ? u"orders"_qs : u"products"_qs, QString::number(i),
                                  DivergenceCategory::onlyLocal, DivergenceSeverity::manual,
                                  DivergenceFixAction::manual, u"طلب #"_qs + QString::number(i),
                                  i % 3 ? std::optional<QString>(u"completed"_qs) : std::nullopt));
    const auto made = report(std::move(many));
    DivergenceListModel model;
    auto *layout = new QVBoxLayout(&host.window);
    auto *view = new DivergenceCardView(&model, &host.window);
    layout->addWidget(view);
    host.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));

    // Set after the window is up, so the view has to follow a change of the model while it is
    // showing.
    model.setReport(made, u"orders"_qs, std::nullopt);
    EXPECT_EQ(model.rowCount(), 50000);
    // The last order is number 99999, which is row 49999 of the filtered list because only the odd
    // numbers remain.
    view->scrollToRow(49999);
    // repaint() paints before it returns, whereas update() would only schedule it, and the painted
    // rows read next could then be those from before the scroll.
    view->viewport()->repaint();
    const auto [first, last] = view->paintedRows();
    EXPECT_EQ(last, 49999);
    // The window is 800 pixels high, so a handful of cards fit. A span of 20 or more rows would
    // mean that cards out of view are being painted.
    EXPECT_LT(last - first, 20);
    EXPECT_EQ(model.divergenceAt(last).id, u"99999"_qs);
    // Goes from row to rectangle and back to row, at the far end of the list, where an error in
    // the summed heights would be largest.
    EXPECT_EQ(view->rowAt(view->cardRect(last).center()), last);
}

TEST(ReconcileDetailSheet, ExplainsTheDifferenceAndAnswersWithTheChosenAction)
{
    ArabicHost host;
    host.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    // The phone is empty locally and filled on the server, the name is filled on both sides: one
    // field for the wording of an empty value, one for a plain difference.
    const DivergencePtr changed =
        divergence(u"contacts"_qs, u"41"_qs, DivergenceCategory::modifiedDiffers, DivergenceSeverity::needsConfirm,
                   DivergenceFixAction::overwriteFromServer, u"سارة"_qs, u"0500000000"_qs,
                   {{u"phone"_qs, QString(), u"0500000000"_qs}, {u"name"_qs, u"سارة"_qs, u"Sara"_qs}});

    SheetAnswer answer;
    (void)askSheet(&host.window, changed, &answer);
    // The sheet is looked for with a wait, as the call above only starts the asking and its task
    // is dropped.
    ASSERT_TRUE(waitUntil([&] { return DivergenceDetailSheet::shown(&host.window) != nullptr; }));
    DivergenceDetailSheet *sheet = DivergenceDetailSheet::shown(&host.window);
    // The sheet's texts are of two widget types, so both are tried under the same object name. A
    // name that is not found gives "<missing>", which fails the comparison with a readable message
    // and does not crash on a null pointer.
    const auto textOf = [&](const char *name) {
        if (auto *text = sheet->findChild<VText *>(QString::fromLatin1(name)))
            return text->text();
        if (auto *label = sheet->findChild<QLabel *>(QString::fromLatin1(name)))
            return label->text();
        return u"<missing>"_qs;
    };
    EXPECT_EQ(textOf("divergenceSheetCause"), u"تعديل متوازٍ — السيرفر هو المرجع"_qs);
    EXPECT_EQ(textOf("divergenceSheetFix"), u"استبدال بقيم السيرفر"_qs);
    EXPECT_EQ(textOf("divergenceSheetSeverity"), u"يحتاج تأكيد"_qs);
    EXPECT_EQ(textOf("divergenceSheetId"), u"41"_qs);
    // An empty value is spelled out as "(empty)" in Arabic, so it cannot be taken for a row that
    // failed to fill.
    EXPECT_EQ(textOf("divergenceDiffLocal_phone"), u"(فارغ)"_qs);
    EXPECT_EQ(textOf("divergenceDiffServer_phone"), u"0500000000"_qs);
    EXPECT_EQ(textOf("divergenceDiffServer_name"), u"Sara"_qs);
    ASSERT_NE(sheet->fixButton(), nullptr);
    EXPECT_EQ(sheet->fixButton()->label(), u"استبدال بقيم السيرفر"_qs);
    sheet->fixButton()->click();
    // The answer is written when the coroutine resumes, which need not be inside click().
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, DivergenceSheetAction::fix);

    // A manual one without an id: no id row, the warning instead of a fix, "Close" answers skip.
    const DivergencePtr rejected = divergence(u"categories"_qs, QString(), DivergenceCategory::onlyLocal,
                                              DivergenceSeverity::manual, DivergenceFixAction::manual, u"x"_qs);
    // Without this the second wait for an answer would end at once on the first sheet's answer.
    answer.reset();
    (void)askSheet(&host.window, rejected, &answer);
    ASSERT_TRUE(waitUntil([&] { return DivergenceDetailSheet::shown(&host.window) != nullptr; }));
    // Fetched anew because the earlier pointer belongs to the sheet that has closed. The name
    // lookup above captured the variable by reference and would follow it too.
    sheet = DivergenceDetailSheet::shown(&host.window);
    EXPECT_EQ(sheet->fixButton(), nullptr);
    EXPECT_EQ(sheet->findChild<VText *>(u"divergenceSheetId"_qs), nullptr);
    EXPECT_NE(sheet->findChild<ReconcileNote *>(u"divergenceSheetManualNote"_qs), nullptr);
    sheet->closeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, DivergenceSheetAction::skip);
}

// Neither label is cut: the row is shared by what each label needs, and a bar too narrow for
// both stands them one over the other.
TEST(ReconcileActionBar, BothLabelsStandWholeAtEveryWidth)
{
    // One safe difference and one that needs confirming, so the two buttons have different work to
    // offer and both are there to measure.
    const auto shop = report({
        safePull(u"products"_qs, u"501"_qs, u"شاي"_qs),
        divergence(u"contacts"_qs, u"12"_qs, DivergenceCategory::modifiedDiffers, DivergenceSeverity::needsConfirm,
                   DivergenceFixAction::overwriteFromServer, u"سارة"_qs),
    });
    struct Case
    {
        int width;
        bool sideBySide;
    };
    // At 1280 and 400 pixels the buttons share a row, at 260 they are stacked. The width at which
    // the bar changes over is not fixed by these cases.
    for (const Case &c : {Case{1280, true}, Case{400, true}, Case{260, false}}) {
        ArabicHost host;
        auto *column = new QVBoxLayout(&host.window);
        // Without margins the bar is exactly as wide as the window, so the width in the case is
        // the bar's own.
        column->setContentsMargins(0, 0, 0, 0);
        auto *bar = new ReconcileActionBar(*shop, false, [] {}, [] {}, &host.window);
        column->addWidget(bar);
        column->addStretch(1);
        host.window.resize(c.width, 400);
        host.window.show();
        // Lets the pending resize and layout events run, since the button positions are read right
        // after.
        QCoreApplication::processEvents();
        for (VButton *button : {bar->fixSafeButton(), bar->fixAllButton()})
            EXPECT_GE(button->width(), button->sizeHint().width()) << c.width << " " << button->label().toStdString();
        // The same y means one row, a different y means one over the other.
        EXPECT_EQ(bar->fixSafeButton()->y() == bar->fixAllButton()->y(), c.sideBySide) << c.width;
    }
}

TEST(ReconcileProgressBanner, BarShareIsClampedAndFullWithoutSteps)
{
    struct Case
    {
        int step, total;
        qreal share;
    };
    // 3 of 4 gives 0.75. A step beyond the total, 5 of 4, stays at 1.0 and a negative one at 0.0.
    // With a total of 0 the bar is full, which also keeps the division from being made.
    for (const Case &c : {Case{0, 4, 0.0}, Case{3, 4, 0.75}, Case{5, 4, 1.0}, Case{0, 0, 1.0}, Case{-1, 4, 0.0}})
        EXPECT_DOUBLE_EQ(ReconcileProgressBanner::share(c.step, c.total), c.share) << c.step << "/" << c.total;
}

TEST(ReconcileWords, BatchDetailLineAddsOnlyTheFiguresThatApply)
{
    // The flag picks the language: false gives Arabic, true gives English.
    const ReconcileWords arabic(false);
    // Each Arabic count is a left-to-right run of its own, the change's minus sign inside it.
    EXPECT_EQ(arabic.detailLine(12, 0, 12, 0, 0, 0),
              u"قبل: \u206612\u2069 • بعد: \u20660\u2069 • فرق: \u2066-12\u2069"_qs);
    // The figures are before, after, the drop, claimed, failed and deferred. The drop is passed as
    // a positive number and the line puts the minus in front, so 12 reads -12 and 0 reads -0. The
    // last three appear only when they are above zero, which is why the first line ends at the
    // change.
    EXPECT_EQ(arabic.detailLine(5, 5, 0, 3, 2, 2),
              u"قبل: \u20665\u2069 • بعد: \u20665\u2069 • فرق: \u2066-0\u2069 • ⚠ إدعاء: \u20663\u2069 • فشل: "
              u"\u20662\u2069 • مُؤجَّل: \u20662\u2069"_qs);
    EXPECT_EQ(arabic.failed(QString()), u"فشل: غير معروف"_qs);
    const ReconcileWords english(true);
    // English runs left to right already, so its figures have no isolating marks. Only the failed
    // count of 1 is added; the zero claims and deferrals stay out.
    EXPECT_EQ(english.detailLine(5, 4, 1, 0, 1, 0), u"Before: 5 • After: 4 • Change: -1 • Failed: 1"_qs);
}
