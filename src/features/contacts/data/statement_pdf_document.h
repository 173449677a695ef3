#pragma once

#include "contacts_table.h"
#include "features/contacts/data/contact_statement_types.h"
#include "features/contacts/data/statement_pdf_scale.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// A contact's statement laid out on A4 pages before anything is painted, so the footer knows
// the number of pages and a one-page statement knows how far to shrink. The same layout paints
// on a PDF writer and on the printer the print dialog settled on. Copies share the layout.
class StatementPdfDocument
{
public:
    struct Input
    {
        ContactBalanceSummary summary;
        Contact contact;
        std::optional<StatementPeriod> period;
        std::vector<StatementEntry> entries;
        bool onePage = false;
        bool rtl = false;
        // The faces to write with, the Latin one first; already in the font database.
        QStringList families;
        // The generation date the header prints.
        QDate today;
    };

    // A4 portrait in points.
    static constexpr double pageWidth = 595.28;
    static constexpr double pageHeight = 841.89;
    static constexpr double pageMargin = 28;
    static constexpr double onePageMargin = 20;
    // The widest the one-page column is laid out before it is shrunk to the page.
    static constexpr double onePageColumnWidth = 555;

    StatementPdfDocument() = default;
    static StatementPdfDocument layOut(const Input &input);

    int pageCount() const;
    bool isOnePage() const;
    // The factor the one-page column was shrunk by (1 when it fits as laid out; 1 for pages).
    double onePageScale() const;
    const StatementPdfScale &scale() const;

    // Paints every page, each A4 page fitted into the device's page (never enlarged past it).
    // Throws std::runtime_error when the device cannot be painted on.
    void paint(QPagedPaintDevice &device) const;
    // The pages as a PDF document on A4 without margins.
    QByteArray toPdf() const;

    // The texts the document writes, in Arabic or English.
    static QString dateText(const QDate &date);
    // An entry's date: the local day it falls on.
    static QString dateText(const DateTime &date);
    static QString amountText(double value);
    static QString contactTypeLabel(const Contact &contact, bool rtl);

    struct Laid;

private:
    std::shared_ptr<const Laid> m_laid;
};
