/*
 * Turns a contact's account statement into PDF or xlsx bytes, and passes finished statements on to
 * the share host or the print host. A PDF is laid out as a StatementPdfDocument with the font
 * families loaded on first use, then either rendered to bytes or painted on a printer's device.
 * The workbook is built in a scratch folder by libxlsxwriter and read back into memory. Both share
 * calls meet in one routine that writes the bytes to a temporary folder under a free name and
 * awaits the host. Failures to build, write or print are thrown as std::runtime_error.
 */
#include "features/contacts/data/contact_statement_export_service.h"

#include "core/app_scope.h"
#include "core/utils/share_host.h"
#include "core/utils/share_service.h"
#include "features/pos/data/print_service.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <array>
#include <stdexcept>

namespace {

// A file name stays well inside what every file system takes (255 bytes; an Arabic letter is
// two of them), whatever the length of the contact's name.
constexpr qsizetype maxStubLength = 80;

// Judges one UTF-16 unit at a time. A character beyond U+FFFF arrives as two surrogates, neither
// of which is kept. The Arabic range takes in that block's digits and punctuation as well as its
// letters.
bool keptInStub(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           (u >= 0x0600 && u <= 0x06FF);
}

QString pick(bool rtl, const char *english, const char *arabic)
{
    return QString::fromUtf8(rtl ? arabic : english);
}

// Shares the PDF's formatter, so the totals read the same in both kinds of file.
QString twoDecimals(double value)
{
    return StatementPdfDocument::amountText(value);
}

// Owns the workbook until it is closed, so a failure half-way frees it.
struct Workbook
{
    lxw_workbook *book = nullptr;
    ~Workbook()
    {
        // Reached with a book still set when building threw before close(). The error of this
        // close is dropped, as the exception under way already tells of the failure.
        if (book)
            workbook_close(book);
    }
    lxw_error close()
    {
        // workbook_close frees the workbook even when it reports an error, so the pointer is
        // cleared first; otherwise the destructor would close it a second time.
        lxw_workbook *closing = book;
        book = nullptr;
        return workbook_close(closing);
    }
};

// The file name, or the first of "name-2.ext", "name-3.ext", … not taken in the folder: names
// that differ only in what the stub drops come out the same, and a statement shared a moment ago
// may still be open from "Show in folder".
QString untakenName(const QDir &folder, const QString &fileName)
{
    if (!folder.exists(fileName))
        return fileName;
    const QFileInfo parts(fileName);
    // The complete base name runs to the last dot, so the number goes before the final extension:
    // a taken "a.b.pdf" gives "a.b-2.pdf", then "a.b-3.pdf".
    const QString base = parts.completeBaseName();
    const QString suffix = parts.suffix().isEmpty() ? QString() : u'.' + parts.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = base + u'-' + QString::number(n) + suffix;
        if (!folder.exists(candidate))
            return candidate;
    }
}

// Ends every failed step of the workbook with the same opening words and the reason in brackets.
// As it does not return, callers go on without an else and may rely on what they just checked.
[[noreturn]] void nothingSaved(const QString &why)
{
    throw std::runtime_error(("Saving the workbook returned nothing (" + why + ")").toStdString());
}

} // namespace

A4PrinterService::FontFiles ContactStatementExportService::faces()
{
    // The receipt's Kufi face maps only a few of its joined letter forms back to characters: a
    // PDF written in it reads back with most of its Arabic missing.
    A4PrinterService::FontFiles files = A4PrinterService::FontFiles::theme();
    // Only the two Arabic paths are replaced; the Latin files stay those of the theme.
    const QString dir = u"/usr/share/fonts/truetype/noto/"_qs;
    files.arabicRegular = dir + u"NotoSansArabic-Regular.ttf"_qs;
    files.arabicBold = dir + u"NotoSansArabic-Bold.ttf"_qs;
    return files;
}

// Settles which font files to use without loading them; that waits for the first layout.
ContactStatementExportService::ContactStatementExportService(AppScope &scope) : m_scope(scope), m_files(faces()) {}

ContactStatementExportService::~ContactStatementExportService() = default;

QString ContactStatementExportService::tempFolder() const
{
    return m_tempFolder.isEmpty() ? QDir::tempPath() : m_tempFolder;
}

// Makes a contact's name fit for a file name: each run of dropped characters becomes one
// underscore, with none left at either end. "Al-Noor & Co." first becomes "Al_Noor_Co_" and then
// "Al_Noor_Co". A name with nothing to keep, an empty one included, gives "contact".
QString ContactStatementExportService::safeFileStub(const QString &name)
{
    QString stub;
    stub.reserve(name.size());
    for (const QChar ch : name) {
        const QChar kept = keptInStub(ch) ? ch : QChar(u'_');
        // An underscore of the name itself counts like a replaced character, so "a_-b" gives
        // "a_b".
        if (kept == u'_' && stub.endsWith(u'_'))
            continue;
        stub += kept;
    }
    // Removing one is enough here and at the end, since the loop never leaves two underscores side
    // by side.
    if (stub.startsWith(u'_'))
        stub.remove(0, 1);
    // Kept characters are single UTF-16 units of at most two bytes in UTF-8, so the cut splits
    // none and 80 of them take at most 160 bytes, leaving room for what a caller adds.
    if (stub.size() > maxStubLength)
        stub.truncate(maxStubLength);
    // Has to follow the cut, which may itself leave an underscore last.
    if (stub.endsWith(u'_'))
        stub.chop(1);
    return stub.isEmpty() ? u"contact"_qs : stub;
}

// The families are worked out once per service and kept, so later calls return the same list
// without touching the font files.
const QStringList &ContactStatementExportService::ensureFontsLoaded()
{
    if (m_families)
        return *m_families;
    // The Latin face first, so figures and Latin words take it and Arabic falls through to the
    // theme's Arabic face; the receipt's loader reads each file once for the whole process.
    QStringList families;
    const auto add = [&families](const QStringList &found) {
        for (const QString &family : found)
            if (!families.contains(family))
                families << family;
    };
    add(A4PrinterService::loadFontFile(m_files.latinRegular));
    // Loaded for its effect alone: the result is dropped, and the list takes its families from the
    // regular files.
    A4PrinterService::loadFontFile(m_files.latinBold);
    add(A4PrinterService::loadFontFile(m_files.arabicRegular));
    A4PrinterService::loadFontFile(m_files.arabicBold);
    m_families = std::move(families);
    return *m_families;
}

StatementPdfDocument ContactStatementExportService::layOutPdf(const ContactBalanceSummary &summary,
                                                              const Contact &contact,
                                                              const std::optional<StatementPeriod> &period,
                                                              const std::vector<StatementEntry> &entries, bool onePage,
                                                              bool rtl)
{
    // The fields are filled by position, so their order must match Input's. Today's date is read
    // at layout and goes in with the rest.
    StatementPdfDocument::Input input{
        summary, contact, period, entries, onePage, rtl, ensureFontsLoaded(), QDate::currentDate()};
    return StatementPdfDocument::layOut(input);
}

QCoro::Task<QByteArray> ContactStatementExportService::buildPdf(ContactBalanceSummary summary, Contact contact,
                                                                std::optional<StatementPeriod> period,
                                                                std::vector<StatementEntry> entries, bool onePage,
                                                                bool rtl)
{
    // Nothing is awaited in this coroutine, so layout and rendering run in one go on the calling
    // thread.
    const StatementPdfDocument document = layOutPdf(summary, contact, period, entries, onePage, rtl);
    co_return document.toPdf();
}

QByteArray ContactStatementExportService::buildXlsx(const ContactBalanceSummary &summary, const Contact &contact,
                                                    const std::optional<StatementPeriod> &period,
                                                    const std::vector<StatementEntry> &entries, bool rtl) const
{
    // The writer builds its file on disk; a folder of its own holds it and the writer's scratch
    // files, and goes with them.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        nothingSaved(scratch.errorString());
    const QByteArray path = QFile::encodeName(scratch.filePath(u"statement.xlsx"_qs));
    const QByteArray tmpdir = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    Workbook workbook{workbook_new_opt(path.constData(), &options)};
    if (!workbook.book)
        nothingSaved(u"the workbook could not be started"_qs);

    // A new workbook holds no sheet: the one added is its only and default sheet.
    const QByteArray sheetName = pick(rtl, "Statement", "كشف حساب").toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.book, sheetName.constData());
    if (!sheet)
        nothingSaved(u"the sheet could not be added"_qs);
    worksheet_activate(sheet);

    lxw_format *title = workbook_add_format(workbook.book);
    format_set_bold(title);
    format_set_font_size(title, 14);
    format_set_align(title, LXW_ALIGN_CENTER);
    lxw_format *label = workbook_add_format(workbook.book);
    format_set_bold(label);
    lxw_format *header = workbook_add_format(workbook.book);
    format_set_bold(header);
    format_set_font_color(header, 0xFFFFFF);
    format_set_bg_color(header, 0x1E40AF);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_align(header, LXW_ALIGN_CENTER);

    // Row and column count from 0, and the text goes to the library as UTF-8. An empty value
    // without a format leaves its cell unwritten, as for a contact with no phone.
    const auto text = [sheet](lxw_row_t row, lxw_col_t col, const QString &value, lxw_format *format = nullptr) {
        const QByteArray utf8 = value.toUtf8();
        worksheet_write_string(sheet, row, col, utf8.constData(), format);
    };
    // Takes two cells, the bold label with its colon and the value to its right, so pairs on one
    // row must start two columns apart, as the totals do at 0, 2 and 4.
    const auto pair = [&](lxw_row_t row, lxw_col_t col, const QString &name, const QString &value) {
        text(row, col, name + u':', label);
        text(row, col + 1, value);
    };

    const QByteArray titleText = pick(rtl, "Account Statement", "كشف حساب").toUtf8();
    // The title spans columns 0 to 5, the same six that the table below fills.
    worksheet_merge_range(sheet, 0, 0, 0, 5, titleText.constData(), title);
    pair(1, 0, pick(rtl, "Name", "الاسم"), contact.name);
    pair(2, 0, pick(rtl, "Phone", "الهاتف"), contact.phone.value_or(QString()));
    pair(3, 0, pick(rtl, "Email", "البريد"), contact.email.value_or(QString()));
    pair(4, 0, pick(rtl, "Period", "الفترة"),
         period ? StatementPdfDocument::dateText(period->start.date()) + u"  →  "_qs +
                      StatementPdfDocument::dateText(period->end.date())
                : pick(rtl, "All time", "الكل"));
    // The totals are written as formatted text, unlike the amounts of the entries, which are
    // numbers.
    pair(5, 0, pick(rtl, "Total Debit", "إجمالي مدين"), twoDecimals(summary.totalDebit));
    pair(5, 2, pick(rtl, "Total Credit", "إجمالي دائن"), twoDecimals(summary.totalCredit));
    pair(5, 4, pick(rtl, "Current Balance", "الرصيد الحالي"), twoDecimals(summary.balance));

    const std::array<const char *, 6> english{"Date", "Voucher", "Description", "Debit", "Credit", "Balance"};
    const std::array<const char *, 6> arabic{"التاريخ", "رقم السند", "البيان", "مدين", "دائن", "الرصيد"};
    // Row 6 stays empty between the totals and the table. The two heading arrays, the cells of
    // each entry and the widths share one column order, so a change to one has to be made in all.
    for (lxw_col_t col = 0; col < 6; ++col)
        text(7, col, pick(rtl, english[col], arabic[col]), header);

    // Entries follow the header directly and in the order given: three of them fill rows 8, 9 and
    // 10. With none, the sheet ends at its header.
    lxw_row_t row = 8;
    for (const StatementEntry &entry : entries) {
        text(row, 0, StatementPdfDocument::dateText(entry.date));
        text(row, 1, entry.voucherNumber);
        text(row, 2, entry.description);
        // Stored as numbers, so a spreadsheet can add them up. The balance is the entry's own
        // value, not a formula.
        worksheet_write_number(sheet, row, 3, entry.debit, nullptr);
        worksheet_write_number(sheet, row, 4, entry.credit, nullptr);
        worksheet_write_number(sheet, row, 5, entry.balance, nullptr);
        ++row;
    }

    const std::array<double, 6> widths{14, 14, 36, 12, 12, 14};
    for (lxw_col_t col = 0; col < 6; ++col)
        worksheet_set_column(sheet, col, col, widths[col], nullptr);

    // The library puts the xlsx file together on closing, so this has to come before the file is
    // read, and its result tells whether the writing worked.
    const lxw_error closed = workbook.close();
    if (closed != LXW_NO_ERROR)
        nothingSaved(QString::fromUtf8(lxw_strerror(closed)));
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        nothingSaved(file.errorString());
    // Read into memory because the scratch folder and the file in it are deleted on return.
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        nothingSaved(u"the file is empty"_qs);
    return bytes;
}

QCoro::Task<void> ContactStatementExportService::sharePdf(QByteArray bytes, QString fileName)
{
    auto shared = shareBytes(std::move(bytes), std::move(fileName), pdfMimeType);
    co_await shared;
}

QCoro::Task<void> ContactStatementExportService::shareXlsx(QByteArray bytes, QString fileName)
{
    auto shared = shareBytes(std::move(bytes), std::move(fileName), xlsxMimeType);
    co_await shared;
}

QCoro::Task<void> ContactStatementExportService::shareBytes(QByteArray bytes, QString fileName, QString mimeType)
{
    // Asked before the file is written, so a device that cannot share leaves nothing behind.
    const std::shared_ptr<ShareHost> host = m_scope.service<ShareService>().requireHost();
    const QDir folder(tempFolder());
    // The name may gain a number here, and the host is given this final name along with the path:
    // with "s.pdf" taken, both say "s-2.pdf".
    const QString name = untakenName(folder, fileName);
    const QString path = folder.filePath(name);
    // Written whole or not at all: a reader never finds half a statement under the name.
    QSaveFile file(path);
    // The order matters: a failed open or a short write skips commit(), and QSaveFile then
    // discards its temporary file without creating the target.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(("The file " + path + " could not be written: " + file.errorString()).toStdString());
    // The file must outlast this call for whoever receives it, so nothing here deletes it, even
    // when the host throws.
    auto shared = host->share(ShareRequest::ofFile(path, mimeType, name));
    co_await shared;
}

QCoro::Task<PrintOutcome> ContactStatementExportService::printPdf(StatementPdfDocument document, QString jobName)
{
    const std::shared_ptr<PrintHost> host = m_scope.service<PrintService>().host();
    if (!host)
        throw std::runtime_error("No print dialog is available");
    // The callback holds its own copy of the document, so it can paint whenever the host calls it,
    // without relying on this coroutine's parameter.
    auto shown = host->print(jobName, [document](QPagedPaintDevice &device) { document.paint(device); });
    const PrintOutcome outcome = co_await shown;
    co_return outcome;
}
