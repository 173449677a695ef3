/*
 * Drives the detail screen inside a running shop with a database. A test writes a return, opens
 * its route, waits until the view has left loading and then reads the widgets. Actions go from the
 * tapped button through a question to a database write, after which the stored status, the badge,
 * the button and the snack bar are compared. Since loading and writing are asynchronous, results
 * are waited for before they are read, and some tests block the database worker to look at an
 * action halfway.
 */
#include "features/returns/ui/screens/return_detail_screen.h"

#include "core/theme/app_theme.h"
#include "core/theme/return_status_colors.h"
#include "core/utils/formatters.h"
#include "features/returns/data/return_repository.h"
#include "features/returns/providers/return_list_model.h"
#include "features/returns/ui/screens/return_list_screen.h"
#include "features/returns/ui/widgets/return_info_row.h"
#include "features/returns/ui/widgets/return_status_badge.h"
#include "features/returns/ui/widgets/return_total_card.h"
#include "return_screen_fixture.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_text.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <semaphore>

// The detail of one return: what it shows for each status, and the approve and reverse actions
// through their questions.

namespace {

// The helpers look the screen up again at each call instead of keeping a pointer. Those that read
// rows or texts, or answer a question, dereference it, so a detail screen must be visible when
// they are called.
struct ReturnDetailShop : OrderScreenShop
{
    using OrderScreenShop::OrderScreenShop;

    // The wait ends on shown, missing and error alike, so the caller checks which view it got. A
    // null result means that no detail screen was visible when the route had been opened.
    ReturnDetailScreen *openDetail(ReturnKind kind, const QString &id)
    {
        open((kind == ReturnKind::sales ? u"/returns/sales/"_qs : u"/returns/purchase/"_qs) + id);
        ReturnDetailScreen *detail = screen();
        waitUntil([&] { return detail && detail->view() != ReturnDetailScreen::View::loading; });
        return detail;
    }
    ReturnDetailScreen *screen() const { return visible<ReturnDetailScreen>(); }

    // Labels keep the order in which findChildren yields the rows. Callers compare the whole list,
    // so an extra, missing or moved row fails the test.
    QStringList infoLabels() const
    {
        QStringList labels;
        for (const ReturnInfoRow *row : screen()->findChildren<ReturnInfoRow *>())
            labels << row->label();
        return labels;
    }
    // Returns the first row with this label. A row that is absent and a row with an empty value
    // both give an empty string, so check infoLabels when the difference matters.
    QString infoValue(const QString &label) const
    {
        for (const ReturnInfoRow *row : screen()->findChildren<ReturnInfoRow *>())
            if (row->label() == label)
                return row->value();
        return {};
    }
    // The text of a VText or, as an error page writes its failure, a QLabel.
    QString textOf(const QString &objectName) const
    {
        if (const auto *text = screen()->findChild<VText *>(objectName))
            return text->text();
        const auto *label = screen()->findChild<QLabel *>(objectName);
        // A name that matches neither kind of widget gives an empty string instead of a crash, and
        // the caller's comparison then fails.
        return label ? label->text() : QString();
    }

    // Answers the open question and waits for the action to settle.
    void answer(bool confirm)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the test's own
        // checks still run afterwards.
        VConfirmDialog *question = dialog();
        ASSERT_NE(question, nullptr);
        confirm ? question->confirm() : question->cancel();
        // The flag is read from the visible screen, so this helper cannot serve a test that closes
        // the screen or holds the worker during the action. Those confirm the dialog themselves.
        ASSERT_TRUE(waitUntil([&] { return !screen()->isActing(); }));
        settle();
    }
};

// One stored status of a sales or purchase return, with the badge and button expected for it.
struct StatusCase
{
    ReturnKind kind;
    QString status;
    QString badge;
    QColor tone;
    QString button; // object name, empty for none
};

TEST(ReturnDetailScreen, showsTheBadgeAndTheOneActionEachStatusAllows)
{
    // A draft can be approved and an approved return reversed, for both kinds. A reversed return
    // offers no action, and neither does a status the app does not know, here "pending_review",
    // which is also shown as stored.
    const StatusCase cases[] = {
        {ReturnKind::sales, u"draft"_qs, u"Draft"_qs, ReturnStatusColors::draft, u"returnApproveButton"_qs},
        {ReturnKind::sales, u"approved"_qs, u"Approved"_qs, ReturnStatusColors::approved, u"returnReverseButton"_qs},
        {ReturnKind::sales, u"reversed"_qs, u"Reversed"_qs, ReturnStatusColors::reversed, QString()},
        {ReturnKind::sales, u"pending_review"_qs, u"pending_review"_qs, ReturnStatusColors::other, QString()},
        {ReturnKind::purchase, u"draft"_qs, u"Draft"_qs, ReturnStatusColors::draft, u"returnApproveButton"_qs},
        {ReturnKind::purchase, u"approved"_qs, u"Approved"_qs, ReturnStatusColors::approved,
         u"returnReverseButton"_qs},
    };
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.status.toStdString() + (c.kind == ReturnKind::sales ? " sales" : " purchase"));
        // A new shop for each case keeps its return and open screen apart from those of the case
        // before.
        ReturnDetailShop shop;
        // The inner braces stand for one return line with its default values.
        const QString id = writeReturn(shop.scope, c.kind, {.status = c.status}, {{}});
        ReturnDetailScreen *detail = shop.openDetail(c.kind, id);
        ASSERT_NE(detail, nullptr);
        ASSERT_EQ(detail->view(), ReturnDetailScreen::View::shown);
        ASSERT_NE(detail->statusBadge(), nullptr);
        EXPECT_EQ(detail->statusBadge()->text(), c.badge);
        EXPECT_EQ(ReturnStatusBadge::tone(c.status), c.tone);
        VButton *button = detail->actionButton();
        // Without an action there is no button at all, not a disabled one, so the checks below
        // would dereference null.
        if (c.button.isEmpty()) {
            EXPECT_EQ(button, nullptr);
            continue;
        }
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->objectName(), c.button);
        EXPECT_TRUE(button->isEnabled());
        if (c.status == u"approved") {
            EXPECT_EQ(button->label(), u"Reverse Return"_qs);
            EXPECT_EQ(button->variant(), VButtonVariant::outlined);
            // Compared with the error colour of the theme that applies to the button, so the check
            // follows the theme and not a fixed value.
            EXPECT_EQ(button->color(), AppTheme::of(button).colorScheme.error);
        } else {
            EXPECT_EQ(button->label(), u"Approve Return"_qs);
            EXPECT_EQ(button->variant(), VButtonVariant::primary);
        }
    }
}

// An unset refund method is an empty string, while an unset reason or note is an empty optional.
// The labels list the complete set of rows expected, in order.
struct FactsCase
{
    ReturnKind kind;
    QString refundMethod;
    std::optional<QString> reason;
    std::optional<QString> notes;
    QStringList labels;
};

TEST(ReturnDetailScreen, showsOnlyTheFactsThatAreSet)
{
    // The last row has a refund method and still expects no row for it, because a purchase return
    // does not show one. In the second row the empty method of a sales return leaves just the
    // date.
    const FactsCase cases[] = {
        {ReturnKind::sales, u"cash"_qs, {}, {}, {u"Return Date"_qs, u"Refund Method"_qs}},
        {ReturnKind::sales, QString(), {}, {}, {u"Return Date"_qs}},
        {ReturnKind::sales, u"bank"_qs, u"Damaged"_qs, u"Box opened"_qs,
         {u"Return Date"_qs, u"Refund Method"_qs, u"Reason"_qs, u"Notes"_qs}},
        {ReturnKind::purchase, u"cash"_qs, {}, u"Collected by the driver"_qs, {u"Return Date"_qs, u"Notes"_qs}},
    };
    for (const FactsCase &c : cases) {
        SCOPED_TRACE(c.labels.join(u", ").toStdString());
        ReturnDetailShop shop;
        const QString id = writeReturn(
            shop.scope, c.kind,
            {.number = u"SR-2026-00042"_qs, .day = 4, .refundMethod = c.refundMethod, .reason = c.reason, .notes = c.notes});
        ASSERT_NE(shop.openDetail(c.kind, id), nullptr);
        EXPECT_EQ(shop.infoLabels(), c.labels);
        EXPECT_EQ(shop.infoValue(u"Return Date"_qs), Formatters::date(returnDay(4)));
        if (c.labels.contains(u"Refund Method"_qs)) {
            EXPECT_EQ(shop.infoValue(u"Refund Method"_qs), c.refundMethod) << "shown as stored";
        }
        if (c.reason) {
            EXPECT_EQ(shop.infoValue(u"Reason"_qs), *c.reason);
        }
    }
}

TEST(ReturnDetailScreen, showsEachLineAndTheTotal)
{
    ReturnDetailShop shop;
    // The figures agree with each other: 2 x 15 = 30 and 0.5 x 2409 = 1204.5, which add up to the
    // total of 1234.5.
    const QString id = writeReturn(shop.scope, ReturnKind::sales, {.number = u"SR-2026-00007"_qs, .total = 1234.5},
                                   {{.name = u"Fresh milk 1 L"_qs, .quantity = 2, .price = 15, .total = 30},
                                    {.name = u"حليب طازج"_qs, .quantity = 0.5, .price = 2409, .total = 1204.5}});
    ReturnDetailScreen *detail = shop.openDetail(ReturnKind::sales, id);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(shop.textOf(u"returnDetailNumber"_qs), u"SR-2026-00007"_qs);
    QStringList lines;
    // Name, figures and total are joined per card, so a right value on the wrong line also fails.
    for (QWidget *card : detail->findChildren<QWidget *>(u"returnLine"_qs))
        lines << card->findChild<VText *>(u"returnLineName"_qs)->text() + u" | "_qs +
                     card->findChild<VText *>(u"returnLineFigures"_qs)->text() + u" | "_qs +
                     card->findChild<VText *>(u"returnLineTotal"_qs)->text();
    // A whole quantity keeps one decimal, 2 becoming "2.0", while money has two decimals and a
    // thousands separator, 2409 becoming "2,409.00".
    EXPECT_EQ(lines, (QStringList{u"Fresh milk 1 L | 2.0 x 15.00 | 30.00"_qs,
                                  u"حليب طازج | 0.5 x 2,409.00 | 1,204.50"_qs}));
    const auto *total = detail->findChild<ReturnTotalCard *>();
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->label(), u"Return Total"_qs);
    EXPECT_EQ(total->amount(), u"1,234.50"_qs);
}

TEST(ReturnDetailScreen, approvingAsksThenApprovesAndReversingAsksAsDestructive)
{
    ReturnDetailShop shop;
    const QString product = shop.addProduct(u"Tea"_qs, 10);
    const QString id = writeReturn(shop.scope, ReturnKind::sales, {.number = u"SR-2026-00003"_qs},
                                   {{.product = product, .quantity = 2}});
    // The list underneath, as the user came to the detail.
    shop.open(u"/returns/sales"_qs);
    auto *list = shop.visible<ReturnListScreen>();
    ASSERT_NE(list, nullptr);
    // The list must have loaded its row before the detail is pushed. Otherwise the later check on
    // its status could pass through a first load and not through a refresh.
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }));
    (void)shop.router->pushNamed(u"sales-return-detail"_qs, {{u"id"_qs, id}});
    shop.settle();
    ReturnDetailScreen *detail = shop.screen();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(waitUntil([&] { return detail->view() == ReturnDetailScreen::View::shown; }));

    shop.tap(detail->actionButton());
    VConfirmDialog *question = shop.dialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), u"Approve Return"_qs);
    // The question uses the same sentence as the snack bar after success, so this text does not
    // show that anything was written. The stored status read below does.
    EXPECT_EQ(question->message(), u"Return approved successfully"_qs);
    EXPECT_FALSE(question->isDestructive());
    shop.answer(true);
    EXPECT_EQ(storedStatus(shop.scope, ReturnKind::sales, id), u"approved"_qs);
    // The stored status can be read straight after answer, which waits for the action to end. The
    // badge is polled instead, and looked up anew with a null check on every try.
    ASSERT_TRUE(waitUntil([&] { return detail->statusBadge() && detail->statusBadge()->status() == u"approved"; }));
    EXPECT_EQ(detail->statusBadge()->text(), u"Approved"_qs);
    ASSERT_NE(detail->actionButton(), nullptr);
    EXPECT_EQ(detail->actionButton()->objectName(), u"returnReverseButton"_qs);
    EXPECT_TRUE(detail->actionButton()->isEnabled());
    EXPECT_EQ(shop.snackText(), u"Return approved successfully"_qs);
    EXPECT_TRUE(waitUntil([&] { return list->model()->recordAt(0)->status == u"approved"; }))
        << "the list below reads the new status";

    // The button is fetched again because approval has replaced the approve action with the
    // reverse one.
    shop.tap(detail->actionButton());
    question = shop.dialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), u"Reverse Return"_qs);
    EXPECT_EQ(question->message(), u"Return reversed successfully"_qs);
    EXPECT_TRUE(question->isDestructive());
    shop.answer(true);
    EXPECT_EQ(storedStatus(shop.scope, ReturnKind::sales, id), u"reversed"_qs);
    ASSERT_TRUE(waitUntil([&] { return detail->statusBadge() && detail->statusBadge()->status() == u"reversed"; }));
    // Reversed is the last state, so no further action is offered.
    EXPECT_EQ(detail->actionButton(), nullptr);
    EXPECT_EQ(shop.snackText(), u"Return reversed successfully"_qs);
    EXPECT_TRUE(waitUntil([&] { return list->model()->recordAt(0)->status == u"reversed"; }));
}

TEST(ReturnDetailScreen, cancellingTheQuestionChangesNothing)
{
    ReturnDetailShop shop;
    // Starts from approved, so the question that gets cancelled is the one for reversing.
    const QString id = writeReturn(shop.scope, ReturnKind::purchase, {.status = u"approved"_qs});
    ReturnDetailScreen *detail = shop.openDetail(ReturnKind::purchase, id);
    ASSERT_NE(detail, nullptr);
    shop.tap(detail->actionButton());
    shop.answer(false);
    EXPECT_EQ(storedStatus(shop.scope, ReturnKind::purchase, id), u"approved"_qs);
    // An empty text means that no snack bar is up: cancelling counts neither as a success nor as
    // an error.
    EXPECT_EQ(shop.snackText(), QString());
    ASSERT_NE(detail->actionButton(), nullptr);
    EXPECT_TRUE(detail->actionButton()->isEnabled());
}

TEST(ReturnDetailScreen, aRefusalShowsItsTextFormAndLeavesTheScreenAsItWas)
{
    ReturnDetailShop shop;
    const QString id = writeReturn(shop.scope, ReturnKind::sales, {}, {{}});
    ReturnDetailScreen *detail = shop.openDetail(ReturnKind::sales, id);
    ASSERT_NE(detail, nullptr);
    // Approved behind the screen's back, by a write that announces no table, while it showed the
    // draft.
    await(shop.scope.database().rawExecute(u"UPDATE sales_returns SET status = 'approved' WHERE id = ?"_qs, {id}));

    // The screen still believes in the draft and offers approval. The refusal comes when the write
    // finds the stored status already approved.
    shop.tap(detail->actionButton());
    shop.answer(true);
    EXPECT_EQ(shop.snackText(), u"Only draft sales returns can be approved"_qs);
    EXPECT_EQ(VSnackBar::shown(&shop.window)->kind(), VSnackBarKind::error);
    // The badge stays at draft although the table says approved, which shows that a refusal does
    // not reload the return.
    EXPECT_EQ(detail->statusBadge()->status(), u"draft"_qs);
    ASSERT_NE(detail->actionButton(), nullptr);
    EXPECT_EQ(detail->actionButton()->objectName(), u"returnApproveButton"_qs);
    EXPECT_TRUE(detail->actionButton()->isEnabled());
}

// Holds the database's one worker until released, so what the screen asks of it waits.
struct WorkerGate
{
    // Starts at zero, so the worker blocks in acquire until open releases it.
    std::binary_semaphore gate{0};
    // Keeps the blocked job's task between close and open, and is empty at other times.
    std::optional<QCoro::Task<void>> holding;

    // Work requested after this call queues behind the blocked job. The job uses this object's
    // semaphore, so open has to run before the gate is destroyed.
    void close(TestScope &scope)
    {
        holding.emplace(scope.database().run([this](SqlConnection &) { gate.acquire(); }));
    }
    void open()
    {
        // The release must come first: awaiting a job that is still blocked would never end.
        gate.release();
        // A task can be moved but not copied, so it is moved out of the optional, which is then
        // cleared so that close can be used again.
        await(std::move(*holding));
        holding.reset();
    }
};

TEST(ReturnDetailScreen, theButtonIsBusyWhileItsActionRunsSoASecondTapStartsNothing)
{
    ReturnDetailShop shop;
    const QString product = shop.addProduct(u"Tea"_qs, 10);
    const QString id = writeReturn(shop.scope, ReturnKind::sales, {}, {{.product = product, .quantity = 2}});
    ReturnDetailScreen *detail = shop.openDetail(ReturnKind::sales, id);
    ASSERT_NE(detail, nullptr);
    VButton *button = detail->actionButton();
    shop.tap(button);
    ASSERT_NE(shop.dialog(), nullptr);

    WorkerGate worker;
    // Closed after the question is up and before it is confirmed, so the approval's write is what
    // gets stuck.
    worker.close(shop.scope);
    shop.dialog()->confirm();
    ASSERT_TRUE(waitUntil([&] { return button->isLoading(); }));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(detail->isActing());
    // Tries both ways in. The tap meets a disabled button, while the direct call to approve goes
    // round the button, so the screen itself has to turn it down.
    shop.tap(button);
    (void)detail->approve();
    shop.settle();
    EXPECT_EQ(shop.dialog(), nullptr) << "no second question while the first action runs";

    // Checks from here on read the database, which needs the worker free again.
    worker.open();
    ASSERT_TRUE(waitUntil([&] { return !detail->isActing(); }));
    EXPECT_EQ(storedStatus(shop.scope, ReturnKind::sales, id), u"approved"_qs);
    EXPECT_EQ(shop.snackText(), u"Return approved successfully"_qs);
    const auto stock = await(shop.scope.database().rawSelect(u"SELECT quantity FROM products WHERE id = ?"_qs, {product}));
    // The return brings 2 back to a stock of 10, giving 12. A second approval would have made it
    // 14.
    EXPECT_DOUBLE_EQ(stock.front().real(u"quantity"), 12.0) << "the stock moved once";
    ASSERT_NE(detail->actionButton(), nullptr);
    EXPECT_TRUE(detail->actionButton()->isEnabled());
}

TEST(ReturnDetailScreen, anActionGoesOnWhenTheScreenIsClosedAndSaysNothing)
{
    ReturnDetailShop shop;
    const QString id = writeReturn(shop.scope, ReturnKind::purchase, {.status = u"approved"_qs}, {{}});
    // The list is opened first so that the later pop has a page to go back to.
    shop.open(u"/returns/purchase"_qs);
    (void)shop.router->pushNamed(u"purchase-return-detail"_qs, {{u"id"_qs, id}});
    shop.settle();
    ReturnDetailScreen *detail = shop.screen();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(waitUntil([&] { return detail->view() == ReturnDetailScreen::View::shown; }));
    shop.tap(detail->actionButton());
    WorkerGate worker;
    worker.close(shop.scope);
    // Confirmed directly, because answer would wait for an action that the gate is holding up.
    shop.dialog()->confirm();
    // The write has been asked for once the button turns busy.
    ASSERT_TRUE(waitUntil([&] { return detail->actionButton()->isLoading(); }));
    // The guarded pointer turns null when the screen is deleted, so the wait below proves that it
    // is gone and not merely hidden. The plain pointer must not be used after that.
    QPointer<ReturnDetailScreen> closed(detail);
    shop.router->pop();
    ASSERT_TRUE(waitUntil([&] { return closed.isNull(); }));

    worker.open();
    // Reading the status needs the same worker, so it has to come after the gate is opened. It is
    // polled because no screen is left to tell when the action has ended.
    ASSERT_TRUE(waitUntil([&] { return storedStatus(shop.scope, ReturnKind::purchase, id) == u"reversed"; }));
    // Gives a late message time to appear before the check that there is none.
    shop.settle();
    EXPECT_EQ(shop.snackText(), QString());
}

TEST(ReturnDetailScreen, anUnknownIdShowsNoDataAndAFailedReadItsText)
{
    {
        // The inner block ends the Arabic shop before the second one is created.
        ReturnDetailShop shop(u"ar"_qs);
        // A newly made id under which no return was written, so the read succeeds but finds
        // nothing.
        ReturnDetailScreen *detail = shop.openDetail(ReturnKind::sales, OrderScreenShop::newId());
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->view(), ReturnDetailScreen::View::missing);
        auto *empty = detail->findChild<VEmptyState *>(u"returnDetailMissing"_qs);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->title(), u"لا توجد بيانات"_qs);
    }
    ReturnDetailShop shop;
    const QString id = writeReturn(shop.scope, ReturnKind::purchase, {});
    // The return exists, but its table can no longer be found under the expected name. The read
    // therefore fails, which must show as an error and not as missing data.
    await(shop.scope.database().rawExecute(u"ALTER TABLE purchase_returns RENAME TO purchase_returns_away"_qs));
    ReturnDetailScreen *detail = shop.openDetail(ReturnKind::purchase, id);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->view(), ReturnDetailScreen::View::error);
    // The wording of the failure is left open: it must not be empty, and the page must show
    // exactly the text that the screen reports.
    EXPECT_FALSE(detail->error().isEmpty());
    EXPECT_EQ(shop.textOf(u"returnDetailErrorText"_qs), detail->error());
}

} // namespace
