/*
 * Checks the sync log page from the merging of its two sources up to what its widgets show and do.
 * The first test calls SyncLogModel's functions on hand-built entries. The others feed the queue
 * table or the activity log, open the real screen in a window and wait for its state to settle.
 * Button presses are judged twice, by the snack bar the user sees and by what the database holds
 * afterwards. Queue rows are dated back from one fixed time that the screen also gets as its
 * clock, so a text such as "1m ago" comes out the same on every run.
 */
#include "features/settings/ui/screens/sync_log_screen.h"

#include "app/app_look_guard.h"
#include "core/l10n/app_localizations.h"
#include "core/sync/debug/sync_activity_notifier.h"
#include "core/sync/sync_engine.h"
#include "core/theme/app_theme.h"
#include "features/settings/providers/sync_log_model.h"
#include "features/settings/ui/widgets/sync_item_tile.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_list_states.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include "sync_queue_table.h"

#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// The sync log as a shop's staff meet it: what went out lately, what failed and why, and the
// buttons that send failed changes again or put them away. The engine is paused, so nothing
// leaves the device while the test looks.

namespace {

// Both ends of an age hang on this value: the helpers subtract secondsAgo from it and open()
// passes it to the screen as the present. Changing only one of the two would shift every expected
// age text.
const DateTime kNow = DateTime::fromUnixSeconds(1'773'400'000);

// An entry without an error keeps errorMessage as nullopt, not as an empty text. A larger
// secondsAgo means an older entry.
SyncLogEntry activity(const char *entity, const char *operation, const char *direction, const char *status,
                      qint64 secondsAgo, std::optional<QString> error = std::nullopt)
{
    SyncLogEntry entry;
    entry.entityType = QString::fromLatin1(entity);
    entry.operation = QString::fromLatin1(operation);
    entry.direction = QString::fromLatin1(direction);
    entry.status = QString::fromLatin1(status);
    entry.timestamp = kNow.addSecs(-secondsAgo);
    entry.errorMessage = std::move(error);
    return entry;
}

// For calls to the model only, nothing here reaches the database. The id comes from the entity,
// "order" giving "order-1", so two rows of one entity share an id and differ by status and time.
SyncQueueData queueRow(const char *entity, const char *status, qint64 secondsAgo)
{
    SyncQueueData row;
    row.entityType = QString::fromLatin1(entity);
    row.entityId = QString::fromLatin1(entity) + u"-1"_qs;
    row.operation = u"create"_qs;
    row.status = QString::fromLatin1(status);
    row.createdAt = kNow.addSecs(-secondsAgo);
    return row;
}

// Flattens each entry to a text such as "contact:failed", so content and order are compared in one
// step and a mismatch prints readably.
QStringList titles(const QList<SyncLogEntry> &entries)
{
    QStringList out;
    for (const SyncLogEntry &e : entries)
        out << e.entityType + u':' + e.status;
    return out;
}

// Sorted by age the survivors are contact (20 s), voucher (30 s), order (40 s) and order (50 s).
// The two newest items are missing on purpose: the product pull at 10 s completed without news,
// and the brand row at 5 s failed and so belongs to the other list.
TEST(SyncLogModel, recentMergesTheLogAndTheQueueNewestFirstAndLeavesOutQuietPullsAndFailedRows)
{
    const QList<SyncLogEntry> log = {
        activity("product", "pull", "pull", "completed", 10),
        activity("contact", "pull", "pull", "failed", 20, u"timeout"_qs),
        activity("order", "create", "push", "completed", 40),
    };
    // These ages fall between those of the log, 30 after 20 and 50 after 40, so putting one source
    // behind the other without sorting would give a different order.
    const std::vector<SyncQueueData> rows = {queueRow("voucher", "pending", 30), queueRow("brand", "failed", 5),
                                             queueRow("order", "completed", 50)};
    EXPECT_EQ(titles(SyncLogModel::recent(log, rows)),
              (QStringList{u"contact:failed"_qs, u"voucher:pending"_qs, u"order:completed"_qs, u"order:completed"_qs}));
    EXPECT_EQ(titles(SyncLogModel::failed(rows)), QStringList{u"brand:failed"_qs})
        << "the failed list is the queue's alone";
    EXPECT_TRUE(SyncLogModel::recent({activity("product", "pull", "pull", "completed", 1)}, {}).isEmpty());

    // Entry i is i seconds old, so the list already runs from newest to oldest. Of the 250, ages 0
    // to 199 stay and the 50 oldest are dropped, which the first and last timestamps confirm.
    QList<SyncLogEntry> many;
    for (int i = 0; i < 250; ++i)
        many.append(activity("order", "create", "push", "completed", i));
    const QList<SyncLogEntry> shown = SyncLogModel::recent(many, {});
    ASSERT_EQ(shown.size(), 200);
    EXPECT_EQ(shown.front().timestamp, kNow);
    EXPECT_EQ(shown.back().timestamp, kNow.addSecs(-199));
}

struct SyncLogScreenTest : ::testing::Test
{
    // English is the active locale for each test. The tests that open the window right to left
    // expect Arabic texts without setting another locale.
    SyncLogScreenTest()
    {
        AppLocalizations::setActive(u"en"_qs);
        scope.appScope().syncEngine().pause();
    }
    // The screen has to go first, while the scope it was built on is still there. Deleting it also
    // takes it out of its parent window, so the window does not delete it again. The members then
    // go in reverse order, the window before the scope.
    ~SyncLogScreenTest() override
    {
        delete screen;
        scope.appScope().syncEngine().resume();
    }

    // May be called again within one test: the old screen is deleted and a new one built, so
    // widget pointers taken from the earlier screen are dead afterwards. The direction is set
    // before the screen is created, so the screen is built under it.
    void open(Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        delete screen;
        window.setLayoutDirection(direction);
        // A layout constructed with a widget installs itself there and belongs to it, so the
        // pointer need not be kept. Qt refuses a second layout on the same widget, hence the check
        // for repeated calls.
        if (!window.layout())
            new QVBoxLayout(&window);
        // Without margins the screen becomes exactly as wide as the window, which the button width
        // test waits for.
        window.layout()->setContentsMargins(0, 0, 0, 0);
        screen = new SyncLogScreen(scope.appScope(), &window, [] { return kNow; });
        window.layout()->addWidget(screen);
        window.resize(900, 1000);
        window.show();
    }

    // Writes straight to the table, so a row can start in a state such as failed with three
    // retries without a real sync attempt. The operation is fixed to create, which is why the
    // expected titles read "Create Order" and the like.
    void enqueue(const char *entity, const char *id, const char *status, qint64 secondsAgo, int retries = 0,
                 std::optional<QString> error = std::nullopt)
    {
        // The last argument names the changed table and so announces the change; a screen already
        // open then reads the queue again.
        await(scope.database().rawExecute(
            u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, status, "
            "retry_count, error_message, created_at) VALUES (?, ?, 'create', '{}', '/x', 'POST', ?, ?, ?, ?)"_qs,
            {QString::fromLatin1(entity), QString::fromLatin1(id), QString::fromLatin1(status), qint64(retries),
             error ? SqlValue(*error) : SqlValue(), kNow.addSecs(-secondsAgo).toUnixSeconds()},
            {u"sync_queue"_qs}));
    }
    // Reads the first column of the first row, so it also serves to fetch a single number such as
    // retry_count. No row gives -1, which cannot be mistaken for a count of zero. The column must
    // hold an integer, or std::get throws.
    int count(const char *sql)
    {
        const SqlRows rows = await(scope.database().rawSelect(QString::fromLatin1(sql)));
        return rows.empty() ? -1 : int(std::get<qint64>(rows.front().at(0)));
    }
    // Keeps the order of the grid, so index 0 is the first card shown. Views that are not sync
    // tiles are passed over.
    QList<SyncItemTile *> tiles(AdaptiveItemGrid *grid)
    {
        QList<SyncItemTile *> out;
        for (QWidget *view : grid->itemViews())
            if (auto *tile = qobject_cast<SyncItemTile *>(view))
                out.append(tile);
        return out;
    }
    QString textOf(QWidget *tile, const char *name)
    {
        auto *text = tile->findChild<VText *>(QString::fromLatin1(name));
        return text ? text->text() : QString(u"<none>"_qs);
    }
    // Gives an empty text while no snack bar is up, so it can be polled before one appears.
    QString snack() { return VSnackBar::shown(&window) ? VSnackBar::shown(&window)->text() : QString(); }

    TestScope scope;
    QWidget window;
    SyncLogScreen *screen = nullptr;
};

TEST_F(SyncLogScreenTest, theFailedTabExplainsEachFailureAndCountsThemInItsPill)
{
    // Two failed rows and one pending: the pill must say 2, not 3. The ages are picked to round
    // down, 90 seconds to one minute and 25 hours to one day.
    enqueue("order", "o-1", "failed", 90, 3, u"HTTP 422 {\"message\":\"Total does not match\"}"_qs);
    enqueue("product", "p-1", "failed", 25 * 3600, 0, u"Connection refused"_qs);
    enqueue("voucher", "v-1", "pending", 30);
    open();
    ASSERT_TRUE(waitUntil([&] { return screen->failedStates()->view() == VListStates::View::rows; }));
    EXPECT_TRUE(screen->failedPill()->isVisible() || screen->failedPill()->isVisibleTo(screen->tabBar()));
    EXPECT_EQ(screen->failedPill()->label(), u"2"_qs);
    EXPECT_EQ(screen->tabBar()->tabText(SyncLogScreen::failedTabIndex), u"Failed"_qs);

    screen->tabBar()->setCurrentIndex(SyncLogScreen::failedTabIndex);
    // An assertion rather than an expectation, because the lines below index the list and must not
    // run when the tiles are not there.
    ASSERT_TRUE(waitUntil([&] { return tiles(screen->failedGrid()).size() == 2; }));
    SyncItemTile *order = tiles(screen->failedGrid())[0];
    EXPECT_EQ(textOf(order, "syncItemTitle"), u"Create Order"_qs);
    EXPECT_EQ(textOf(order, "syncItemTime"), u"1m ago"_qs);
    // From the stored status and JSON body only the message field reaches the user, behind a
    // heading for the kind of error.
    EXPECT_EQ(textOf(order, "syncItemError"), u"Validation error: Total does not match"_qs);
    EXPECT_EQ(textOf(order, "syncItemRetries"), u"Retries: 3/10"_qs);
    EXPECT_EQ(order->findChild<VStatusBadge *>(u"syncItemStatus"_qs)->label(), u"Failed"_qs);
    ASSERT_TRUE(order->retryButton());
    SyncItemTile *product = tiles(screen->failedGrid())[1];
    EXPECT_EQ(textOf(product, "syncItemTime"), u"1d ago"_qs);
    EXPECT_EQ(textOf(product, "syncItemRetries"), u"<none>"_qs) << "no retries yet, no line";

    // The recent tab holds the pending row, never a failed one, and offers no retry.
    ASSERT_TRUE(waitUntil([&] { return tiles(screen->recentGrid()).size() == 1; }));
    EXPECT_EQ(textOf(tiles(screen->recentGrid())[0], "syncItemTitle"), u"Create Voucher"_qs);
    EXPECT_FALSE(tiles(screen->recentGrid())[0]->retryButton());
}

TEST_F(SyncLogScreenTest, theRecentTabFollowsTheActivityLogAndShowsAFailedPullButNoQuietOne)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return screen->recentStates()->view() == VListStates::View::empty; }));
    EXPECT_EQ(screen->recentStates()->emptyState()->title(), u"No sync activity"_qs);
    // isVisibleTo asks whether the pill itself is hidden below the tab bar, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(screen->failedPill()->isVisibleTo(screen->tabBar()));

    scope.appScope().syncActivity().logPull(u"product"_qs, 0);
    EXPECT_EQ(screen->recentStates()->view(), VListStates::View::empty) << "a quiet pull is not shown";
    SyncLogEntry pullFailed = activity("contact", "pull", "pull", "failed", 0, u"Server said 500"_qs);
    // The real time replaces the one from kNow. As the screen's clock stands at kNow, the age of
    // this entry is no fixed number and the test checks no time text.
    pullFailed.timestamp = DateTime::now();
    scope.appScope().syncActivity().add(pullFailed);
    // One tile also settles the product pull above: had it been listed, there would be two.
    ASSERT_TRUE(waitUntil([&] { return tiles(screen->recentGrid()).size() == 1; }));
    SyncItemTile *tile = tiles(screen->recentGrid())[0];
    EXPECT_EQ(textOf(tile, "syncItemTitle"), u"Sync Contact"_qs);
    EXPECT_EQ(textOf(tile, "syncItemError"), u"Server error — will retry"_qs);
    EXPECT_TRUE(tile->findChild<QWidget *>(u"syncItemPull"_qs));
}

TEST_F(SyncLogScreenTest, retryAllSendsEveryFailedChangeAgainAndSaysHowMany)
{
    enqueue("order", "o-1", "failed", 60, 4, u"HTTP 503"_qs);
    // Ten retries is the full count in the "3/10" style line, so this row shows that Retry All
    // takes up even a change that has used all its attempts.
    enqueue("order", "o-2", "failed", 70, 10, u"HTTP 503"_qs);
    open();
    screen->tabBar()->setCurrentIndex(SyncLogScreen::failedTabIndex);
    ASSERT_TRUE(waitUntil([&] { return screen->retryAllButton()->isVisibleTo(screen); }));
    screen->retryAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return snack() == u"Retry All: 2"; })) << s(snack());
    // One count checks three effects at once: each row is pending again, its retry counter is back
    // at 0 and its old error is gone. A row missing any of them would bring the result below 2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue WHERE status = 'pending' AND retry_count = 0 AND "
                    "error_message IS NULL"),
              2);
    ASSERT_TRUE(waitUntil([&] { return screen->failedStates()->view() == VListStates::View::empty; }));
    EXPECT_EQ(screen->failedStates()->emptyState()->title(), u"All synced!"_qs);
    EXPECT_FALSE(screen->failedPill()->isVisibleTo(screen->tabBar()));
    EXPECT_FALSE(screen->retryAllButton()->isVisibleTo(screen));
}

TEST_F(SyncLogScreenTest, archiveAllAsksFirstThenMovesTheFailedChangesToTheArchive)
{
    enqueue("order", "o-1", "failed", 60, 1, u"HTTP 404"_qs);
    enqueue("brand", "b-1", "failed", 60, 1, u"HTTP 404"_qs);
    enqueue("voucher", "v-1", "pending", 60);
    open(Qt::RightToLeft);
    screen->tabBar()->setCurrentIndex(SyncLogScreen::failedTabIndex);
    ASSERT_TRUE(waitUntil([&] { return screen->archiveAllButton()->isVisibleTo(screen); }));
    EXPECT_EQ(screen->archiveAllButton()->label(), u"أرشفة الكل"_qs);

    screen->archiveAllButton()->click();
    auto *dialog = window.findChild<VConfirmDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), u"أرشفة الكل"_qs);
    EXPECT_EQ(dialog->message(), u"سيتم أرشفة جميع العناصر الفاشلة. يمكنك مراجعتها لاحقاً."_qs);
    dialog->cancel();
    // The old dialog must be gone before the next is opened, and its pointer is not used after
    // this point.
    EXPECT_TRUE(waitUntil([&] { return !window.findChild<VConfirmDialog *>(); }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_archive"), 0) << "cancelled: nothing moves";

    // The second round asks the screen for the dialog directly and gets it as the result, so no
    // search through the window is needed.
    dialog = screen->confirmArchiveAll();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->confirmButton()->label(), u"أرشفة"_qs);
    dialog->confirm();
    ASSERT_TRUE(waitUntil([&] { return snack() == u"أرشفة: 2"; })) << s(snack());
    // Three rows were queued; the two failed ones move and the pending voucher stays, which leaves
    // 2 in the archive and 1 in the queue.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_archive"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue"), 1) << "the pending change stays queued";
    ASSERT_TRUE(waitUntil([&] { return screen->failedStates()->view() == VListStates::View::empty; }));
    EXPECT_EQ(screen->failedStates()->emptyState()->title(), u"الكل متزامن!"_qs);
}

// Neither label is ever cut, in either language, at the widths the page is shown at, under the
// application's own theme and fonts: the two buttons share the row equally while both labels
// stand whole so, and one stands over the other otherwise (the Arabic "Retry All" is longer).
TEST_F(SyncLogScreenTest, bothFailedTabButtonsStandWholeAndEqualAtEveryWidth)
{
    AppLookGuard look;
    // Widgets can exist only under a QApplication, so the running application object is one and
    // the static cast holds.
    AppTheme::apply(*static_cast<QApplication *>(QCoreApplication::instance()), Brightness::Light);
    enqueue("order", "o-1", "failed", 60, 1, u"HTTP 503"_qs);
    struct Case
    {
        Qt::LayoutDirection direction;
        int width;
        bool sideBySide;
    };
    // Width 400 appears for both languages because the answer differs: the English labels still
    // fit beside each other there, the Arabic ones do not. English stacks only in the 240 case.
    for (const Case &c :
         {Case{Qt::RightToLeft, 1280, true}, Case{Qt::RightToLeft, 400, false}, Case{Qt::LeftToRight, 1280, true},
          Case{Qt::LeftToRight, 400, true}, Case{Qt::LeftToRight, 240, false}}) {
        SCOPED_TRACE(testing::Message() << (c.direction == Qt::RightToLeft ? "Arabic " : "English ") << c.width);
        open(c.direction);
        // Has to follow open(), which sets the window to 900 wide each time.
        window.resize(c.width, 900);
        screen->tabBar()->setCurrentIndex(SyncLogScreen::failedTabIndex);
        VButton *retry = screen->retryAllButton();
        VButton *archive = screen->archiveAllButton();
        ASSERT_TRUE(waitUntil([&] { return retry->isVisible() && screen->width() == c.width; }));
        // Layout work is posted as events and one round can post more, so two rounds run before
        // positions and widths are measured.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        for (VButton *button : {retry, archive})
            EXPECT_GE(button->width(), button->sizeHint().width()) << s(button->label());
        EXPECT_EQ(retry->width(), archive->width()) << s(retry->label()) << " " << retry->sizeHint().width() << ", "
                                                    << s(archive->label()) << " " << archive->sizeHint().width();
        // Equal y means the buttons share a row; different y means one stands over the other.
        EXPECT_EQ(retry->y() == archive->y(), c.sideBySide);
        EXPECT_LE(std::max(retry->geometry().right(), archive->geometry().right()), screen->width());
    }
}

TEST_F(SyncLogScreenTest, aCardsRetrySendsItsOwnChangeAgainAndSaysSyncingEvenWhenNothingIsLeft)
{
    enqueue("order", "o-1", "failed", 60, 2, u"HTTP 409"_qs);
    enqueue("order", "o-2", "failed", 70, 2, u"HTTP 409"_qs);
    open(Qt::RightToLeft);
    ASSERT_TRUE(waitUntil([&] { return tiles(screen->failedGrid()).size() == 2; }));
    // The first card is o-1, being 60 seconds old against 70 for o-2. Its age reads as one minute.
    SyncItemTile *first = tiles(screen->failedGrid())[0];
    EXPECT_EQ(textOf(first, "syncItemTitle"), u"إنشاء طلب"_qs);
    EXPECT_EQ(textOf(first, "syncItemError"), u"تعارض — سيتم سحب الأحدث والمحاولة مجدداً"_qs);
    EXPECT_EQ(textOf(first, "syncItemRetries"), u"المحاولات: 2/10"_qs);
    EXPECT_EQ(textOf(first, "syncItemTime"), u"منذ 1 دقيقة"_qs);
    ASSERT_TRUE(first->retryButton());
    EXPECT_EQ(first->retryButton()->label(), u"إعادة المحاولة"_qs);

    first->retryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return snack() == u"جاري المزامنة..."; })) << s(snack());
    // The two counts together show that only the clicked card's change was reset while its
    // neighbour stayed failed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue WHERE entity_id = 'o-1' AND status = 'pending'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue WHERE entity_id = 'o-2' AND status = 'failed'"), 1);
    ASSERT_TRUE(waitUntil([&] { return tiles(screen->failedGrid()).size() == 1; }));

    // A card drawn before its change was retried elsewhere (the change not announced, so the card
    // stays as drawn): nothing is left to reset, and the user is told all the same.
    SyncItemTile *second = tiles(screen->failedGrid())[0];
    await(scope.database().rawExecute(u"UPDATE sync_queue SET status = 'pending' WHERE entity_id = 'o-2'"_qs));
    // The snack bar from the first retry has the same text as the one expected next. Left up, it
    // would satisfy the wait below before the second click had any effect.
    VSnackBar::clear(&window);
    ASSERT_TRUE(second->retryButton());
    second->retryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), u"جاري المزامنة..."_qs);
    // A reset would have set the counter to 0, so the untouched 2 proves that a row no longer
    // failed is left alone.
    EXPECT_EQ(count("SELECT retry_count FROM sync_queue WHERE entity_id = 'o-2'"), 2) << "nothing was reset";
}

TEST_F(SyncLogScreenTest, aQueueThatCannotBeReadShowsItsErrorInBothTabsUntilItIsReadAgain)
{
    enqueue("order", "o-1", "failed", 60, 1, u"HTTP 500"_qs);
    open();
    ASSERT_TRUE(waitUntil([&] { return screen->failedStates()->view() == VListStates::View::rows; }));
    // With the table renamed, any read of the queue fails. Naming sync_queue as changed makes the
    // open screen read again and meet that failure.
    await(scope.database().rawExecute(u"ALTER TABLE sync_queue RENAME TO sync_queue_away"_qs, {}, {u"sync_queue"_qs}));
    ASSERT_TRUE(waitUntil([&] { return screen->failedStates()->view() == VListStates::View::error; }));
    EXPECT_EQ(screen->recentStates()->view(), VListStates::View::error);
    EXPECT_TRUE(screen->failedStates()->errorText()->text().contains(u"sync_queue"_qs))
        << s(screen->failedStates()->errorText()->text());
    EXPECT_FALSE(screen->failedPill()->isVisibleTo(screen->tabBar())) << "no number while the queue is unknown";
    EXPECT_FALSE(screen->retryAllButton()->isVisibleTo(screen));

    // This rename is not announced, so the screen learns of it only through reload().
    await(scope.database().rawExecute(u"ALTER TABLE sync_queue_away RENAME TO sync_queue"_qs));
    screen->reload();
    ASSERT_TRUE(waitUntil([&] { return screen->failedStates()->view() == VListStates::View::rows; }));
    // The one row in the queue is failed, and failed rows are kept out of the recent list, so that
    // tab is empty rather than in error.
    EXPECT_EQ(screen->recentStates()->view(), VListStates::View::empty);
}

} // namespace
