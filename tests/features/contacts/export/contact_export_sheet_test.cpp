/*
 * Clicks through the real statement export sheet on a shown window, with fake share and print
 * hosts set on the app scope's services. A tap makes the sheet build a PDF or a spreadsheet and
 * hand it to one of the hosts, which records the bytes, and the tests read those back with
 * PdfWords or XlsxReader. Success shows as the sheet closing, failure as a snack bar on the window
 * with the sheet still open. The work goes on in the event loop, so results are waited for. One
 * sheet must be gone before the next opens, because it is looked up by type among the window's
 * children.
 */
#include "features/contacts/ui/widgets/contact_export_sheet.h"

#include "core/theme/app_theme.h"
#include "core/utils/share_service.h"
#include "fake_print_host.h"
#include "fake_share_host.h"
#include "features/contacts/data/contact_statement_export_service.h"
#include "features/pos/data/print_service.h"
#include "pdf_words.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_snack_bar.h"
#include "statement_fixture.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"
#include "xlsx_reader.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// The statement export sheet used as a shop's clerk would: the switch, the three rows, and
// what each leaves behind (a shared file, a print job) or says when it fails.

using namespace statement_fixture;

namespace {

// Makes plain sales of 5 with a running balance, so row 80 ends at 400. The day is 1 + i % 27,
// which stays within 1 to 27 and is valid in February: row 26 falls on the 27th and row 27 goes
// back to the 1st, so the dates are not in ascending order.
std::vector<StatementEntry> rowsOf(int count)
{
    std::vector<StatementEntry> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({at(2026, 2, 1 + i % 27),
                        u"JV-%1"_qs.arg(i, 4, 10, QLatin1Char('0')),
                        u"Sale"_qs,
                        5,
                        0,
                        5.0 * i,
                        u"JV"_qs,
                        {},
                        {},
                        {}});
    return rows;
}

struct ContactExportSheetTest : ::testing::Test
{
    ContactExportSheetTest()
    {
        // Exports land in a folder of this test's own, so file numbering starts afresh and the
        // files go away with the fixture.
        service().setTempFolder(temp.path());
        // The fixture keeps its own shared pointer to each fake, so a test can change its answer
        // and read what it received after the service has taken it.
        scope.appScope().service<ShareService>().setHost(share);
        scope.appScope().service<PrintService>().setHost(printer);
        window.setPalette(AppTheme::of(Brightness::Light).palette());
        window.resize(400, 760);
        window.show();
    }
    ~ContactExportSheetTest() override
    {
        // A test that stops at an ASSERT can leave a host on hold with an action waiting on it.
        // Both holds are lifted before the sheet is closed.
        share->hold = false;
        printer->hold = false;
        if (ContactExportSheet *sheet = shown())
            VSheet::closeHolding(sheet);
        VSnackBar::clear(&window);
    }

    ContactStatementExportService &service() { return scope.appScope().service<ContactStatementExportService>(); }
    // The defaults give a three-entry statement for March. Rows are taken by value and moved on,
    // so a caller can pass the same vector to several sheets.
    ContactExportSheet *open(std::vector<StatementEntry> rows = entries(), Contact contact = customer(),
                             std::optional<StatementPeriod> period = march())
    {
        return ContactExportSheet::open(&window, scope.appScope(), summary(), std::move(contact), std::move(period),
                                        std::move(rows));
    }
    // Null once the sheet is destroyed, which is what closes() waits for.
    ContactExportSheet *shown() { return window.findChild<ContactExportSheet *>(); }
    void tap(ContactExportSheet *sheet, ContactExportSheet::Action action)
    {
        // Goes through the tile's own mouse handling, so a tile that ignores clicks is tested as
        // such. Calling run() directly would skip that.
        QTest::mouseClick(sheet->tile(action), Qt::LeftButton);
    }
    bool closes()
    {
        return waitUntil([&] { return !shown(); });
    }
    QString snack()
    {
        // An empty string stands for no bar at all, so tests use an empty snack() to show that
        // nothing was said.
        const VSnackBar *bar = VSnackBar::shown(&window);
        return bar ? bar->text() : QString();
    }

    TestScope scope;
    QTemporaryDir temp;
    std::shared_ptr<FakeShareHost> share = std::make_shared<FakeShareHost>();
    std::shared_ptr<FakePrintHost> printer = std::make_shared<FakePrintHost>();
    // Declared last and therefore destroyed first: a sheet still among its children goes while the
    // scope, the folder and the hosts exist.
    QWidget window;
};

} // namespace

TEST_F(ContactExportSheetTest, theSheetOpensIdleWithTheSwitchOffAndItsTextsInTheWindowsLanguage)
{
    const struct
    {
        Qt::LayoutDirection direction;
        const char *title, *print, *pdf, *xlsx, *xlsxLine;
    } cases[] = {
        {Qt::LeftToRight, "Export / Print Statement", "Print", "Export PDF", "Export Excel",
         ".xlsx file that opens in Excel / Sheets"},
        {Qt::RightToLeft, "تصدير / طباعة كشف الحساب", "طباعة", "تصدير PDF", "تصدير Excel",
         "ملف xlsx يُفتح في Excel أو Google Sheets"},
    };
    for (const auto &c : cases) {
        // Set before open(), as the sheet is expected to take its direction and language from the
        // window.
        window.setLayoutDirection(c.direction);
        ContactExportSheet *sheet = open();
        EXPECT_EQ(sheet->isRtl(), c.direction == Qt::RightToLeft);
        EXPECT_EQ(s(sheet->title()), c.title);
        EXPECT_EQ(s(sheet->tile(ContactExportSheet::Action::print)->text()), c.print);
        EXPECT_EQ(s(sheet->tile(ContactExportSheet::Action::pdf)->text()), c.pdf);
        EXPECT_EQ(s(sheet->tile(ContactExportSheet::Action::xlsx)->text()), c.xlsx);
        EXPECT_EQ(s(sheet->tile(ContactExportSheet::Action::xlsx)->accessibleDescription()), c.xlsxLine);
        EXPECT_FALSE(sheet->onePageSwitch()->isChecked());
        EXPECT_TRUE(sheet->onePageSwitch()->isEnabled());
        EXPECT_FALSE(sheet->isBusy());
        // isVisibleTo() asks whether the bar would show if the sheet did, so the answer does not
        // depend on the sheet being on screen yet.
        EXPECT_FALSE(sheet->busyBar()->isVisibleTo(sheet));
        // The file stub comes from the contact's name alone and is the same in both languages.
        EXPECT_EQ(s(sheet->stub()), "Salma_Haddad");
        VSheet::closeHolding(sheet);
        // Without this wait the next round could find the old sheet through shown().
        ASSERT_TRUE(closes());
    }
}

TEST_F(ContactExportSheetTest, exportPdfWritesTheFileInTheTemporaryFolderHandsItOverAndCloses)
{
    Contact contact = customer();
    // Each run of other characters becomes one underscore and the final dot is dropped: " & " and
    // "., " each give "_", hence Blue_Sky_Co_Ltd.
    contact.name = u"Blue Sky & Co., Ltd."_qs;
    ContactExportSheet *sheet = open(entries(), contact);
    bool done = false;
    // The sheet and the flag are parameters, not captures: the lambda object dies at the end of
    // this statement, while a coroutine's parameters live in its frame until it finishes. The task
    // starts at once and suspends at co_await, so it is already waiting when the tap comes.
    auto waited = [](ContactExportSheet *s, bool &flag) -> QCoro::Task<void> {
        auto closing = s->untilClosed();
        co_await closing;
        flag = true;
    }(sheet, done);
    tap(sheet, ContactExportSheet::Action::pdf);
    ASSERT_TRUE(closes());
    // The sheet being gone and the waiting coroutine having resumed are two separate events, so
    // the flag gets its own wait.
    EXPECT_TRUE(waitUntil([&] { return done; }));

    ASSERT_EQ(share->shared.size(), 1u);
    const FakeShareHost::Shared &file = share->shared.front();
    EXPECT_EQ(file.path, QDir(temp.path()).filePath(u"statement-Blue_Sky_Co_Ltd.pdf"_qs));
    EXPECT_EQ(s(file.mimeType), "application/pdf");
    EXPECT_EQ(s(file.subject), "statement-Blue_Sky_Co_Ltd.pdf");
    const PdfWords pdf(file.bytes);
    ASSERT_TRUE(pdf.error.isEmpty()) << s(pdf.error);
    // The document carries the name as typed; only the file name uses the stub.
    EXPECT_GE(pdf.lineIndex(u"Blue Sky & Co., Ltd."_qs), 0) << s(pdf.text());
    EXPECT_GE(pdf.lineIndex(u"1 / 1"_qs), 0);
    EXPECT_TRUE(snack().isEmpty());
}

TEST_F(ContactExportSheetTest, namesTheStubMakesAlikeGetNumberedFilesAndNoExportReplacesAnother)
{
    const struct
    {
        ContactExportSheet::Action action;
        const char *extension;
    } cases[] = {{ContactExportSheet::Action::pdf, ".pdf"}, {ContactExportSheet::Action::xlsx, ".xlsx"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extension);
        // Both rounds use the same fake. The folder is not emptied, yet the .xlsx files start
        // without a number, because a name is taken only if its extension matches too.
        share->shared.clear();
        // The slash and the control character both turn into "_", so three exports want
        // statement-a_b and get no suffix, -2 and -3. QChar(1) is joined on separately because in
        // a literal "\x01b" the b would be read as part of the hex escape.
        for (const QString &name : {u"a/b"_qs, u"a"_qs + QChar(1) + u"b"_qs, u"a/b"_qs}) {
            Contact contact = customer();
            contact.name = name;
            tap(open(entries(), contact), c.action);
            ASSERT_TRUE(closes());
        }
        const QString ext = QString::fromLatin1(c.extension);
        const QStringList expected{u"statement-a_b"_qs + ext, u"statement-a_b-2"_qs + ext, u"statement-a_b-3"_qs + ext};
        ASSERT_EQ(share->shared.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const FakeShareHost::Shared &file = share->shared[i];
            EXPECT_EQ(file.subject, expected[qsizetype(i)]);
            EXPECT_EQ(file.path, temp.filePath(expected[qsizetype(i)]));
            QFile written(file.path);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            // The fake's bytes date from the moment of sharing and the file is read after all
            // three exports, so a later overwrite with other content would show here.
            EXPECT_EQ(written.readAll(), file.bytes) << "a later export replaced " << s(file.subject);
        }
    }
}

TEST_F(ContactExportSheetTest, theOnePageSwitchChangesThePdfAndThePrintButNotTheSpreadsheet)
{
    // Enough rows to need more than one page; with the three default entries the switch would make
    // no difference to the page count.
    const std::vector<StatementEntry> rows = rowsOf(80);
    const auto pagesOf = [](const QByteArray &bytes) { return PdfWords(bytes).pages; };

    tap(open(rows), ContactExportSheet::Action::pdf);
    ASSERT_TRUE(closes());
    tap(open(rows), ContactExportSheet::Action::xlsx);
    ASSERT_TRUE(closes());
    tap(open(rows), ContactExportSheet::Action::print);
    ASSERT_TRUE(closes());
    // Copied now, since the second print puts its own document into printer->pdf.
    const QByteArray pagedPrint = printer->pdf;

    ContactExportSheet *sheet = open(rows);
    // The choice is not carried over: every sheet opens with the switch off, so it is clicked
    // again for each of the three actions.
    QTest::mouseClick(sheet->onePageSwitch(), Qt::LeftButton);
    ASSERT_TRUE(sheet->isOnePage());
    tap(sheet, ContactExportSheet::Action::pdf);
    ASSERT_TRUE(closes());
    sheet = open(rows);
    QTest::mouseClick(sheet->onePageSwitch(), Qt::LeftButton);
    tap(sheet, ContactExportSheet::Action::xlsx);
    ASSERT_TRUE(closes());
    sheet = open(rows);
    QTest::mouseClick(sheet->onePageSwitch(), Qt::LeftButton);
    tap(sheet, ContactExportSheet::Action::print);
    ASSERT_TRUE(closes());

    // Prints do not reach the share host, so the order is paged PDF, spreadsheet, one-page PDF,
    // spreadsheet.
    ASSERT_EQ(share->shared.size(), 4u);
    EXPECT_GE(pagesOf(share->shared[0].bytes), 2);
    EXPECT_EQ(pagesOf(share->shared[2].bytes), 1);
    EXPECT_GE(pagesOf(pagedPrint), 2);
    EXPECT_EQ(pagesOf(printer->pdf), 1);
    // Compares the worksheet part and not the whole file, because a zip archive can also hold
    // details such as time stamps that differ between two equal exports.
    const QString sheetPart = u"xl/worksheets/sheet1.xml"_qs;
    EXPECT_EQ(XlsxReader(share->shared[1].bytes).parts.value(sheetPart),
              XlsxReader(share->shared[3].bytes).parts.value(sheetPart));
    EXPECT_EQ(s(share->shared[3].mimeType), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

TEST_F(ContactExportSheetTest, printPaintsTheStatementUnderItsJobNameAndAnArabicWindowGivesArabicFiles)
{
    window.setLayoutDirection(Qt::RightToLeft);
    Contact contact = customer();
    contact.name = u"مؤسسة النور"_qs;
    tap(open(entries(), contact), ContactExportSheet::Action::print);
    ASSERT_TRUE(closes());
    // Arabic letters stay, the space becomes an underscore, and a job name has no file extension.
    EXPECT_EQ(printer->jobNames, QStringList{u"statement-مؤسسة_النور"_qs});
    const PdfWords printed(printer->pdf);
    ASSERT_TRUE(printed.error.isEmpty()) << s(printed.error);
    EXPECT_EQ(printed.pages, 1);
    // The balance 1344.375 is printed with two decimals, rounded up.
    EXPECT_TRUE(printed.word(u"1344.38"_qs)) << s(printed.text());
    // Painted on the dialog's page with its margins, the statement still fits across it.
    for (const PdfWord &w : printed.words) {
        // An A4 page is 595.28 points wide. With 56 points kept free on both sides and one point
        // of tolerance, words must lie between 55 and 540.28.
        EXPECT_GE(w.xMin, 56.0 - 1) << s(w.text);
        EXPECT_LE(w.xMax, 595.28 - 56.0 + 1) << s(w.text);
    }

    tap(open(entries(), contact), ContactExportSheet::Action::xlsx);
    ASSERT_TRUE(closes());
    // One file only: the print before it went to the printer and shared nothing.
    ASSERT_EQ(share->shared.size(), 1u);
    EXPECT_EQ(s(share->shared[0].subject), "statement-مؤسسة_النور.xlsx");
    EXPECT_EQ(XlsxReader(share->shared[0].bytes).sheetNames, QStringList{u"كشف حساب"_qs});

    // A dismissed print dialog is the dialog done: the sheet closes, nothing is said.
    printer->answer = FakePrintHost::Answer::cancel;
    tap(open(entries(), contact), ContactExportSheet::Action::print);
    ASSERT_TRUE(closes());
    EXPECT_TRUE(snack().isEmpty());
}

TEST_F(ContactExportSheetTest, aFailureSaysWhyKeepsTheSheetOpenAndTheNextTapRunsAgain)
{
    QTemporaryDir faces;
    A4PrinterService::FontFiles files = ContactStatementExportService::faces();
    // Keeps the path of the real font, which the "missing face" case later copies to the path that
    // is empty until then.
    const QString theme = files.arabicRegular;
    files.arabicRegular = faces.filePath(u"sheet-regular.ttf"_qs);
    service().setFontFiles(files);

    // The order matters. The font is missing from the start, so that case has nothing to break,
    // and only spreadsheet cases, which do without the font, come before it. The print case needs
    // a PDF and so comes after the font has been put in place.
    const struct
    {
        const char *what;
        ContactExportSheet::Action action;
        std::function<void()> breakIt, mendIt;
        QString said;
    } cases[] = {
        {"a failing share", ContactExportSheet::Action::xlsx, [&] { share->failure = u"disk full"_qs; },
         [&] { share->failure.clear(); }, u"Export failed: disk full"_qs},
        {"no way to share", ContactExportSheet::Action::xlsx,
         [&] { scope.appScope().service<ShareService>().setHost(nullptr); },
         [&] { scope.appScope().service<ShareService>().setHost(share); },
         u"Export failed: No way to share files is available"_qs},
        {"a missing face", ContactExportSheet::Action::pdf, [] {}, [&] { QFile::copy(theme, files.arabicRegular); },
         u"Export failed: The font "_qs + files.arabicRegular + u" could not be read"_qs},
        {"a failing print dialog", ContactExportSheet::Action::print,
         [&] { printer->answer = FakePrintHost::Answer::fail; },
         [&] { printer->answer = FakePrintHost::Answer::print; }, u"Export failed: The print dialog could not open"_qs},
        {"a temporary folder that is gone", ContactExportSheet::Action::xlsx,
         [&] { service().setTempFolder(temp.filePath(u"gone/deeper"_qs)); },
         [&] { service().setTempFolder(temp.path()); },
         u"Export failed: The file "_qs + temp.filePath(u"gone/deeper/statement-Salma_Haddad.xlsx"_qs) +
             u" could not be written"_qs},
    };
    for (const auto &c : cases) {
        ContactExportSheet *sheet = open();
        // Broken after the sheet is open, so the action has to meet the fault when it runs, not
        // when the sheet is built.
        c.breakIt();
        tap(sheet, c.action);
        ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); })) << c.what;
        // Only the start is compared, which leaves room for further detail after the reason.
        EXPECT_TRUE(snack().startsWith(c.said)) << c.what << ": " << s(snack());
        EXPECT_EQ(VSnackBar::shown(&window)->kind(), VSnackBarKind::error);
        // The same object, not a new sheet in its place.
        ASSERT_EQ(shown(), sheet) << c.what;
        EXPECT_FALSE(sheet->isBusy());
        EXPECT_TRUE(sheet->onePageSwitch()->isEnabled());

        c.mendIt();
        // The old message must go, or the last check would find it after a good retry and the next
        // case would take it for its own.
        VSnackBar::clear(&window);
        tap(sheet, c.action);
        EXPECT_TRUE(closes()) << c.what << ": " << s(snack());
        EXPECT_TRUE(snack().isEmpty()) << c.what;
    }
}

TEST_F(ContactExportSheetTest, whileAnActionRunsTheSheetIsBusyAndIgnoresTaps)
{
    share->hold = true;
    ContactExportSheet *sheet = open();
    tap(sheet, ContactExportSheet::Action::pdf);
    // The fake has recorded the file but has not answered yet, so the action stays in the middle
    // of its share.
    ASSERT_TRUE(waitUntil([&] { return share->waiting == 1; }));
    EXPECT_TRUE(sheet->isBusy());
    EXPECT_FALSE(sheet->onePageSwitch()->isEnabled());
    EXPECT_TRUE(sheet->busyBar()->isVisibleTo(sheet));

    tap(sheet, ContactExportSheet::Action::xlsx);
    tap(sheet, ContactExportSheet::Action::pdf);
    // Calls run() without a click, so the refusal must come from run() itself and not just from a
    // tile that takes no clicks.
    auto again = sheet->run(ContactExportSheet::Action::print);
    // Gives a second action, had one started, time to reach a host before the counts are read.
    QTest::qWait(20);
    EXPECT_EQ(share->shared.size(), 1u);
    EXPECT_TRUE(printer->jobNames.isEmpty());

    share->hold = false;
    EXPECT_TRUE(closes());
    // Still one after the release, so the ignored taps were dropped and not queued.
    EXPECT_EQ(share->shared.size(), 1u);
}

TEST_F(ContactExportSheetTest, aSheetDismissedWhileItsActionRunsLeavesNoMessage)
{
    share->hold = true;
    // Hold and failure together make the error arrive only after the sheet has been dismissed.
    share->failure = u"disk full"_qs;
    ContactExportSheet *sheet = open();
    tap(sheet, ContactExportSheet::Action::xlsx);
    ASSERT_TRUE(waitUntil([&] { return share->waiting == 1; }));
    VSheet::closeHolding(sheet);
    ASSERT_TRUE(closes());
    share->hold = false;
    ASSERT_TRUE(waitUntil([&] { return share->waiting == 0; }));
    // The host has answered, but the action still has to resume. The window is alive and could
    // show a bar, so the check waits a little for one.
    QTest::qWait(20);
    EXPECT_TRUE(snack().isEmpty());
}
