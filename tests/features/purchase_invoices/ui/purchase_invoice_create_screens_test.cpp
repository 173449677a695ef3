/*
 * Opens the real pages by route, types and taps as a user would, and then checks the labels, the
 * snack bar, the stored rows and the sync queue. An invoice from an order takes its lines from
 * that order, while a direct one gets its lines from the page's own item list. Both are saved
 * asynchronously, so results are awaited with waitUntil() or await() before they are read. Each
 * test builds its own shop, and leaving out its default accounts or its server is what brings
 * about the refusals.
 */
#include "features/purchase_invoices/ui/screens/direct_purchase_invoice_screen.h"
#include "features/purchase_invoices/ui/screens/purchase_invoice_screen.h"

#include "features/purchase_invoices/ui/widgets/invoice_summary_card.h"
#include "features/purchase_orders/providers/po_items_notifier.h"
#include "features/purchase_orders/ui/screens/purchase_order_detail_screen.h"
#include "features/purchase_orders/ui/widgets/purchase_order_status_badge.h"
#include "purchase_invoice_screen_shop.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"

#include <QComboBox>
#include <QPointer>

#include <gtest/gtest.h>

// The two ways an invoice is entered: from an approved order (its summary, the paid amount and
// the entry it will make, then the order moving on) and directly (the lines' totals, the
// refusals on the page, and the stored invoice), driven through the application's routes.

namespace {

using json = nlohmann::ordered_json;

struct InvoiceEntryShop : PurchaseInvoiceScreenShop
{
    QString text(QWidget *in, const QString &name)
    {
        auto *t = in->findChild<VText *>(name);
        return t ? t->text() : u"<none>"_qs;
    }
    // A line without the label adds no entry. That is how one tax note for two lines is recognised
    // further down.
    QStringList texts(QWidget *in, const QString &name)
    {
        QStringList all;
        for (VText *t : in->findChildren<VText *>(name))
            all << t->text();
        return all;
    }
    // Confirms the question the tap opened.
    void confirm()
    {
        VConfirmDialog *question = nullptr;
        // The dialog is polled for and kept in the same step. ASSERT needs a function that returns
        // void, and on failure it leaves confirm() alone, not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return (question = dialog()) != nullptr; }));
        question->confirm();
    }
};

TEST(PurchaseInvoiceScreen, anApprovedOrderIsInvoicedFromItsDetailAndShowsPartialAtOnce)
{
    InvoiceEntryShop shop;
    shop.defaultAccounts();
    const QString sugar = shop.product(19, u"Sugar"_qs);
    const QString rice = shop.product(20, u"Rice"_qs);
    // The stock matches the 4 received. Creating the invoice adds the 4 invoiced, which gives the
    // 8 checked at the end.
    shop.setStock("products", sugar, 4);
    // Sugar: 10 ordered, 4 received; rice: 5 ordered, none received and no tax.
    const QString order = shop.storedOrder(
        shop.supplier(17),
        {PurchaseShop::StoredLine(sugar, 10, 4, 0, 20, 30), PurchaseShop::StoredLine(rice, 5, 0, 0, 2)}, u"approved"_qs,
        88);
    shop.open(u"/purchase-orders/"_qs + order);
    auto *detail = shop.visible<PurchaseOrderDetailScreen>();
    // The buttons are read only once the order has loaded, since at(0) needs a list that is not
    // empty.
    ASSERT_TRUE(waitUntil([&] { return detail->view() == PurchaseOrderDetailScreen::View::shown; }));
    shop.tap(detail->actionButtons().at(0));
    PurchaseInvoiceScreen *screen = nullptr;
    // The page appears some time after the tap, so the lookup is repeated within the wait. The
    // null check comes first because there may be no such page yet.
    ASSERT_TRUE(waitUntil([&] {
        screen = shop.visible<PurchaseInvoiceScreen>();
        return screen && screen->view() == PurchaseInvoiceScreen::View::shown;
    }));

    EXPECT_EQ(shop.text(screen, u"purchaseInvoiceOrderNumber"_qs), u"PO-0042"_qs);
    EXPECT_EQ(shop.text(screen, u"purchaseInvoiceSupplier"_qs), u"Supplier"_qs);
    EXPECT_EQ(shop.text(screen, u"purchaseInvoiceItemCount"_qs), u"2"_qs);
    EXPECT_EQ(shop.texts(screen, u"purchaseInvoiceLineName"_qs), (QStringList{u"Sugar"_qs, u"Rice"_qs}));
    // Sugar is invoiced for the 4 received. Rice has nothing received, so its whole ordered
    // quantity of 5 is taken.
    EXPECT_EQ(shop.texts(screen, u"purchaseInvoiceLineQuantity"_qs), (QStringList{u"4.0"_qs, u"5.0"_qs}));
    // Tax 30 on 10 ordered, 4 invoiced: 12, a rate of 15 %; rice has no tax and no note.
    // The figures kept left to right in both languages.
    EXPECT_EQ(shop.texts(screen, u"purchaseInvoiceLineTax"_qs), QStringList{u"Tax: \u202A15.0% = 12.00\u202C"_qs});
    auto *summary = screen->findChild<InvoiceSummaryCard *>();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->countText()->text(), u"2 items (Subtotal)"_qs);
    // 4 * 20 + 5 * 2 = 90; with the tax of 12 the total is 102.
    EXPECT_EQ(summary->subtotalText()->text(), u"90.00"_qs);
    EXPECT_EQ(summary->taxText()->text(), u"12.00"_qs);
    EXPECT_EQ(summary->totalText()->text(), u"102.00"_qs);
    // The entry has to balance: inventory 90 and VAT 12 on the debit side against 102 payable on
    // the credit side. A side without an amount shows "-".
    EXPECT_EQ(shop.text(screen, u"purchaseInvoiceEntryInventoryDebit"_qs), u"90.00"_qs);
    EXPECT_EQ(shop.text(screen, u"purchaseInvoiceEntryVatDebit"_qs), u"12.00"_qs);
    EXPECT_EQ(shop.text(screen, u"purchaseInvoiceEntryPayableCredit"_qs), u"102.00"_qs);
    EXPECT_EQ(shop.text(screen, u"purchaseInvoiceEntryPayableDebit"_qs), u"-"_qs);
    EXPECT_EQ(shop.text(screen, u"purchaseInvoiceEntryTotalDebit"_qs), u"102.00"_qs);
    EXPECT_EQ(shop.text(screen, u"purchaseInvoiceGrandTotal"_qs), u"102.00"_qs);

    // The pills: what is typed, within 0 … the total.
    struct Paid
    {
        const char16_t *typed;
        const char16_t *paid;
        const char16_t *remaining;
    } paid[] = {{u"40", u"40.00", u"62.00"}, {u"abc", u"0.00", u"102.00"}, {u"", u"0.00", u"102.00"},
                {u"-5", u"0.00", u"102.00"}, {u"500", u"102.00", u"0.00"}, {u"30.5", u"30.50", u"71.50"}};
    // Text that is no number counts as 0, -5 is raised to 0 and 500 is cut to 102; what remains is
    // 102 less that, so 30.5 leaves 71.50. The order of the rows matters: 30.5 is last, stays in
    // the field and is the amount the invoice is then created with.
    for (const Paid &p : paid) {
        SCOPED_TRACE(QString::fromUtf16(p.typed).toStdString());
        screen->paidController()->setText(QString::fromUtf16(p.typed));
        EXPECT_EQ(shop.text(screen, u"purchaseInvoicePaidShown"_qs), QString::fromUtf16(p.paid));
        EXPECT_EQ(shop.text(screen, u"purchaseInvoiceRemaining"_qs), QString::fromUtf16(p.remaining));
    }

    shop.tap(screen->createButton());
    shop.confirm();
    ASSERT_TRUE(waitUntil([&] { return shop.snackText() == u"Purchase invoice created successfully"; }));
    // Back on the order, which shows what it became at once.
    ASSERT_TRUE(waitUntil([&] { return shop.router->currentPath() == u"/purchase-orders/"_qs + order; }));
    // detail was found before the invoice page opened and is used again here, so the order page
    // must have stayed alive underneath. Its badge may be missing for a moment, hence the null
    // check.
    ASSERT_TRUE(waitUntil([&] { return detail->statusBadge() && detail->statusBadge()->status() == u"partial"; }));
    EXPECT_TRUE(detail->actionButtons().isEmpty()) << "a partial order offers no buttons";
    EXPECT_DOUBLE_EQ(shop.stockOf("products", sugar), 8);
    // The queue may hold changes to other records too, so only the invoice's own are counted.
    std::vector<SyncQueueData> queued;
    for (SyncQueueData &row : queuedChanges(shop.scope))
        if (row.entityType == u"purchase_invoice")
            queued.push_back(row);
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(queued.size(), 1u);
    const json payload = json::parse(queued[0].payload.toStdString());
    // value() falls back to 0.0 for a missing key, which fails the comparison instead of throwing.
    // The method was never chosen on the page, so cash is the default.
    EXPECT_EQ(payload.value("paid_amount", 0.0), 30.5);
    EXPECT_EQ(payload.value("payment_method", std::string()), "cash");
}

// The shop is built without defaultAccounts(), which is what makes the service refuse.
TEST(PurchaseInvoiceScreen, aRefusalKeepsThePageAndAnOrderWithNothingLeftSaysWhy)
{
    InvoiceEntryShop shop;
    const QString sugar = shop.product(19, u"Sugar"_qs);
    const QString order = shop.storedOrder(shop.supplier(17), {PurchaseShop::StoredLine(sugar, 10, 4, 0, 20)});
    shop.open(u"/purchase-orders/"_qs + order + u"/invoice"_qs);
    PurchaseInvoiceScreen *screen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        screen = shop.visible<PurchaseInvoiceScreen>();
        return screen && screen->view() == PurchaseInvoiceScreen::View::shown;
    }));
    // No default accounts: refused with the service's words, and the page stays as it was.
    screen->paidController()->setText(u"12"_qs);
    shop.tap(screen->createButton());
    shop.confirm();
    // Waits for any message, not the expected one, so that a wrong text shows up in the comparison
    // below.
    ASSERT_TRUE(waitUntil([&] { return !shop.snackText().isEmpty(); }));
    EXPECT_EQ(shop.snackText(), u"Default inventory account not found. Please configure account defaults."_qs);
    EXPECT_EQ(VSnackBar::shown(&shop.window)->kind(), VSnackBarKind::error);
    // The button must work again after a refusal, and the amount typed must still be there for the
    // next try.
    EXPECT_FALSE(screen->isCreating());
    EXPECT_TRUE(screen->createButton()->isEnabled());
    EXPECT_EQ(screen->paidController()->text(), u"12"_qs);
    // The refusal came before any stock was moved.
    EXPECT_DOUBLE_EQ(shop.stockOf("products", sugar), 0);

    // Everything received is invoiced already: the page says so, and Retry asks again.
    execute(shop.db, u"UPDATE purchase_order_items SET qty_invoiced = 4"_qs);
    // 4 received less 4 invoiced leaves 0. The 6 still to come are not offered, unlike on a line
    // where nothing has been received yet.
    screen->reload();
    ASSERT_TRUE(waitUntil([&] { return screen->view() == PurchaseInvoiceScreen::View::error; }));
    EXPECT_TRUE(screen->error().contains(u"Nothing to invoice"_qs)) << screen->error().toStdString();
}

TEST(DirectPurchaseInvoiceScreen, theTotalsFollowTheLinesAndThePaidField)
{
    InvoiceEntryShop shop;
    shop.open(u"/purchase-invoices/new"_qs);
    auto *screen = shop.visible<DirectPurchaseInvoiceScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(screen->findChild<QWidget *>(u"directPurchaseInvoiceNoItems"_qs), nullptr);
    // 2 pieces at 10 make a subtotal of 20; tax 3 is added and discount 1 taken off, which gives
    // 22.
    PurchaseOrderItemInput line = PurchaseShop::line(shop.product(std::nullopt, u"Tea"_qs), 2, 10);
    line.taxAmount = 3;
    line.discountAmount = 1;
    // The labels are read straight after this call without a wait, so the page has to update them
    // within the list's change signal.
    screen->items().addItem(line);
    EXPECT_EQ(shop.text(screen, u"directPurchaseInvoiceSubtotal"_qs), u"20.00"_qs);
    EXPECT_EQ(shop.text(screen, u"directPurchaseInvoiceTax"_qs), u"3.00"_qs);
    EXPECT_EQ(shop.text(screen, u"directPurchaseInvoiceDiscount"_qs), u"1.00"_qs);
    EXPECT_EQ(shop.text(screen, u"directPurchaseInvoiceTotal"_qs), u"22.00"_qs);
    struct Paid
    {
        const char16_t *typed;
        const char16_t *remaining;
    } paid[] = {{u"0", u"22.00"}, {u"5", u"17.00"}, {u"30", u"0.00"}, {u"abc", u"22.00"}};
    // The remainder never goes below zero: 30 paid on 22 leaves 0.00, not -8.00. Text that is no
    // number leaves the full 22.
    for (const Paid &p : paid) {
        screen->paidController()->setText(QString::fromUtf16(p.typed));
        EXPECT_EQ(shop.text(screen, u"directPurchaseInvoiceRemaining"_qs),
                  u"Remaining Amount: "_qs + QString::fromUtf16(p.remaining))
            << QString::fromUtf16(p.typed).toStdString();
    }

    // The line as the service takes it: its rate of tax, and its total less its discount.
    const PurchaseInvoiceLineItem item = DirectPurchaseInvoiceScreen::invoiceLine(line);
    // 3 / 20 = 15 %. The rate is taken on the amount before the discount; on 19 it would be about
    // 15.8 %.
    EXPECT_DOUBLE_EQ(item.taxRate, 15);
    EXPECT_DOUBLE_EQ(item.lineTotal, 22);
    EXPECT_DOUBLE_EQ(item.discount, 1);
    // A direct invoice has no order behind it, so the line points to no order line.
    EXPECT_FALSE(item.purchaseOrderItemId);
    // With a price of 0 the base of the rate is 0 as well, and the division has to be avoided
    // although the line still carries a tax of 3.
    line.unitPrice = 0;
    EXPECT_DOUBLE_EQ(DirectPurchaseInvoiceScreen::invoiceLine(line).taxRate, 0) << "a free line has no rate";
}

TEST(DirectPurchaseInvoiceScreen, asksForTheSupplierThenTheLinesThenStoresTheInvoice)
{
    InvoiceEntryShop shop;
    shop.defaultAccounts();
    // The number comes from the server's sequence: next number 1 in this format gives the PI-00001
    // checked below.
    shop.server.demoTenant().nextNumbers[u"purchase_invoice"_qs] = 1;
    shop.server.demoTenant().numberFormats[u"purchase_invoice"_qs] = u"PI-{n:05d}"_qs;
    const QString tea = shop.product(19, u"Tea"_qs);
    // The form is pushed on top of another page so that it has somewhere to return to when it
    // closes.
    shop.open(u"/purchase"_qs);
    (void)shop.router->push(u"/purchase-invoices/new"_qs);
    PurchaseInvoiceScreenShop::settle();
    auto *screen = shop.visible<DirectPurchaseInvoiceScreen>();
    ASSERT_NE(screen, nullptr);
    PurchaseOrderItemInput line = PurchaseShop::line(tea, 2, 10);
    line.taxAmount = 3;
    line.discountAmount = 1;
    screen->items().addItem(line);
    // The supplier is asked for before the lines are looked at. The next try turns this round,
    // with a supplier but no lines, so each refusal is seen on its own.
    await(screen->save());
    EXPECT_EQ(shop.snackText(), u"Select Supplier"_qs) << "asked for even with lines";
    screen->items().clear();
    screen->setSupplier(shop.supplier(17), u"Supplier"_qs);
    await(screen->save());
    EXPECT_EQ(shop.snackText(), u"Add Item"_qs);
    // Neither refusal may leave a change waiting to be sent.
    EXPECT_TRUE(queuedChanges(shop.scope).empty());

    screen->items().addItem(line);
    screen->paidController()->setText(u"40"_qs);
    screen->setPaymentMethod(u"credit"_qs);
    EXPECT_EQ(screen->methodChoice()->currentText(), u"Credit"_qs);
    shop.tap(screen->createButton());
    // The page closes after saving and may be destroyed while the test is still waiting, so the
    // handler reaches it only through a QPointer.
    QPointer<DirectPurchaseInvoiceScreen> watched(screen);
    std::optional<QString> saved;
    // The page clears its lines once the invoice is saved, and that is the moment to pick up the
    // id, before the page goes. Connecting only now keeps the earlier clear() and addItem() calls
    // from setting it.
    QObject::connect(&screen->items(), &PoItemsNotifier::changed, [&] {
        if (watched)
            saved = watched->savedId();
    });
    ASSERT_TRUE(waitUntil([&] { return shop.snackText() == u"Purchase invoice created successfully"; }));
    ASSERT_TRUE(saved) << "the lines were cleared once the invoice was saved";
    const std::optional<PurchaseInvoice> stored = shop.invoice(*saved);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->invoiceNumber, u"PI-00001"_qs);
    EXPECT_DOUBLE_EQ(stored->total, 22);
    // 40 was typed against a total of 22.
    EXPECT_DOUBLE_EQ(stored->paidAmount, 22) << "clamped to the total";
    EXPECT_EQ(stored->notes, std::nullopt) << "empty notes are none";
    const std::vector<SyncQueueData> queued = shop.queueOf(*saved);
    ASSERT_EQ(queued.size(), 1u);
    const json payload = json::parse(queued[0].payload.toStdString());
    EXPECT_EQ(payload.value("payment_method", std::string()), "credit");
    // Empty notes are left out of the payload altogether, not sent as null or as empty text.
    EXPECT_FALSE(payload.contains("notes"));
    ASSERT_TRUE(waitUntil([&] { return shop.router->currentPath() == u"/purchase"; })) << "the page closed";
}

TEST(DirectPurchaseInvoiceScreen, aPoolThatCannotBeFilledKeepsWhatWasEntered)
{
    InvoiceEntryShop shop;
    shop.defaultAccounts();
    // With no server to ask, the pool of invoice numbers stays empty and saving fails before an
    // invoice is written.
    shop.serverUnreachable();
    shop.open(u"/purchase-invoices/new"_qs);
    auto *screen = shop.visible<DirectPurchaseInvoiceScreen>();
    ASSERT_NE(screen, nullptr);
    screen->setSupplier(shop.supplier(std::nullopt), u"Supplier"_qs);
    screen->items().addItem(PurchaseShop::line(shop.product(std::nullopt, u"Tea"_qs)));
    screen->notesController()->setText(u"rush"_qs);
    await(screen->save());
    // Only the start and the telling part of the message are compared, so its remaining words may
    // change.
    EXPECT_TRUE(shop.snackText().startsWith(u"Error: "_qs) && shop.snackText().contains(u"refill the number pool"_qs))
        << shop.snackText().toStdString();
    EXPECT_EQ(VSnackBar::shown(&shop.window)->kind(), VSnackBarKind::error);
    // Lines, notes and a usable button must all survive, so the user can try again without
    // entering anything twice.
    EXPECT_EQ(screen->items().items().size(), 1u);
    EXPECT_EQ(screen->notesController()->text(), u"rush"_qs);
    EXPECT_FALSE(screen->isSaving());
    EXPECT_TRUE(screen->createButton()->isEnabled());
    // Read straight from the table, which shows that no half-made invoice was left behind.
    EXPECT_EQ(await(shop.db.rawSelect(u"SELECT id FROM purchase_invoices"_qs)).size(), 0u);
}

} // namespace
