/*
 * Drives the supplier payment form through the app's router with key presses and mouse clicks, and
 * checks when it can save, what the balance card says and which row gets written. PaymentFormDesk
 * prepares the shop and its accounts, and open() then shows the list with the form on top. Tests
 * that need other accounts or vouchers change them before open(), because the form loads them from
 * the database. A successful save closes the form, so screen() turns null, and the payment is read
 * back from the supplier_payments table.
 */
#include "features/supplier_payments/ui/screens/supplier_payment_screen.h"

#include "app/app_routes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "core/theme/app_motion.h"
#include "features/supplier_payments/data/supplier_payment_shop.h"
#include "features/supplier_payments/ui/screens/supplier_payment_list_screen.h"
#include "features/vouchers/ui/widgets/amount_input_field.h"
#include "features/vouchers/ui/widgets/contact_picker_sheet.h"
#include "features/vouchers/ui/widgets/voucher_form_parts.h"
#include "profiles.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The payment form over the payment list, as its add button opens it, in a shop offline so a
// payment is queued; the cash and bank accounts hold their roles.
struct PaymentFormDesk
{
    AppMotion::Override motionOff;
    SupplierPaymentShop shop;
    // The third argument is the role stored in default_for, by which the form finds its default
    // cash account and its bank chip. Both accounts are made in the shop, so they must be declared
    // after it.
    QString mainCash = shop.account(u"1111"_qs, u"111"_qs, u"main_cash"_qs);
    QString bank = shop.account(u"1120"_qs, u"112"_qs, u"bank"_qs);
    QWidget window;
    // Declared last so that it is destroyed before the window and the shop.
    std::unique_ptr<Router> router;

    PaymentFormDesk()
    {
        shop.scope.setOnline(false);
        shop.scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
    }

    void open()
    {
        router = AppRoutes::makeRouter(shop.scope.appScope());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window.setLayoutDirection(Qt::LeftToRight);
        window.resize(900, 1000);
        // The window has to be shown, because isVisible() is false for every child of a hidden
        // window and several checks rely on it.
        window.show();
        // The list goes in first and the form is pushed over it, so that a saved form has a page
        // to go back to.
        router->go(u"/supplier-payments"_qs);
        router->push(u"/supplier-payment"_qs);
        // The chips appear only once the accounts have loaded. Waiting for them lets tests press a
        // chip or read the chosen account straight away.
        ASSERT_TRUE(waitUntil([&] { return screen() && !screen()->accountChips()->chips().empty(); }));
    }
    // Searches anew on each call and gives null when no form is open, which is how tests notice
    // that it has closed. A pointer kept from before a successful save must not be used
    // afterwards.
    SupplierPaymentScreen *screen() const { return window.findChild<SupplierPaymentScreen *>(); }

    // Replaces the old text by real key presses, so the field's own input handling runs, including
    // any validator, which setText would bypass. An empty text just leaves the field cleared.
    void typeAmount(const QString &text)
    {
        QLineEdit *editor = screen()->amountField()->editor();
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
    }
    // Sends a real click and not a direct call, so a disabled button does not react to it.
    static void press(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    bool toastSays(const QString &message, VToastKind kind)
    {
        // The toasts are collected again on each poll, and all of them are looked at, since an
        // older one may still be up.
        return waitUntil([&] {
            for (VToast *toast : window.findChildren<VToast *>())
                if (toast->message() == message && toast->kind() == kind)
                    return true;
            return false;
        });
    }
    bool balanceShown()
    {
        // The balance arrives some time after the supplier is set, so the card and its amount are
        // polled together.
        return waitUntil(
            [&] { return screen()->balanceCard()->isVisible() && screen()->balanceAmount()->isVisible(); });
    }
    // Takes rows in any state, deleted or not, so an empty result means that no payment was stored
    // at all.
    SqlRows payments() { return await(shop.db.rawSelect(u"SELECT * FROM supplier_payments"_qs)); }
};

TEST(SupplierPaymentScreen, SavesOnlyWithASupplierAnAccountAndAnAmountAboveZero)
{
    PaymentFormDesk desk;
    desk.open();
    SupplierPaymentScreen *screen = desk.screen();
    // The default cash account is chosen by itself; bank is offered beside it.
    ASSERT_TRUE(screen->paymentAccount());
    EXPECT_EQ(screen->paymentAccount()->id, desk.mainCash);
    EXPECT_EQ(screen->accountChips()->line()->text(), u"1111 - Account 1111"_qs);
    // chip() gives null for a source that has no account.
    EXPECT_TRUE(screen->accountChips()->chip(QuickVoucherSource::bank));
    EXPECT_FALSE(screen->accountChips()->chip(QuickVoucherSource::pettyCash)) << "no petty cash account";

    // The amount goes in before the supplier, so at this point the supplier is the one thing
    // missing.
    desk.typeAmount(u"12.5"_qs);
    EXPECT_FALSE(screen->saveButton()->isEnabled()) << "no supplier";
    screen->setSupplier(desk.shop.supplier, u"Nile Traders"_qs);
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    // The first two are not numbers at all, and the last two are both zero; none of them may be
    // saved.
    for (const char *amount : {"", ".", "0", "0.00"}) {
        desk.typeAmount(QString::fromLatin1(amount));
        EXPECT_FALSE(screen->saveButton()->isEnabled()) << amount;
    }
    // A valid amount is put back first, so that the disabled button at the end can come only from
    // the cleared supplier.
    desk.typeAmount(u"12.5"_qs);
    EXPECT_TRUE(screen->saveButton()->isEnabled());

    // The clear button sits inside a field that opens the picker when tapped, so its click must
    // not reach the field as well.
    PaymentFormDesk::press(screen->supplierField()->clearButton());
    EXPECT_FALSE(screen->supplierId());
    EXPECT_FALSE(screen->balanceCard()->isVisible());
    EXPECT_EQ(screen->supplierField()->text()->text(), u"Select Supplier"_qs);
    EXPECT_FALSE(screen->saveButton()->isEnabled());
    EXPECT_FALSE(desk.window.findChild<ContactPickerSheet *>()) << "the clear button is not a tap on the field";
}

TEST(SupplierPaymentScreen, TheBalanceCardSaysWhetherTheShopOwesTheSupplier)
{
    struct Case
    {
        // Debit and credit are posted to the payable account, and the balance is credit minus
        // debit. For 170 and 120 that is -50, shown as 50.00 without a sign and as "Paid"; for 0
        // and 120 it is 120, shown as "Owes".
        const char *name;
        double debit, credit;
        const char *amount;
        const char *status;
        VBadgeVariant look;
    };
    const Case cases[] = {
        {"settled", 120, 120, "0.00", "Paid", VBadgeVariant::ok},
        {"overpaid by 50", 170, 120, "50.00", "Paid", VBadgeVariant::ok},
        {"owed 120", 0, 120, "120.00", "Owes", VBadgeVariant::danger},
    };
    for (const Case &c : cases) {
        // Each case gets its own shop, or the vouchers of one case would add to the balance of the
        // next.
        PaymentFormDesk desk;
        desk.shop.voucher(desk.shop.supplier, desk.shop.payable, 0, c.credit);
        if (c.debit > 0)
            desk.shop.voucher(desk.shop.supplier, desk.shop.payable, c.debit, 0);
        // A draft does not count.
        desk.shop.voucher(desk.shop.supplier, desk.shop.payable, 0, 1000, u"draft"_qs);
        desk.open();
        desk.screen()->setSupplier(desk.shop.supplier, u"Nile Traders"_qs);
        ASSERT_TRUE(desk.balanceShown()) << c.name;
        // The draft credit of 1000 would show up here if it counted: the last case would read
        // 1120.00 and not 120.00.
        EXPECT_EQ(desk.screen()->balanceAmount()->text(), QString::fromLatin1(c.amount)) << c.name;
        EXPECT_EQ(desk.screen()->balanceStatus()->label(), QString::fromLatin1(c.status)) << c.name;
        EXPECT_EQ(desk.screen()->balanceStatus()->variant(), c.look) << c.name;
    }
}

TEST(SupplierPaymentScreen, ASavedPaymentIsACashPrepaymentAndTheFormGoesBack)
{
    PaymentFormDesk desk;
    desk.open();
    SupplierPaymentScreen *screen = desk.screen();
    screen->setSupplier(desk.shop.supplier, u"Nile Traders"_qs);
    // The cash account is chosen when the form opens, so pressing bank also shows that a choice
    // replaces the default.
    PaymentFormDesk::press(screen->accountChips()->chip(QuickVoucherSource::bank));
    EXPECT_EQ(screen->paymentAccount()->id, desk.bank);
    desk.typeAmount(u"75.25"_qs);
    // Spaces are a narration of their own, sent as typed.
    screen->narrationField()->controller()->setText(u"  "_qs);
    PaymentFormDesk::press(screen->saveButton());

    ASSERT_TRUE(desk.toastSays(u"Supplier payment saved successfully"_qs, VToastKind::ok));
    // From here on the local screen pointer is stale, and everything else is read from the window
    // or the database.
    ASSERT_TRUE(waitUntil([&] { return desk.screen() == nullptr; })) << "back to the list";
    EXPECT_TRUE(desk.window.findChild<SupplierPaymentListScreen *>());
    const SqlRows rows = desk.payments();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].text(u"supplier_id"), desk.shop.supplier);
    EXPECT_EQ(rows[0].text(u"payment_account_id"), desk.bank);
    EXPECT_DOUBLE_EQ(rows[0].real(u"amount"), 75.25);
    // The method stays "cash" although the money leaves the bank account: it does not follow the
    // chosen account.
    EXPECT_EQ(rows[0].text(u"payment_method"), u"cash"_qs);
    // No invoice is linked, which is what makes the payment a prepayment.
    EXPECT_TRUE(isNull(rows[0].value(u"purchase_invoice_id")));
    EXPECT_EQ(rows[0].text(u"notes"), u"  "_qs);
    EXPECT_EQ(desk.shop.queue().size(), 1U) << "queued while offline";
}

TEST(SupplierPaymentScreen, WithoutACashDefaultNothingIsChosenAndAFailedWriteKeepsTheForm)
{
    PaymentFormDesk desk;
    // Takes only the role away and leaves the account itself. It must happen before open(), as the
    // form picks its default while loading.
    execute(desk.shop.db, u"UPDATE accounts SET default_for = NULL WHERE default_for = 'main_cash'"_qs);
    desk.open();
    SupplierPaymentScreen *screen = desk.screen();
    EXPECT_FALSE(screen->paymentAccount());
    EXPECT_FALSE(screen->accountChips()->line()->isVisible());
    screen->setSupplier(desk.shop.supplier, u"Nile Traders"_qs);
    desk.typeAmount(u"40"_qs);
    // Supplier and amount are both set, so only the account is missing.
    EXPECT_FALSE(screen->saveButton()->isEnabled());
    PaymentFormDesk::press(screen->accountChips()->chip(QuickVoucherSource::bank));
    ASSERT_TRUE(screen->saveButton()->isEnabled());

    // The queue cannot be written: nothing is saved, the form stays as typed, and it can save again.
    execute(desk.shop.db, u"ALTER TABLE sync_queue RENAME TO sync_queue_away"_qs);
    PaymentFormDesk::press(screen->saveButton());
    // toastSays compares whole messages and does not fit here, because the text after the colon
    // depends on the error.
    ASSERT_TRUE(waitUntil([&] {
        for (VToast *toast : desk.window.findChildren<VToast *>())
            if (toast->kind() == VToastKind::danger && toast->message().startsWith(u"Failed to save voucher: "_qs))
                return true;
        return false;
    }));
    // The same object as before, so the form was neither closed nor opened again.
    ASSERT_EQ(desk.screen(), screen);
    // The supplier_payments table was in place all along, so an empty result shows that a payment
    // is not kept without its queued request.
    EXPECT_TRUE(desk.payments().empty());
    EXPECT_EQ(screen->amountField()->editor()->text(), u"40"_qs);
    EXPECT_EQ(screen->supplierId(), desk.shop.supplier);
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    // The queue table has to be back before the second press. That press then leaves exactly one
    // payment, so the failed try added nothing.
    execute(desk.shop.db, u"ALTER TABLE sync_queue_away RENAME TO sync_queue"_qs);
    PaymentFormDesk::press(screen->saveButton());
    ASSERT_TRUE(waitUntil([&] { return desk.screen() == nullptr; }));
    EXPECT_EQ(desk.payments().size(), 1U);
}

TEST(SupplierPaymentScreen, TheSupplierComesFromThePicker)
{
    PaymentFormDesk desk;
    desk.open();
    SupplierPaymentScreen *screen = desk.screen();
    PaymentFormDesk::press(screen->supplierField());
    ContactPickerSheet *sheet = nullptr;
    // The sheet exists before its contacts do, so the wait covers loading too.
    ASSERT_TRUE(waitUntil([&] {
        sheet = desk.window.findChild<ContactPickerSheet *>();
        return sheet && !sheet->isLoading();
    }));
    EXPECT_EQ(sheet->kind(), ContactPickerKind::suppliers);
    ASSERT_EQ(sheet->rowCount(), 1);
    // visualRect gives viewport coordinates, which is why the click goes to the viewport and not
    // to the list.
    const QRect first = sheet->list()->visualRect(sheet->list()->model()->index(0, 0));
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(waitUntil([&] { return screen->supplierId().has_value(); }));
    EXPECT_EQ(screen->supplierId(), desk.shop.supplier);
    EXPECT_EQ(screen->supplierField()->text()->text(), u"Nile Traders"_qs);
    EXPECT_TRUE(screen->supplierField()->clearButton()->isVisible());
    // A supplier chosen by hand has to bring up the balance just as setSupplier does.
    EXPECT_TRUE(desk.balanceShown());
}

} // namespace
