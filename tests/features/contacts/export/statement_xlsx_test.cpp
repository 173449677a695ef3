/*
 * Builds workbooks directly through the export service, without the sheet widget, and reads them
 * back by cell reference. The layout tested is fixed: title in row 1, contact and period in rows 2
 * to 5, totals in row 6, an empty row 7, headers in row 8 and entries from row 9. Totals are text
 * rounded as printed, while entry amounts stay numbers. The file name stub is tested apart, as a
 * static function that needs no app scope.
 */
#include "features/contacts/data/contact_statement_export_service.h"
#include "statement_fixture.h"
#include "std_text.h"
#include "test_scope.h"
#include "xlsx_reader.h"

#include <gtest/gtest.h>

using namespace statement_fixture;

namespace {

class StatementXlsxTest : public ::testing::Test
{
protected:
    // Takes the summary from the fixture whatever rows are passed, so the totals do not follow a
    // changed or empty row list. The check is an EXPECT because a gtest ASSERT cannot be used in a
    // function that returns a value.
    XlsxReader read(const std::optional<StatementPeriod> &period, const std::vector<StatementEntry> &rows, bool rtl,
                    const Contact &contact = customer())
    {
        const QByteArray bytes =
            scope.appScope().service<ContactStatementExportService>().buildXlsx(summary(), contact, period, rows, rtl);
        XlsxReader book(bytes);
        EXPECT_TRUE(book.error.isEmpty()) << s(book.error);
        return book;
    }

    TestScope scope;
};

} // namespace

TEST(ContactStatementFileStub, keepsLettersDigitsUnderscoresAndArabicAndJoinsTheRest)
{
    // Runs of other characters shrink to one underscore and none stays at either end. In "Café 😀
    // Noor" the é, the emoji and the spaces form one such run, giving Caf_Noor. Dots and slashes
    // go the same way, so no path part survives, and a name with nothing left falls back to
    // "contact".
    const struct
    {
        QString name;
        QString stub;
    } cases[] = {
        {u"Blue Sky & Co., Ltd."_qs, u"Blue_Sky_Co_Ltd"_qs},
        {u"مؤسسة النور للتجارة"_qs, u"مؤسسة_النور_للتجارة"_qs},
        {u"&&& ... !!!"_qs, u"contact"_qs},
        {QString(), u"contact"_qs},
        {u"__Ahmed__Ali__"_qs, u"Ahmed_Ali"_qs},
        {u"Ahmed's 2nd shop"_qs, u"Ahmed_s_2nd_shop"_qs},
        {u"محمد & Sons ١٢"_qs, u"محمد_Sons_١٢"_qs},
        {u"Café 😀 Noor"_qs, u"Caf_Noor"_qs},
        {u"../../etc/passwd"_qs, u"etc_passwd"_qs},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(ContactStatementExportService::safeFileStub(c.name)), s(c.stub)) << s(c.name);
}

TEST(ContactStatementFileStub, aVeryLongNameGivesAStubAFileSystemTakes)
{
    // 200 Arabic letters are 400 bytes, past the 255 a file name may have.
    const QString stub = ContactStatementExportService::safeFileStub(QString(200, QChar(0x0646)) + u" x"_qs);
    // The prefix takes 10 bytes and the extension 5, which leaves 240 for the stub, or 120 of
    // these two-byte letters. The limit counts UTF-8 bytes, not characters.
    const QString fileName = u"statement-"_qs + stub + u".xlsx"_qs;
    EXPECT_LE(fileName.toUtf8().size(), 255);
    // Shows that the name was shortened and not swapped for the fallback.
    EXPECT_TRUE(stub.startsWith(QString(10, QChar(0x0646))));
    EXPECT_FALSE(stub.endsWith(u'_'));
}

TEST_F(StatementXlsxTest, theEnglishSheetHoldsTheTitleTheContactTheTotalsAndOneRowPerEntry)
{
    const XlsxReader book = read(march(), entries(), false);

    EXPECT_EQ(book.sheetNames, QStringList{u"Statement"_qs});
    EXPECT_EQ(book.activeTab, 0);
    EXPECT_FALSE(book.rightToLeft);
    // The title spans all six columns of the table.
    EXPECT_EQ(book.merges, QStringList{u"A1:F1"_qs});

    const XlsxReader::Cell *title = book.cell(u"A1"_qs);
    ASSERT_TRUE(title);
    EXPECT_EQ(s(title->text), "Account Statement");
    EXPECT_TRUE(title->style.bold);
    EXPECT_DOUBLE_EQ(title->style.size, 14);
    EXPECT_EQ(s(title->style.horizontal), "center");

    // The totals fit the fixture's entries: debits 150 + 1234.5 = 1384.5, less the credit 40.125,
    // leaves 1344.375. With two decimals the last two read 40.13 and 1344.38.
    const struct
    {
        const char *label, *value, *labelText, *valueText;
    } pairs[] = {
        {"A2", "B2", "Name:", "Salma Haddad"},        {"A3", "B3", "Phone:", "+966 55 123 4567"},
        {"A4", "B4", "Email:", "salma@example.test"}, {"A5", "B5", "Period:", "2026-03-01  →  2026-03-31"},
        {"A6", "B6", "Total Debit:", "1384.50"},      {"C6", "D6", "Total Credit:", "40.13"},
        {"E6", "F6", "Current Balance:", "1344.38"},
    };
    for (const auto &p : pairs) {
        const XlsxReader::Cell *label = book.cell(QString::fromUtf8(p.label));
        const XlsxReader::Cell *value = book.cell(QString::fromUtf8(p.value));
        ASSERT_TRUE(label && value) << p.label;
        EXPECT_EQ(s(label->text), p.labelText);
        EXPECT_TRUE(label->style.bold) << p.label;
        EXPECT_TRUE(value->isText()) << p.value << " must be text, as the statement prints it";
        EXPECT_EQ(s(value->text), p.valueText);
        EXPECT_FALSE(value->style.bold) << p.value;
    }
    EXPECT_FALSE(book.cell(u"A7"_qs));

    const QStringList headers{u"Date"_qs, u"Voucher"_qs, u"Description"_qs, u"Debit"_qs, u"Credit"_qs, u"Balance"_qs};
    for (int col = 0; col < 6; ++col) {
        // Column 0 gives A8 and column 5 gives F8.
        const QString ref = QChar(u'A' + col) + u"8"_qs;
        const XlsxReader::Cell *header = book.cell(ref);
        ASSERT_TRUE(header) << s(ref);
        EXPECT_EQ(s(header->text), s(headers[col]));
        EXPECT_TRUE(header->style.bold);
        // Colours are written with the alpha byte first, so FFFFFFFF is opaque white and FF1E40AF
        // an opaque blue.
        EXPECT_EQ(s(header->style.fontColor), "FFFFFFFF");
        EXPECT_EQ(s(header->style.fill), "FF1E40AF");
        EXPECT_EQ(s(header->style.horizontal), "center");
    }

    // Entry amounts are numbers as stored, unrounded, a zero a zero (the PDF prints "—" there).
    const struct
    {
        // The last entry is from 23:00 on 31 March, while the period ends at 00:00 that day. It is
        // still expected as a row, and only its date is written.
        const char *date, *voucher, *description;
        double debit, credit, balance;
    } rows[] = {
        {"2026-03-01", "JV-0001", "Opening sale", 150, 0, 150},
        {"2026-03-09", "RV-0002", "Cash received", 0, 40.125, 109.875},
        {"2026-03-31", "POS-0003", "Counter sale", 1234.5, 0, 1344.375},
    };
    int row = 9;
    for (const auto &r : rows) {
        const QString n = QString::number(row++);
        EXPECT_EQ(s(book.text(u"A"_qs + n)), r.date);
        EXPECT_EQ(s(book.text(u"B"_qs + n)), r.voucher);
        EXPECT_EQ(s(book.text(u"C"_qs + n)), r.description);
        const double expected[] = {r.debit, r.credit, r.balance};
        for (int col = 0; col < 3; ++col) {
            const XlsxReader::Cell *amount = book.cell(QChar(u'D' + col) + n);
            // The number must be present, so a zero debit or credit may not be left as an empty
            // cell.
            ASSERT_TRUE(amount && amount->number) << "row " << s(n) << " column " << col;
            EXPECT_DOUBLE_EQ(*amount->number, expected[col]);
            EXPECT_FALSE(amount->style.bold);
        }
    }
    // Three entries from row 9 end at row 11, with no totals row below them.
    EXPECT_EQ(book.lastRow, 11);

    const QMap<int, double> widths{{1, 14}, {2, 14}, {3, 36}, {4, 12}, {5, 12}, {6, 14}};
    // Columns count from 1. Comparing the keys first also catches a width set on a column outside
    // the table.
    ASSERT_EQ(book.widths.keys(), widths.keys());
    // The file holds the width with the padding a spreadsheet adds to a character count.
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        EXPECT_NEAR(book.widths.value(it.key()), it.value(), 0.72) << "column " << it.key();
}

TEST_F(StatementXlsxTest, theArabicSheetIsNamedAndLabelledInArabicAndKeepsLeftToRightLayout)
{
    Contact contact = customer();
    contact.name = u"مؤسسة النور"_qs;
    // One field has no value and the other an empty string. Both keep their label beside an empty
    // text, so the rows below do not move up.
    contact.phone.reset();
    contact.email = u""_qs;
    const XlsxReader book = read(std::nullopt, entries(), true, contact);

    EXPECT_EQ(book.sheetNames, QStringList{u"كشف حساب"_qs});
    // The rtl argument changes the words but leaves the sheet's own direction flag off.
    EXPECT_FALSE(book.rightToLeft);
    EXPECT_EQ(s(book.text(u"A1"_qs)), "كشف حساب");
    const struct
    {
        const char *ref, *text;
    } cells[] = {
        {"A2", "الاسم:"},         {"B2", "مؤسسة النور"},
        {"A3", "الهاتف:"},        {"B3", ""},
        {"A4", "البريد:"},        {"B4", ""},
        {"A5", "الفترة:"},        {"B5", "الكل"},
        {"A6", "إجمالي مدين:"},   {"C6", "إجمالي دائن:"},
        {"E6", "الرصيد الحالي:"}, {"A8", "التاريخ"},
        {"B8", "رقم السند"},      {"C8", "البيان"},
        {"D8", "مدين"},           {"E8", "دائن"},
        {"F8", "الرصيد"},
    };
    for (const auto &c : cells)
        EXPECT_EQ(s(book.text(QString::fromUtf8(c.ref))), c.text) << c.ref;
    // Dates and amounts are written alike in both languages.
    EXPECT_EQ(s(book.text(u"A9"_qs)), "2026-03-01");
    EXPECT_EQ(s(book.text(u"B6"_qs)), "1384.50");
}

TEST_F(StatementXlsxTest, aStatementWithoutEntriesEndsAtItsHeaderRow)
{
    // Without a period the sheet says "All time" in place of two dates.
    const XlsxReader book = read(std::nullopt, {}, false);
    EXPECT_EQ(s(book.text(u"B5"_qs)), "All time");
    EXPECT_EQ(s(book.text(u"F8"_qs)), "Balance");
    // The header row is written even when nothing follows it.
    EXPECT_EQ(book.lastRow, 8);
    EXPECT_FALSE(book.cell(u"A9"_qs));
}

TEST_F(StatementXlsxTest, userTextIsWrittenAsTextNeverAsAFormula)
{
    std::vector<StatementEntry> rows = entries();
    // A leading = or + is what a spreadsheet takes for the start of a formula when such text is
    // typed in. Both must come back unchanged, with no character put in front.
    rows[0].description = u"=HYPERLINK(\"http://x.test\",\"pay\")"_qs;
    rows[0].voucherNumber = u"+1-2"_qs;
    const XlsxReader book = read(std::nullopt, rows, false);
    const XlsxReader::Cell *description = book.cell(u"C9"_qs);
    ASSERT_TRUE(description);
    EXPECT_TRUE(description->isText());
    EXPECT_EQ(s(description->text), "=HYPERLINK(\"http://x.test\",\"pay\")");
    EXPECT_EQ(s(book.text(u"B9"_qs)), "+1-2");
    // Searches the raw worksheet XML as well, where a formula would be stored in an f element, so
    // the result does not rest on how the reader classifies cells.
    EXPECT_FALSE(book.parts.value(u"xl/worksheets/sheet1.xml"_qs).contains("<f>"));
}
