#pragma once

#include "features/pos/data/print_host.h"

#include <QCoroTask>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <optional>

struct ReceiptData;

// Prints a receipt as A4 pages through the system print dialog. The page's faces are read from
// their files on the first print and kept; a print whose files cannot be read fails, and the
// next one reads them again.
class A4PrinterService
{
public:
    // The regular and bold file of the Latin and of the Arabic face.
    struct FontFiles
    {
        QString latinRegular, latinBold, arabicRegular, arabicBold;
        // The theme's faces as Debian installs them.
        static FontFiles theme();
    };

    explicit A4PrinterService(FontFiles files = FontFiles::theme());

    // Takes effect when the faces are not read yet.
    void setFontFiles(FontFiles files) { m_files = std::move(files); }

    // Gives printed or cancelled as the user chose; throws PrintFailure when a face, the logo,
    // the page or the dialog fails.
    QCoro::Task<PrintOutcome> printReceipt(ReceiptData receipt, PrintHost &host);

    // The receipt as a PDF document on the given page (A4 portrait with no margin unless given);
    // throws PrintFailure like a print.
    QByteArray buildPdf(const ReceiptData &receipt, const std::optional<QPageLayout> &layout = {});

    // "Receipt-3F2A9C1E": the receipt's caption, "-" and its number.
    static QString jobName(const ReceiptData &receipt);

    // How many font files this process has read, for the check that they are read once.
    static int fontFileReads();
    // The families of the face in the file, read into the process once for every document that
    // writes with it; throws PrintFailure when the file cannot be read or is no font (nothing is
    // kept then, so the next call reads it again).
    static const QStringList &loadFontFile(const QString &path);

private:
    const QStringList &ensureFontsLoaded();

    FontFiles m_files;
    // The families the page asks for, once the faces are read.
    std::optional<QStringList> m_families;
};
