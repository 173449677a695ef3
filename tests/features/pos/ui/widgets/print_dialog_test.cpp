/*
 * Opens the print dialog for a receipt and plays the ways a print can go: printed, cancelled,
 * failed, still running, or closed half way. FakePrintHost takes the place of the system dialog:
 * answer picks the outcome, hold keeps a job waiting so that the printing state can be examined,
 * and jobNames and waiting tell what reached it. Outcomes are read from the dialog while it stays
 * open and from the snack bar on the window after it has closed. The host has to be set before a
 * print starts, and a held job has to be released before the scope ends.
 */
#include "features/pos/ui/widgets/print_dialog.h"

#include "features/pos/data/print_service.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include "fake_print_host.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// A reprint from an order: the dialog over a window, printing through a fake system dialog.
class PrintDialogTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The service and the fixture share this one host, so a test can still change answer and
        // hold after this call.
        scope.appScope().service<PrintService>().setHost(host);
        window.resize(420, 800);
        window.show();
    }
    void TearDown() override
    {
        // A job still held would outlive the scope.
        host->hold = false;
        EXPECT_TRUE(waitUntil([&] { return host->waiting == 0; }));
        if (dialog)
            dialog->dismiss();
        VSnackBar::clear(&window);
        // The dialog object may live on for a moment after dismiss. Running the loop until the
        // pointer is null makes sure it is gone before the window and the scope are.
        waitUntil([&] { return !dialog; });
    }

    // Two teas at 10 make the total of 20. The number returns in the name of the print job,
    // Receipt-3F2A9C1E.
    static ReceiptData receipt()
    {
        ReceiptData r;
        r.receiptNumber = u"3F2A9C1E"_qs;
        r.date = DateTime::now();
        r.items = {{u"Tea"_qs, 2, 10, 20}};
        r.subtotal = 20;
        r.grandTotal = 20;
        r.paymentLabel = u"Cash"_qs;
        r.labels = ReceiptLabels::english();
        return r;
    }

    // Overwrites the tracked pointer, so a test that opens several dialogs in a loop first waits
    // for the last one to be deleted.
    void openDialog(ReceiptData r = receipt())
    {
        dialog = PrintDialog::open(&window, scope.appScope(), std::move(r));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    }
    // The null check comes first because the dialog may be deleted while a wait is polling this.
    bool dialogOpen() const { return dialog && !dialog->isClosed() && dialog->isVisible(); }

    QWidget *control(const char *name)
    {
        QWidget *found = dialog ? dialog->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void tap(const char *name)
    {
        QWidget *target = control(name);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }
    // The barrier is the dialog itself around its card.
    void tapBarrier() { QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4)); }
    QString errorText() { return dialog->findChild<VText *>(QStringLiteral("printDialogErrorText"))->text(); }
    bool errorShown() { return control("printDialogError")->isVisible(); }
    // Empty when no bar is shown, which is how the tests check that nothing was announced.
    QString snackText()
    {
        const VSnackBar *bar = VSnackBar::shown(&window);
        return bar ? bar->text() : QString();
    }
    // Lets any wait end and the loop run a little, for the checks that nothing more happens.
    void settle()
    {
        QElapsedTimer clock;
        clock.start();
        // The condition turns true only after 60 milliseconds, so waitUntil keeps the loop running
        // that long.
        waitUntil([&] { return clock.elapsed() > 60; });
    }

    // Declared first and so destroyed last, after the window and whatever still hangs on it.
    TestScope scope;
    std::shared_ptr<FakePrintHost> host = std::make_shared<FakePrintHost>();
    QWidget window;
    // Turns null by itself when the dialog is deleted; the waits for !dialog depend on that.
    QPointer<PrintDialog> dialog;
};

} // namespace

TEST_F(PrintDialogTest, aPrintedReceiptClosesTheDialogAndSaysSo)
{
    // Another bar is already up, so the success text has to replace it and not merely appear on an
    // empty window.
    VSnackBar::show(&window, u"Order #3f2a9c1e"_qs);
    openDialog();
    EXPECT_LE(dialog->panel()->width(), PrintDialog::maxWidth);
    tap("printDialogA4");
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    EXPECT_EQ(host->jobNames, QStringList{u"Receipt-3F2A9C1E"_qs});
    EXPECT_FALSE(host->pdf.isEmpty()) << "the page reached the printer";
    const VSnackBar *bar = VSnackBar::shown(&window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), u"Receipt printed successfully") << "the order's bar made way for this one";
    EXPECT_EQ(bar->kind(), VSnackBarKind::normal);
}

TEST_F(PrintDialogTest, aCancelledSystemDialogLeavesTheChoiceOpenAsItWas)
{
    host->answer = FakePrintHost::Answer::cancel;
    openDialog();
    tap("printDialogA4");
    // A cancel ends the printing state but not the dialog, so the wait is on isPrinting and not on
    // dialogOpen.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isPrinting(); }));
    // Gives a late close or a late message time to show up before the checks that there is none.
    settle();
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(host->jobNames.size(), 1);
    EXPECT_EQ(snackText(), QString()) << "nothing was printed, so nothing says it was";
    EXPECT_FALSE(errorShown());
    EXPECT_TRUE(control("printDialogA4")->isEnabled());
    EXPECT_TRUE(control("printDialogThermal")->isEnabled());

    // The user can try again and print this time.
    host->answer = FakePrintHost::Answer::print;
    tap("printDialogA4");
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    EXPECT_EQ(host->jobNames.size(), 2);
    EXPECT_EQ(snackText(), u"Receipt printed successfully");
}

TEST_F(PrintDialogTest, aFailedPrintIsSaidInTheDialogAndEverythingWorksAgain)
{
    struct Case
    {
        const char *name;
        // Runs before the dialog opens, so it can change the receipt as well as the host.
        std::function<void(PrintDialogTest &, ReceiptData &)> arrange;
        // Only the start is compared, since the wording of the logo error is not fixed here. The
        // size check further down makes sure that some reason follows the prefix.
        QString errorStart;
    } const cases[] = {
        {"a stored logo that is no image",
         [](PrintDialogTest &, ReceiptData &r) { r.logo = QByteArray("definitely not a picture"); },
         u"Print failed: "_qs},
        {"a system dialog that fails",
         [](PrintDialogTest &t, ReceiptData &) {
             t.host->answer = FakePrintHost::Answer::fail;
             t.host->failure = u"The printer is offline"_qs;
         },
         u"Print failed: The printer is offline"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew in each round because the host is shared. In the logo case it would print, so
        // the failure has to come from the logo.
        host->answer = FakePrintHost::Answer::print;
        ReceiptData r = receipt();
        c.arrange(*this, r);
        openDialog(r);
        tap("printDialogA4");
        ASSERT_TRUE(waitUntil([&] { return !dialog->isPrinting(); }));
        EXPECT_TRUE(dialogOpen());
        EXPECT_TRUE(errorShown());
        EXPECT_TRUE(errorText().startsWith(c.errorStart)) << errorText().toStdString();
        EXPECT_GT(errorText().size(), QStringLiteral("Print failed: ").size()) << "the reason is given";
        EXPECT_EQ(snackText(), QString());
        for (const char *name : {"printDialogA4", "printDialogThermal", "printDialogClose", "printDialogSkip"})
            EXPECT_TRUE(control(name)->isEnabled()) << name;
        EXPECT_FALSE(control("printDialogA4")->property("busy").toBool());
        tap("printDialogSkip");
        // Shows that Skip works again after a failure, and leaves no dialog behind when the next
        // case opens its own.
        ASSERT_TRUE(waitUntil([&] { return !dialog; }));
    }
}

TEST_F(PrintDialogTest, theThermalTileFindsNoPrinterAndAnA4PrintClearsThatAgain)
{
    openDialog();
    tap("printDialogThermal");
    ASSERT_TRUE(waitUntil([&] { return !dialog->isScanning(); }));
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(errorText(), u"No printer found");
    EXPECT_TRUE(dialogOpen());
    EXPECT_TRUE(host->jobNames.isEmpty()) << "the thermal road never reaches the system dialog";

    // Without the hold the print could finish and close the dialog before the missing message is
    // checked. TearDown releases the job.
    host->hold = true;
    tap("printDialogA4");
    ASSERT_TRUE(waitUntil([&] { return host->waiting == 1; }));
    EXPECT_FALSE(errorShown()) << "a new print starts without the old message";
}

TEST_F(PrintDialogTest, whilePrintingOnlyTheBarrierActs)
{
    host->hold = true;
    openDialog();
    tap("printDialogA4");
    ASSERT_TRUE(waitUntil([&] { return host->waiting == 1; }));
    EXPECT_TRUE(dialog->isPrinting());
    EXPECT_TRUE(control("printDialogA4")->property("busy").toBool()) << "the A4 tile spins";

    // One job is held all the while, so each of these taps meets a dialog that is printing. A tap
    // that got through would show below as a closed dialog, a second job or a scan.
    for (const char *name : {"printDialogA4", "printDialogThermal", "printDialogClose", "printDialogSkip"})
        tap(name);
    settle();
    EXPECT_TRUE(dialogOpen()) << "neither close nor Skip closes it";
    EXPECT_EQ(host->jobNames.size(), 1) << "no second job";
    EXPECT_FALSE(dialog->isScanning()) << "the thermal tile took no tap";
    EXPECT_FALSE(errorShown());

    // The first job now ends as usual and closes the dialog, so the ignored taps did not disturb
    // it.
    host->hold = false;
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    EXPECT_EQ(snackText(), u"Receipt printed successfully");
}

TEST_F(PrintDialogTest, closedWhileItPrintsNothingMoreHappens)
{
    struct Case
    {
        const char *name;
        // How the job ends after the dialog has gone. Neither a success nor a failure may raise a
        // snack bar by then.
        FakePrintHost::Answer answer;
        std::function<void(PrintDialogTest &)> close;
    } const cases[] = {
        {"printed after a tap on the barrier", FakePrintHost::Answer::print, [](PrintDialogTest &t) { t.tapBarrier(); }},
        {"failed after Escape", FakePrintHost::Answer::fail,
         [](PrintDialogTest &t) { QTest::keyClick(t.dialog, Qt::Key_Escape); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host->answer = c.answer;
        // Holding the job makes sure that the close happens while it is still waiting.
        host->hold = true;
        openDialog();
        tap("printDialogA4");
        ASSERT_TRUE(waitUntil([&] { return host->waiting == 1; }));
        c.close(*this);
        // The job is still held here, so the dialog has to go without an answer from the host.
        ASSERT_TRUE(waitUntil([&] { return !dialog; })) << "the dialog went at once";
        host->hold = false;
        ASSERT_TRUE(waitUntil([&] { return host->waiting == 0; }));
        // The result arrives only once the job is released, so a message would come now if there
        // were one.
        settle();
        EXPECT_EQ(snackText(), QString());
    }
}

TEST_F(PrintDialogTest, theArabicDialogSpeaksArabic)
{
    // The direction belongs to the whole application. The destructor puts it back even when an
    // ASSERT leaves the test early, so later tests run left to right.
    struct RightToLeft
    {
        RightToLeft() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
        ~RightToLeft() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    } rightToLeft;
    // No language is set in this test: the Arabic texts come with the right-to-left direction. The
    // receipt keeps its English labels, which do not decide what the dialog speaks.
    window.setLayoutDirection(Qt::RightToLeft);
    openDialog();
    EXPECT_EQ(dialog->findChild<VText *>(QStringLiteral("printDialogTitle"))->text(), u"خيارات الطباعة");
    tap("printDialogThermal");
    ASSERT_TRUE(waitUntil([&] { return !dialog->isScanning(); }));
    EXPECT_EQ(errorText(), u"لم يتم العثور على طابعة");

    host->answer = FakePrintHost::Answer::fail;
    host->failure = u"offline"_qs;
    tap("printDialogA4");
    ASSERT_TRUE(waitUntil([&] { return !dialog->isPrinting(); }));
    // Only the prefix is translated; the reason from the host, offline, is passed on as it is.
    EXPECT_EQ(errorText(), u"فشلت الطباعة: offline");

    host->answer = FakePrintHost::Answer::print;
    tap("printDialogA4");
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    EXPECT_EQ(snackText(), u"تمت طباعة الإيصال بنجاح");
}
