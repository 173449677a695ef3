/*
 * Drives the voucher detail page in a full window: a voucher is added, its page is opened through
 * the router, buttons are clicked, and then the screen, the stored row, the toasts and the
 * router's stack are compared. The fixture looks widgets up by object name within the visible
 * detail screen each time, because navigation and reloads can replace pages and controls. Actions
 * pass a confirm dialog and finish later, so tests wait on a condition and then compare. Tests
 * that need the server swap in server-backed books before adding a voucher.
 */
#include "features/vouchers/ui/screens/voucher_detail_screen.h"

#include "features/vouchers/ui/screens/voucher_list_screen.h"
#include "features/vouchers/ui/widgets/voucher_action_buttons.h"
#include "features/vouchers/ui/widgets/voucher_badges.h"
#include "features/vouchers/ui/widgets/voucher_reversal_link_banner.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_text.h"
#include "voucher_screen_fixture.h"

#include <QTest>

// The voucher detail: what it shows, and approving, reversing and deleting from it after the
// question, on a real database and, where the server is told, the loopback server.

namespace {

// books sits behind a pointer so that a test can swap the whole set of window, router and
// database, either for one with a server or for a fresh one on each turn of a loop.
struct VoucherDetailScreenTest : ::testing::Test
{
    std::unique_ptr<VoucherScreenBooks> books = std::make_unique<VoucherScreenBooks>();

    // Replaces everything, so ids and widget pointers from the former books are of no use
    // afterwards; call it before adding vouchers.
    void withServer() { books = std::make_unique<VoucherScreenBooks>(true); }
    // Returns the visible detail screen, or null when none is on display. A page covered by
    // another can still be a child of the window, hence the visibility check. Ask again after
    // navigation rather than keep the pointer.
    VoucherDetailScreen *screen()
    {
        VoucherDetailScreen *found = nullptr;
        for (auto *s : books->window.findChildren<VoucherDetailScreen *>())
            if (s->isVisible())
                found = s;
        return found;
    }
    // Any view but loading will do, so an unknown id, which ends in the missing view, also counts
    // as shown. Gives false when the wait runs out.
    bool shown()
    {
        return waitUntil([&] { return screen() && screen()->view() != VoucherDetailScreen::View::loading; });
    }
    void open(const QString &id)
    {
        books->open(u"/vouchers/"_qs + id);
        ASSERT_TRUE(shown());
    }
    // Null stands both for no visible screen and for no child of that name; tests also use it to
    // prove that a widget is absent.
    template <class T> T *find(const QString &name) { return screen() ? screen()->findChild<T *>(name) : nullptr; }
    // Returns "(none)" for a widget that does not exist, so it can't be mistaken for one with
    // empty text and a failure prints something readable.
    QString textOf(const QString &name)
    {
        auto *t = find<VText>(name);
        return t ? t->text() : u"(none)"_qs;
    }
    VButton *button(const char *name) { return find<VButton>(QString::fromLatin1(name)); }
    void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }
};

// Widgets of a line carry its index from 0 in their name, so voucherLineMemo:1 belongs to the
// second line. The voucher added here has two lines, which gives the count in the card's title,
// and is a draft, so Approve is offered.
TEST_F(VoucherDetailScreenTest, ShowsTheHeaderLinesAndTotals)
{
    const QString id =
        books->add({.number = u"JV-0007"_qs, .type = u"JV"_qs, .description = u"Reversal of RV-0001"_qs});
    open(id);
    EXPECT_EQ(textOf(u"voucherDetailNumber"_qs), u"JV-0007"_qs);
    EXPECT_EQ(textOf(u"voucherDetailDescription"_qs), u"Reversal of RV-0001"_qs);
    EXPECT_EQ(find<VoucherTypeBadge>(u"voucherDetailTypeBadge"_qs)->label(), u"Journal"_qs);
    EXPECT_EQ(find<VCard>(u"voucherDetailLinesCard"_qs)->title(), u"Voucher Items (2)"_qs);
    EXPECT_EQ(textOf(u"voucherLineAccount:0"_qs), u"Cash"_qs);
    EXPECT_EQ(textOf(u"voucherLineMemo:0"_qs), u"Receivable settled"_qs);
    // A line without a memo has only its first row; an amount of 0 reads "-".
    EXPECT_EQ(find<VText>(u"voucherLineMemo:1"_qs), nullptr);
    EXPECT_EQ(textOf(u"voucherLineDebit:1"_qs), u"-"_qs);
    EXPECT_NE(button("voucherApproveButton"), nullptr);
}

// A voucher the server sent with its lines' account ids alone names each line by its account.
TEST_F(VoucherDetailScreenTest, ALineWithoutANameOfItsOwnShowsItsAccountsName)
{
    const QString id = books->add({});
    const QString arabicOnly = books->addAccount(u"4100"_qs, u""_qs, 0);
    await(books->scope.database().rawExecute(u"UPDATE accounts SET name_ar = 'المبيعات' WHERE id = ?"_qs, {arabicOnly},
                                             {u"accounts"_qs}));
    await(books->scope.database().rawExecute(u"UPDATE voucher_items SET account_name = '' WHERE voucher_id = ?"_qs,
                                             {id}, {u"voucher_items"_qs}));
    await(books->scope.database().rawExecute(
        u"UPDATE voucher_items SET account_id = ? WHERE voucher_id = ? AND account_id = ?"_qs,
        {arabicOnly, id, books->customer}, {u"voucher_items"_qs}));
    open(id);
    EXPECT_EQ(textOf(u"voucherLineAccount:0"_qs), u"Cash"_qs);
    EXPECT_EQ(textOf(u"voucherLineAccount:1"_qs), u"المبيعات"_qs);
}

// Opened from a link (a contact's statement) over another page, or alone after a save, the
// detail has a way back.
TEST_F(VoucherDetailScreenTest, TheBackButtonLeadsToWhatItWasOpenedOverOrElseToTheList)
{
    const QString id = books->add({});
    books->open(u"/contacts"_qs);
    (void)books->router->push(u"/vouchers/"_qs + id);
    // push laid the voucher over /contacts, so back pops to it. The go further down leaves the
    // voucher as the only page, and back then has to open the list itself. Both results are read
    // from stackPaths right after the click, without a wait.
    ASSERT_TRUE(shown());
    auto *back = find<QWidget>(u"voucherDetailBack"_qs);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isVisibleTo(&books->window));
    tap(back);
    EXPECT_EQ(books->router->stackPaths(), QStringList{u"/contacts"_qs});

    books->router->go(u"/vouchers/"_qs + id);
    ASSERT_TRUE(shown());
    back = find<QWidget>(u"voucherDetailBack"_qs);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isVisibleTo(&books->window));
    tap(back);
    EXPECT_EQ(books->router->stackPaths(), QStringList{u"/vouchers"_qs});
}

// The totals count as balanced within a tolerance: a gap of 0.005 is still green, while 100
// against 100.01 is red. As doubles, 100.01 - 100 comes out slightly above 0.01, so the second row
// doesn't tell whether a gap of exactly 0.01 would pass.
TEST_F(VoucherDetailScreenTest, TheTotalsAreGreenOnlyWhenTheyBalance)
{
    struct Case
    {
        double debit, credit;
        bool balanced;
    } cases[] = {{100, 100.005, true}, {100, 100.01, false}, {100, 90, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.credit);
        books = std::make_unique<VoucherScreenBooks>();
        const QString id = books->add({.description = std::nullopt, .debit = c.debit, .credit = c.credit});
        open(id);
        EXPECT_EQ(find<VText>(u"voucherDetailDescription"_qs), nullptr);
        const QColor color = find<VText>(u"voucherTotalCredit"_qs)->resolvedStyle().color;
        EXPECT_EQ(color, c.balanced ? QColor(0x22, 0xC5, 0x5E) : QColor(0xEF, 0x44, 0x44));
    }
}

// The page opens all the same and ends in the missing view. actions() is null there rather than
// hidden, so code that uses it must test it first.
TEST_F(VoucherDetailScreenTest, AnUnknownIdShowsNoVoucherAndNoActions)
{
    open(u"nothing"_qs);
    EXPECT_EQ(screen()->view(), VoucherDetailScreen::View::missing);
    EXPECT_EQ(find<VEmptyState>(u"voucherDetailEmpty"_qs)->title(), u"No vouchers found"_qs);
    EXPECT_EQ(screen()->actions(), nullptr);
}

TEST_F(VoucherDetailScreenTest, ACancelledQuestionChangesNothing)
{
    const QString id = books->add({});
    open(id);
    tap(button("voucherApproveButton"));
    ASSERT_TRUE(waitUntil([&] { return books->dialog() != nullptr; }));
    EXPECT_EQ(books->dialog()->title(), u"Approve Voucher"_qs);
    EXPECT_EQ(books->dialog()->message(),
              u"Are you sure you want to approve this voucher? This will update account balances."_qs);
    ASSERT_TRUE(books->answer(false));
    // A busy flag raised before the question and not lowered on cancel would show here.
    EXPECT_FALSE(screen()->isBusy());
    EXPECT_EQ(books->voucher(id)->status, u"draft"_qs);
    EXPECT_TRUE(button("voucherApproveButton")->isEnabled());
    EXPECT_TRUE(books->toasts().isEmpty());
}

TEST_F(VoucherDetailScreenTest, ApprovingIsBusyThenReloadsAsApproved)
{
    withServer();
    const QString id = books->addOnServer({});
    // The server takes a moment to accept, so the busy state can be seen.
    ScriptedReply slow = ScriptedReply::json(u"/api/v1/vouchers/"_qs + *books->voucher(id)->serverId + u"/approve"_qs,
                                             200, {{"success", true}});
    slow.delayMs = 300;
    // The reply has to be in place before the click, and its path uses the serverId the row got
    // from addOnServer, not the local id.
    books->server->server().script(slow);
    open(id);
    tap(button("voucherApproveButton"));
    ASSERT_TRUE(waitUntil([&] { return books->dialog() != nullptr; }));
    tap(books->dialog()->confirmButton());
    // Busy from the answer until the approval is done: both buttons disabled, a spinner in
    // Approve.
    ASSERT_TRUE(waitUntil([&] { return screen()->isBusy(); }));
    EXPECT_FALSE(button("voucherApproveButton")->isEnabled());
    EXPECT_FALSE(button("voucherDeleteButton")->isEnabled());
    EXPECT_TRUE(button("voucherApproveButton")->property("spinner").toBool());

    // The page follows the row, which is approved as soon as it is written, before the server
    // has answered: the approval is done when the screen is no longer busy.
    ASSERT_TRUE(waitUntil([&] { return !screen()->isBusy() && button("voucherReverseButton") != nullptr; }));
    // The draft's controls go once the reload's deferred deletions have run.
    VoucherScreenBooks::settle();
    EXPECT_FALSE(screen()->isBusy());
    EXPECT_EQ(books->voucher(id)->status, u"approved"_qs);
    // Says more than the status does: the row reads approved from the local write on, before the
    // server has answered.
    EXPECT_TRUE(books->voucher(id)->synced);
    EXPECT_EQ(find<VoucherStatusBadge>(u"voucherDetailStatusBadge"_qs)->label(), u"Approved"_qs);
    EXPECT_EQ(button("voucherApproveButton"), nullptr);
    EXPECT_TRUE(books->toasts().contains(u"Voucher approved successfully"_qs));
}

// The same refusal is tried on approving a draft and on reversing an approved voucher. The message
// holds <b> tags and must reach the toast character for character. However far the action got
// before the 422, the stored status must end where it began.
TEST_F(VoucherDetailScreenTest, TheServersRefusalIsShownUnchanged)
{
    const struct
    {
        const char *status;
        const char *endpoint;
        const char *button;
    } cases[] = {{"draft", "/approve", "voucherApproveButton"}, {"approved", "/reverse", "voucherReverseButton"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.endpoint);
        withServer();
        const QString id = books->addOnServer({.status = QString::fromLatin1(c.status)});
        books->script(u"/vouchers/"_qs + *books->voucher(id)->serverId + QString::fromLatin1(c.endpoint), 422,
                      {{"message", "Period <b>closed</b>: 2026"}});
        open(id);
        tap(button(c.button));
        ASSERT_TRUE(books->answer(true));
        // The toast and the end of busy need not come in a fixed order, so the wait asks for both.
        ASSERT_TRUE(waitUntil([&] { return !books->toasts().isEmpty() && !screen()->isBusy(); }));
        EXPECT_EQ(books->toasts(), QStringList{u"Period <b>closed</b>: 2026"_qs});
        EXPECT_EQ(books->voucher(id)->status, QString::fromLatin1(c.status));
        // The screen is not read again and its buttons are live once more.
        EXPECT_EQ(screen()->shown()->voucher.status, QString::fromLatin1(c.status));
        EXPECT_TRUE(button(c.button)->isEnabled());
    }
}

TEST_F(VoucherDetailScreenTest, ReversingReloadsAsReversedWithItsBanner)
{
    const QString id = books->add({.status = u"approved"_qs});
    open(id);
    tap(button("voucherReverseButton"));
    ASSERT_TRUE(waitUntil([&] { return books->dialog() != nullptr; }));
    EXPECT_EQ(books->dialog()->confirmButton()->color(), QColor(0xF5, 0x9E, 0x0B));
    ASSERT_TRUE(books->answer(true));
    VoucherReversalLinkBanner *banner = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again on each poll, since the reload can replace the banner; the pointer used
        // below is the one from the last poll.
        banner = find<VoucherReversalLinkBanner>(u"voucherReversalLinkBanner"_qs);
        return banner && !banner->text().isEmpty();
    }));
    EXPECT_EQ(banner->mode(), VoucherReversalLinkBanner::Mode::reversedBy);
    // The reversing voucher gets its number during the action, so only the prefix is compared.
    EXPECT_TRUE(banner->text().startsWith(u"Reversed by RV-"_qs));
    // The actions widget still exists for a reversed voucher but is hidden, unlike for an unknown
    // id, where it is null.
    EXPECT_FALSE(screen()->actions()->isVisibleTo(screen()));
    EXPECT_EQ(find<VoucherStatusBadge>(u"voucherDetailStatusBadge"_qs)->label(), u"Reversed"_qs);
    // The stored status row still names what is stored.
    EXPECT_EQ(find<VoucherStatusBadge>(u"voucherDetailStoredStatus"_qs)->label(), u"Cancelled"_qs);
    EXPECT_TRUE(books->toasts().contains(u"Voucher reversed successfully"_qs));
}

TEST_F(VoucherDetailScreenTest, ShowsWhatTheRowsHoldAfterAWriteMadeElsewhere)
{
    const QString id = books->add({.number = u"1"_qs, .status = u"approved"_qs});
    open(id);
    EXPECT_EQ(textOf(u"voucherDetailNumber"_qs), u"1"_qs);

    // The server's number written back, and a line renamed, while the detail stays open.
    await(books->scope.database().transaction([id](SqlConnection &c) {
        // Only voucherNumber is set, so the update is about that one column. It names no tables,
        // unlike the raw SQL below, which lists voucher_items so that the open screen learns of
        // the change.
        VouchersCompanion numbered;
        numbered.voucherNumber = u"JV-000146"_qs;
        c.update(numbered, u"id = ?"_qs, {id});
    }));
    EXPECT_TRUE(waitUntil([&] { return textOf(u"voucherDetailNumber"_qs) == u"JV-000146"_qs; }))
        << textOf(u"voucherDetailNumber"_qs).toStdString();
    await(books->scope.database().rawExecute(u"UPDATE voucher_items SET account_name = 'Till' WHERE voucher_id = ? "
                                             "AND account_name = 'Cash'"_qs,
                                             {id}, {u"voucher_items"_qs}));
    EXPECT_TRUE(waitUntil([&] { return textOf(u"voucherLineAccount:0"_qs) == u"Till"_qs; }))
        << textOf(u"voucherLineAccount:0"_qs).toStdString();
}

TEST_F(VoucherDetailScreenTest, AnOnlineReversalNamesTheReversingVoucherByItsRowsNumber)
{
    withServer();
    const QString id = books->addOnServer({.number = u"RV-0042"_qs, .status = u"approved"_qs});
    open(id);
    tap(button("voucherReverseButton"));
    ASSERT_TRUE(waitUntil([&] { return books->dialog() != nullptr; }));
    ASSERT_TRUE(books->answer(true));
    VoucherReversalLinkBanner *banner = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        banner = find<VoucherReversalLinkBanner>(u"voucherReversalLinkBanner"_qs);
        return banner && !banner->text().isEmpty();
    }));
    const std::optional<Voucher> reversed = books->voucher(id);
    ASSERT_TRUE(reversed && reversed->reversedByVoucherId);
    // The reversal is found by reverse_of_id, which holds the local id, because
    // reversedByVoucherId may hold the server's id for it. The expected text is then built from
    // that row's number instead of a literal.
    const std::vector<Voucher> reversal = await(books->scope.database().run(
        [id](SqlConnection &c) { return c.select<VouchersTable>(u"reverse_of_id = ?"_qs, {id}); }));
    ASSERT_EQ(reversal.size(), 1u);
    // The server names the reversal by its own id; the banner still finds the row.
    EXPECT_EQ(banner->text(), u"Reversed by "_qs + reversal.front().voucherNumber)
        << "linked as " << reversed->reversedByVoucherId->toStdString();
    EXPECT_TRUE(banner->isLinked());
}

TEST_F(VoucherDetailScreenTest, ARefusedActionLeavesTheScreenAsItWas)
{
    const QString id = books->add({});
    open(id);
    // Approved behind the screen's back, by a write that announces no table: the screen still
    // offers Delete, and the refusal says why.
    await(books->scope.database().rawExecute(u"UPDATE vouchers SET status = 'approved' WHERE id = ?"_qs, {id}));
    tap(button("voucherDeleteButton"));
    ASSERT_TRUE(books->answer(true));
    ASSERT_TRUE(waitUntil([&] { return !books->toasts().isEmpty() && !screen()->isBusy(); }));
    EXPECT_EQ(books->toasts(), QStringList{u"Only draft vouchers can be deleted"_qs});
    // A refusal brings no reload, so the outdated Delete button is still there and live again; the
    // count shows that the row survived.
    EXPECT_TRUE(button("voucherDeleteButton")->isEnabled());
    EXPECT_EQ(books->voucherCount(), 1);
}

TEST_F(VoucherDetailScreenTest, DeletingReturnsToTheList)
{
    const QString id = books->add({});
    books->add({.number = u"RV-0050"_qs, .minute = 5});
    books->open(u"/vouchers"_qs);
    ASSERT_TRUE(waitUntil([&] { return books->router->currentPath() == u"/vouchers"_qs; }));
    (void)books->router->push(u"/vouchers/"_qs + id);
    ASSERT_TRUE(shown());
    ASSERT_TRUE(books->router->canPop());
    tap(button("voucherDeleteButton"));
    ASSERT_TRUE(books->answer(true));
    EXPECT_TRUE(waitUntil([&] { return books->router->currentPath() == u"/vouchers"_qs; }));
    // Tells a pop from a push: pushing the list over the deleted voucher would give the same path
    // but leave something to pop.
    EXPECT_FALSE(books->router->canPop());
    EXPECT_FALSE(books->voucher(id));
    EXPECT_TRUE(books->toasts().contains(u"Voucher deleted successfully"_qs));
}

// Opened where nothing is below it, the screen of a deleted voucher goes to the list rather
// than keep the deleted voucher on screen with buttons that act on nothing.
TEST_F(VoucherDetailScreenTest, DeletingWhereNothingIsBelowGoesToTheList)
{
    const QString id = books->add({});
    open(id);
    // Checks the premise: with a page beneath, this would only repeat the case above.
    ASSERT_FALSE(books->router->canPop());
    tap(button("voucherDeleteButton"));
    ASSERT_TRUE(books->answer(true));
    EXPECT_TRUE(waitUntil([&] { return books->router->currentPath() == u"/vouchers"_qs; }));
    // The path can change before the page is built, so the list widget is waited for separately
    // before the detail screen is expected to be gone.
    EXPECT_TRUE(waitUntil([&] { return books->window.findChild<VoucherListScreen *>() != nullptr; }));
    EXPECT_EQ(screen(), nullptr);
    EXPECT_FALSE(books->voucher(id));
}

} // namespace
