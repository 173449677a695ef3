/*
 * Drives the sales and purchase return lists against a real database, checking what they show and
 * where they navigate. Returns are written before a list is opened, so that its first read finds
 * them; `openList` then waits for that read to end. The chosen status is held per kind in
 * `ReturnListState`, which belongs to the app scope and not to the screen, and several checks
 * compare that state with the chips and the rows. Failure and outside changes are produced with
 * raw SQL on the table under the list.
 */
#include "features/returns/ui/screens/return_list_screen.h"

#include "features/returns/providers/return_list_model.h"
#include "features/returns/providers/return_list_state.h"
#include "features/returns/ui/screens/return_detail_screen.h"
#include "features/vouchers/ui/widgets/voucher_filter_chip.h"
#include "return_screen_fixture.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>

// The two return lists: the status chips, the list's states, and where a card and the add
// button lead.

namespace {

// Adds to the order fixture what these tests share: opening a list that has finished loading, and
// reaching the filter state. The inherited constructors let a test pass the interface language.
struct ReturnListShop : OrderScreenShop
{
    using OrderScreenShop::OrderScreenShop;

    ReturnListScreen *openList(ReturnKind kind)
    {
        open(kind == ReturnKind::sales ? u"/returns/sales"_qs : u"/returns/purchase"_qs);
        ReturnListScreen *list = visible<ReturnListScreen>();
        // The outcome of the wait is not returned. Without a visible list screen the result is
        // null, which is why callers assert on it first; with one, the view may be rows, empty or
        // error.
        waitUntil([&] { return list && list->view() != ReturnListScreen::View::loading; });
        return list;
    }
    ReturnListState &state() { return scope.appScope().service<ReturnListState>(); }
};

// Reads the numbers in row order, so a comparison checks sorting as well as content. Records are
// dereferenced unchecked, so call it once the rows have loaded.
QStringList numbersOn(const ReturnListScreen &list)
{
    QStringList numbers;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        numbers << list.model()->recordAt(row)->returnNumber;
    return numbers;
}

// Collects every selected chip instead of stopping at the first, so two chips selected at once
// would fail a comparison with a single key.
QStringList selectedChips(const ReturnListScreen &list)
{
    QStringList selected;
    for (const QString &key : {u"all"_qs, u"draft"_qs, u"approved"_qs, u"reversed"_qs})
        if (list.statusChip(key)->isSelected())
            selected << key;
    return selected;
}

TEST(ReturnListScreen, theChipsSetTheFilterOfTheirKindAndTheFilterOutlivesTheScreen)
{
    ReturnListShop shop;
    // The days rise with the numbers, and the list is expected newest first: 00003, 00002, 00001.
    // The two drafts sit around a reversed return, so filtering has to drop a row from the middle.
    writeReturn(shop.scope, ReturnKind::sales, {.number = u"SR-2026-00001"_qs, .status = u"draft"_qs, .day = 1});
    writeReturn(shop.scope, ReturnKind::sales, {.number = u"SR-2026-00002"_qs, .status = u"reversed"_qs, .day = 2});
    writeReturn(shop.scope, ReturnKind::sales, {.number = u"SR-2026-00003"_qs, .status = u"draft"_qs, .day = 3});
    ReturnListScreen *list = shop.openList(ReturnKind::sales);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title()->text(), u"Sales Returns"_qs);
    // With no filter stored, the "all" chip is the selected one.
    EXPECT_EQ(selectedChips(*list), QStringList{u"all"_qs});
    EXPECT_EQ(list->statusChip(u"all"_qs)->text(), u"View All"_qs);
    EXPECT_EQ(numbersOn(*list), (QStringList{u"SR-2026-00003"_qs, u"SR-2026-00002"_qs, u"SR-2026-00001"_qs}));

    shop.tap(list->statusChip(u"draft"_qs));
    EXPECT_EQ(shop.state().statusFilter(ReturnKind::sales), std::optional<QString>(u"draft"_qs));
    // The filters are separate: choosing drafts for sales must leave purchases unfiltered.
    EXPECT_FALSE(shop.state().statusFilter(ReturnKind::purchase));
    EXPECT_EQ(selectedChips(*list), QStringList{u"draft"_qs});
    ASSERT_TRUE(waitUntil([&] { return list->view() == ReturnListScreen::View::rows; }));
    EXPECT_EQ(numbersOn(*list), (QStringList{u"SR-2026-00003"_qs, u"SR-2026-00001"_qs}));

    // The chosen chip tapped again reads nothing again.
    shop.tap(list->statusChip(u"draft"_qs));
    // Checked at once, without a wait, so that a repeated read showing the loading view would be
    // caught here.
    EXPECT_EQ(list->view(), ReturnListScreen::View::rows);
    EXPECT_EQ(selectedChips(*list), QStringList{u"draft"_qs});

    shop.tap(list->statusChip(u"approved"_qs));
    // Waits for loading to end rather than for the empty view, so a wrong result fails in the next
    // check and not by running out of time.
    ASSERT_TRUE(waitUntil([&] { return list->view() != ReturnListScreen::View::loading; }));
    EXPECT_EQ(list->view(), ReturnListScreen::View::empty);
    EXPECT_EQ(list->emptyState()->title(), u"No sales returns found"_qs);

    // Leaving and coming back keeps the choice.
    shop.open(u"/returns/purchase"_qs);
    // The purchase list was visited in between, so the approved filter can come back only from the
    // shared state.
    ReturnListScreen *reopened = shop.openList(ReturnKind::sales);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(selectedChips(*reopened), QStringList{u"approved"_qs});
    EXPECT_EQ(reopened->view(), ReturnListScreen::View::empty);

    shop.tap(reopened->statusChip(u"all"_qs));
    // "All" is stored as the absence of a filter, not as a status named "all".
    EXPECT_FALSE(shop.state().statusFilter(ReturnKind::sales));
    ASSERT_TRUE(waitUntil([&] { return reopened->view() == ReturnListScreen::View::rows; }));
    EXPECT_EQ(reopened->model()->rowCount(), 3);
}

// One kind and language with the title and empty text expected for them.
struct EmptyCase
{
    ReturnKind kind;
    QString language;
    QString title;
    QString empty;
};

TEST(ReturnListScreen, eachKindSaysInItsOwnWordsThatThereIsNothing)
{
    const EmptyCase cases[] = {
        {ReturnKind::sales, u"en"_qs, u"Sales Returns"_qs, u"No sales returns found"_qs},
        {ReturnKind::purchase, u"en"_qs, u"Purchase Returns"_qs, u"No purchase returns found"_qs},
        {ReturnKind::sales, u"ar"_qs, u"مرتجعات المبيعات"_qs, u"لا توجد مرتجعات مبيعات"_qs},
        {ReturnKind::purchase, u"ar"_qs, u"مرتجعات المشتريات"_qs, u"لا توجد مرتجعات مشتريات"_qs},
    };
    for (const EmptyCase &c : cases) {
        SCOPED_TRACE(c.empty.toStdString());
        // The language is given when the shop is built, so each case gets a shop and database
        // content of its own.
        ReturnListShop shop(c.language);
        // The other kind's returns are not this list's.
        writeReturn(shop.scope, c.kind == ReturnKind::sales ? ReturnKind::purchase : ReturnKind::sales, {});
        ReturnListScreen *list = shop.openList(c.kind);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->title()->text(), c.title);
        EXPECT_EQ(list->view(), ReturnListScreen::View::empty);
        EXPECT_TRUE(list->emptyState()->isVisible());
        EXPECT_EQ(list->emptyState()->title(), c.empty);
        // The empty state offers no button of its own.
        EXPECT_FALSE(list->emptyState()->actionButton());
    }
}

TEST(ReturnListScreen, aCardOpensItsReturnAndTheAddButtonTheFormOfTheKind)
{
    ReturnListShop shop;
    writeReturn(shop.scope, ReturnKind::purchase, {.number = u"PR-2026-00001"_qs, .day = 1});
    // The later day puts this return in row 0, so the tap on the first card must lead to this id
    // and not to the one written first.
    const QString newest = writeReturn(shop.scope, ReturnKind::purchase, {.number = u"PR-2026-00002"_qs, .day = 2});
    ReturnListScreen *list = shop.openList(ReturnKind::purchase);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->view(), ReturnListScreen::View::rows);
    QListView *cards = list->listView();
    const QRect first = cards->visualRect(list->model()->index(0));
    ASSERT_TRUE(first.isValid());
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, first.center());
    shop.settle();
    // The path carries the id that `writeReturn` gave back, not the printed return number.
    EXPECT_EQ(shop.router->currentPath(), u"/returns/purchase/"_qs + newest);
    auto *detail = shop.visible<ReturnDetailScreen>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->kind(), ReturnKind::purchase);

    // Popping goes back to the list, and the same `list` pointer is used again: the screen has to
    // stay alive under the detail screen.
    shop.router->pop();
    shop.settle();
    shop.tap(list->addButton());
    shop.settle();
    EXPECT_EQ(shop.router->currentPath(), u"/returns/purchase/create"_qs);
    EXPECT_FALSE(shop.router->currentState()->extra.isValid()) << "the form opens with no document";
}

TEST(ReturnListScreen, aFailedReadOffersRetryAndAPullReadsAgainKeepingTheFilter)
{
    ReturnListShop shop(u"ar"_qs);
    writeReturn(shop.scope, ReturnKind::sales, {.number = u"SR-2026-00001"_qs, .status = u"approved"_qs});
    writeReturn(shop.scope, ReturnKind::sales, {.number = u"SR-2026-00002"_qs, .status = u"draft"_qs});
    // Set before the list is opened, so the failing first read, the retry and the later refresh
    // all run under the same filter.
    shop.state().setStatusFilter(ReturnKind::sales, u"approved"_qs);
    // Renaming the table makes the list's query fail while keeping the rows, so that renaming it
    // back lets the retry succeed with the same data.
    await(shop.scope.database().rawExecute(u"ALTER TABLE sales_returns RENAME TO sales_returns_away"_qs));
    ReturnListScreen *list = shop.openList(ReturnKind::sales);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->view(), ReturnListScreen::View::error);
    EXPECT_FALSE(list->errorText()->text().isEmpty());
    EXPECT_EQ(list->retryButton()->label(), u"إعادة المحاولة"_qs);

    await(shop.scope.database().rawExecute(u"ALTER TABLE sales_returns_away RENAME TO sales_returns"_qs));
    shop.tap(list->retryButton());
    ASSERT_TRUE(waitUntil([&] { return list->view() == ReturnListScreen::View::rows; }));
    // One of the two returns is a draft, so a single number shows that the retry still applied the
    // filter.
    EXPECT_EQ(numbersOn(*list), QStringList{u"SR-2026-00001"_qs});

    // A write the list cannot see without being told: the pull reads it.
    await(shop.scope.database().rawExecute(u"UPDATE sales_returns SET status = 'approved'"_qs));
    list->refresh();
    // The view was already showing rows before the refresh, so waiting for that view could end too
    // early. The count going from 1 to 2 proves the new read.
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 2; }));
    EXPECT_EQ(shop.state().statusFilter(ReturnKind::sales), std::optional<QString>(u"approved"_qs));
    EXPECT_EQ(selectedChips(*list), QStringList{u"approved"_qs});
}

} // namespace
