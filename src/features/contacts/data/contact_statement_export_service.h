#pragma once

#include "contacts_table.h"
#include "features/contacts/data/contact_statement_types.h"
#include "features/contacts/data/statement_pdf_document.h"
#include "features/pos/data/a4_printer_service.h"
#include "features/pos/data/print_host.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class AppScope;

// A contact's statement leaving the application: as an A4 PDF (pages, or everything on one
// page), as a one-sheet spreadsheet, shared through the ShareService or printed through the
// system print dialog. Kept for the process; the faces are read once and kept.
class ContactStatementExportService
{
public:
    static inline const QString pdfMimeType = QStringLiteral("application/pdf");
    static inline const QString xlsxMimeType =
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

    // The theme's Latin face and its Arabic sans face, whose letters keep their code points in
    // every joined form, so the Arabic of a statement can be searched and copied from the PDF.
    static A4PrinterService::FontFiles faces();

    explicit ContactStatementExportService(AppScope &scope);
    ~ContactStatementExportService();
    ContactStatementExportService(const ContactStatementExportService &) = delete;
    ContactStatementExportService &operator=(const ContactStatementExportService &) = delete;

    // Takes effect while the faces are not read yet (tests point it at copies they can remove).
    void setFontFiles(A4PrinterService::FontFiles files) { m_files = std::move(files); }
    // Where shared files are written; the system's temporary folder unless set.
    void setTempFolder(QString folder) { m_tempFolder = std::move(folder); }
    QString tempFolder() const;

    // The statement laid out page by page, ready to paint on a PDF writer or a printer. Throws
    // when a face cannot be read (the next call reads it again).
    StatementPdfDocument layOutPdf(const ContactBalanceSummary &summary, const Contact &contact,
                                   const std::optional<StatementPeriod> &period,
                                   const std::vector<StatementEntry> &entries, bool onePage, bool rtl);
    // The statement's PDF bytes; fails as layOutPdf does.
    QCoro::Task<QByteArray> buildPdf(ContactBalanceSummary summary, Contact contact,
                                     std::optional<StatementPeriod> period, std::vector<StatementEntry> entries,
                                     bool onePage, bool rtl);
    // The statement's workbook bytes; throws when the writer produces none.
    QByteArray buildXlsx(const ContactBalanceSummary &summary, const Contact &contact,
                         const std::optional<StatementPeriod> &period, const std::vector<StatementEntry> &entries,
                         bool rtl) const;

    // Write the bytes under the file name in the temporary folder (numbered "-2", "-3", … when
    // the name is taken there, never replacing a file) and hand the file, under the name it got,
    // to the scope's ShareService. Throw when the file cannot be written,
    // NoShareHost (writing nothing) when the service has no host, or what the host throws.
    QCoro::Task<void> sharePdf(QByteArray bytes, QString fileName);
    QCoro::Task<void> shareXlsx(QByteArray bytes, QString fileName);

    // Opens the print dialog (A4 proposed) under the job's name and, when the user prints,
    // paints the document on the printer it settled on. Throws when no dialog is available or
    // the dialog fails.
    QCoro::Task<PrintOutcome> printPdf(StatementPdfDocument document, QString jobName);

    // The contact's name as it may stand in a file name: letters, digits, "_" and Arabic, each
    // other run one "_", no "_" at either end; "contact" when nothing is left.
    static QString safeFileStub(const QString &name);

private:
    QCoro::Task<void> shareBytes(QByteArray bytes, QString fileName, QString mimeType);
    const QStringList &ensureFontsLoaded();

    AppScope &m_scope;
    A4PrinterService::FontFiles m_files;
    std::optional<QStringList> m_families;
    QString m_tempFolder;
};
