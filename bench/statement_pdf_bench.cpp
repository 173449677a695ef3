// A contact's statement as a PDF, from the laid-out entries to the finished bytes, the faces
// already read (the first build of the process reads them and is not counted):
//  (a) 2,000 entries in the page layout (header, footer "N / M" and the table's header row on
//      every page). Target: under 3 s.
//  (b) 500 entries fitted on one page. Target: under 1 s.
// Each is set against a bare PDF of the same size: every cell's text drawn with
// QPainter::drawText in the same faces at the same places, one line each, with no layout
// (what the writer itself costs for that much text). The two kinds alternate, so both see the
// machine in the same state.
#include "features/contacts/data/contact_statement_export_service.h"
#include "features/contacts/data/statement_pdf_document.h"
#include "features/pos/data/a4_printer_service.h"

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 5;

QStringList families()
{
    const A4PrinterService::FontFiles files = ContactStatementExportService::faces();
    QStringList found = A4PrinterService::loadFontFile(files.latinRegular);
    found << A4PrinterService::loadFontFile(files.arabicRegular);
    A4PrinterService::loadFontFile(files.latinBold);
    A4PrinterService::loadFontFile(files.arabicBold);
    return found;
}

StatementPdfDocument::Input input(int count, bool onePage)
{
    StatementPdfDocument::Input in;
    in.contact.id = u"c-1"_qs;
    in.contact.name = u"Al Noor Trading Est. · مؤسسة النور"_qs;
    in.contact.phone = u"+966 55 214 7730"_qs;
    in.contact.isCustomer = true;
    double balance = 0;
    for (int i = 0; i < count; ++i) {
        const bool sale = i % 3 != 1;
        const double debit = sale ? 125.5 + i : 0, credit = sale ? 0 : 300;
        balance += debit - credit;
        in.entries.push_back(
            {DateTime::fromMSecs(QDateTime(QDate(2026, 1, 1).addDays(i / 10), QTime(10, 0)).toMSecsSinceEpoch()),
             u"RV-%1"_qs.arg(10000 + i),
             i % 2 ? u"Sale on account, invoice %1"_qs.arg(i) : u"مبيعات آجلة، فاتورة %1"_qs.arg(i),
             debit,
             credit,
             balance,
             sale ? u"POS_RV"_qs : u"RV"_qs,
             {},
             {},
             {}});
        in.summary.totalDebit += debit;
        in.summary.totalCredit += credit;
    }
    in.summary.balance = balance;
    in.onePage = onePage;
    in.families = families();
    in.today = QDate(2026, 4, 2);
    return in;
}

// The same cells' texts written one per line on as many pages, no layout.
QByteArray barePdf(const StatementPdfDocument::Input &in, int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    QFont font;
    font.setFamilies(in.families);
    font.setPointSizeF(7);
    painter.setFont(font);
    const size_t perPage = (in.entries.size() + size_t(pages) - 1) / size_t(pages);
    for (size_t i = 0; i < in.entries.size(); ++i) {
        if (i > 0 && i % perPage == 0)
            writer.newPage();
        const StatementEntry &e = in.entries[i];
        const double y = 300 + double(i % perPage) * 12000.0 / double(perPage);
        const QStringList cells{e.voucherNumber,
                                e.description,
                                QString::number(e.debit, 'f', 2),
                                QString::number(e.credit, 'f', 2),
                                QString::number(e.balance, 'f', 2),
                                u"2026-01-01"_qs};
        for (int c = 0; c < cells.size(); ++c)
            painter.drawText(QPointF(300 + c * 1500, y), cells[c]);
    }
    painter.end();
    return bytes;
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void run(const char *what, int count, bool onePage, double targetMs)
{
    const StatementPdfDocument::Input in = input(count, onePage);
    std::vector<double> statementMs, bareMs;
    int pages = 0;
    qsizetype size = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        const StatementPdfDocument document = StatementPdfDocument::layOut(in);
        size = document.toPdf().size();
        statementMs.push_back(msSince(t));
        pages = document.pageCount();
        t.restart();
        barePdf(in, pages);
        bareMs.push_back(msSince(t));
    }
    const double statement = median(statementMs), bare = median(bareMs);
    std::printf("  %-28s %8.1f ms  (%d page%s, %.0f KB; target under %.0f ms)\n", what, statement, pages,
                pages == 1 ? "" : "s", double(size) / 1024, targetMs);
    std::printf("  %-28s %8.1f ms  (ratio %.2f)\n", "  bare text of the same cells", bare, statement / bare);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Reads the faces and warms the shaper, as the first export of a session does.
    StatementPdfDocument::layOut(input(20, false)).toPdf();
    std::printf("statement_pdf_bench: median of %d rounds\n", kRounds);
    run("2,000 entries on pages", 2000, false, 3000);
    run("500 entries on one page", 500, true, 1000);
    return 0;
}
