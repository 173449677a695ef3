/*
 * Drives the payment sheet over a real local database: a test opens it, fills its fields, submits,
 * then reads the messages and the stored row. Submitting with something missing or too large
 * leaves the sheet open with a message, while a recorded payment closes it and hands back the new
 * id. The last test checks on its own which accounts the picker offers.
 */
#include "features/supplier_payments/ui/payment_account_picker.h"
#include "features/supplier_payments/ui/record_supplier_payment_sheet.h"

#include "core/theme/app_motion.h"
#include "features/supplier_payments/data/supplier_payment_shop.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace {

// The shop offline, so a recorded payment is queued at once; a window the sheet opens over.
struct PaymentSheetDesk
{
    AppMotion::Override motionOff;
    SupplierPaymentShop shop;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Unset while the sheet is open. Once it closes, the inner optional holds the payment id, or
    // nothing if no payment was recorded.
    std::optional<std::optional<QString>> result;

    PaymentSheetDesk()
    {
        shop.scope.setOnline(false);
        // Right-to-left layout makes the sheet speak Arabic, which the expected messages below
        // rely on.
        window->setLayoutDirection(Qt::RightToLeft);
        window->resize(420, 800);
        window->show();
    }

    // The optionals are taken by value, so the coroutine keeps its own copies while it is
    // suspended. The desk is passed as a pointer and has to stay alive until the sheet closes.
    static QCoro::Task<void> recordInto(PaymentSheetDesk *desk, std::optional<QString> invoiceId,
                                        std::optional<double> maxAmount, std::optional<double> suggestedAmount)
    {
        auto shown = showRecordSupplierPaymentSheet(desk->shop.scope.appScope(), desk->window.get(),
                                                    desk->shop.supplier, invoiceId, maxAmount, suggestedAmount);
        desk->result = co_await shown;
    }

    // Leaves the coroutine waiting on the sheet and returns as soon as the sheet is found under
    // the window. Gives null if it never appears, so callers assert on it first. Without an
    // invoice id the payment is a prepayment.
    RecordSupplierPaymentSheet *open(std::optional<QString> invoiceId = {}, std::optional<double> maxAmount = {},
                                     std::optional<double> suggestedAmount = {})
    {
        recordInto(this, std::move(invoiceId), maxAmount, suggestedAmount);
        RecordSupplierPaymentSheet *sheet = nullptr;
        waitUntil([&] { return (sheet = window->findChild<RecordSupplierPaymentSheet *>()) != nullptr; });
        return sheet;
    }
    static void type(VTextField *field, const QString &text) { field->controller()->setText(text); }
    QString snack() const
    {
        VSnackBar *bar = VSnackBar::shown(window.get());
        return bar ? bar->text() : QString();
    }
    // The shop seeds no payments, so 0 means the sheet has written nothing.
    qint64 payments() { return count(shop.db, u"supplier_payments"_qs); }
};

TEST(RecordSupplierPaymentSheet, APrepaymentShowsItsBannerAndNoLimit)
{
    PaymentSheetDesk desk;
    RecordSupplierPaymentSheet *sheet = desk.open();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->findChild<QLabel *>(u"supplierPaymentPrepayment"_qs));
    EXPECT_FALSE(sheet->findChild<VText *>(u"supplierPaymentRemaining"_qs));
    EXPECT_TRUE(sheet->amountField()->text().isEmpty());
    // The name may arrive after the sheet is already up, so it is waited for rather than read
    // once.
    EXPECT_TRUE(waitUntil(
        [&] { return sheet->findChild<VText *>(u"supplierPaymentSupplier"_qs)->text() == u"Nile Traders"_qs; }));
    // Nothing typed: the amount's own message, and nothing recorded.
    sheet->setAccount(desk.shop.cash, u"Cash"_qs);
    // With an account chosen, the amount is what stands in the way. An empty field asks for an
    // amount, and a zero is told it must be greater than zero.
    await(sheet->submit());
    EXPECT_EQ(sheet->amountField()->errorText(), u"أدخل المبلغ"_qs);
    PaymentSheetDesk::type(sheet->amountField(), u"0"_qs);
    await(sheet->submit());
    EXPECT_EQ(sheet->amountField()->errorText(), u"المبلغ يجب أن يكون أكبر من صفر"_qs);
    EXPECT_EQ(desk.payments(), 0);
    EXPECT_TRUE(desk.window->findChild<RecordSupplierPaymentSheet *>());
}

TEST(RecordSupplierPaymentSheet, StartsWithTheSuggestionElseTheLimit)
{
    // The limit comes first, the suggestion second. A suggestion of 0 still wins over the limit of
    // 80 and leaves the field empty, and whole amounts keep one decimal, as in 80.0.
    EXPECT_EQ(RecordSupplierPaymentSheet::startingAmount(80, {}), u"80.0"_qs);
    EXPECT_EQ(RecordSupplierPaymentSheet::startingAmount(80, 0), QString());
    EXPECT_EQ(RecordSupplierPaymentSheet::startingAmount(80, 30.5), u"30.5"_qs);
    EXPECT_EQ(RecordSupplierPaymentSheet::startingAmount({}, {}), QString());
}

TEST(RecordSupplierPaymentSheet, RefusesMoreThanIsLeftOnTheInvoiceByMoreThanACent)
{
    PaymentSheetDesk desk;
    const QString invoice = desk.shop.invoice(100, 0);
    RecordSupplierPaymentSheet *sheet = desk.open(invoice, 100, 100);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<VText *>(u"supplierPaymentRemaining"_qs)->text(), u"100.00"_qs);
    EXPECT_EQ(sheet->amountField()->text(), u"100.0"_qs);
    // No account yet.
    await(sheet->submit());
    EXPECT_EQ(desk.snack(), u"اختر حساب الدفع"_qs);
    sheet->setAccount(desk.shop.cash, u"Cash"_qs);
    // 100.02 is 0.02 over the limit of 100 and is refused. 100.005 further down is only 0.005
    // over, within the cent allowed, and is stored as typed, neither rounded nor cut back to 100.
    PaymentSheetDesk::type(sheet->amountField(), u"100.02"_qs);
    await(sheet->submit());
    EXPECT_EQ(desk.snack(), u"المبلغ أكبر من المتبقي (100.00)"_qs);
    EXPECT_EQ(desk.payments(), 0);
    PaymentSheetDesk::type(sheet->amountField(), u"100.005"_qs);
    await(sheet->submit());
    ASSERT_TRUE(waitUntil([&] { return desk.result.has_value(); }));
    // Checked before the double dereference below, which needs both the closed sheet and a payment
    // id.
    ASSERT_TRUE(desk.result->has_value());
    const SqlRow row = desk.shop.payment(**desk.result).value();
    EXPECT_DOUBLE_EQ(row.real(u"amount"), 100.005);
    EXPECT_EQ(row.text(u"purchase_invoice_id"), invoice);
    EXPECT_EQ(row.text(u"payment_account_id"), desk.shop.cash);
    EXPECT_EQ(desk.snack(), u"تم تسجيل الدفعة"_qs);
}

TEST(RecordSupplierPaymentSheet, AChequeNeedsItsNumberWhichGoesOnlyWithACheque)
{
    PaymentSheetDesk desk;
    RecordSupplierPaymentSheet *sheet = desk.open();
    ASSERT_TRUE(sheet);
    sheet->setAccount(desk.shop.cash, u"Cash"_qs);
    PaymentSheetDesk::type(sheet->amountField(), u"50"_qs);
    // Asks whether the field would show if the sheet did, so the answer does not depend on the
    // window being on screen.
    EXPECT_FALSE(sheet->chequeField()->isVisibleTo(sheet));
    sheet->setMethod(u"check"_qs);
    EXPECT_TRUE(sheet->chequeField()->isVisibleTo(sheet));
    await(sheet->submit());
    EXPECT_EQ(sheet->chequeField()->errorText(), u"أدخل رقم الشيك"_qs);
    EXPECT_EQ(desk.payments(), 0);
    // The number is typed while the method is cheque and stays behind when it changes to cash. The
    // stored check_number must still be NULL, so the method decides whether the field counts.
    PaymentSheetDesk::type(sheet->chequeField(), u"CHQ-1"_qs);
    sheet->setMethod(u"cash"_qs);
    await(sheet->submit());
    ASSERT_TRUE(waitUntil([&] { return desk.result.has_value(); }));
    const SqlRow row = desk.shop.payment(desk.result->value()).value();
    EXPECT_EQ(row.text(u"payment_method"), u"cash"_qs);
    EXPECT_TRUE(isNull(row.value(u"check_number")));
}

TEST(RecordSupplierPaymentSheet, ClosedWithoutRecordingGivesNothing)
{
    PaymentSheetDesk desk;
    RecordSupplierPaymentSheet *sheet = desk.open();
    ASSERT_TRUE(sheet);
    // Closes the sheet from outside, with no submit, so the outer optional is set and the inner
    // one stays empty.
    VSheet::closeHolding(sheet);
    ASSERT_TRUE(waitUntil([&] { return desk.result.has_value(); }));
    EXPECT_EQ(*desk.result, std::nullopt);
}

TEST(PaymentAccountPicker, OffersTheCashAndBankAccountsThatAreNoParents)
{
    // The id only has to differ between accounts; the expectations go by code.
    const auto account = [](const char *code, bool parent, std::optional<QString> role = {}) {
        Account a;
        a.id = QString::fromLatin1(code) + (parent ? u"p"_qs : u""_qs) + role.value_or(QString());
        a.code = QString::fromLatin1(code);
        a.isParent = parent;
        a.defaultFor = std::move(role);
        return a;
    };
    // 1121 and 1110 have no role and are offered, while 2101 has none and is not, so a code can
    // qualify by itself. 2102 and 2103 get in by the roles main_cash and bank, but main_bank on
    // 2104 does not count. 111 is left out as a parent.
    const std::vector<Account> accounts = {
        account("1121", false),
        account("111", true),
        account("1110", false),
        account("2101", false),
        account("2102", false, u"main_cash"_qs),
        account("2103", false, u"bank"_qs),
        account("2104", false, u"main_bank"_qs),
    };
    QStringList offered;
    for (const Account &a : PaymentAccountPicker::payingAccounts(accounts))
        offered << a.code;
    // The offer keeps the order of the input, 1121 before 1110, and is not sorted by code. The
    // extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(offered, (QStringList{u"1121"_qs, u"1110"_qs, u"2102"_qs, u"2103"_qs}));
}

} // namespace
