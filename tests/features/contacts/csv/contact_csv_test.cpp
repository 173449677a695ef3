/*
 * Runs the export and import services without any screen, against a scope signed in offline, and
 * compares exact bytes, stored rows and queued changes. Exports go to the scope's data folder
 * under a name taken from a fixed clock; imports read files that the tests write there. The rows a
 * test puts in itself go straight to the table and queue nothing, so whatever is found in the sync
 * queue comes from the import. Rows are read back in rowid order, which is the order they were
 * inserted, and several tests pick them by index on that ground.
 */
#include "features/contacts/data/contact_export_service.h"
#include "features/contacts/data/contact_import_service.h"
#include "features/contacts/data/contact_repository.h"

#include "catalogue_writes.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "sync_queue_table.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimer>

// The register as a CSV file and back: the bytes an export and the template write, and what an
// import makes of good, odd and broken files.

namespace {

// The length is given explicitly, and the tests join this in front of the header to form the start
// of an exported file.
const QByteArray bom("\xEF\xBB\xBF", 3);
// The template is exactly this line after the mark; an export appends ",Balance" to it.
const QByteArray headerLine = "Name,Phone,Email,Address,Is Customer (1/0),Is Supplier (1/0),Is Employee (1/0),"
                              "Tax Number";

class ContactCsvTest : public ::testing::Test
{
protected:
    ContactCsvTest()
    {
        signInOffline(scope);
        // A fixed time makes the export's file name predictable:
        // contacts_export_1700000000123.csv.
        exporter().setClock([] { return qint64(1700000000123); });
    }

    ContactExportService &exporter() { return scope.appScope().service<ContactExportService>(); }
    ContactImportService &importer() { return scope.appScope().service<ContactImportService>(); }
    std::vector<Contact> contacts()
    {
        return await(scope.database().select(ContactsTable{}, {}, {}, QStringLiteral("rowid")));
    }
    // Inserts directly, past the repository, so no change is queued. The ids count up from "1" and
    // are not reused after a test empties the table.
    void store(const QString &name, std::optional<QString> phone, std::optional<QString> address, bool customer,
               bool supplier, bool employee, double balance, std::optional<QString> taxNumber = {})
    {
        ContactsCompanion row = ContactsCompanion::insert(QString::number(++m_ids), name);
        row.phone = phone;
        row.address = address;
        row.isCustomer = customer;
        row.isSupplier = supplier;
        row.isEmployee = employee;
        row.balance = balance;
        row.taxNumber = taxNumber;
        await(scope.database().insert(row));
    }
    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
    // Each call makes a new file, in_1.csv, in_2.csv and so on, closed before its path is used.
    QString write(const QByteArray &bytes)
    {
        const QString path = scope.dataDir() + u"/in_"_qs + QString::number(++m_files) + u".csv"_qs;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Runs one import to its end. The callback keeps the caller's pointer, which is sound because
    // await returns only once the import is over; with no pointer the progress is dropped.
    ContactImportResult import(const QByteArray &bytes, std::vector<double> *progress = nullptr)
    {
        return await(importer().importFromCsv(write(bytes), [progress](double p) {
            if (progress)
                progress->push_back(p);
        }));
    }

    TestScope scope;

private:
    int m_ids = 0;
    int m_files = 0;
};

} // namespace

TEST_F(ContactCsvTest, anExportWritesEveryContactByNameQuotingOnlyTheCellsThatNeedIt)
{
    // Stored with Zaid first, yet Amal must come first in the file. The Arabic name sorts after
    // both, as its bytes are higher than those of Latin letters.
    store(u"Zaid Stores"_qs, u"0551234567"_qs, u"Olaya St., Riyadh"_qs, true, false, false, 250);
    store(u"Amal \"The Baker\""_qs, std::nullopt, u"Line 1\nLine 2"_qs, false, true, true, -2.5, u"300011"_qs);
    store(u"عميل نقدي"_qs, u"+966500000001"_qs, std::nullopt, true, false, false, 0);

    const ContactExportResult result = await(exporter().exportToCsv());
    EXPECT_EQ(result.count, 3);
    EXPECT_EQ(result.filePath, scope.dataDir() + u"/contacts_export_1700000000123.csv"_qs);
    // A cell is quoted when it holds a comma, a quote or a line break, and a quote inside it is
    // doubled. A missing value is an empty cell, and a whole balance keeps one decimal: 250 is
    // written as 250.0. Rows are parted by CRLF, with none after the last, while the LF inside the
    // address stays as it was.
    const QByteArray expected = bom + headerLine + ",Balance\r\n" +
                                "\"Amal \"\"The Baker\"\"\",,,\"Line 1\nLine 2\",0,1,1,300011,-2.5\r\n" +
                                "Zaid Stores,0551234567,,\"Olaya St., Riyadh\",1,0,0,,250.0\r\n" +
                                QStringLiteral("عميل نقدي,+966500000001,,,1,0,0,,0.0").toUtf8();
    EXPECT_EQ(bytesOf(result.filePath), expected);
}

TEST_F(ContactCsvTest, anEmptyRegisterWritesNoFile)
{
    EXPECT_THROW(await(exporter().exportToCsv()), ContactExportService::NoContacts);
    // The refusal has to come before the file is created, or an empty export would be left in the
    // folder.
    EXPECT_TRUE(QDir(scope.dataDir()).entryList({u"contacts_export_*"_qs}, QDir::Files).isEmpty());
}

TEST_F(ContactCsvTest, theTemplateIsTheHeaderAloneWithoutALineEndAndReplacesTheLastOne)
{
    const QString path = await(exporter().generateTemplate());
    EXPECT_EQ(path, scope.dataDir() + u"/contacts_import_template.csv"_qs);
    EXPECT_EQ(bytesOf(path), bom + headerLine);
    {
        // The inner block closes this file before the template is written again. Its text is meant
        // to be longer than nothing at all would test: any of it left behind would show in the
        // comparison.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("something else, much longer than the template was");
    }
    EXPECT_EQ(bytesOf(await(exporter().generateTemplate())), bom + headerLine);
}

TEST_F(ContactCsvTest, anExportImportedIntoAnotherRegisterMakesNewContactsAtABalanceOfZero)
{
    store(u"Zaid Stores"_qs, u"0551234567"_qs, u"Olaya St., Riyadh"_qs, true, false, false, 250);
    store(u"Amal"_qs, std::nullopt, u"Line 1\r\nLine 2"_qs, false, true, false, -2.5, u"300011"_qs);
    // Read into memory now, as the rows it came from are deleted next.
    const QByteArray exported = bytesOf(await(exporter().exportToCsv()).filePath);
    // The register holds other contacts, one of the same name.
    await(scope.database().rawExecute(u"DELETE FROM contacts"_qs, {}, {u"contacts"_qs}));
    store(u"Other"_qs, u"0500000000"_qs, std::nullopt, true, false, false, 10);
    // Same name as an exported contact but with a phone, where the exported one has none. The two
    // therefore count as different contacts and the import makes its own.
    store(u"Amal"_qs, u"0511111111"_qs, std::nullopt, true, false, false, 10);

    const ContactImportResult result = import(exported);
    // The exported rows have nine cells. The ninth, the balance, does not make them bad rows, and
    // its value is not taken over.
    EXPECT_EQ(result.imported, 2);
    EXPECT_TRUE(result.errors.empty());
    const std::vector<Contact> all = contacts();
    ASSERT_EQ(all.size(), 4u);
    // The two rows stored above come first; the imported ones follow in the file's order, which
    // the export sorted by name: Amal, then Zaid Stores.
    const Contact &amal = all[2];
    EXPECT_EQ(amal.name, u"Amal"_qs);
    EXPECT_FALSE(amal.phone);
    EXPECT_EQ(amal.address, u"Line 1\nLine 2"_qs) << "line ends inside a cell read as LF";
    EXPECT_TRUE(amal.isSupplier);
    EXPECT_FALSE(amal.isCustomer);
    EXPECT_EQ(amal.taxNumber, u"300011"_qs);
    EXPECT_DOUBLE_EQ(amal.balance, 0.0);
    EXPECT_EQ(all[3].phone, u"0551234567"_qs);
    EXPECT_DOUBLE_EQ(all[3].balance, 0.0);
    // Each is queued as any new contact is.
    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    // Only the two imported contacts are queued, in the order they were made.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].entityId, amal.id);
    EXPECT_EQ(queued[0].operation, u"create"_qs);
}

TEST_F(ContactCsvTest, eachBadRowIsListedWithItsNumberAndTheRestStillImported)
{
    // Numbers count CSV rows, not lines of text, with the header as row 1. The quoted line break
    // in row 6 therefore does not shift the number of the row after it. Rows 2, 6 and 7 are good;
    // 3, 4 and 5 fail.
    const QByteArray file = bom + headerLine + "\n" +
                            "Ahmed,0501,,,1,0,0,\n" +              // row 2
                            "\n" +                                 // row 3: one empty cell
                            "Short,0502,,\n" +                     // row 4
                            "   ,0503,,,1,0,0,\n" +                // row 5
                            "\"Multi\nLine\",0504,,\"a,b\",0,0,1,\n" + // row 6, one row over two lines
                            "Last,00966,,,yes,,,\n";               // row 7; the final line end adds nothing
    const ContactImportResult result = import(file);
    EXPECT_EQ(result.imported, 3);
    EXPECT_EQ(result.failed, 3);
    // The number of cells is checked first, then the name, which counts as missing when it holds
    // only spaces.
    const std::vector<ContactImportError> expected{
        {3, u"Row has 1 columns, expected 8"_qs},
        {4, u"Row has 4 columns, expected 8"_qs},
        {5, u"Name is required"_qs},
    };
    EXPECT_EQ(result.errors, expected);
    const std::vector<Contact> all = contacts();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].name, u"Multi\nLine"_qs);
    EXPECT_EQ(all[1].address, u"a,b"_qs);
    EXPECT_TRUE(all[1].isEmployee);
    EXPECT_FALSE(all[1].isCustomer) << "a row with a role keeps only it";
    EXPECT_EQ(all[2].phone, u"00966"_qs) << "a phone keeps its leading zeros";
}

TEST_F(ContactCsvTest, filesOfEveryLineEndReadAlike)
{
    const QByteArray rows[] = {"Ahmed,0501,,,1,0,0,", "Sara,+9665,,,0,1,0,"};
    for (const QByteArray &end : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
        SCOPED_TRACE(end.toHex().toStdString());
        // The table is emptied on each pass, since the same two contacts would otherwise be
        // refused as already held.
        await(scope.database().rawExecute(u"DELETE FROM contacts"_qs, {}, {u"contacts"_qs}));
        const ContactImportResult result = import(headerLine + end + rows[0] + end + rows[1] + end);
        EXPECT_EQ(result.imported, 2);
        EXPECT_TRUE(result.errors.empty());
        const std::vector<Contact> all = contacts();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[1].phone, u"+9665"_qs);
        EXPECT_TRUE(all[1].isSupplier);
    }
}

TEST_F(ContactCsvTest, aFileWithoutDataRowsImportsNothingAndReportsNoProgress)
{
    // An empty file and a lone byte order mark are accepted like a header without rows: no error
    // is thrown, and the progress callback is not called at all.
    for (const QByteArray &bytes : {QByteArray(), bom, bom + headerLine, bom + headerLine + "\r\n"}) {
        std::vector<double> progress;
        const ContactImportResult result = import(bytes, &progress);
        EXPECT_EQ(result.imported, 0);
        EXPECT_EQ(result.failed, 0);
        EXPECT_TRUE(result.errors.empty());
        EXPECT_TRUE(progress.empty());
    }
    EXPECT_TRUE(contacts().empty());
}

// A file that cannot be decoded or parsed throws from the import as a whole, unlike a bad row,
// which is listed while the others go on.
TEST_F(ContactCsvTest, anUnreadableFileFailsWholeBeforeAnyRow)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"not UTF-8", headerLine + "\r\nCaf\xE9,0501,,,1,0,0,"},
        {"a quote never closed", headerLine + "\r\nAhmed,0501,,\"Olaya,1,0,0,"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(import(c.bytes));
    }
    EXPECT_ANY_THROW(await(importer().importFromCsv(scope.dataDir() + u"/missing.csv"_qs)));
    EXPECT_TRUE(contacts().empty());
}

// The cell is trimmed and its case ignored. A number counts by its value, so "1.0", "01" and "0x1"
// are all one, while "2", "1.5" and "-1" are not. A bare "0x" is no number, and "y" or "true1" is
// not one of the accepted words.
TEST_F(ContactCsvTest, aRoleCellIsTrueOnlyForOneYesOrTrue)
{
    const struct
    {
        const char *cell;
        bool value;
    } cases[] = {
        {"1", true},     {"yes", true},  {"YeS", true}, {" true ", true}, {"TRUE", true}, {"1.0", true},
        {"01", true},    {"0x1", true},  {"0", false},  {"no", false},    {"", false},    {"y", false},
        {"2", false},    {"1.5", false}, {"-1", false}, {"one", false},   {"0x", false},  {"true1", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContactImportService::toBool(QString::fromUtf8(c.cell)), c.value) << c.cell;
}

TEST_F(ContactCsvTest, aRowNamingNoRoleIsACustomer)
{
    // In the first row 0, "no" and an empty cell all read as false, and only then is the customer
    // role filled in. The second row names a role, so it is left as a supplier alone.
    const ContactImportResult result =
        import(headerLine + "\nNone,,,,0,no,,\nSupplier,,,,0,1,0,\nAll,,,,1,1,1,");
    ASSERT_EQ(result.imported, 3);
    const std::vector<Contact> all = contacts();
    const auto roles = [](const Contact &c) { return std::tuple(c.isCustomer, c.isSupplier, c.isEmployee); };
    EXPECT_EQ(roles(all[0]), std::tuple(true, false, false));
    EXPECT_EQ(roles(all[1]), std::tuple(false, true, false));
    EXPECT_EQ(roles(all[2]), std::tuple(true, true, true));
}

TEST_F(ContactCsvTest, aCreateThatFailsIsListedAndTheNextRowsGoOn)
{
    // The register refuses one row, as a full disk would.
    await(scope.database().rawExecute(
        u"CREATE TRIGGER refuse_sara BEFORE INSERT ON contacts WHEN NEW.name = 'Sara' "
        u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_qs));
    const ContactImportResult result = import(headerLine + "\nAhmed,,,,1,0,0,\nSara,,,,1,0,0,\nOmar,,,,1,0,0,");
    EXPECT_EQ(result.imported, 2);
    ASSERT_EQ(result.errors.size(), 1u);
    // The header is row 1 and Ahmed row 2, so Sara is row 3. The database's own message is passed
    // on in the error.
    EXPECT_EQ(result.errors[0].row, 3);
    EXPECT_TRUE(result.errors[0].message.contains(u"disk full"_qs)) << result.errors[0].message.toStdString();
    EXPECT_EQ(contacts().size(), 2u);
    // Two changes for two stored contacts: the row that was refused left nothing in the queue.
    EXPECT_EQ(queuedChanges(scope).size(), 2u);
}

TEST_F(ContactCsvTest, aLongImportReportsEachRowAndLeavesTheEventLoopRunning)
{
    // Enough rows that the import spans many turns of the loop; 10,000 behave alike, only slower.
    constexpr int rows = 2000;
    QByteArray file = bom + headerLine;
    for (int i = 0; i < rows; ++i)
        file += "\r\nContact " + QByteArray::number(i) + ",05" + QByteArray::number(10000000 + i) + ",,,1,0,0,";
    int ticks = 0;
    // This timer can only fire when the import gives control back to the event loop, so its ticks
    // measure whether the interface would stay responsive.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);
    std::vector<double> progress;
    const ContactImportResult result = import(file, &progress);
    EXPECT_EQ(result.imported, rows);
    // One report for each row, after the row is dealt with: the first is 1/2000 = 0.0005 and the
    // last exactly 1.
    ASSERT_EQ(progress.size(), size_t(rows));
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.front(), 1.0 / rows);
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_GT(ticks, 10) << "the interface went on while the rows were written";
}

// A row is a duplicate when both its name and its phone, after trimming, match a contact that was
// in the register before the import. Two rows without a phone match each other too. Rows of the
// same file are not compared, so Omar is made twice.
TEST_F(ContactCsvTest, aRowWhoseNameAndPhoneTheRegisterHeldIsNotMadeAgain)
{
    store(u"Ahmed"_qs, u"0501"_qs, std::nullopt, true, false, false, 0);
    store(u"Sara"_qs, std::nullopt, std::nullopt, true, false, false, 0);
    const ContactImportResult result = import(headerLine + "\nAhmed,0501,,,1,0,0,\n"   // row 2: held
                                                           "Ahmed,0502,,,1,0,0,\n"     // another phone
                                                           "Sara,,,,0,1,0,\n"          // held, no phone either
                                                           "Sara,0503,,,1,0,0,\n"      // a phone she had not
                                                           " Ahmed , 0501 ,,,1,0,0,\n" // row 6: held, as trimmed
                                                           "Omar,0504,,,1,0,0,\nOmar,0504,,,1,0,0,"); // both new
    const QString held = u"A contact with this name and phone already exists"_qs;
    EXPECT_EQ(result.errors, (std::vector<ContactImportError>{{2, held}, {4, held}, {6, held}}));
    // Seven rows less the three held ones gives four new contacts, and with the two stored at the
    // start the register holds six.
    EXPECT_EQ(result.imported, 4);
    EXPECT_EQ(contacts().size(), 6u);
    EXPECT_EQ(queuedChanges(scope).size(), 4u);
}

// The list of errors is capped at keptErrors, while the failed count goes on to the full 300. The
// good row comes last, which shows that reaching the cap does not stop the import.
TEST_F(ContactCsvTest, aFileOfBadRowsKeepsTheFirstErrorsAndCountsEveryOne)
{
    constexpr int bad = 300;
    QByteArray file = headerLine;
    for (int i = 0; i < bad; ++i)
        file += "\r\nShort," + QByteArray::number(i);
    const ContactImportResult result = import(file + "\r\nGood,0501,,,1,0,0,");
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(result.failed, bad);
    ASSERT_EQ(result.errors.size(), size_t(ContactImportService::keptErrors));
    EXPECT_EQ(result.errors.front(), (ContactImportError{2, u"Row has 2 columns, expected 8"_qs}));
    // The first error is row 2, so the last one kept, number keptErrors, is row keptErrors + 1.
    EXPECT_EQ(result.errors.back().row, ContactImportService::keptErrors + 1);
}
