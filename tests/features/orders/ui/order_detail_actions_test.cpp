/*
 * Drives the order detail screen with simulated taps in a test shop and checks what they leave
 * behind: widgets, the stored order, the sync queue, the router path and the fake print host. A
 * typical test adds a sale, opens its page through the fixture, taps a button of the action bar
 * and polls with waitUntil until the result shows. The print host is installed on the print
 * service of one particular shop, so a test that replaces the shop and then prints has to install
 * it again.
 */
#include "features/orders/ui/screens/order_detail_screen.h"

#include "fake_print_host.h"
#include "features/orders/ui/widgets/order_detail_action_bar.h"
#include "features/orders/ui/widgets/order_status_dialog.h"
#include "features/orders/ui/widgets/order_status_header_card.h"
#include "features/pos/data/print_service.h"
#include "features/pos/ui/widgets/print_dialog.h"
#include "features/settings/providers/print_settings_providers.h"
#include "order_screen_fixture.h"
#include "shared/widgets/order_status_badge.h"
#include "shared/widgets/v_button.h"

#include <QAbstractButton>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// The order detail's actions: which buttons each status offers, moving an order along through
// the status dialog, reprinting its receipt and opening its refund.

namespace {

// Holds one shop per test. The lookups below search the live widget tree on each call instead of
// caching pointers, because the screen, its bar and the dialogs can be replaced while a test runs.
struct OrderDetailActionsTest : ::testing::Test
{
    std::unique_ptr<OrderScreenShop> shop = std::make_unique<OrderScreenShop>();
    // Shared with the print service, so a test can read the recorded jobs after printing.
    std::shared_ptr<FakePrintHost> host = std::make_shared<FakePrintHost>();

    void SetUp() override { useHost(); }
    // Dismisses dialogs that a test left open, then lets pending events run while the shop still
    // exists. The shop member is destroyed after this returns.
    void TearDown() override
    {
        if (auto *d = printDialog())
            d->dismiss();
        if (auto *d = statusDialog())
            d->dismiss();
        OrderScreenShop::settle();
    }
    // Reaches the service through the current shop's scope. Call it again after assigning a new
    // shop if the test is going to print.
    void useHost() { shop->scope.appScope().service<PrintService>().setHost(host); }
    OrderDetailScreen *screen() { return shop->visible<OrderDetailScreen>(); }
    // Returns once the order itself is on screen, so callers can use bar() straight away. An id
    // that ends in the error or missing view fails here. A failed ASSERT leaves this helper, not
    // the calling test.
    void open(const QString &id)
    {
        shop->open(u"/orders/"_qs + id);
        ASSERT_TRUE(waitUntil([&] { return screen() && screen()->view() == OrderDetailScreen::View::order; }));
    }
    OrderDetailActionBar *bar() { return screen()->actions(); }
    // Null when no such dialog is under the window, which is how the tests recognise that it has
    // closed.
    OrderStatusDialog *statusDialog() { return shop->window.findChild<OrderStatusDialog *>(); }
    PrintDialog *printDialog() { return shop->window.findChild<PrintDialog *>(); }
    // Gives an empty string while there is no badge, so a waitUntil on the status keeps polling
    // instead of following a null pointer. The screen itself must exist.
    QString headerStatus()
    {
        auto *badge = screen()->findChild<OrderStatusBadge *>(u"orderHeaderStatus"_qs);
        return badge ? badge->status() : QString();
    }
};

TEST_F(OrderDetailActionsTest, eachStatusOffersItsOwnButtons)
{
    // The two flags say whether the button must exist at all, not whether it is enabled.
    struct Case
    {
        const char16_t *status;
        bool changes;
        bool refunds;
    } cases[] = {
        {u"completed", false, false}, {u"pending", true, false},   {u"confirmed", true, true},
        {u"delivered", false, true},  {u"cancelled", false, false}, {u"refunded", false, false},
        {u"processing", false, false},
        // Capitals make another status: the badge still reads it, the table does not.
        {u"Pending", false, false},
    };
    for (const Case &c : cases) {
        const QString status = QString::fromUtf16(c.status);
        SCOPED_TRACE(status.toStdString());
        // Destroys the old shop before the next one is built. Assigning the new one directly would
        // have both alive for a moment.
        shop.reset();
        shop = std::make_unique<OrderScreenShop>();
        open(shop->addSale({.status = status}));
        ASSERT_NE(bar(), nullptr);
        EXPECT_TRUE(bar()->printButton()->isEnabled());
        EXPECT_EQ(bar()->changeStatusButton() != nullptr, c.changes);
        EXPECT_EQ(bar()->refundButton() != nullptr, c.refunds);
        if (!c.changes) {
            // Print alone takes the whole width.
            EXPECT_GE(bar()->printButton()->width(), bar()->width() - 1);
        } else {
            // With a change button in the bar, the two share the width equally, give or take a
            // pixel of rounding.
            EXPECT_NEAR(bar()->printButton()->width(), bar()->changeStatusButton()->width(), 1);
            EXPECT_TRUE(bar()->changeStatusButton()->isEnabled());
        }
    }
}

TEST_F(OrderDetailActionsTest, aStatusPickedInTheDialogIsStoredQueuedAndShown)
{
    // Starts out synced, so the later check for an unsynced order proves that the change cleared
    // the flag.
    const QString id = shop->addSale({.status = u"pending"_qs, .synced = true});
    open(id);
    OrderScreenShop::tap(bar()->changeStatusButton());
    ASSERT_TRUE(waitUntil([&] { return statusDialog() && statusDialog()->isVisible(); }));
    // A pending order can move on to confirmed or be cancelled; its present status is not on
    // offer.
    EXPECT_EQ(statusDialog()->statuses(), (QStringList{u"confirmed"_qs, u"cancelled"_qs}));
    EXPECT_EQ(statusDialog()->option(u"confirmed"_qs)->text(), u"Confirmed"_qs);
    EXPECT_EQ(statusDialog()->option(u"cancelled"_qs)->text(), u"Cancelled"_qs);

    OrderScreenShop::tap(statusDialog()->option(u"confirmed"_qs));
    ASSERT_TRUE(waitUntil([&] { return shop->snackText() == u"Status updated successfully"; }));
    EXPECT_EQ(statusDialog(), nullptr);
    const std::optional<Order> stored = shop->order(id);
    EXPECT_EQ(stored->orderStatus, u"confirmed"_qs);
    EXPECT_FALSE(stored->synced);
    const std::vector<SyncQueueData> queued = queuedChanges(shop->scope);
    // Exactly one entry, which also shows that adding the sale through the fixture queues nothing.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].method, u"PUT"_qs);
    EXPECT_EQ(queued[0].entityType, u"order"_qs);
    EXPECT_EQ(queued[0].entityId, id);
    EXPECT_TRUE(queued[0].endpoint.startsWith(u"/order/details/"_qs)) << queued[0].endpoint.toStdString();
    // Compares parsed JSON, so spacing in the payload does not matter, but an additional field
    // would fail: the update sends the new status alone.
    EXPECT_EQ(nlohmann::ordered_json::parse(queued[0].payload.toStdString()),
              (nlohmann::ordered_json{{"order_status", "confirmed"}}));

    // The detail was read again: a confirmed order may now be refunded.
    ASSERT_TRUE(waitUntil([&] { return headerStatus() == u"confirmed"; }));
    ASSERT_NE(bar()->refundButton(), nullptr);
}

TEST_F(OrderDetailActionsTest, dismissingTheDialogChangesNothing)
{
    const QString id = shop->addSale({.status = u"confirmed"_qs});
    open(id);
    OrderScreenShop::tap(bar()->changeStatusButton());
    ASSERT_TRUE(waitUntil([&] { return statusDialog() && statusDialog()->isVisible(); }));
    EXPECT_EQ(statusDialog()->statuses(), (QStringList{u"delivered"_qs, u"cancelled"_qs}));
    QTest::keyClick(statusDialog(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return statusDialog() == nullptr; }));
    // Gives a late write or snack the chance to happen before the checks that nothing did.
    OrderScreenShop::settle();
    EXPECT_EQ(shop->order(id)->orderStatus, u"confirmed"_qs);
    EXPECT_TRUE(queuedChanges(shop->scope).empty());
    EXPECT_EQ(shop->snackText(), QString());
}

TEST_F(OrderDetailActionsTest, aFailedStatusChangeSaysWhyAndKeepsTheDetail)
{
    const QString id = shop->addSale({.status = u"pending"_qs});
    open(id);
    // Makes the queue insert fail while the order itself can still be read, so the error arises in
    // the middle of the status change.
    refuseQueueInserts(shop->scope);
    OrderScreenShop::tap(bar()->changeStatusButton());
    ASSERT_TRUE(waitUntil([&] { return statusDialog() && statusDialog()->isVisible(); }));
    OrderScreenShop::tap(statusDialog()->option(u"cancelled"_qs));
    ASSERT_TRUE(waitUntil([&] { return shop->snackText().startsWith(u"Error: "_qs); }));
    EXPECT_TRUE(shop->snackText().contains(u"queue refused"_qs)) << shop->snackText().toStdString();
    EXPECT_EQ(VSnackBar::shown(&shop->window)->kind(), VSnackBarKind::error);
    // The header still has the old status, so the failed change was not shown as if it had gone
    // through.
    EXPECT_EQ(headerStatus(), u"pending"_qs);
    EXPECT_NE(bar()->changeStatusButton(), nullptr) << "the user can try again";
}

TEST_F(OrderDetailActionsTest, theReprintCarriesTheStoredOrderWithRealQuantities)
{
    PrintSettingsProviders &settings = shop->scope.appScope().service<PrintSettingsProviders>();
    settings.receiptFooterProvider().setValue(u"Thank you"_qs);
    settings.currencySymbolProvider().setValue(u"SAR"_qs);
    const QString id = shop->addSale({.amount = 23, .payment = u"voucher"_qs, .totalTax = 3, .totalDiscount = 1,
                                      .coupon = u"EID10"_qs},
                                     {{.name = u"Dates 1kg"_qs, .quantity = 2.5, .price = 4},
                                      {.name = u"Tea"_qs, .quantity = 1, .price = 11}});
    open(id);
    OrderScreenShop::tap(bar()->printButton());
    ASSERT_TRUE(waitUntil([&] { return printDialog() && printDialog()->isVisible(); }));
    // The receipt built for the print dialog, kept by the screen, so its fields can be checked
    // without reading the PDF.
    const std::optional<ReceiptData> &receipt = screen()->lastReceipt();
    ASSERT_TRUE(receipt);
    // The last eight characters of the order id in capitals, the same short number the detail's
    // title uses.
    EXPECT_EQ(receipt->receiptNumber, id.right(8).toUpper());
    EXPECT_EQ(receipt->date, shop->order(id)->createdAt);
    ASSERT_EQ(receipt->items.size(), 2u);
    EXPECT_EQ(receipt->items[0].name, u"Dates 1kg"_qs);
    EXPECT_DOUBLE_EQ(receipt->items[0].quantity, 2.5);
    EXPECT_DOUBLE_EQ(receipt->items[0].unitPrice, 4);
    EXPECT_DOUBLE_EQ(receipt->items[0].lineTotal, 10);
    EXPECT_DOUBLE_EQ(receipt->subtotal, 21);
    EXPECT_DOUBLE_EQ(receipt->totalTax, 3);
    EXPECT_DOUBLE_EQ(receipt->totalDiscount, 1);
    EXPECT_DOUBLE_EQ(receipt->grandTotal, 23);
    EXPECT_EQ(receipt->paymentLabel, u"voucher"_qs) << "an unknown method prints as stored";
    EXPECT_EQ(receipt->couponCode, u"EID10"_qs);
    // A reprint has no record of the cash handed over, so the field stays unset rather than zero.
    EXPECT_EQ(receipt->receivedAmount, std::nullopt);
    EXPECT_EQ(receipt->customerName, std::nullopt);
    EXPECT_EQ(receipt->header, std::nullopt) << "an empty header stays off";
    EXPECT_EQ(receipt->footer, u"Thank you"_qs);
    EXPECT_EQ(receipt->currencySymbol, u"SAR"_qs);
    EXPECT_FALSE(receipt->isRtl);
    EXPECT_EQ(receipt->labels.receipt, ReceiptLabels::english().receipt);

    // Printing it goes through the system dialog and says so.
    QWidget *a4 = printDialog()->findChild<QWidget *>(u"printDialogA4"_qs);
    ASSERT_NE(a4, nullptr);
    OrderScreenShop::tap(a4);
    ASSERT_TRUE(waitUntil([&] { return shop->snackText() == u"Receipt printed successfully"; }));
    // One tap makes one job, and the fake host received a document with content.
    EXPECT_EQ(host->jobNames.size(), 1);
    EXPECT_FALSE(host->pdf.isEmpty());
}

TEST_F(OrderDetailActionsTest, anAlwaysEnglishReceiptRunsLeftToRightWithArabicCaptions)
{
    shop.reset(); // the old shop puts the interface back to English as it goes
    shop = std::make_unique<OrderScreenShop>(u"ar"_qs);
    // The new shop has its own print service, which does not know the host installed in SetUp.
    useHost();
    shop->scope.appScope().service<PrintSettingsProviders>().receiptLanguageProvider().setLanguage(
        ReceiptLanguage::alwaysEnglish);
    const QString id = shop->addSale({.payment = u"cash"_qs}, {{.name = u"شاي"_qs}});
    open(id);
    OrderScreenShop::tap(bar()->printButton());
    ASSERT_TRUE(waitUntil([&] { return printDialog() != nullptr; }));
    const std::optional<ReceiptData> &receipt = screen()->lastReceipt();
    ASSERT_TRUE(receipt);
    EXPECT_FALSE(receipt->isRtl);
    // The setting decides the direction here, while captions and the payment label follow the
    // Arabic interface.
    EXPECT_EQ(receipt->labels.receipt, ReceiptLabels::arabic().receipt);
    EXPECT_EQ(receipt->paymentLabel, u"نقدي"_qs);
}

TEST_F(OrderDetailActionsTest, refundOrderOpensTheOrdersRefund)
{
    const QString id = shop->addSale({.status = u"delivered"_qs});
    open(id);
    ASSERT_NE(bar()->refundButton(), nullptr);
    OrderScreenShop::tap(bar()->refundButton());
    ASSERT_TRUE(waitUntil([&] { return shop->router->currentPath() == u"/orders/"_qs + id + u"/refund"_qs; }));
    // The refund page is pushed on top of the detail, so going back returns to the order.
    EXPECT_EQ(shop->router->stackPaths(), (QStringList{u"/orders/"_qs + id, u"/orders/"_qs + id + u"/refund"_qs}));
}

} // namespace
