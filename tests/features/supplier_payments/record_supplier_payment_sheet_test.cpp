/*
 * Opens the supplier payment sheet by its short form, with only a window and a supplier id, and
 * checks the notice it shows and the empty answer it gives. A helper coroutine waits for the sheet
 * while the test goes on to inspect and close it.
 */
#include "features/supplier_payments/ui/record_supplier_payment_sheet.h"

#include "core/theme/app_motion.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_text.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace {
// Called without being awaited: it runs until the sheet is waiting, then fills the result once the
// sheet is gone. The outer optional says the sheet has closed, the inner one holds the payment id,
// if there is one.
QCoro::Task<void> recordInto(QWidget *context, std::optional<std::optional<QString>> &result)
{
    auto shown = showRecordSupplierPaymentSheet(context, u"supplier-7"_qs);
    result = co_await shown;
}
} // namespace

// Nothing can be recorded yet: the sheet says so in the interface's language and gives no payment
// however it is left.
TEST(RecordSupplierPaymentSheet, SaysPaymentsAreNotAvailableAndGivesNothing)
{
    AppMotion::Override motionOff;
    const struct
    {
        Qt::LayoutDirection direction;
        QString notice;
        bool byButton;
    } cases[] = {{Qt::LeftToRight, u"Supplier payments are not available yet"_qs, true},
                 {Qt::RightToLeft, u"تسديد الموردين غير متاح بعد"_qs, false}};
    for (const auto &c : cases) {
        auto window = std::make_unique<QWidget>();
        window->setLayoutDirection(c.direction);
        window->resize(400, 700);
        window->show();
        std::optional<std::optional<QString>> result;
        recordInto(window.get(), result);
        ASSERT_TRUE(waitUntil([&] { return window->findChild<RecordSupplierPaymentSheet *>() != nullptr; }));
        auto *sheet = window->findChild<RecordSupplierPaymentSheet *>();
        EXPECT_EQ(sheet->supplierId(), u"supplier-7"_qs);
        EXPECT_EQ(sheet->findChild<VText *>(u"supplierPaymentUnavailable"_qs)->text(), c.notice);
        EXPECT_FALSE(result);
        if (c.byButton)
            QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        else
            window.reset(); // the window goes while the sheet is open
        // The coroutine writes through a reference to result, so it must finish before this pass
        // of the loop ends.
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, std::nullopt);
    }
}
