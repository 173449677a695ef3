/*
 * Runs the voucher list as a whole screen and compares the numbers its cards stand for. Chips and
 * the search field write to a filters service that belongs to the app scope, not to the screen;
 * the model then gives the matching rows, latest first. Because those reads can end after the
 * click returns, the helper shows() polls until the numbers agree. Further tests cover the layout
 * modes and their stored preference, opening a card, the add menu and the limit on pages held in
 * memory.
 */
#include "features/vouchers/ui/screens/voucher_list_screen.h"

#include "core/storage/preferences.h"
#include "features/vouchers/providers/voucher_list_filters.h"
#include "features/vouchers/providers/voucher_list_model.h"
#include "features/vouchers/ui/widgets/voucher_filter_chip.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text_controller.h"
#include "voucher_screen_fixture.h"

#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <chrono>

// The voucher list driven as a user does: its chips, its search, its view modes, its cards and
// its menu of new vouchers.

namespace {
using namespace std::chrono_literals;

struct VoucherListScreenTest : ::testing::Test
{
    VoucherScreenBooks books;

    // minute sets the order: the list runs from the latest to the earliest, so these four appear
    // as JV-0001, PV-0002, PV-0001, RV-0042.
    void seed()
    {
        books.add({.number = u"RV-0042"_qs, .type = u"RV"_qs, .status = u"approved"_qs, .minute = 1});
        books.add({.number = u"PV-0001"_qs, .type = u"PV"_qs, .status = u"approved"_qs, .minute = 2});
        books.add({.number = u"PV-0002"_qs, .type = u"PV"_qs, .status = u"draft"_qs, .minute = 3});
        books.add({.number = u"JV-0001"_qs, .type = u"JV"_qs, .status = u"draft"_qs, .minute = 4});
    }
    VoucherListScreen *screen() { return books.window.findChild<VoucherListScreen *>(); }
    // The service outlives any one list screen, so a test can set filters before open() and read
    // them after a click.
    VoucherListFilters &filters() { return books.scope.appScope().service<VoucherListFilters>(); }
    void open()
    {
        books.open(u"/vouchers"_qs);
        ASSERT_TRUE(waitUntil([&] { return screen() && screen()->view() != VoucherListScreen::View::loading; }));
        // Without a delay, typed keys reach the filter without a long wait. The setting is made on
        // this screen's search bar, so it has to be made again for a screen built later.
        screen()->searchBar()->setDebounce(0ms);
    }
    // The numbers the cards show, once every row has been read.
    QStringList shown()
    {
        QStringList out;
        VoucherListScreen *s = screen();
        if (s->view() != VoucherListScreen::View::rows)
            return out;
        VoucherListModel *model = s->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            // The row count is known before the rows are, so voucherAt can be null for a while;
            // the wait must come before the number is read.
            waitUntil([&] { return model->voucherAt(row) != nullptr; });
            out << model->voucherAt(row)->voucherNumber;
        }
        return out;
    }
    // Calls shown() afresh on each poll. An empty list would also match while the screen is still
    // loading, so tests that expect no cards look at view() instead.
    bool shows(const QStringList &numbers)
    {
        return waitUntil([&] { return shown() == numbers; });
    }
    void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }
};

// Type and status narrow together: PV leaves two cards, approved on top of it leaves PV-0001, and
// going back to all types leaves the two approved ones.
TEST_F(VoucherListScreenTest, TheChipsFilterByTypeAndStatus)
{
    seed();
    open();
    EXPECT_TRUE(shows({u"JV-0001"_qs, u"PV-0002"_qs, u"PV-0001"_qs, u"RV-0042"_qs}));
    EXPECT_TRUE(screen()->typeChip(u"all"_qs)->isSelected());

    tap(screen()->typeChip(u"PV"_qs));
    EXPECT_TRUE(shows({u"PV-0002"_qs, u"PV-0001"_qs}));
    tap(screen()->statusChip(u"approved"_qs));
    EXPECT_TRUE(shows({u"PV-0001"_qs}));
    EXPECT_TRUE(screen()->typeChip(u"PV"_qs)->isSelected());
    EXPECT_FALSE(screen()->typeChip(u"all"_qs)->isSelected());

    // "View All" of the type row keeps the status filter.
    tap(screen()->typeChip(u"all"_qs));
    EXPECT_TRUE(shows({u"PV-0001"_qs, u"RV-0042"_qs}));

    // A selected chip tapped again keeps its filter.
    tap(screen()->statusChip(u"draft"_qs));
    tap(screen()->statusChip(u"draft"_qs));
    EXPECT_TRUE(shows({u"JV-0001"_qs, u"PV-0002"_qs}));
    EXPECT_EQ(filters().status(), u"draft"_qs);

    // Nothing matching shows the empty state.
    tap(screen()->typeChip(u"CV"_qs));
    ASSERT_TRUE(waitUntil([&] { return screen()->view() == VoucherListScreen::View::empty; }));
}

TEST_F(VoucherListScreenTest, TheFiltersAndTheSearchOutliveTheScreen)
{
    seed();
    filters().setType(u"PV"_qs);
    filters().setSearch(u"0002"_qs);
    open();
    // The search kept from before shows in an open field, so what narrows the list is in view.
    EXPECT_TRUE(screen()->isSearchOpen());
    EXPECT_TRUE(screen()->searchBar()->isVisible());
    EXPECT_EQ(screen()->searchBar()->text(), u"0002"_qs);
    EXPECT_TRUE(screen()->typeChip(u"PV"_qs)->isSelected());
    EXPECT_TRUE(shows({u"PV-0002"_qs}));

    // Closing the search empties it and the chips alone narrow the list again.
    tap(screen()->searchToggle());
    EXPECT_FALSE(screen()->isSearchOpen());
    EXPECT_EQ(filters().search(), QString());
    EXPECT_TRUE(shows({u"PV-0002"_qs, u"PV-0001"_qs}));
}

TEST_F(VoucherListScreenTest, TypingSearchesTheNumberIgnoringCase)
{
    seed();
    open();
    EXPECT_FALSE(screen()->isSearchOpen());
    tap(screen()->searchToggle());
    ASSERT_TRUE(screen()->isSearchOpen());
    auto *input = screen()->searchBar()->findChild<QLineEdit *>();
    ASSERT_TRUE(input);
    // Matches RV-0042 alone, as the other seeded numbers start with PV or JV. The x typed later
    // makes it "rv-00x", which matches nothing.
    QTest::keyClicks(input, u"rv-00"_qs);
    EXPECT_TRUE(shows({u"RV-0042"_qs}));
    EXPECT_EQ(filters().search(), u"rv-00"_qs);
    QTest::keyClicks(input, u"x"_qs);
    EXPECT_TRUE(waitUntil([&] { return screen()->view() == VoucherListScreen::View::empty; }));
}

TEST_F(VoucherListScreenTest, TheListFollowsTheTable)
{
    open();
    EXPECT_EQ(screen()->view(), VoucherListScreen::View::empty);
    books.add({.number = u"RV-0001"_qs, .minute = 1});
    EXPECT_TRUE(shows({u"RV-0001"_qs}));
    const QString later = books.add({.number = u"RV-0002"_qs, .minute = 2});
    EXPECT_TRUE(shows({u"RV-0002"_qs, u"RV-0001"_qs}));
    // Raw SQL names the table it changed so that the open list reads again. Only the number
    // changes, so the card keeps its place.
    await(books.scope.database().rawExecute(u"UPDATE vouchers SET voucher_number = 'RV-0099' WHERE id = ?"_qs, {later},
                                            {u"vouchers"_qs}));
    EXPECT_TRUE(shows({u"RV-0099"_qs, u"RV-0001"_qs}));
}

TEST_F(VoucherListScreenTest, ViewModesLayOutTheCardsAndAreRemembered)
{
    seed();
    open();
    // Measured in the starting mode, which has one column, so it serves as the full width that the
    // grid modes divide.
    const int fullWidth = screen()->cellSize().width();
    struct Case
    {
        ListViewMode mode;
        int columns;
        double aspect; // width over height of a card; 0 for a row card
    } cases[] = {{ListViewMode::grid2, 2, 1.3},
                 {ListViewMode::grid3, 3, 1.05},
                 {ListViewMode::compact, 1, 0},
                 {ListViewMode::list, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(ListViewModeInfo::of(c.mode).storageKey);
        screen()->viewModeAction()->actionFor(c.mode)->trigger();
        VoucherScreenBooks::settle();
        const QSize cell = screen()->cellSize();
        EXPECT_NEAR(cell.width(), fullWidth / c.columns, 2);
        if (c.aspect > 0) {
            // A cell is 10 pixels larger than its card each way, so that is taken off before the
            // ratio. With a full width of 600, grid2 gives cells 300 wide and cards 290; at 1.3
            // the card is about 223 high and the cell 233.
            EXPECT_NEAR(double(cell.width() - 10) / (cell.height() - 10), c.aspect, 0.02);
        }
        // The first cards sit side by side in a grid, one above the other otherwise.
        const QRect first = screen()->listView()->visualRect(screen()->model()->index(0));
        const QRect second = screen()->listView()->visualRect(screen()->model()->index(1));
        EXPECT_EQ(first.top() == second.top(), c.columns > 1);
    }
    // The loop ends in list mode, so grid2 is chosen again to have something other than the
    // one-column start to remember.
    screen()->viewModeAction()->actionFor(ListViewMode::grid2)->trigger();
    EXPECT_EQ(books.scope.preferences().string(ListViewModeStore::prefsKey(u"vouchers"_qs)).value_or(QString()),
              u"grid2"_qs);
    // The next visit opens in the mode chosen.
    books.router->go(u"/accounts"_qs);
    books.router->go(u"/vouchers"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen() && screen()->view() == VoucherListScreen::View::rows; }));
    VoucherScreenBooks::settle();
    EXPECT_NEAR(screen()->cellSize().width(), fullWidth / 2, 2);
}

TEST_F(VoucherListScreenTest, ACardOpensItsVoucher)
{
    const QString id = books.add({.number = u"RV-0042"_qs});
    open();
    ASSERT_TRUE(shows({u"RV-0042"_qs}));
    QListView *view = screen()->listView();
    const QRect card = view->visualRect(screen()->model()->index(0));
    // visualRect is in viewport coordinates and item views get their mouse events there, so the
    // click goes to the viewport, not to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, card.center());
    EXPECT_TRUE(waitUntil([&] { return books.router->currentPath() == u"/vouchers/"_qs + id; }));
    EXPECT_TRUE(books.router->canPop());
}

TEST_F(VoucherListScreenTest, TheAddMenuOpensEachWayToMakeAVoucher)
{
    const struct
    {
        const char *entry;
        const char *path;
    } cases[] = {{"quick-receipt", "/vouchers/quick-receipt"},
                 {"quick-payment", "/vouchers/quick-payment"},
                 {"journal-entry", "/vouchers/new"}};
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        books.router->go(u"/vouchers"_qs);
        ASSERT_TRUE(waitUntil([&] { return screen() && screen()->isVisible(); }));
        tap(screen()->addButton());
        QPushButton *entry = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            entry = books.window.findChild<QPushButton *>(u"voucherMenu:"_qs + QString::fromLatin1(c.entry));
            return entry && entry->isVisible();
        }));
        tap(entry);
        EXPECT_TRUE(waitUntil([&] { return books.router->currentPath() == QString::fromLatin1(c.path); }));
        // The sheet may close later than the path changes, so it is waited for separately; a
        // leftover one could cover the add button on the next turn.
        EXPECT_TRUE(waitUntil([&] { return books.window.findChild<VSheet *>() == nullptr; }));
    }
}

TEST_F(VoucherListScreenTest, ALongListHoldsOnlyTheLastPagesRead)
{
    // One and a half times the rows that may be held at once. If a page were 50 rows and 4 were
    // kept, that would be 300 rows against 200 held. total is read inside a lambda that captures
    // nothing, so both factors have to stay compile-time constants.
    const int total = 3 * VoucherListModel::pageSize * VoucherListModel::keptPages / 2;
    await(books.scope.database().run([](SqlConnection &c) {
        c.transaction([&] {
            for (int i = 0; i < total; ++i) {
                // Each row is one second later than the one before, so i = 0 is the oldest and
                // lands on the last card, numbered RV-00000 by the padding to five digits.
                const DateTime at = DateTime::fromUnixSeconds(1'780'000'000 + i);
                VouchersCompanion row = VouchersCompanion::insert(VoucherScreenBooks::newId(),
                                                                  u"RV-%1"_qs.arg(i, 5, 10, QChar(u'0')), u"RV"_qs, at);
                row.createdAt = at;
                c.insert(row);
            }
        });
    }));
    open();
    VoucherListModel *model = screen()->model();
    ASSERT_EQ(model->rowCount(), total);
    QScrollBar *bar = screen()->listView()->verticalScrollBar();
    for (int step = 0; step <= 20; ++step) {
        // Multiplied before dividing, so step 20 lands exactly on the maximum. The stops on the
        // way give the model a chance to read pages in between, which puts the limit on held pages
        // to the test.
        bar->setValue(bar->maximum() * step / 20);
        VoucherScreenBooks::settle();
    }
    // The oldest voucher is the last card.
    ASSERT_TRUE(waitUntil([&] { return model->voucherAt(total - 1) != nullptr; }));
    EXPECT_EQ(model->voucherAt(total - 1)->voucherNumber, u"RV-00000"_qs);
    EXPECT_LE(model->heldPages(), VoucherListModel::keptPages);
}

} // namespace
