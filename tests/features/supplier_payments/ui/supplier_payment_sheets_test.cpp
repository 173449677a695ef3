/*
 * Exercises the sheets that pay a supplier's open invoice or pay in advance, and the one that
 * shows a payment which may still be waiting in the queue. SheetDesk supplies an offline shop and
 * a window for the sheets. In the picker tests pickInto runs the picker as a coroutine; payInvoice
 * or payInAdvance opens the payment sheet over it, and a submitted payment closes the picker and
 * hands its id to the result. The pending tests write queue states straight into sync_queue with
 * SQL and then retry or remove the payment.
 */
#include "features/supplier_payments/ui/payment_voucher_picker_sheet.h"
#include "features/supplier_payments/ui/pending_payment_sheet.h"
#include "features/supplier_payments/ui/record_supplier_payment_sheet.h"

#include "core/theme/app_motion.h"
#include "features/supplier_payments/data/supplier_payment_shop.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "supplier_payments_table.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace {

struct SheetDesk
{
    AppMotion::Override motionOff;
    SupplierPaymentShop shop;
    // Declared after the shop so that the window and the sheets in it are destroyed while the shop
    // still exists.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    SheetDesk()
    {
        // Offline, recorded payments stay in the queue, which the tests here count on.
        shop.scope.setOnline(false);
        window->setLayoutDirection(Qt::RightToLeft);
        window->resize(420, 800);
        window->show();
    }
    // Gives null on a timeout, so the caller has to check. It finds any widget of the type, so an
    // earlier sheet of the same type must be gone before waiting for a new one.
    template <class T> T *waitFor()
    {
        T *found = nullptr;
        waitUntil([&] { return (found = window->findChild<T *>()) != nullptr; });
        return found;
    }
    // Records a cash payment and gives its id. An empty invoice id makes it a prepayment.
    QString unsent(double amount, const QString &invoiceId)
    {
        return await(shop.payments.recordPayment(shop.supplier, shop.cash, amount, shop.march7, u"cash"_qs, invoiceId));
    }
    // Reads the row as it is stored now, so changes made by SQL are included. An unknown id makes
    // at(0) throw.
    SupplierPayment paymentRow(const QString &id)
    {
        return await(
                   shop.db.run([id](SqlConnection &c) { return c.select<SupplierPaymentsTable>(u"id = ?"_qs, {id}); }))
            .at(0);
    }
};

// The outer optional tells whether the picker has ended, the inner one whether it ended with a
// payment id. Both arguments are used without being copied, so the desk and the result must still
// be there when the picker closes.
QCoro::Task<void> pickInto(SheetDesk *desk, std::optional<std::optional<QString>> &result)
{
    auto shown = showPaymentVoucherPickerSheet(desk->shop.scope.appScope(), desk->window.get(), desk->shop.supplier,
                                               u"Nile Traders"_qs);
    result = co_await shown;
}

TEST(PaymentVoucherPickerSheet, OffersTheOpenInvoicesWithWhatIsLeftOnceUnsentPaymentsCount)
{
    SheetDesk desk;
    SupplierPaymentShop &shop = desk.shop;
    // A total of 100 with 30 paid leaves 70.
    const QString partly = shop.invoice(100, 30, u"partial_paid"_qs);
    const QString waiting = shop.invoice(100, 0);
    const QString covered = shop.invoice(100, 0);
    const QString late = shop.invoice(50, 0, u"overdue"_qs);
    // From here on come invoices that must not be offered: one with nothing left to pay, three
    // ruled out by status, and one marked as deleted though it is still unpaid.
    shop.invoice(100, 100);
    shop.invoice(100, 0, u"paid"_qs);
    shop.invoice(100, 0, u"draft"_qs);
    shop.invoice(100, 0, u"cancelled"_qs);
    execute(shop.db, u"UPDATE purchase_invoices SET deleted_at = 1 WHERE id = ?"_qs, {shop.invoice(100, 0)});
    // Unsent payments count as paid already: 100 - 60 leaves 40 here, while the next one leaves
    // 100 - 100 = 0 and takes its invoice off the list.
    desk.unsent(60, waiting);
    desk.unsent(100, covered);
    // Gives each invoice its own date, later for later rows, so the order is certain. Of the three
    // that are offered, the overdue one was added last and so has to come first.
    execute(shop.db, u"UPDATE purchase_invoices SET invoice_date = 1700000000 + rowid"_qs);

    const std::vector<OpenSupplierInvoice> open =
        await(shop.db.run([&](SqlConnection &c) { return PaymentVoucherPickerSheet::openInvoices(c, shop.supplier); }));
    // Keyed by id, so that the amounts are compared without regard to order; the order is checked
    // on its own below.
    std::map<QString, double> remaining;
    for (const OpenSupplierInvoice &o : open)
        remaining[o.invoice.id] = o.remaining;
    EXPECT_EQ(remaining, (std::map<QString, double>{{partly, 70}, {waiting, 40}, {late, 50}}));
    ASSERT_EQ(open.size(), 3u);
    EXPECT_EQ(open.front().invoice.id, late) << "newest invoice date first";
}

TEST(PaymentVoucherPickerSheet, PaysAnInvoiceUpToWhatIsLeftAndClosesWithThePayment)
{
    // Outlives the desk, whose teardown ends the picker and writes the answer here.
    std::optional<std::optional<QString>> result;
    SheetDesk desk;
    const QString partly = desk.shop.invoice(100, 30, u"partial_paid"_qs);
    // Not awaited, since the picker ends only after the steps below. The answer arrives in result.
    pickInto(&desk, result);
    PaymentVoucherPickerSheet *picker = desk.waitFor<PaymentVoucherPickerSheet>();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(waitUntil([&] { return picker->isLoaded(); }));
    ASSERT_EQ(picker->invoices().size(), 1u);
    EXPECT_EQ(picker->findChild<QLabel *>(u"paymentVoucherInvoiceStatus"_qs)->text(), u"مدفوعة جزئياً"_qs);

    // Closing the payment sheet without paying leaves the picker open.
    picker->payInvoice(picker->invoices().front());
    RecordSupplierPaymentSheet *sheet = desk.waitFor<RecordSupplierPaymentSheet>();
    ASSERT_TRUE(sheet);
    // The amount is filled in with what is left of the invoice, 100 - 30 = 70.
    EXPECT_EQ(sheet->amountField()->text(), u"70.0"_qs);
    VSheet::closeHolding(sheet);
    // The closed sheet has to be gone before the next waitFor, which could otherwise return it
    // again.
    ASSERT_TRUE(waitUntil([&] { return !desk.window->findChild<RecordSupplierPaymentSheet *>(); }));
    EXPECT_TRUE(desk.window->findChild<PaymentVoucherPickerSheet *>());
    // Still unset, so the picker's coroutine goes on waiting for a payment.
    EXPECT_FALSE(result);

    picker->payInvoice(picker->invoices().front());
    ASSERT_TRUE((sheet = desk.waitFor<RecordSupplierPaymentSheet>()));
    sheet->setAccount(desk.shop.cash, u"Cash"_qs);
    // This is 0.01 above the 70 that is left, and the submit still goes through.
    sheet->amountField()->controller()->setText(u"70.01"_qs);
    await(sheet->submit());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    // Closing the picker without paying would also set the outer optional, so the inner one is
    // checked for a payment id.
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(desk.shop.payment(**result)->text(u"purchase_invoice_id"), partly);
    EXPECT_TRUE(waitUntil([&] { return !desk.window->findChild<PaymentVoucherPickerSheet *>(); }));
}

TEST(PaymentVoucherPickerSheet, WithNothingOpenAPrepaymentStillGoes)
{
    // Outlives the desk, whose teardown ends the picker and writes the answer here.
    std::optional<std::optional<QString>> result;
    SheetDesk desk;
    pickInto(&desk, result);
    PaymentVoucherPickerSheet *picker = desk.waitFor<PaymentVoucherPickerSheet>();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(waitUntil([&] { return picker->isLoaded(); }));
    // Visibility is asked relative to the picker, so the answer does not depend on whether the
    // widgets around it are shown.
    EXPECT_TRUE(picker->findChild<QWidget *>(u"paymentVoucherPickerEmpty"_qs)->isVisibleTo(picker));
    picker->payInAdvance();
    RecordSupplierPaymentSheet *sheet = desk.waitFor<RecordSupplierPaymentSheet>();
    ASSERT_TRUE(sheet);
    // The same payment sheet is used with and without an invoice; this label marks the case
    // without one.
    EXPECT_TRUE(sheet->findChild<QLabel *>(u"supplierPaymentPrepayment"_qs));
}

TEST(PendingPaymentSheet, ShowsTheNewestTryAndPutsEveryQueuedRequestBackInLine)
{
    SheetDesk desk;
    const QString id = desk.unsent(25, QString());
    // A second try on record, newer, that failed.
    execute(desk.shop.db,
            u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, status, "
            u"retry_count, priority, error_message, created_at) SELECT entity_type, entity_id, operation, payload, "
            u"endpoint, method, 'failed', 3, priority, 'Server said no', created_at + 60 FROM sync_queue"_qs);
    auto *sheet = new PendingPaymentSheet(desk.shop.scope.appScope(), desk.paymentRow(id), desk.window->window());
    VSheet::open(desk.window.get(), sheet, 0.7);
    ASSERT_TRUE(waitUntil([&] { return sheet->isLoaded(); }));
    // The copied request is dated 60 seconds after the original, so its state and error are shown
    // and not those of the pending first try.
    EXPECT_EQ(sheet->findChild<VText *>(u"pendingPaymentQueueStatus"_qs)->text(), u"failed"_qs);
    EXPECT_EQ(sheet->findChild<QLabel *>(u"pendingPaymentError"_qs)->text(), u"Server said no"_qs);
    // The payment was made without a cheque, so the row for it is not created at all.
    EXPECT_FALSE(sheet->findChild<VText *>(u"pendingPaymentCheque"_qs));
    await(sheet->retry());
    // Both requests are counted: the retry clears the failed copy's state, its count of 3 and its
    // error, and leaves the first one pending.
    EXPECT_EQ(
        count(desk.shop.db, u"sync_queue"_qs, u"status = 'pending' AND retry_count = 0 AND error_message IS NULL"_qs),
        2);
}

TEST(PendingPaymentSheet, DropsAnUnsentPaymentButNotOneOnItsWayOrOnTheServer)
{
    SheetDesk desk;
    const QString id = desk.unsent(25, QString());
    // ASSERT_TRUE cannot be used in a lambda that returns a value, so the wait here goes
    // unchecked. The payment row is read anew, so the sheet shows its current state.
    const auto open = [&desk](const QString &paymentId) {
        auto *sheet =
            new PendingPaymentSheet(desk.shop.scope.appScope(), desk.paymentRow(paymentId), desk.window->window());
        VSheet::open(desk.window.get(), sheet, 0.7);
        waitUntil([&] { return sheet->isLoaded(); });
        return sheet;
    };
    // Needs a remove() that is already running, because that is what brings up the dialog.
    const auto answerDialog = [&desk](bool yes) {
        VConfirmDialog *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = desk.window->findChild<VConfirmDialog *>()) != nullptr; }));
        QTest::mouseClick(yes ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
    };

    // On its way: refused, nothing changed.
    execute(desk.shop.db, u"UPDATE sync_queue SET status = 'in_progress'"_qs);
    PendingPaymentSheet *sheet = open(id);
    // Kept as a task and awaited only after the answer: awaiting it first would wait for a dialog
    // that nobody answers.
    auto removing = sheet->remove();
    answerDialog(true);
    await(std::move(removing));
    EXPECT_EQ(VSnackBar::shown(desk.window.get())->text(),
              u"Payment is being sent to the server; try again in a moment"_qs);
    // A request already on its way may still reach the server, so both the request and the payment
    // have to stay.
    EXPECT_EQ(count(desk.shop.db, u"sync_queue"_qs), 1);
    EXPECT_EQ(count(desk.shop.db, u"supplier_payments"_qs, u"deleted_at IS NULL"_qs), 1);

    // Back in line: a "no" changes nothing, a "yes" drops it and its request.
    execute(desk.shop.db, u"UPDATE sync_queue SET status = 'pending'"_qs);
    // The same sheet is used again, so remove() has to go by the queue's present state and not by
    // what was loaded when the sheet opened.
    removing = sheet->remove();
    answerDialog(false);
    await(std::move(removing));
    EXPECT_EQ(count(desk.shop.db, u"sync_queue"_qs), 1);
    removing = sheet->remove();
    answerDialog(true);
    await(std::move(removing));
    // The request is really deleted, while the payment row stays and is only marked.
    EXPECT_EQ(count(desk.shop.db, u"sync_queue"_qs), 0);
    EXPECT_EQ(count(desk.shop.db, u"supplier_payments"_qs, u"deleted_at IS NOT NULL"_qs), 1);

    // The server holds this one: shown, with nothing to press.
    const QString stored = desk.unsent(10, QString());
    // The synced flag and the server id make this payment count as held by the server. Its request
    // is deleted as well, so the sheet has no attempt to show.
    execute(desk.shop.db, u"UPDATE supplier_payments SET synced = 1, server_id = '4' WHERE id = ?"_qs, {stored});
    execute(desk.shop.db, u"DELETE FROM sync_queue"_qs);
    PendingPaymentSheet *shown = open(stored);
    EXPECT_FALSE(shown->deleteButton());
    EXPECT_FALSE(shown->retryButton());
    EXPECT_TRUE(shown->findChild<VText *>(u"pendingPaymentNoAttempt"_qs));
}

} // namespace
