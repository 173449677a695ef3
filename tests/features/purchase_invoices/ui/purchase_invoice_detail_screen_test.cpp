/*
 * Drives the purchase invoice detail page inside a complete test shop with its own database,
 * scripted server, router and window. A test stores an invoice, opens its route, acts through the
 * page's buttons or coroutines, and then checks the widgets, the snack bar, the stored row or the
 * requests the server recorded. Work finishes on the event loop, so results are awaited or polled
 * with waitUntil instead of being read straight after an action. Server replies are scripted
 * before the action that needs them. Where cases must not share data, the loop replaces the whole
 * shop.
 */
#include "features/purchase_invoices/ui/screens/purchase_invoice_detail_screen.h"

#include "fake_print_host.h"
#include "features/pos/data/print_service.h"
#include "features/pos/ui/widgets/print_dialog.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_return_badge.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_status_chip.h"
#include "pdf_words.h"
#include "purchase_invoice_screen_shop.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_text.h"

#include <gtest/gtest.h>

// The invoice detail driven through the application's routes: what each status offers, the
// lines and totals as stored and as they change, approving a draft on the server, printing it and
// refreshing it from the server.

namespace {

struct PurchaseInvoiceDetailTest : ::testing::Test
{
    // Held by pointer so that a test can drop the shop and build a fresh one between cases.
    std::unique_ptr<PurchaseInvoiceScreenShop> shop = std::make_unique<PurchaseInvoiceScreenShop>();
    // Kept here as well as handed to the print service, so a test can read the PDF bytes that
    // arrive in it.
    std::shared_ptr<FakePrintHost> host = std::make_shared<FakePrintHost>();

    // Only the first shop gets the fake host. A test that replaces the shop and then prints has to
    // set the host again.
    void SetUp() override { shop->scope.appScope().service<PrintService>().setHost(host); }
    void TearDown() override
    {
        // A dialog can still be open when an assertion ended the test early. It is dismissed and
        // the loop settled while the shop still exists, because the fixture's members are
        // destroyed only after TearDown.
        if (auto *d = shop->window.findChild<PrintDialog *>())
            d->dismiss();
        PurchaseInvoiceScreenShop::settle();
    }
    // Looked up on each call and not stored, since a new route or a new shop brings another page.
    // It can be null while the route is still opening, which is why open() tests it first.
    PurchaseInvoiceDetailScreen *screen() { return shop->visible<PurchaseInvoiceDetailScreen>(); }
    // Opens the route and returns once the page shows the invoice and no refresh is running, so
    // callers can read widgets at once. A failed ASSERT in here leaves only this helper; the
    // calling test carries on.
    void open(const QString &id)
    {
        shop->open(u"/purchase-invoices/"_qs + id);
        ASSERT_TRUE(
            waitUntil([&] { return screen() && screen()->view() == PurchaseInvoiceDetailScreen::View::shown; }));
        // The first frame's look at the lines, and the refresh it may start, are over.
        ASSERT_TRUE(waitUntil([&] { return !screen()->isRefreshing(); }));
    }
    // Keeps the page's own order, and the tests compare whole lists, so moving a button counts as
    // a change as much as adding one.
    QStringList buttonNames()
    {
        QStringList names;
        for (VButton *b : screen()->actionButtons())
            names << b->objectName();
        return names;
    }
    // Gives null when the page does not offer the button in its current status.
    VButton *button(const QString &name)
    {
        for (VButton *b : screen()->actionButtons())
            if (b->objectName() == name)
                return b;
        return nullptr;
    }
    // A missing label gives a marker text, so the comparison fails with something readable and no
    // null pointer is followed.
    QString text(const QString &name)
    {
        auto *t = screen()->findChild<VText *>(name);
        return t ? t->text() : u"<none>"_qs;
    }
    // Line labels share one object name, so this returns one entry per line, and the tests compare
    // them by position.
    QStringList texts(const QString &name)
    {
        QStringList all;
        for (VText *t : screen()->findChildren<VText *>(name))
            all << t->text();
        return all;
    }
    // A line, so the page does not refresh itself on opening.
    std::vector<PurchaseInvoiceScreenShop::InvoiceLine> oneLine() { return {{shop->product(std::nullopt)}}; }
    // Runs an approval through its question and returns the question's title for the caller to
    // check. The coroutine is started but not awaited at first: it waits for an answer that only
    // this function gives, so awaiting it straight away would hang.
    QString confirmApproval()
    {
        auto approving = screen()->approve();
        VConfirmDialog *question = nullptr;
        if (!waitUntil([&] { return (question = shop->dialog()) != nullptr; }))
            return u"<no question>"_qs;
        // Read before answering, as the dialog need not outlive the answer.
        const QString title = question->title();
        question->confirm();
        // Runs the approval to its end, so the snack bar, the stored row and the recorded requests
        // can be checked when this returns.
        await(std::move(approving));
        return title;
    }
};

// Only a draft offers approval. An approved invoice offers return and print, and loses return once
// it is returned in full. The badge depends on the return status alone: "partial_paid" has no
// buttons but still shows the badge for a partial return.
TEST_F(PurchaseInvoiceDetailTest, theButtonsChipAndBadgeFollowTheStatusAndTheReturnStatus)
{
    struct Case
    {
        const char16_t *status;
        const char16_t *returnStatus;
        QStringList buttons;
        const char16_t *chip;
        // Null means that no badge widget may exist, not that its text is empty.
        const char16_t *badge;
    } cases[] = {
        {u"draft", u"none", {u"purchaseInvoiceApprove"_qs}, u"Draft", nullptr},
        {u"approved", u"none", {u"purchaseInvoiceReturn"_qs, u"purchaseInvoicePrint"_qs}, u"Approved", nullptr},
        {u"approved",
         u"partial",
         {u"purchaseInvoiceReturn"_qs, u"purchaseInvoicePrint"_qs},
         u"Approved",
         u"مرتجع جزئي"},
        // Returned in full: nothing is left to return.
        {u"approved", u"full", {u"purchaseInvoicePrint"_qs}, u"Approved", u"مرتجع"},
        {u"reversed", u"none", {}, u"Reversed", nullptr},
        // Statuses without words of their own show as stored, and offer nothing.
        {u"paid", u"none", {}, u"paid", nullptr},
        {u"partial_paid", u"partial", {}, u"partial_paid", u"مرتجع جزئي"},
        {u"cancelled", u"none", {}, u"cancelled", nullptr},
    };
    for (const Case &c : cases) {
        // Names the status pair in a failure message, since the same assertions run for each case.
        SCOPED_TRACE(QString::fromUtf16(c.status).toStdString() + " / " +
                     QString::fromUtf16(c.returnStatus).toStdString());
        // The old shop is destroyed before the next one is built, so two shops never exist side by
        // side.
        shop.reset();
        shop = std::make_unique<PurchaseInvoiceScreenShop>();
        PurchaseInvoiceScreenShop::Invoice invoice;
        invoice.status = QString::fromUtf16(c.status);
        invoice.returnStatus = QString::fromUtf16(c.returnStatus);
        open(shop->addInvoice(invoice, oneLine()));
        EXPECT_EQ(buttonNames(), c.buttons);
        ASSERT_NE(screen()->statusChip(), nullptr);
        EXPECT_EQ(screen()->statusChip()->text(), QString::fromUtf16(c.chip));
        if (c.badge) {
            ASSERT_NE(screen()->returnBadge(), nullptr);
            EXPECT_EQ(screen()->returnBadge()->text(), QString::fromUtf16(c.badge));
        } else {
            EXPECT_EQ(screen()->returnBadge(), nullptr);
        }
    }
}

// Opens one unsynced draft with four awkward lines, then changes the database underneath the open
// page. The page is never reopened, so each later check proves that it follows the stored rows by
// itself.
TEST_F(PurchaseInvoiceDetailTest, showsTheStoredLinesAndTotalsAndFollowsTheirChanges)
{
    const QString tea = shop->product(std::nullopt, u"Tea"_qs);
    const QString mint = shop->variant(tea, std::nullopt);
    // A new id with no product row behind it, until the end of the test inserts one.
    const QString gone = PurchaseShop::newId();
    PurchaseInvoiceScreenShop::Invoice stored;
    stored.status = u"draft"_qs;
    stored.synced = false;
    stored.discount = 0;
    stored.total = 23;
    stored.paid = 5;
    stored.notes = u"Deliver to the back door"_qs;
    // Each line gives product, variant, quantity, unit price and line total; the first is 2.75 × 4
    // = 11.
    const QString id = shop->addInvoice(stored, {{tea, mint, 2.75, 4, 11},
                                                 // A product gone from the catalogue shows by its id.
                                                 {gone, std::nullopt, 2, 4.5, 9},
                                                 // An empty variant id is no variant, nor is one gone.
                                                 {tea, u""_qs, 1, 3, 3},
                                                 {tea, PurchaseShop::newId(), 1, 0, 0}});
    open(id);
    EXPECT_EQ(text(u"purchaseInvoiceDetailNumber"_qs), u"PI-0007"_qs);
    // The draft is stored with synced = false, which is what brings up the pending mark.
    EXPECT_NE(screen()->findChild<QWidget *>(u"purchaseInvoiceDetailPending"_qs), nullptr);
    EXPECT_EQ(texts(u"purchaseInvoiceDetailLineName"_qs), (QStringList{u"Tea"_qs, gone, u"Tea"_qs, u"Tea"_qs}));
    // Four lines but one variant label: only the first line names a variant that exists.
    EXPECT_EQ(screen()->findChildren<QWidget *>(u"purchaseInvoiceDetailLineVariant"_qs).size(), 1);
    // Quantities keep at least one decimal and are not cut, so 2 reads "2.0" and 2.75 stays
    // "2.75", while prices have two decimals.
    EXPECT_EQ(texts(u"purchaseInvoiceDetailLineFigures"_qs),
              (QStringList{u"2.75 × 4.00"_qs, u"2.0 × 4.50"_qs, u"1.0 × 3.00"_qs, u"1.0 × 0.00"_qs}));
    EXPECT_EQ(texts(u"purchaseInvoiceDetailLineTotal"_qs),
              (QStringList{u"11.00"_qs, u"9.00"_qs, u"3.00"_qs, u"0.00"_qs}));
    // The four line totals add up to 11 + 9 + 3 + 0 = 23, yet 20.00 is expected, so the subtotal
    // must not be worked out by adding the lines.
    EXPECT_EQ(text(u"purchaseInvoiceDetailSubtotal"_qs), u"20.00"_qs);
    EXPECT_EQ(screen()->findChild<VText *>(u"purchaseInvoiceDetailDiscount"_qs), nullptr) << "no discount, no row";
    EXPECT_EQ(text(u"purchaseInvoiceDetailTotal"_qs), u"23.00"_qs);
    // What remains is the total less what was paid: 23 − 5 = 18.
    EXPECT_EQ(text(u"purchaseInvoiceDetailRemaining"_qs), u"18.00"_qs);
    EXPECT_EQ(text(u"purchaseInvoiceDetailNotesText"_qs), u"Deliver to the back door"_qs);

    // A pull that brings the server's version, a discount of a cent and a line more: shown at once.
    await(shop->db.rawExecute(
        u"UPDATE purchase_invoices SET status = 'approved', synced = 1, discount = 0.01 WHERE id = ?"_qs, {id},
        {u"purchase_invoices"_qs}));
    // The update reaches the page through the database and not through a call on the screen, so
    // the new chip has to be waited for. The statement above names the table it changed, since raw
    // SQL is passed as plain text.
    ASSERT_TRUE(waitUntil([&] { return screen()->statusChip() && screen()->statusChip()->text() == u"Approved"; }));
    // One cent is enough to bring up the discount row that was absent at zero.
    EXPECT_EQ(text(u"purchaseInvoiceDetailDiscount"_qs), u"0.01"_qs);
    // The page it replaced goes once the loop deletes it.
    EXPECT_TRUE(
        waitUntil([&] { return screen()->findChild<QWidget *>(u"purchaseInvoiceDetailPending"_qs) == nullptr; }));
    EXPECT_EQ(buttonNames(), (QStringList{u"purchaseInvoiceReturn"_qs, u"purchaseInvoicePrint"_qs}));
    // The ids are captured by value, so the function owns its copies whenever the database runs
    // it.
    await(shop->db.run([id, tea](SqlConnection &c) {
        c.insert(PurchaseInvoiceItemsCompanion::insert(PurchaseShop::newId(), id, tea, 4, 1, 4));
    }));
    ASSERT_TRUE(waitUntil([&] { return texts(u"purchaseInvoiceDetailLineName"_qs).size() == 5; }));
    // The product named by its id comes back: its name shows.
    await(shop->db.run([gone](SqlConnection &c) { c.insert(ProductsCompanion::insert(gone, u"Cardamom"_qs, 1)); }));
    // Index 1 is the line that showed its bare id. value(1) gives an empty string when the list is
    // shorter, so polling while the page is being rebuilt stays within bounds.
    ASSERT_TRUE(waitUntil([&] { return texts(u"purchaseInvoiceDetailLineName"_qs).value(1) == u"Cardamom"; }));
}

// Runs the same draft through a cancelled and then a confirmed question. The single request found
// at the end therefore belongs to the confirmed one.
TEST_F(PurchaseInvoiceDetailTest, approvingADraftTellsTheServerThenShowsItApproved)
{
    PurchaseInvoiceScreenShop::Invoice draft;
    draft.status = u"draft"_qs;
    // Stored as text; the request body further down must carry it as the number 42.
    draft.serverId = u"42"_qs;
    const QString id = shop->addInvoice(draft, oneLine());
    open(id);
    // The reply uses the path constant while the checks below spell the path out, so a change to
    // the constant makes this test fail.
    shop->server.server().script(
        ScriptedReply::json(u"/api/v1"_qs + PurchaseInvoiceDetailActions::approvePath, 200, {{"success", true}}));

    // A dismissed question sends nothing.
    auto asking = screen()->approve();
    VConfirmDialog *question = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (question = shop->dialog()) != nullptr; }));
    // Answered before the await, because the coroutine cannot finish while the question is open.
    question->cancel();
    await(std::move(asking));
    EXPECT_TRUE(shop->requestsTo(u"/api/v1/purchase/invoice/approve"_qs).isEmpty());

    // The title asks to approve the invoice, and the snack bar then says that the invoice has been
    // approved.
    EXPECT_EQ(confirmApproval(), u"اعتماد الفاتورة"_qs);
    EXPECT_EQ(shop->snackText(), u"تم اعتماد الفاتورة"_qs);
    const QList<RecordedRequest> sent = shop->requestsTo(u"/api/v1/purchase/invoice/approve"_qs);
    // ASSERT and not EXPECT, since the next line reads the first element.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].json(), (nlohmann::ordered_json{{"id", 42}})) << "a numeric server id goes as a number";
    EXPECT_EQ(shop->invoice(id)->status, u"approved"_qs);
    EXPECT_TRUE(shop->invoice(id)->synced) << "only the status is written";
    // The buttons change only after the page has seen the new stored status, so they are polled.
    ASSERT_TRUE(waitUntil([&] {
        return buttonNames() == QStringList{u"purchaseInvoiceReturn"_qs, u"purchaseInvoicePrint"_qs};
    }));
}

// Covers three ways to fail: a refusal whose message is passed on, an error whose body is not JSON
// and which is told by its HTTP code, and an answer that comes too late. In each the stored status
// stays draft and approval is still offered.
TEST_F(PurchaseInvoiceDetailTest, aRefusedOrFailedApprovalSaysWhyInArabicAndKeepsTheDraft)
{
    struct Case
    {
        const char *name;
        ScriptedReply reply;
        // Compared as a prefix, since the timeout case fixes only the words before the reason.
        QString said;
    } cases[] = {
        {"refused with a message",
         ScriptedReply::json(u"/api/v1/purchase/invoice/approve"_qs, 422,
                             {{"success", false}, {"message", "Invoice is not a draft"}}),
         u"فشل الاعتماد: Invoice is not a draft"_qs},
        {"server error", ScriptedReply::raw(u"/api/v1/purchase/invoice/approve"_qs, 500, "<html>oops</html>"),
         u"فشل الاعتماد: HTTP 500"_qs},
        {"no answer in time",
         [] {
             // The answer itself would be a success, but it comes after 3000 ms against the 300 ms
             // limit set in the loop, so only the lateness can make this case fail.
             ScriptedReply r = ScriptedReply::json(u"/api/v1/purchase/invoice/approve"_qs, 200, {{"success", true}});
             r.delayMs = 3000;
             return r;
         }(),
         u"فشل الاعتماد: "_qs},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        shop.reset();
        shop = std::make_unique<PurchaseInvoiceScreenShop>();
        // The limit belongs to the shop's scope, so it has to be set again for each new shop.
        shop->scope.appScope().setDirectPostLimit(std::chrono::milliseconds(300));
        PurchaseInvoiceScreenShop::Invoice draft;
        draft.status = u"draft"_qs;
        draft.serverId = u"42"_qs;
        const QString id = shop->addInvoice(draft, oneLine());
        open(id);
        shop->server.server().script(c.reply);
        confirmApproval();
        EXPECT_TRUE(shop->snackText().startsWith(c.said)) << shop->snackText().toStdString();
        EXPECT_EQ(VSnackBar::shown(&shop->window)->kind(), VSnackBarKind::error);
        EXPECT_EQ(shop->invoice(id)->status, u"draft"_qs);
        EXPECT_EQ(buttonNames(), QStringList{u"purchaseInvoiceApprove"_qs}) << "the user can try again";
    }
}

// This draft is given no server id, so there is nothing to name in an approval request. The page
// has to stop before both the question and the request.
TEST_F(PurchaseInvoiceDetailTest, aDraftTheServerDoesNotKnowYetIsNotSentForApproval)
{
    PurchaseInvoiceScreenShop::Invoice draft;
    draft.status = u"draft"_qs;
    draft.synced = false;
    const QString id = shop->addInvoice(draft, oneLine());
    open(id);
    // Can be awaited directly, unlike in confirmApproval(), because no question appears to hold it
    // up.
    await(screen()->approve());
    EXPECT_EQ(shop->dialog(), nullptr) << "nothing to ask";
    // Says that the invoice has not been synced with the server yet, and asks the user to wait and
    // try syncing first.
    EXPECT_EQ(shop->snackText(), u"الفاتورة لم تُزامَن مع السيرفر بعد — يرجى الانتظار ومحاولة المزامنة أولاً"_qs);
    EXPECT_TRUE(shop->requestsTo(u"/api/v1/purchase/invoice/approve"_qs).isEmpty());
    EXPECT_EQ(shop->invoice(id)->status, u"draft"_qs);
}

// Prints through the real dialog and reads the words back out of the PDF. A payment of 23 prints
// "cash"; one cent less, 22.99, prints "credit", just as no payment does.
TEST_F(PurchaseInvoiceDetailTest, thePrintoutCarriesVariantNamesRealQuantitiesAndHowItWasPaid)
{
    const QString tea = shop->product(std::nullopt, u"Tea"_qs);
    const QString mint = shop->variant(tea, std::nullopt);
    const QString supplier = shop->supplier(std::nullopt);
    struct Case
    {
        double paid;
        const char *payment;
    } cases[] = {{23, "cash"}, {22.99, "credit"}, {0, "credit"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payment);
        PurchaseInvoiceScreenShop::Invoice stored;
        stored.supplierId = supplier;
        stored.paid = c.paid;
        const QString id = shop->addInvoice(stored, {{tea, mint, 2.75, 4, 11}, {tea, std::nullopt, 3, 3, 9}});
        open(id);
        // print() ends without waiting for a choice in its dialog, so it can be awaited before the
        // dialog is used.
        auto printing = screen()->print();
        await(std::move(printing));
        PrintDialog *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = shop->window.findChild<PrintDialog *>()) != nullptr; }));
        QWidget *a4 = dialog->findChild<QWidget *>(u"printDialogA4"_qs);
        ASSERT_NE(a4, nullptr);
        // The same host serves all three cases. Without clearing it, the wait below would pass at
        // once on the previous case's PDF.
        host->pdf.clear();
        PurchaseInvoiceScreenShop::tap(a4);
        ASSERT_TRUE(waitUntil([&] { return !host->pdf.isEmpty(); }));
        const PdfWords words(host->pdf);
        ASSERT_TRUE(words.error.isEmpty()) << words.error.toStdString();
        const QString all = words.text();
        EXPECT_TRUE(words.lineWith(u"Tea — Mint"_qs).text().contains(u"2.75"_qs)) << all.toStdString();
        // A quantity cut to a whole number would stand on this line as a separate 2.
        EXPECT_FALSE(words.lineWith(u"Tea — Mint"_qs).text().contains(u" 2 "_qs)) << all.toStdString();
        EXPECT_NE(words.lineIndex(u"PI-0007"_qs), -1) << all.toStdString();
        EXPECT_NE(words.lineIndex(u"Purchase Invoice"_qs), -1) << all.toStdString();
        EXPECT_NE(words.lineIndex(u"Supplier: Supplier"_qs), -1) << "the supplier is named: " << all.toStdString();
        EXPECT_NE(words.word(QString::fromLatin1(c.payment)), nullptr) << all.toStdString();
        // The next case finds its dialog by type, so one left open here could be picked up in its
        // place. Settling lets the dismissed one go.
        if (auto *d = shop->window.findChild<PrintDialog *>())
            d->dismiss();
        PurchaseInvoiceScreenShop::settle();
    }
}

// A refresh first asks for the invoice itself, if it has a server id, and then runs the pull. Each
// case makes one of these requests fail and expects an error message, unchanged stored data and a
// usable refresh button.
TEST_F(PurchaseInvoiceDetailTest, aFailedRefreshSaysSoAndKeepsWhatIsStored)
{
    struct Case
    {
        const char *name;
        std::optional<QString> serverId;
        QString failingPath;
        QString said;
    } cases[] = {
        {"the invoice's request", u"42"_qs, u"/api/v1/purchase/invoice/details"_qs, u"Refresh failed: HTTP 500"_qs},
        // Without a server id only the pull runs; its failure is told too.
        {"the pull", std::nullopt, u"/api/v1/purchase/invoice/list"_qs, u"Refresh failed: "_qs},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        shop.reset();
        shop = std::make_unique<PurchaseInvoiceScreenShop>();
        PurchaseInvoiceScreenShop::Invoice stored;
        stored.serverId = c.serverId;
        const QString id = shop->addInvoice(stored, oneLine());
        open(id);
        ScriptedReply failing = ScriptedReply::raw(c.failingPath, 500, "{}");
        failing.times = -1;
        // Scripted after open(), so the failure meets the refresh started by the tap below.
        shop->server.server().script(failing);
        shop->tap(screen()->refreshButton());
        ASSERT_TRUE(waitUntil([&] { return shop->snackText().startsWith(c.said); })) << shop->snackText().toStdString();
        EXPECT_EQ(VSnackBar::shown(&shop->window)->kind(), VSnackBarKind::error);
        // The button is judged only once the refresh has ended.
        ASSERT_TRUE(waitUntil([&] { return !screen()->isRefreshing(); }));
        EXPECT_TRUE(screen()->refreshButton()->isEnabled()) << "the user can try again";
        EXPECT_EQ(texts(u"purchaseInvoiceDetailLineName"_qs).size(), 1) << "the stored lines stay";
        EXPECT_EQ(shop->invoice(id)->invoiceNumber, u"PI-0007"_qs);
        // Applies to the first case only; in the second, the list request is the very one that
        // fails.
        if (c.serverId) {
            EXPECT_TRUE(shop->requestsTo(u"/api/v1/purchase/invoice/list"_qs).isEmpty())
                << "a failed request skips the pull";
        }
    }
}

// The first half opens an invoice with no lines and expects one details request followed by the
// pull. The second half opens one that has a line and expects neither.
TEST_F(PurchaseInvoiceDetailTest, anInvoiceWithoutLinesAsksTheServerOnceItOpens)
{
    PurchaseInvoiceScreenShop::Invoice bare;
    // An id that is not a number goes into the query as it stands.
    bare.serverId = u"a-77"_qs;
    // Has to be in place before the page opens, because opening is what sends the request.
    shop->server.server().script(ScriptedReply::json(u"/api/v1/purchase/invoice/details"_qs, 200, {{"success", true}}));
    const QString id = shop->addInvoice(bare);
    open(id);
    // The pull comes after the details request, so once the list has been asked for, the details
    // request is already recorded.
    ASSERT_TRUE(waitUntil([&] { return !shop->requestsTo(u"/api/v1/purchase/invoice/list"_qs).isEmpty(); }));
    const QList<RecordedRequest> asked = shop->requestsTo(u"/api/v1/purchase/invoice/details"_qs);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].query, u"id=a-77"_qs);
    EXPECT_EQ(shop->snackText(), QString()) << "a refresh that worked says nothing";
    // The reply carried no lines, so the page still shows its text for an invoice without any.
    EXPECT_NE(screen()->findChild<VText *>(u"purchaseInvoiceDetailNoLines"_qs), nullptr);

    // An invoice with lines does not.
    shop->server.server().clearRequests();
    // The recorded requests were cleared just above, or those of the first invoice would spoil the
    // emptiness checks below.
    bare.serverId = u"a-78"_qs;
    open(shop->addInvoice(bare, oneLine()));
    // Something that must not happen cannot be waited for, so the loop is settled to give a stray
    // request the chance to show up.
    PurchaseInvoiceScreenShop::settle();
    EXPECT_TRUE(shop->requestsTo(u"/api/v1/purchase/invoice/details"_qs).isEmpty());
    EXPECT_TRUE(shop->requestsTo(u"/api/v1/purchase/invoice/list"_qs).isEmpty());
}

TEST_F(PurchaseInvoiceDetailTest, theReturnButtonOpensThePurchaseReturnFormForThisInvoice)
{
    // The default invoice is enough here: its status already offers the return button, without
    // which button() would give null.
    const QString id = shop->addInvoice({}, oneLine());
    open(id);
    shop->tap(button(u"purchaseInvoiceReturn"_qs));
    ASSERT_TRUE(waitUntil([&] { return shop->router->currentPath() == u"/returns/purchase/create"; }));
    // The form learns which invoice to return from the route's extra data, under this key, and
    // receives the local id, the one the invoice was stored under.
    EXPECT_EQ(shop->router->currentState()->extra.toMap().value(u"purchase_invoice_id"_qs).toString(), id);
}

} // namespace
