/*
 * Drives the sheet that repairs an unsent order, and the button that opens it, through real mouse
 * clicks against a test database. The usual path is to write a sale, optionally mark it as
 * refused, open the sheet on that row, tap a tile, and wait for the sheet to close and leave a
 * snack bar on the window. The tests then compare the message and its colour with what the repair
 * left in the orders table and in the sync queue. The row must be in its final state before the
 * sheet is opened, because the sheet is handed the order as read at that moment.
 */
#include "features/orders/ui/widgets/order_sync_actions_sheet.h"

#include "catalogue_writes.h"
#include "core/theme/app_theme.h"
#include "features/orders/data/order_rows.h"
#include "features/orders/data/order_sync_actions.h"
#include "features/orders/ui/widgets/order_sync_actions_button.h"
#include "features/orders/ui/widgets/order_tones.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_snack_bar.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

// The repair sheet of an order the server does not hold, used as a cashier would: what it says
// about the order, and what each repair leaves behind and tells.

namespace {

// Each test gets its own signed-in scope, one product in stock and a shown window. The window is
// the parent of sheets, dialogs and snack bars alike, which is why the helpers search it and not
// the sheet.
struct OrderSyncActionsSheetTest : ::testing::Test
{
    OrderSyncActionsSheetTest()
    {
        signInOffline(scope);
        OrderRows::addProduct(db(), product, 5, u"77"_qs);
        window.setPalette(AppTheme::of(Brightness::Light).palette());
        window.resize(400, 760);
        window.show();
    }
    ~OrderSyncActionsSheetTest() override { VSnackBar::clear(&window); }

    AppDatabase &db() { return scope.database(); }
    // Writes an order for two of the shared product and returns its id; every call adds another
    // order.
    QString sale() { return OrderRows::addOrder(db(), {{product, 2}}); }
    // Makes the order look refused. Without a reason the reason column becomes null while
    // rejected_at is still set, so the order counts as refused with nothing to quote.
    void mark(const QString &id, const std::optional<QString> &reason)
    {
        await(db().rawExecute(u"UPDATE orders SET rejected_at = ?, rejection_reason = ? WHERE id = ?"_qs,
                              {qint64(1765900000000), reason ? SqlValue(*reason) : SqlValue(), id}));
    }
    OrderSyncActionsSheet *open(const QString &id)
    {
        // The order is dereferenced unchecked, so the id has to be that of a stored order. Waiting
        // for isLoaded() matters because the tests read texts and tap tiles straight afterwards.
        OrderSyncActionsSheet *sheet = OrderSyncActionsSheet::open(&window, scope.appScope(), *OrderRows::order(db(), id));
        EXPECT_TRUE(waitUntil([&] { return sheet->isLoaded(); }));
        return sheet;
    }
    OrderSyncActionsSheet *shownSheet() { return window.findChild<OrderSyncActionsSheet *>(); }
    // Waits for the sheet to close and gives the message it left, if any.
    std::optional<std::pair<QString, QColor>> outcome()
    {
        // The bar is looked up after the sheet has gone, since the message is expected on the
        // window once the sheet is closed.
        EXPECT_TRUE(waitUntil([&] { return !shownSheet(); }));
        const VSnackBar *bar = VSnackBar::shown(&window);
        if (!bar)
            return std::nullopt;
        return std::pair{bar->text(), bar->fill()};
    }
    VConfirmDialog *dialog()
    {
        // On a timeout this stays null and the expectation fails without ending the test, so
        // callers check the pointer before using it.
        VConfirmDialog *found = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (found = window.findChild<VConfirmDialog *>()) != nullptr; }));
        return found;
    }
    int orderCount() { return int(await(db().rawSelect(u"SELECT COUNT(*) AS n FROM orders"_qs)).front().integer(u"n")); }

    TestScope scope;
    QWidget window;
    const QString product = OrderRows::newId();
};

// One state of an order and what the sheet has to show for it. The heading and the banner are
// separate expectations because they follow different facts: the refusal itself, and the reason
// stored with it.
struct StateCase
{
    const char *name;
    bool rejected;
    std::optional<QString> reason;
    QString heading;
    QString bannerTitle;
    QString bannerBody;
    QColor bannerColor;
    // Just the opening words are compared; the rest of the subtitle is left free.
    QString recreateSubtitleStart;
    bool repairsOffered;
};

TEST_F(OrderSyncActionsSheetTest, TheSheetSaysWhyTheOrderIsNotOnTheServer)
{
    const QString copy = OrderRows::newId();
    const QString local = u"لم تُرفَع إلى السيرفر بعد. اضغط «إعادة المزامنة» لمحاولة الرفع الآن."_qs;
    // The third case separates the two facts: refused without a reason keeps the refusal heading
    // and the refusal subtitle, yet shows the same banner as an order that was not sent. The
    // fourth stores the superseded prefix followed by the copy's id, and the banner has to show
    // that id without the prefix.
    const StateCase cases[] = {
        {"never sent", false, std::nullopt, u"الفاتورة لم تُرفَع"_qs, u"الفاتورة محفوظة محلياً فقط"_qs, local,
         OrderTones::notSent, u"خيار أخير"_qs, true},
        {"refused with a reason", true, u"HTTP 422: The selected cart.0.id is invalid."_qs, u"السيرفر رفض الحفظ"_qs,
         u"سبب الرفض من السيرفر"_qs, u"HTTP 422: The selected cart.0.id is invalid."_qs, OrderTones::refused,
         u"يبدو أن"_qs, true},
        {"refused without a reason", true, std::nullopt, u"السيرفر رفض الحفظ"_qs, u"الفاتورة محفوظة محلياً فقط"_qs,
         local, OrderTones::notSent, u"يبدو أن"_qs, true},
        // The copy is the sale to send now: sending the old one too would sell it twice.
        {"replaced by a copy", true, OrderSyncActions::supersededPrefix + copy, u"السيرفر رفض الحفظ"_qs,
         u"تم استبدال هذه الفاتورة"_qs, u"نسخة جديدة أُنشئت محلياً بالمعرّف: "_qs + copy, OrderTones::replaced,
         u"يبدو أن"_qs, false},
    };
    for (const StateCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = sale();
        if (c.rejected)
            mark(id, c.reason);
        OrderSyncActionsSheet *sheet = open(id);
        EXPECT_EQ(sheet->isRejected(), c.rejected);
        EXPECT_EQ(sheet->headingText(), c.heading);
        EXPECT_EQ(sheet->bannerTitle(), c.bannerTitle);
        EXPECT_EQ(sheet->bannerBody(), c.bannerBody);
        EXPECT_EQ(sheet->bannerForeground(), c.bannerColor);
        EXPECT_TRUE(sheet->recreateSubtitle().startsWith(c.recreateSubtitleStart));
        EXPECT_EQ(sheet->retryTile()->isEnabled(), c.repairsOffered);
        EXPECT_EQ(sheet->recreateTile()->isEnabled(), c.repairsOffered);
        // Disabled tiles are tapped all the same, to show that nothing starts behind them. Events
        // are processed first so that a dialog opened with a delay would be seen.
        if (!c.repairsOffered) {
            QTest::mouseClick(sheet->recreateTile(), Qt::LeftButton);
            QTest::mouseClick(sheet->retryTile(), Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_EQ(window.findChild<VConfirmDialog *>(), nullptr);
            EXPECT_FALSE(sheet->isBusy());
        }
        // The sheet has to be gone before the next case, since shownSheet() looks for any sheet in
        // the window and a leftover one would be mistaken for the new one.
        VSheet::closeHolding(sheet);
        ASSERT_TRUE(waitUntil([&] { return !shownSheet(); }));
    }
    // Opening and closing the sheet, and tapping its disabled tiles, must not queue anything in
    // any of the four cases.
    EXPECT_TRUE(queuedChanges(scope).empty());
}

// A successful retry has three traces: the message, one queued change for the same order id, and a
// cleared rejected_at. The order is marked as refused first so that the clearing can be seen.
TEST_F(OrderSyncActionsSheetTest, ARetryQueuesTheSaleAgainClosesTheSheetAndSaysSo)
{
    const QString id = sale();
    mark(id, u"HTTP 500"_qs);
    OrderSyncActionsSheet *sheet = open(id);

    QTest::mouseClick(sheet->retryTile(), Qt::LeftButton);
    // Busy at once: neither tile nor a second tap starts another repair.
    EXPECT_TRUE(sheet->isBusy());
    EXPECT_FALSE(sheet->retryTile()->isEnabled());
    EXPECT_FALSE(sheet->recreateTile()->isEnabled());
    EXPECT_TRUE(sheet->busyBar()->isVisibleTo(sheet));
    // Tapped again during the repair. Had either tap counted, there would be a second queue entry
    // or a confirmation dialog, and both are ruled out below.
    QTest::mouseClick(sheet->retryTile(), Qt::LeftButton);
    QTest::mouseClick(sheet->recreateTile(), Qt::LeftButton);

    const auto told = outcome();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->first, u"تمت إعادة الإرسال — انتظر المزامنة"_qs);
    EXPECT_EQ(told->second, OrderTones::retried);
    EXPECT_EQ(window.findChild<VConfirmDialog *>(), nullptr);
    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.front().entityId, id);
    EXPECT_EQ(queued.front().endpoint, u"/pos/place/order"_qs);
    EXPECT_TRUE(isNull(await(db().rawSelect(u"SELECT rejected_at FROM orders WHERE id = ?"_qs, {id}))
                           .front()
                           .value(u"rejected_at")));
}

// A repair that fails says so in red with the reason, instead of closing as if it had worked.
TEST_F(OrderSyncActionsSheetTest, AFailedRetrySaysWhatStoppedIt)
{
    const QString id = sale();
    // Set up before the tap so that the retry's own queue insert is the one that fails. Its text,
    // "queue refused", has to come through in the message after the fixed prefix.
    refuseQueueInserts(scope);
    OrderSyncActionsSheet *sheet = open(id);
    QTest::mouseClick(sheet->retryTile(), Qt::LeftButton);

    const auto told = outcome();
    ASSERT_TRUE(told);
    EXPECT_TRUE(told->first.startsWith(u"فشلت العملية: "_qs)) << told->first.toStdString();
    EXPECT_TRUE(told->first.contains(u"queue refused"_qs)) << told->first.toStdString();
    EXPECT_EQ(told->second, OrderTones::refused);
    EXPECT_TRUE(queuedChanges(scope).empty());
}

// Recreating leaves two orders: the old one, whose reason now names its replacement, and the copy,
// which is the one queued. The question has to be confirmed before any of this begins.
TEST_F(OrderSyncActionsSheetTest, ARecreateAsksFirstThenReplacesTheOrderByACopy)
{
    const QString id = sale();
    mark(id, u"HTTP 422: duplicate"_qs);
    OrderSyncActionsSheet *sheet = open(id);

    QTest::mouseClick(sheet->recreateTile(), Qt::LeftButton);
    VConfirmDialog *question = dialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), u"إعادة الإنشاء"_qs);
    EXPECT_TRUE(question->message().contains(u"\"مستبدلة\""_qs));
    EXPECT_EQ(question->confirmButton()->label(), u"إنشاء نسخة جديدة"_qs);
    EXPECT_EQ(question->cancelButton()->label(), u"إلغاء"_qs);
    // While the question is open no repair is running, so cancelling has nothing to undo.
    EXPECT_FALSE(sheet->isBusy());
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);

    const auto told = outcome();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->first, u"تم إنشاء نسخة جديدة ودفعها — انتظر المزامنة"_qs);
    EXPECT_EQ(told->second, OrderTones::retried);
    EXPECT_EQ(orderCount(), 2);
    const QString reason =
        await(db().rawSelect(u"SELECT rejection_reason FROM orders WHERE id = ?"_qs, {id})).front().text(u"rejection_reason");
    EXPECT_TRUE(reason.startsWith(OrderSyncActions::supersededPrefix));
    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    // The reason is the prefix followed by the copy's id, so cutting off the prefix's length gives
    // the id that must be in the queue. This ties the old order to the very copy being sent.
    EXPECT_EQ(queued.front().entityId, reason.mid(OrderSyncActions::supersededPrefix.size()));
}

TEST_F(OrderSyncActionsSheetTest, CancellingTheRecreateQuestionLeavesTheSheetOpenAndIdle)
{
    const QString id = sale();
    OrderSyncActionsSheet *sheet = open(id);
    QTest::mouseClick(sheet->recreateTile(), Qt::LeftButton);
    VConfirmDialog *question = dialog();
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
    // Waits for the dialog to go before looking at the sheet, which must be the same object as
    // before and ready for another tap.
    ASSERT_TRUE(waitUntil([&] { return !window.findChild<VConfirmDialog *>(); }));

    EXPECT_EQ(shownSheet(), sheet);
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_TRUE(sheet->retryTile()->isEnabled());
    EXPECT_TRUE(sheet->recreateTile()->isEnabled());
    EXPECT_EQ(orderCount(), 1);
    EXPECT_TRUE(queuedChanges(scope).empty());
}

// Dismissed while the repair runs: the repair goes on to its end, only its message is dropped.
TEST_F(OrderSyncActionsSheetTest, ASheetDismissedDuringARepairLosesOnlyTheMessage)
{
    const QString id = sale();
    OrderSyncActionsSheet *sheet = open(id);
    QTest::mouseClick(sheet->retryTile(), Qt::LeftButton);
    VSheet::closeHolding(sheet);

    // Both conditions are needed: the sheet can close before the repair has written its queue
    // entry, and the entry shows that the repair did not stop with the sheet.
    ASSERT_TRUE(waitUntil([&] { return !shownSheet() && queuedChanges(scope).size() == 1; }));
    // Gives a late message the chance to appear; checking at once could pass merely because it had
    // not been shown yet.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(VSnackBar::shown(&window), nullptr);
}

// These outcomes are checked by calling the text and colour functions directly, with no sheet
// open. A failure without a reason still gets a full sentence in place of an empty ending.
TEST_F(OrderSyncActionsSheetTest, AFailureWithoutAReasonSaysTheReasonIsUnknown)
{
    EXPECT_EQ(OrderSyncActionsSheet::resultText({OrderSyncActionOutcome::failed, std::nullopt, std::nullopt}, false),
              u"فشلت العملية: سبب غير معروف"_qs);
    EXPECT_EQ(OrderSyncActionsSheet::resultText({OrderSyncActionOutcome::alreadySynced, {}, {}}, true),
              u"الفاتورة متزامنة مسبقاً"_qs);
    EXPECT_EQ(OrderSyncActionsSheet::resultColor(OrderSyncActionOutcome::notFound), OrderTones::notSent);
}

struct ButtonCase
{
    const char *name;
    bool synced;
    std::optional<QString> serverId;
    std::optional<QString> customerId;
    // False when the order is synced with a server id, or when its customer id starts with
    // "refund:" as in the last case.
    bool shown;
};

// Shown for anything the server does not hold, a synced order without a server id included; a
// tap opens the sheet, whose retry then goes ahead.
TEST_F(OrderSyncActionsSheetTest, TheButtonShowsForAnOrderTheServerDoesNotHoldAndOpensTheSheet)
{
    const ButtonCase cases[] = {
        {"unsent", false, std::nullopt, std::nullopt, true},
        {"synced without a server id", true, std::nullopt, std::nullopt, true},
        {"on the server", true, u"900"_qs, std::nullopt, false},
        {"a refund", false, std::nullopt, u"refund:x"_qs, false},
    };
    for (const ButtonCase &c : cases) {
        SCOPED_TRACE(c.name);
        Order order = *OrderRows::order(db(), sale());
        // Changed on the copy in memory, not in the table, so each case differs in just these
        // fields while the stored sale stays as it was written.
        order.synced = c.synced;
        order.serverId = c.serverId;
        order.customerId = c.customerId;
        auto *button = new OrderSyncActionsButton(scope.appScope(), order, &window);
        button->move(20, 20);
        // isVisibleTo() asks whether the button is hidden relative to the window, so it answers
        // without show() being called here.
        EXPECT_EQ(button->isVisibleTo(&window), c.shown);
        EXPECT_EQ(button->label(), u"إعادة المزامنة"_qs);
        EXPECT_EQ(button->look().foreground, OrderTones::notSent);
        EXPECT_EQ(button->look().border, AppColors::withOpacity(OrderTones::notSent, 0.4));
        if (c.shown) {
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return shownSheet() && shownSheet()->isLoaded(); }));
            VSheet::closeHolding(shownSheet());
            ASSERT_TRUE(waitUntil([&] { return !shownSheet(); }));
        }
        // Removed before the next case, because every button is placed at the same spot in the
        // same window.
        delete button;
    }
}

// The synced flag alone is not proof that the server has the order. With synced set to 1 and no
// server id, a retry must queue the sale and give the resent message, not the one for an order
// that is already synced.
TEST_F(OrderSyncActionsSheetTest, ASyncedOrderWithoutAServerIdIsRetriedNotReportedAsSynced)
{
    const QString id = sale();
    await(db().rawExecute(u"UPDATE orders SET synced = 1 WHERE id = ?"_qs, {id}));
    QTest::mouseClick(open(id)->retryTile(), Qt::LeftButton);
    const auto told = outcome();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->first, u"تمت إعادة الإرسال — انتظر المزامنة"_qs);
    EXPECT_EQ(queuedChanges(scope).size(), 1u);
}

} // namespace
