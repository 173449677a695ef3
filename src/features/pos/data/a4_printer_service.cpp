/*
 * Renders a receipt through ReceiptPage, either into PDF bytes or onto the device a print host
 * supplies. Both roads first call ensureFontsLoaded, which registers the font files with Qt and
 * gives the family names in order of preference. Two caches lie behind it: one shared by the
 * process, keyed by file path, and one per service holding the finished family list.
 */
#include "features/pos/data/a4_printer_service.h"

#include "features/pos/data/print_service.h"
#include "features/pos/data/receipt_builder.h"
#include "features/pos/data/receipt_page.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPageSize>
#include <QPdfWriter>

#include <exception>

namespace {

// The faces this process has read, by file: another service, or a print after a failed one,
// finds them here instead of reading the file again.
QHash<QString, QStringList> &loadedFaces()
{
    static QHash<QString, QStringList> faces;
    return faces;
}

// Goes up once a file's bytes are read, before they are checked, so a readable file that is no
// font counts too.
int fileReads = 0;

} // namespace

const QStringList &A4PrinterService::loadFontFile(const QString &path)
{
    QHash<QString, QStringList> &faces = loadedFaces();
    if (auto found = faces.constFind(path); found != faces.cend())
        return *found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PrintFailure(u"The font %1 could not be read (%2)"_qs.arg(path, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    ++fileReads;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    // Qt returns -1 for data it cannot load; that becomes an empty list, so the one check below
    // covers both failures.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw PrintFailure(u"The font %1 is not a font file"_qs.arg(path).toStdString());
    // Storing comes last, so a failed file leaves no entry. The reference points into the hash,
    // where a later insert may move it: copy the list before loading another file.
    return *faces.insert(path, families);
}

namespace {

// Keeps the order and skips names already present, since the order is the order of preference.
void appendNew(QStringList &into, const QStringList &families)
{
    for (const QString &family : families)
        if (!into.contains(family))
            into << family;
}

} // namespace

A4PrinterService::FontFiles A4PrinterService::FontFiles::theme()
{
    const QString dir = u"/usr/share/fonts/truetype/noto/"_qs;
    return {.latinRegular = dir + u"NotoSans-Regular.ttf"_qs,
            .latinBold = dir + u"NotoSans-Bold.ttf"_qs,
            .arabicRegular = dir + u"NotoKufiArabic-Regular.ttf"_qs,
            .arabicBold = dir + u"NotoKufiArabic-Bold.ttf"_qs};
}

A4PrinterService::A4PrinterService(FontFiles files) : m_files(std::move(files)) {}

const QStringList &A4PrinterService::ensureFontsLoaded()
{
    if (m_families)
        return *m_families;
    // Latin first, so figures and Latin words take the Latin face and Arabic falls through to
    // the Arabic one.
    QStringList families;
    // The bold files are registered as well, but their families are not added to the list: the
    // page asks by the regular families.
    appendNew(families, loadFontFile(m_files.latinRegular));
    loadFontFile(m_files.latinBold);
    appendNew(families, loadFontFile(m_files.arabicRegular));
    loadFontFile(m_files.arabicBold);
    // Set only after all four files have loaded. If the third fails, the member stays empty and
    // the next call tries again, taking the first two from the process cache.
    m_families = std::move(families);
    return *m_families;
}

int A4PrinterService::fontFileReads()
{
    return fileReads;
}

QString A4PrinterService::jobName(const ReceiptData &receipt)
{
    return receipt.labels.receipt + u'-' + receipt.receiptNumber;
}

QByteArray A4PrinterService::buildPdf(const ReceiptData &receipt, const std::optional<QPageLayout> &layout)
{
    const QStringList &families = ensureFontsLoaded();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(u"Veltano"_qs);
        writer.setTitle(jobName(receipt));
        writer.setPageLayout(layout.value_or(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point)));
        ReceiptPage::paint(writer, receipt, families);
    }
    return bytes;
}

// The receipt is taken by value because the coroutine outlives the call that starts it; host is a
// reference and must live until the task ends.
QCoro::Task<PrintOutcome> A4PrinterService::printReceipt(ReceiptData receipt, PrintHost &host)
{
    const QStringList families = ensureFontsLoaded();
    // A logo that is no image fails before the dialog opens, not after the user chose to print.
    ReceiptPage::logoImage(receipt);
    const QString name = jobName(receipt);
    try {
        // The painting function holds its own copies, so it does not depend on this coroutine's
        // locals.
        auto shown = host.print(name, [receipt, families](QPagedPaintDevice &device) {
            ReceiptPage::paint(device, receipt, families);
        });
        const PrintOutcome outcome = co_await shown;
        co_return outcome;
    } catch (const PrintFailure &) {
        throw;
    } catch (const std::exception &error) {
        throw PrintFailure(error.what());
    }
}
