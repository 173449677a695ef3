/*
 * Drives the export and import screens through their buttons and checks both what they show and
 * what leaves them. A fake share host records each shared file in place of the platform, and a
 * file picker set by the test hands over a CSV written into the scope's data folder. Export and
 * import run on the event loop, so each test presses a button, turns the loop until the screen
 * reports an outcome, and only then reads panels and texts.
 */
#include "features/contacts/ui/screens/contact_export_screen.h"
#include "features/contacts/ui/screens/contact_import_screen.h"

#include "../contact_screen_fixture.h"
#include "core/utils/share_service.h"
#include "fake_share_host.h"
#include "features/contacts/data/contact_export_service.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_text.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>

// The CSV screens as a user meets them: the export's outcome and its sharing, the template, and
// the import's progress, counts and list of failed rows.

namespace {

// As waitUntil, with room for an import of many rows on a busy machine.
bool waitLong(const std::function<bool()> &condition)
{
    // The import advances only while events are processed, so the wait turns the loop, for up to
    // 10 ms at a time, and does not sleep. After 60 seconds it gives up and returns false.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class ContactCsvScreensTest : public ContactScreenFixture
{
protected:
    void SetUp() override
    {
        ContactScreenFixture::SetUp();
        // Set after the base SetUp and before any screen opens, so that every share in these tests
        // lands in the fake.
        scope.appScope().service<ShareService>().setHost(host);
    }
    ContactExportScreen *exporting() const { return window.findChild<ContactExportScreen *>(); }
    ContactImportScreen *importing() const { return window.findChild<ContactImportScreen *>(); }
    // Each call overwrites the same chosen.csv. The file is closed, and so flushed, by the time
    // the caller has the path.
    QString file(const QByteArray &bytes)
    {
        const QString path = scope.dataDir() + u"/chosen.csv"_qs;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Runs a whole import from the click to its end. The click has to raise isImporting() before
    // it returns, or the wait would end at once and the checks would read a screen that has not
    // started.
    void importFile(const QString &path)
    {
        importing()->setFilePicker([path](QWidget *) { return std::optional<QString>(path); });
        press(importing()->importButton());
        ASSERT_TRUE(waitLong([&] { return !importing()->isImporting(); }));
        settle();
    }

    // Kept by the test as well as handed to the service, so a test can read what was shared or set
    // a failure midway.
    std::shared_ptr<FakeShareHost> host = std::make_shared<FakeShareHost>();
};

// The eight columns an import expects, without the Balance column that an export adds.
const QByteArray header = "Name,Phone,Email,Address,Is Customer (1/0),Is Supplier (1/0),Is Employee (1/0),Tax Number";

} // namespace

TEST_F(ContactCsvScreensTest, anEmptyRegisterSaysSoAndAnExportTellsItsCountAndSharesItsFile)
{
    open(u"/contacts/export"_qs);
    ASSERT_TRUE(waitUntil([&] { return exporting() && exporting()->isVisible(); }));
    press(exporting()->exportButton());
    ASSERT_TRUE(waitUntil([&] { return exporting()->error().has_value(); }));
    EXPECT_TRUE(exporting()->errorPanel()->isVisible());
    EXPECT_EQ(exporting()->errorText()->text(), u"No contacts to export"_qs);
    EXPECT_FALSE(exporting()->resultBox()->isVisible());

    // Stored while the screen is already open: the second press must read the register afresh and
    // take down the error left by the first.
    store(u"c1"_qs, u"Amal"_qs, std::nullopt, true, false, false);
    store(u"c2"_qs, u"Zaid"_qs, std::nullopt, false, true, false);
    press(exporting()->exportButton());
    ASSERT_TRUE(waitUntil([&] { return exporting()->result().has_value(); }));
    EXPECT_FALSE(exporting()->errorPanel()->isVisible());
    EXPECT_EQ(exporting()->doneText()->text(), u"Export completed successfully — 2 Contacts"_qs);
    press(exporting()->shareButton());
    ASSERT_TRUE(waitUntil([&] { return !host->shared.empty(); }));
    // What is shared is the very file the result names, not a second export.
    EXPECT_EQ(host->shared[0].path, exporting()->result()->filePath);
    EXPECT_EQ(host->shared[0].mimeType, u"text/csv"_qs);
    EXPECT_EQ(host->shared[0].subject, u"Contacts Export"_qs);
    EXPECT_TRUE(QFileInfo(host->shared[0].path).fileName().startsWith(u"contacts_export_"_qs));
}

// The share dialog is titled in the interface's language.
TEST_F(ContactCsvScreensTest, anArabicExportIsSharedUnderItsArabicTitle)
{
    // Set before the screen is opened. The right-to-left direction is all this test changes to get
    // the Arabic title.
    window.setLayoutDirection(Qt::RightToLeft);
    store(u"c1"_qs, u"Amal"_qs, std::nullopt, true, false, false);
    open(u"/contacts/export"_qs);
    ASSERT_TRUE(waitUntil([&] { return exporting() && exporting()->isVisible(); }));
    press(exporting()->exportButton());
    ASSERT_TRUE(waitUntil([&] { return exporting()->result().has_value(); }));
    press(exporting()->shareButton());
    ASSERT_TRUE(waitUntil([&] { return !host->shared.empty(); }));
    EXPECT_EQ(host->shared[0].subject, u"تصدير جهات الاتصال"_qs);
}

TEST_F(ContactCsvScreensTest, theTemplateIsWrittenAndSharedAndAFailedShareIsShown)
{
    open(u"/contacts/import"_qs);
    ASSERT_TRUE(waitUntil([&] { return importing() && importing()->isVisible(); }));
    press(importing()->templateButton());
    ASSERT_TRUE(waitUntil([&] { return !host->shared.empty(); }));
    EXPECT_EQ(QFileInfo(host->shared[0].path).fileName(), u"contacts_import_template.csv"_qs);
    EXPECT_EQ(host->shared[0].subject, u"Contacts Import Template"_qs) << "named for the template, not the export";
    QFile written(host->shared[0].path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Byte for byte: the UTF-8 byte order mark, then the header with no line end after it.
    EXPECT_EQ(written.readAll(), QByteArray("\xEF\xBB\xBF", 3) + header);

    // From here the fake refuses to share. Its text must reach the user unchanged, and the button
    // must stop loading so that it can be pressed again.
    host->failure = u"The disk is full."_qs;
    press(importing()->templateButton());
    EXPECT_TRUE(snackSays(u"The disk is full."_qs));
    EXPECT_FALSE(importing()->templateButton()->isLoading());
}

TEST_F(ContactCsvScreensTest, anImportCountsWhatItMadeAndListsTheFirstTwentyFailedRows)
{
    open(u"/contacts/import"_qs);
    ASSERT_TRUE(waitUntil([&] { return importing() && importing()->isVisible(); }));
    // The header is row 1, Amal row 2 and Zaid row 3. The 24 rows with a blank name are rows 4 to
    // 27, and the short one is row 28, which makes 25 failures.
    QByteArray bytes = header + "\r\nAmal,0501,,,1,0,0,\r\nZaid,0502,,,0,1,0,";
    for (int i = 0; i < 24; ++i)
        bytes += "\r\n  ,,,,1,0,0,";
    bytes += "\r\nShort,0503";
    importFile(file(bytes));

    ASSERT_TRUE(importing()->result());
    EXPECT_TRUE(importing()->importedPanel()->isVisible());
    EXPECT_EQ(importing()->importedText()->text(), u"2 contacts imported"_qs);
    EXPECT_TRUE(importing()->failedPanel()->isVisible());
    EXPECT_EQ(importing()->failedText()->text(), u"25 errors"_qs);
    const QStringList lines = importing()->errorLines();
    // Twenty errors and one closing line. The twentieth is row 23, as the first is row 4, and 25 -
    // 20 leaves the 5 of "+5 more".
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines.front(), u"Row 4: Name is required"_qs);
    EXPECT_EQ(lines[19], u"Row 23: Name is required"_qs);
    EXPECT_EQ(lines.back(), u"... +5 more"_qs);
    EXPECT_FALSE(importing()->progressBox()->isVisible());
    // Failed rows count as done, so the progress still ends at 1.
    EXPECT_EQ(importing()->progress(), 1.0);
}

TEST_F(ContactCsvScreensTest, aFileWithoutRowsShowsNoResultAndAnUnreadableOneSaysWhy)
{
    open(u"/contacts/import"_qs);
    ASSERT_TRUE(waitUntil([&] { return importing() && importing()->isVisible(); }));
    // A header alone is neither a success nor an error, so no panel is shown.
    importFile(file(header));
    EXPECT_FALSE(importing()->importedPanel()->isVisible());
    EXPECT_FALSE(importing()->failedPanel()->isVisible());
    EXPECT_FALSE(importing()->errorPanel()->isVisible());

    // In UTF-8 the byte E9 must be followed by continuation bytes, and a comma is not one. The
    // whole file is refused, and the register stays empty.
    importFile(file(header + "\r\nCaf\xE9,,,,1,0,0,"));
    EXPECT_TRUE(importing()->errorPanel()->isVisible());
    EXPECT_EQ(importing()->errorText()->text(), u"The file is not UTF-8 text."_qs);
    EXPECT_TRUE(all().empty());

    // Cancelling the picker changes nothing.
    importing()->setFilePicker([](QWidget *) { return std::optional<QString>(); });
    press(importing()->importButton());
    settle();
    // The error of the earlier import is still there: only a file actually chosen starts a new
    // import and replaces the old outcome.
    EXPECT_TRUE(importing()->errorPanel()->isVisible());
}

TEST_F(ContactCsvScreensTest, theProgressReadsAsAWholePercentWhileTheRowsGoIn)
{
    open(u"/contacts/import"_qs);
    ASSERT_TRUE(waitUntil([&] { return importing() && importing()->isVisible(); }));
    QByteArray bytes = header;
    // Enough rows for the loop to turn several times while the import is under way, so that the
    // wait below can catch the progress on screen.
    for (int i = 0; i < 150; ++i)
        bytes += "\r\nContact " + QByteArray::number(i) + ",,,,1,0,0,";
    // The file is written here, when the lambda is made; the picker only returns its path.
    importing()->setFilePicker([path = file(bytes)](QWidget *) { return std::optional<QString>(path); });
    press(importing()->importButton());
    QStringList seen;
    // The condition doubles as a sampler: it runs between turns of the loop and notes the text
    // each time the progress box is visible.
    ASSERT_TRUE(waitLong([&] {
        if (importing()->isImporting() && importing()->progressBox()->isVisible())
            seen << importing()->progressText()->text();
        return !importing()->isImporting();
    }));
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(seen.isEmpty()) << "the progress showed while importing";
    for (const QString &text : seen)
        EXPECT_TRUE(QRegularExpression(u"^[0-9]{1,3}%$"_qs).match(text).hasMatch()) << text.toStdString();
    EXPECT_EQ(importing()->importedText()->text(), u"150 contacts imported"_qs);
}
