// The A4 receipt as a PDF document, 40 lines with every block but the logo:
//  - the first build in the process, which reads the page's faces from their files;
//  - the median of later builds, against the median of a bare PDF of the same size holding one
//    line in the same faces (what any document costs to open, write and close); the two kinds
//    alternate, so both see the machine in the same state;
//  - the size of the receipt's file, with its faces embedded as subsets.
#include "core/db/date_time.h"
#include "features/pos/data/a4_printer_service.h"
#include "features/pos/data/receipt_builder.h"

#include <QBuffer>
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

constexpr int kLines = 40;
constexpr int kRounds = 25;

ReceiptData receipt()
{
    ReceiptData r;
    r.receiptNumber = u"3F2A9C1E"_qs;
    r.date = DateTime::now();
    r.header = u"Dar Al Oud · دار العود"_qs;
    r.taxRegNumber = u"300012345600003"_qs;
    r.customerName = u"Salma Haddad"_qs;
    for (int i = 1; i <= kLines; ++i)
        r.items.push_back({(i % 2 ? u"Oud oil %1 ml"_qs : u"عطر العود %1 مل"_qs).arg(i * 5), double(i % 3 + 1), 12.5 * i,
                           12.5 * i * (i % 3 + 1)});
    r.subtotal = 10250;
    r.totalTax = 1537.5;
    r.totalDiscount = 25;
    r.grandTotal = 11762.5;
    r.paymentLabel = u"Cash"_qs;
    r.receivedAmount = 11800;
    r.changeAmount = 37.5;
    r.couponCode = u"EID10"_qs;
    r.currencySymbol = u"SAR"_qs;
    r.footer = u"Returns within 7 days\nKeep this receipt"_qs;
    r.labels = ReceiptLabels::english();
    return r;
}

QByteArray barePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    QFont font;
    font.setFamilies({u"Noto Sans"_qs, u"Noto Kufi Arabic"_qs});
    font.setPointSizeF(11);
    painter.setFont(font);
    painter.drawText(QPointF(800, 800), u"Receipt #3F2A9C1E"_qs);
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

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const ReceiptData r = receipt();
    A4PrinterService printer;

    QElapsedTimer t;
    t.start();
    const QByteArray first = printer.buildPdf(r);
    const double firstMs = msSince(t);

    std::vector<double> receiptMs, bareMs;
    qsizetype size = first.size();
    for (int round = 0; round < kRounds; ++round) {
        t.restart();
        size = printer.buildPdf(r).size();
        receiptMs.push_back(msSince(t));
        t.restart();
        barePdf();
        bareMs.push_back(msSince(t));
    }

    std::printf("receipt_pdf_bench: %d lines, %d rounds\n", kLines, kRounds);
    std::printf("  first build (faces read):  %8.2f ms   (target under 300 ms)\n", firstMs);
    std::printf("  later builds, median:      %8.2f ms   (target under 30 ms)\n", median(receiptMs));
    std::printf("  bare one-line PDF, median: %8.2f ms   (baseline)\n", median(bareMs));
    std::printf("  file without a logo:       %8.1f KB   (target under 150 KB)\n", double(size) / 1024);
    return 0;
}
