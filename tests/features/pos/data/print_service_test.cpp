/*
 * Runs the print service with a fake host in place of the system's print dialog. The host records
 * the job names and the PDF it is handed, and answers as the test sets it: printed, cancelled or
 * failed. A print gets its fonts and lays out the page first and opens the dialog afterwards, so
 * tests look at the recorded job names to see how far it came. Failures arrive as PrintFailure
 * exceptions, which failureOf() turns into text to compare.
 */
#include "fake_print_host.h"
#include "features/pos/data/a4_printer_service.h"
#include "features/pos/data/print_service.h"
#include "features/pos/data/receipt_builder.h"
#include "features/pos/data/thermal_printer_service.h"
#include "pdf_words.h"
#include "std_text.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

// The payment label comes from the same set as the other captions, so a receipt is in one language
// throughout. The single line is 2 × 10 = 20 with no tax or discount, hence the equal totals.
ReceiptData receipt(const ReceiptLabels &labels = ReceiptLabels::english())
{
    ReceiptData r;
    r.receiptNumber = u"3F2A9C1E"_qs;
    r.date = DateTime::fromMSecs(1'765'000'000'000);
    r.items = {{u"Rice"_qs, 2, 10, 20}};
    r.subtotal = 20;
    r.grandTotal = 20;
    r.paymentLabel = labels.cash;
    r.labels = labels;
    return r;
}

// The theme's faces copied under paths no print of this process has read yet.
class FreshFaces
{
public:
    // The temporary directory is declared after files but already exists here, because all members
    // are initialised before the constructor's body runs. It is deleted with this object, which
    // therefore has to outlive the prints that read the copies.
    FreshFaces()
    {
        const A4PrinterService::FontFiles theme = A4PrinterService::FontFiles::theme();
        files = {copy(theme.latinRegular), copy(theme.latinBold), copy(theme.arabicRegular), copy(theme.arabicBold)};
    }

    QString copy(const QString &from)
    {
        const QString to = m_dir.filePath(QFileInfo(from).fileName());
        QFile::copy(from, to);
        return to;
    }

    A4PrinterService::FontFiles files;

private:
    QTemporaryDir m_dir;
};

// The failure's text, or "" when the task did not fail with a PrintFailure.
template <class T> QString failureOf(QCoro::Task<T> task)
{
    // An exception of another type is not caught and goes on to the test.
    try {
        await(std::move(task));
    } catch (const PrintFailure &failure) {
        return QString::fromUtf8(failure.what());
    }
    return {};
}

class PrintServiceTest : public ::testing::Test
{
protected:
    PrintService &service() { return m_scope.appScope().service<PrintService>(); }

    // The test and the service share the host, so a test can change its answer between prints and
    // read what it recorded afterwards.
    std::shared_ptr<FakePrintHost> useFakeHost()
    {
        auto host = std::make_shared<FakePrintHost>();
        service().setHost(host);
        return host;
    }

    TestScope m_scope;
};

} // namespace

TEST_F(PrintServiceTest, anA4PrintOpensTheDialogUnderTheReceiptsNameAndPrintsThePage)
{
    auto host = useFakeHost();
    EXPECT_EQ(await(service().printA4(receipt())), PrintOutcome::printed);
    EXPECT_EQ(host->jobNames, QStringList{u"Receipt-3F2A9C1E"_qs});
    // A PDF measures in points, 72 to the inch, so the 2 cm margin checked below is 2 / 2.54 × 72
    // = 56.69.
    const PdfWords pdf(host->pdf);
    EXPECT_GE(pdf.lineIndex(u"Receipt #3F2A9C1E"_qs), 0) << s(pdf.error) << s(pdf.text());
    // The dialog's 2 cm margin is wider than the page's own 40 points, so the text keeps to it.
    EXPECT_NEAR(pdf.lineWith(u"Subtotal"_qs).xMin(), 56.69, 3);

    // The word in the job name follows the receipt's labels, while the number stays the same.
    EXPECT_EQ(await(service().printA4(receipt(ReceiptLabels::arabic()))), PrintOutcome::printed);
    EXPECT_EQ(s(host->jobNames.last()), "إيصال-3F2A9C1E");
}

TEST_F(PrintServiceTest, aCancelledDialogIsReportedAsCancelledNotAsPrinted)
{
    auto host = useFakeHost();
    host->answer = FakePrintHost::Answer::cancel;
    EXPECT_EQ(await(service().printA4(receipt())), PrintOutcome::cancelled);
    // The name is recorded when the dialog opens and the PDF when it is printed, so a cancelled
    // job leaves one name and no page.
    EXPECT_EQ(host->jobNames.size(), 1);
    EXPECT_TRUE(host->pdf.isEmpty());
}

TEST_F(PrintServiceTest, failuresComeBackAsPrintFailuresWithTheirReason)
{
    auto host = useFakeHost();

    ReceiptData badLogo = receipt();
    badLogo.logo = QByteArray::fromBase64("aGVsbG8gd29ybGQ=");
    EXPECT_TRUE(failureOf(service().printA4(badLogo)).contains(u"logo"_qs));
    // Found before the dialog opens: the user is not asked to print what cannot be.
    EXPECT_TRUE(host->jobNames.isEmpty());

    // The host's own reason must come through word for word. This part follows the check for no
    // job names, because here the dialog does open.
    host->answer = FakePrintHost::Answer::fail;
    host->failure = u"No printer is installed"_qs;
    EXPECT_EQ(s(failureOf(service().printA4(receipt()))), "No printer is installed");

    // Having no host at all is reported as a PrintFailure too.
    service().setHost(nullptr);
    EXPECT_FALSE(failureOf(service().printA4(receipt())).isEmpty());
}

TEST_F(PrintServiceTest, theFacesAreReadOnceOverTwoPrints)
{
    FreshFaces faces;
    service().a4().setFontFiles(faces.files);
    useFakeHost();

    // The counter covers the whole process and other tests may have raised it, so the differences
    // are compared.
    const int before = A4PrinterService::fontFileReads();
    await(service().printA4(receipt()));
    // The English receipt already loads all four faces, regular and bold for Latin and Arabic, so
    // the Arabic one after it reads no file.
    EXPECT_EQ(A4PrinterService::fontFileReads() - before, 4);
    await(service().printA4(receipt(ReceiptLabels::arabic())));
    EXPECT_EQ(A4PrinterService::fontFileReads() - before, 4);
}

TEST_F(PrintServiceTest, anUnreadableFaceFailsThePrintAndTheNextPrintReadsAgain)
{
    FreshFaces faces;
    const QString bold = faces.files.arabicBold;
    QFile::remove(bold);
    service().a4().setFontFiles(faces.files);
    auto host = useFakeHost();

    // The receipt is English, yet the missing Arabic face stops it, since the faces are loaded
    // together. The message has to name the path.
    const QString failure = failureOf(service().printA4(receipt()));
    EXPECT_TRUE(failure.contains(bold)) << s(failure);
    EXPECT_TRUE(host->jobNames.isEmpty());

    // Puts the face back under the same path. The second print succeeds only if the failed read
    // was not remembered.
    ASSERT_TRUE(QFile::copy(A4PrinterService::FontFiles::theme().arabicBold, bold));
    EXPECT_EQ(await(service().printA4(receipt())), PrintOutcome::printed);
    EXPECT_FALSE(host->pdf.isEmpty());
}

TEST_F(PrintServiceTest, aFileThatIsNoFontFailsThePrint)
{
    FreshFaces faces;
    // The file can be opened and read but holds no font, which is a different failure from a
    // missing file. It is closed before the print so that the text is on disk by then.
    QFile notAFont(faces.files.latinBold);
    ASSERT_TRUE(notAFont.open(QIODevice::WriteOnly | QIODevice::Truncate));
    notAFont.write("plain text, not a face");
    notAFont.close();
    service().a4().setFontFiles(faces.files);
    useFakeHost();

    EXPECT_TRUE(failureOf(service().printA4(receipt())).contains(u"not a font"_qs));
}

TEST_F(PrintServiceTest, thermalPrintingHasNoPrinterAndTheScanFindsNone)
{
    // No fake host is set here: the thermal path does not go through the print dialog and fails
    // for want of a connection.
    EXPECT_EQ(s(failureOf(service().printThermal(receipt()))), "Not connected to a printer");
    EXPECT_TRUE(await(service().thermal().scanBluetoothPrinters()).empty());
}
