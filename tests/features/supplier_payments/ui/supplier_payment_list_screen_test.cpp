/*
 * Runs the supplier payment list screen against a test shop and checks its empty states, card
 * texts, filter chips, deletion and swiping. PaymentListDesk seeds payments first and builds the
 * screen only in open(), so a test adds rows or alters the shop before that call. The list loads
 * asynchronously, so tests wait for the expected row count before they look a payment up through
 * rowOf. Deletion runs through removeAnswering, which starts the screen's own coroutine and
 * answers its dialog; the outcome is then read from the snack bar, the request queue and the
 * database row.
 */
#include "features/supplier_payments/ui/screens/supplier_payment_list_screen.h"

#include "features/orders/ui/widgets/orders_swipe.h"
#include "shared/widgets/list_view_mode.h"

#include "core/theme/app_motion.h"
#include "features/supplier_payments/data/supplier_payment_shop.h"
#include "features/supplier_payments/providers/supplier_payment_list_model.h"
#include "features/supplier_payments/ui/pending_payment_sheet.h"
#include "features/supplier_payments/ui/widgets/supplier_payment_card.h"
#include "features/supplier_payments/ui/widgets/supplier_payments_active_chips.h"
#include "shared/filters/ui/filter_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_snack_bar.h"
#include "std_text.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

namespace {

// Declaration order matters here: the screen comes last, so it is destroyed first, while the shop
// it was built on still exists.
struct PaymentListDesk
{
    AppMotion::Override motionOff;
    SupplierPaymentRows rows;
    // Refers into rows, so rows has to be declared above it.
    SupplierPaymentShop &shop = rows.shop;
    std::unique_ptr<SupplierPaymentListScreen> screen;

    void open()
    {
        screen = std::make_unique<SupplierPaymentListScreen>(shop.scope.appScope());
        screen->setLayoutDirection(Qt::LeftToRight);
        screen->resize(420, 800);
        screen->show();
        // Leaving the loading view does not promise a particular row count, so tests wait for that
        // separately. A timeout here ends only open(), not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return screen->view() != SupplierPaymentListScreen::View::loading; }));
    }
    SupplierPaymentListModel &model() const { return *screen->model(); }
    // paymentAt may give null for a row, and such rows are skipped. A result of -1 therefore means
    // the payment is either not in the list or not available yet. The number holds only until the
    // list changes, so it is looked up again for each use.
    int rowOf(const QString &id) const
    {
        for (int i = 0; i < model().rowCount(); ++i)
            if (const SupplierPayment *p = model().paymentAt(i); p && p->id == id)
                return i;
        return -1;
    }
    // Starts the removal, answers its dialog, and waits for the outcome.
    bool removeAnswering(const QString &id, bool yes)
    {
        // The payment must be in the list already, since the result is dereferenced unchecked. It
        // is copied because a removal takes the row out of the model.
        const SupplierPayment payment = *model().paymentAt(rowOf(id));
        std::optional<bool> removed;
        // Captures nothing on purpose: a coroutine copies its parameters into its own frame, while
        // captures stay behind in the lambda object. The out parameter refers to the local
        // variable above, which is filled once confirmDelete has finished.
        auto run = [](SupplierPaymentListScreen *screen, SupplierPayment p,
                      std::optional<bool> &out) -> QCoro::Task<void> {
            auto asking = screen->confirmDelete(std::move(p));
            out = co_await asking;
        };
        // Started but not awaited: the coroutine stops at the dialog, and the dialog can be
        // answered only from the code below.
        run(screen.get(), payment, removed);
        VConfirmDialog *dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (dialog = screen->window()->findChild<VConfirmDialog *>()) != nullptr; }));
        if (!dialog)
            return false;
        yes ? dialog->confirm() : dialog->cancel();
        EXPECT_TRUE(waitUntil([&] { return removed.has_value(); }));
        // A removal that never reports back counts as not removed.
        return removed.value_or(false);
    }
    std::string snack() const
    {
        const VSnackBar *bar = VSnackBar::shown(screen.get());
        return bar ? s(bar->text()) : "<none>";
    }
};

TEST(SupplierPaymentListScreen, NoPaymentsAtAllAndNoMatchingPaymentsSayDifferentThings)
{
    AppMotion::Override motionOff;
    // A bare shop, because the desk brings five payments of its own and could not show an empty
    // list.
    SupplierPaymentShop shop;
    SupplierPaymentListScreen screen(shop.scope.appScope());
    screen.resize(420, 800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.view() == SupplierPaymentListScreen::View::empty; }));
    EXPECT_EQ(s(screen.emptyState()->title()), "No payments found");

    screen.applyFilter(SupplierPaymentsFilterState::empty().copyWith(
        {.paymentMethods = QStringList{u"bank"_qs}, .sort = AmountSort::desc}));
    // The payment method and the sort order count one each, which gives 2.
    EXPECT_EQ(screen.filterAction()->activeCount(), 2);
    ASSERT_TRUE(waitUntil([&] { return screen.view() == SupplierPaymentListScreen::View::empty; }));
    // The view is the same as before the filter; only the title tells the two situations apart.
    EXPECT_EQ(s(screen.emptyState()->title()), "No matching results");
}

TEST(SupplierPaymentListScreen, CardsNameTheSupplierAndInvoiceOrSayWhatIsMissing)
{
    PaymentListDesk desk;
    const QString invoice = desk.shop.invoice(500, 0);
    desk.rows.add(u"known-invoice"_qs, desk.rows.nile, 80, u"check"_qs, 400, u"PAY-0500"_qs, u"CHQ-77"_qs, invoice,
                  true);
    // Neither the contact nor the invoice id matches a record, and the payment has no number or
    // cheque number, so the card has to fall back for each of them.
    desk.rows.add(u"a1b2c3d4e5f6"_qs, u"no-such-contact"_qs, 30, u"wire"_qs, 500, {}, {}, u"gone-invoice"_qs);
    desk.open();
    ASSERT_EQ(desk.screen->view(), SupplierPaymentListScreen::View::rows);
    // Five seeded payments and the two added above make 7. The first row is checked for null as
    // well, because the next check dereferences it.
    ASSERT_TRUE(waitUntil([&] { return desk.model().rowCount() == 7 && desk.model().paymentAt(0); }));
    // Newest payment first.
    EXPECT_EQ(desk.model().paymentAt(0)->id, u"nextDay"_qs);

    const QColor muted(Qt::gray);
    // Gives the badge texts in the order in which the card shows them. The row must be loaded, as
    // paymentAt is dereferenced.
    auto texts = [&](const QString &id) {
        const int row = desk.rowOf(id);
        std::vector<std::string> out;
        for (const SupplierPaymentCard::Badge &b :
             SupplierPaymentCard::badges(*desk.model().paymentAt(row), desk.model().namesAt(row), false, muted))
            out.push_back(s(b.text));
        return out;
    };
    // A payment with a known invoice shows the invoice number, method, sync state and cheque
    // number. The one below has no invoice and no cheque, so it starts with "Prepayment" and has
    // one badge fewer.
    EXPECT_EQ(texts(u"known-invoice"_qs), (std::vector<std::string>{"Invoice PI-1", "Check", "Synced", "# CHQ-77"}));
    EXPECT_EQ(texts(u"cash100"_qs), (std::vector<std::string>{"Prepayment", "Cash", "Pending"}));

    const int lost = desk.rowOf(u"a1b2c3d4e5f6"_qs);
    const SupplierPayment &payment = *desk.model().paymentAt(lost);
    const SupplierPaymentNames names = desk.model().namesAt(lost);
    EXPECT_EQ(s(SupplierPaymentCard::supplierText(names, false)), "Unknown supplier");
    // The flag switches the same fallback text to Arabic.
    EXPECT_EQ(s(SupplierPaymentCard::supplierText(names, true)), "مورّد غير معروف");
    // Without a payment number the first eight characters of the id are used: a1b2c3d4e5f6 becomes
    // a1b2c3d4.
    EXPECT_EQ(s(SupplierPaymentCard::numberText(payment)), "a1b2c3d4");
    const std::vector<SupplierPaymentCard::Badge> badges = SupplierPaymentCard::badges(payment, names, false, muted);
    // Linked to an invoice this device does not hold: the prepayment words under the link's blue.
    EXPECT_EQ(s(badges.at(0).text), "Prepayment");
    EXPECT_EQ(badges.at(0).color, QColor(0x3B, 0x82, 0xF6));
    // "check" above turned into "Check", but "wire" is shown as stored and in the muted colour
    // passed in.
    EXPECT_EQ(s(badges.at(1).text), "wire");
    EXPECT_EQ(badges.at(1).color, muted);

    // The chips narrow the list and hand back the filter without the part removed.
    desk.screen->applyFilter(SupplierPaymentsFilterState::empty().copyWith({.linkFlag = TernaryFlag::yes}));
    ASSERT_TRUE(waitUntil([&] { return desk.model().rowCount() == 4; }));
    auto *remove = desk.screen->activeChips()->findChild<QAbstractButton *>(u"activeChipRemove_link"_qs);
    ASSERT_TRUE(remove);
    remove->click();
    EXPECT_TRUE(desk.screen->filter().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return desk.model().rowCount() == 7; }));
}

TEST(SupplierPaymentListScreen, AnUnsentPaymentIsDroppedWithItsQueuedRequest)
{
    PaymentListDesk desk;
    // Being offline keeps the request in the queue, which is what makes this payment an unsent
    // one.
    desk.shop.scope.setOnline(false);
    const QString unsent =
        await(desk.shop.payments.recordPayment(desk.shop.supplier, desk.shop.cash, 40, desk.shop.march7, u"cash"_qs));
    ASSERT_EQ(desk.shop.queue().size(), 1u);
    desk.open();
    // Five seeded payments plus the unsent one.
    ASSERT_TRUE(waitUntil([&] { return desk.model().rowCount() == 6 && desk.rowOf(unsent) >= 0; }));

    EXPECT_FALSE(desk.removeAnswering(unsent, false)) << "Cancel changes nothing";
    EXPECT_EQ(desk.shop.queue().size(), 1u);

    EXPECT_TRUE(desk.removeAnswering(unsent, true));
    EXPECT_EQ(desk.snack(), "Deleted");
    EXPECT_TRUE(desk.shop.queue().empty()) << "never sent";
    // The row itself stays in the table and is only marked as deleted; the list then leaves it out
    // and goes back to 5.
    EXPECT_GT(desk.shop.payment(unsent)->integer(u"deleted_at"), 0);
    ASSERT_TRUE(waitUntil([&] { return desk.model().rowCount() == 5; }));
    EXPECT_EQ(desk.rowOf(unsent), -1);
}

TEST(SupplierPaymentListScreen, AReversalTheServerCannotTakeLeavesThePaymentAndSaysWhy)
{
    PaymentListDesk desk;
    // With a server id the payment cannot just be dropped locally: the server has to reverse it
    // first. The update comes before open() so that the list loads the changed row.
    execute(desk.shop.db, u"UPDATE supplier_payments SET server_id = '9' WHERE id = 'bank200'"_qs);
    ScriptedReply dropped = ScriptedReply::raw(SupplierPaymentShop::reversePath, 200, {});
    // The connection is closed in place of an answer, so the reversal fails as a network error and
    // not as a refusal by the server.
    dropped.kind = ScriptedReply::Kind::closeConnection;
    dropped.times = -1;
    desk.shop.server.server().script(dropped);
    desk.open();
    ASSERT_TRUE(waitUntil([&] { return desk.model().rowCount() == 5 && desk.rowOf(u"bank200"_qs) >= 0; }));

    EXPECT_FALSE(desk.removeAnswering(u"bank200"_qs, true));
    EXPECT_EQ(desk.snack(), "Network error during reversal");
    EXPECT_EQ(VSnackBar::shown(desk.screen.get())->kind(), VSnackBarKind::error);
    // The payment must stay undeleted here, since the reversal was never confirmed.
    EXPECT_TRUE(isNull(desk.shop.payment(u"bank200"_qs)->value(u"deleted_at")));
    EXPECT_GE(desk.rowOf(u"bank200"_qs), 0);
}

TEST(SupplierPaymentListScreen, APaymentWithoutAVoucherOpensThePendingSheet)
{
    PaymentListDesk desk;
    desk.open();
    ASSERT_TRUE(waitUntil([&] { return desk.model().rowCount() == 5; }));
    // Synced, but no voucher id came back: the pending sheet shows it too.
    const SupplierPayment synced = *desk.model().paymentAt(desk.rowOf(u"bank200"_qs));
    ASSERT_TRUE(synced.synced);
    (void)desk.screen->openPayment(synced);
    // openPayment was not awaited, because the sheet has to be found and closed while it is still
    // up.
    PendingPaymentSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = desk.screen->window()->findChild<PendingPaymentSheet *>()); }));
    VSheet::closeHolding(sheet);
}

TEST(SupplierPaymentListScreen, OnlyTheListLayoutSwipesAndASwipeAsksBeforeRemoving)
{
    PaymentListDesk desk;
    desk.open();
    ASSERT_TRUE(waitUntil([&] { return desk.model().rowCount() == 5; }));
    OrdersSwipe *swipe = desk.screen->swipe();
    EXPECT_TRUE(swipe->isEnabled());
    EXPECT_EQ(swipe->panelFill(), QColor(0xEF, 0x44, 0x44));
    EXPECT_EQ(s(swipe->panelLabel()), "Delete");

    // The signal is emitted directly with a row number, so this covers what the screen does after
    // a swipe and not the gesture itself.
    emit swipe->swiped(desk.rowOf(u"cash100"_qs));
    VConfirmDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = desk.screen->window()->findChild<VConfirmDialog *>()); }));
    EXPECT_EQ(s(dialog->title()), "Delete unsynced payment");
    dialog->cancel();
    // The swipe alone must not touch the database; only a confirmed dialog may.
    EXPECT_TRUE(isNull(desk.shop.payment(u"cash100"_qs)->value(u"deleted_at")));

    // The screen follows the stored mode for its own key. The next check does not wait, so the
    // change has to reach the swipe helper within this call.
    desk.shop.scope.appScope().service<ListViewModeStore>().setMode(u"supplier_payments"_qs, ListViewMode::grid2);
    EXPECT_FALSE(swipe->isEnabled());
}

} // namespace
