/*
 * Builds receipts in memory, prints them with A4PrinterService::buildPdf and checks the PDF that
 * comes out. Two helpers supply the data: a bare receipt, and a full one that adds the optional
 * blocks to it. Most tests pass a receipt through pdfOf, which reads the page back as words with
 * positions, so they can compare text, line order and distances in points. The font and logo tests
 * call buildPdf themselves, because they need the raw bytes or the exception. Vertical positions
 * grow down the page, so a larger yMin means lower on the paper.
 */
#include "features/pos/data/a4_printer_service.h"
#include "features/pos/data/print_service.h"
#include "features/pos/data/receipt_builder.h"
#include "pdf_words.h"
#include "std_text.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

namespace {

// A4 is 210 mm wide, and 210 / 25.4 * 72 gives 595.28 points. The right edge of the content is
// therefore expected at 595.28 - 40 = 555.28.
constexpr double pageWidth = 595.28;
constexpr double margin = 40;

QByteArray pngLogo()
{
    QImage image(200, 100, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the fill is what makes the picture the same on
    // every run.
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A receipt with no optional block: what every receipt prints.
ReceiptData bareReceipt()
{
    ReceiptData r;
    r.receiptNumber = u"3F2A9C1E"_qs;
    // A fixed instant keeps the receipt independent of the clock.
    r.date = DateTime::fromMSecs(1'765'000'000'000);
    // Each item is name, quantity, unit price and line total: 2 * 10 = 20 and 1.5 * 40 = 60, which
    // add up to the subtotal of 80. One whole and one fractional quantity let the tests see both
    // ways of writing it.
    r.items = {{u"Rice"_qs, 2, 10, 20}, {u"Sumac"_qs, 1.5, 40, 60}};
    r.subtotal = 80;
    r.grandTotal = 80;
    r.paymentLabel = u"Card"_qs;
    r.currencySymbol = u"SAR"_qs;
    r.labels = ReceiptLabels::english();
    return r;
}

// Every block present.
ReceiptData fullReceipt()
{
    ReceiptData r = bareReceipt();
    r.logo = pngLogo();
    r.header = u"Dar Al Oud"_qs;
    r.taxRegNumber = u"300012345600003"_qs;
    r.customerName = u"Salma Haddad"_qs;
    r.totalTax = 12;
    r.totalDiscount = 5;
    // This is not the sum of the items. The page prints the figures it is handed, and a value
    // above 1,000 shows the thousands separator. The cash figures do agree with it: 1300 - 1234.5
    // = 65.5.
    r.grandTotal = 1234.5;
    r.paymentLabel = u"Cash"_qs;
    r.receivedAmount = 1300;
    r.changeAmount = 65.5;
    r.couponCode = u"EID10"_qs;
    r.footer = u"Open daily 9 to 9"_qs;
    return r;
}

// A PDF that cannot be read is recorded as a failure here, but the result is still returned, so
// the caller's own checks run as well.
PdfWords pdfOf(const ReceiptData &receipt)
{
    A4PrinterService printer;
    PdfWords read(printer.buildPdf(receipt));
    EXPECT_TRUE(read.error.isEmpty()) << s(read.error);
    return read;
}

} // namespace

TEST(ReceiptPage, blocksComeInTheirOrder)
{
    const PdfWords pdf = pdfOf(fullReceipt());
    const QString order[] = {u"Dar Al Oud"_qs, u"300012345600003"_qs, u"Receipt #3F2A9C1E"_qs, u"Date:"_qs,
                             u"Customer: Salma Haddad"_qs, u"Item Qty Price Total"_qs, u"Rice"_qs, u"Sumac"_qs,
                             u"Subtotal"_qs, u"Tax"_qs, u"Discount"_qs, u"Grand Total"_qs, u"Payment Method"_qs,
                             u"Received"_qs, u"Change Due"_qs, u"Coupon"_qs, u"Open daily 9 to 9"_qs,
                             u"Powered by Veltano"_qs};
    // lineIndex gives -1 for text that is not found. Starting at -1 with a strict comparison makes
    // a missing first part fail too.
    int previous = -1;
    for (const QString &part : order) {
        const int at = pdf.lineIndex(part);
        EXPECT_GT(at, previous) << s(part) << " is not where it belongs in:\n" << s(pdf.text());
        // Keeping the larger index means one missing part, with its -1, does not loosen the check
        // for the parts after it.
        previous = std::max(previous, at);
    }
    EXPECT_EQ(pdf.pages, 1);
    // The receipt's own footer takes the place of the standard thanks, so both must not appear.
    EXPECT_EQ(pdf.lineIndex(u"Thank you"_qs), -1);
    // The logo sits above the header in its 60 point box.
    EXPECT_GT(pdf.lineWith(u"Dar Al Oud"_qs).words.front().yMin, margin + 60);
}

TEST(ReceiptPage, optionalBlocksFollowTheirConditions)
{
    struct Case
    {
        const char *what;
        std::function<void(ReceiptData &)> change;
        // An empty string in shown or absent means that side is not checked for the case.
        QString shown;
        QString absent;
    };
    // Each case changes one thing on a bare receipt. The conditions differ between blocks: a
    // received amount prints as soon as it is set, even at 0, while change has to be above 0. A
    // coupon of one blank still prints its caption, but a footer of blanks gives way to the
    // standard thanks.
    const Case cases[] = {
        {"no tax", [](ReceiptData &) {}, u"Subtotal"_qs, u"Tax"_qs},
        {"a negative tax", [](ReceiptData &r) { r.totalTax = -3; }, QString(), u"Tax"_qs},
        {"a negative discount", [](ReceiptData &r) { r.totalDiscount = -1; }, QString(), u"Discount"_qs},
        {"a received 0 and a change 0",
         [](ReceiptData &r) {
             r.receivedAmount = 0;
             r.changeAmount = 0;
         },
         u"Received 0.00 SAR"_qs, u"Change Due"_qs},
        {"an empty footer", [](ReceiptData &r) { r.footer = QString(); }, u"Thank you for your purchase!"_qs, QString()},
        {"a footer of blanks", [](ReceiptData &r) { r.footer = u"  "_qs; }, u"Thank you for your purchase!"_qs,
         QString()},
        {"a blank coupon", [](ReceiptData &r) { r.couponCode = u" "_qs; }, u"Coupon"_qs, u"Received"_qs},
        {"a change above 0", [](ReceiptData &r) { r.changeAmount = 0.5; }, u"Change Due 0.50 SAR"_qs, QString()},
    };
    for (const Case &c : cases) {
        // A fresh receipt for each case keeps the changes from piling up.
        ReceiptData receipt = bareReceipt();
        c.change(receipt);
        const PdfWords pdf = pdfOf(receipt);
        if (!c.shown.isEmpty()) {
            EXPECT_GE(pdf.lineIndex(c.shown), 0) << c.what << ":\n" << s(pdf.text());
        }
        if (!c.absent.isEmpty()) {
            EXPECT_EQ(pdf.lineIndex(c.absent), -1) << c.what << ":\n" << s(pdf.text());
        }
    }
}

TEST(ReceiptPage, aBareReceiptBeginsWithTheRuleThenTheTitle)
{
    ReceiptData receipt = bareReceipt();
    // An empty tax number prints nothing, not even its line.
    receipt.taxRegNumber = QString();
    const PdfWords pdf = pdfOf(receipt);
    const std::vector<PdfLine> lines = pdf.lines();
    // front() on an empty vector is undefined, so the test has to stop here if nothing was read.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(s(lines.front().text()), "Receipt #3F2A9C1E");
    // The 16 point gap, the 16 point band of the rule and the 8 point gap lie above it.
    EXPECT_NEAR(lines.front().words.front().yMin, margin + 40, 6);
    // Indexes start at 0, so size - 2 is the last line but one. The thanks stand directly above
    // the closing line of the page.
    EXPECT_EQ(pdf.lineIndex(u"Thank you for your purchase!"_qs), int(lines.size()) - 2);
}

// Compares whole rows, so the number format is covered along with the symbol. Whole quantities
// print without decimals (2) and fractional ones with two (1.50). The discount is held as 5 and
// printed as -5.00.
TEST(ReceiptPage, amountsCarryTheSymbolOrNone)
{
    const PdfWords withSymbol = pdfOf(fullReceipt());
    EXPECT_EQ(s(withSymbol.lineWith(u"Grand Total"_qs).text()), "Grand Total 1,234.50 SAR");
    EXPECT_EQ(s(withSymbol.lineWith(u"Discount"_qs).text()), "Discount -5.00 SAR");
    EXPECT_EQ(s(withSymbol.lineWith(u"Sumac"_qs).text()), "Sumac 1.50 40.00 SAR 60.00 SAR");
    EXPECT_EQ(s(withSymbol.lineWith(u"Rice"_qs).text()), "Rice 2 10.00 SAR 20.00 SAR");

    ReceiptData bare = fullReceipt();
    // The same receipt without a symbol must give the same figures with nothing after them.
    bare.currencySymbol.clear();
    const PdfWords noSymbol = pdfOf(bare);
    EXPECT_EQ(s(noSymbol.lineWith(u"Grand Total"_qs).text()), "Grand Total 1,234.50");
    EXPECT_EQ(s(noSymbol.lineWith(u"Discount"_qs).text()), "Discount -5.00");
    EXPECT_EQ(s(noSymbol.lineWith(u"Change Due"_qs).text()), "Change Due 65.50");
}

// Lays out the same receipt in both directions. The labels stay English, so the same words can be
// looked up each time and only isRtl differs.
TEST(ReceiptPage, headerCellsReverseOnARightToLeftPageWhileTotalRowsKeepTheirEnds)
{
    for (const bool rtl : {false, true}) {
        ReceiptData receipt = fullReceipt();
        receipt.isRtl = rtl;
        const PdfWords pdf = pdfOf(receipt);
        const PdfWord *item = pdf.word(u"Item"_qs);
        const PdfWord *qty = pdf.word(u"Qty"_qs);
        const PdfWord *price = pdf.word(u"Price"_qs);
        const PdfWord *total = pdf.word(u"Total"_qs);
        // The pointers are dereferenced below, so a missing header word must end the test first.
        ASSERT_TRUE(item && qty && price && total) << s(pdf.text());
        if (rtl) {
            EXPECT_LT(total->xMin, price->xMin);
            EXPECT_LT(price->xMin, qty->xMin);
            EXPECT_LT(qty->xMin, item->xMin);
        } else {
            EXPECT_LT(item->xMin, qty->xMin);
            EXPECT_LT(qty->xMin, price->xMin);
            EXPECT_LT(price->xMin, total->xMin);
        }
        for (const QString &caption : {u"Subtotal"_qs, u"Grand Total"_qs, u"Payment Method"_qs, u"Change Due"_qs}) {
            // A total row spans the full width in both directions, with its caption starting at 40
            // and its amount ending at 555.28, give or take 3 points.
            const PdfLine row = pdf.lineWith(caption);
            ASSERT_FALSE(row.words.empty()) << s(caption);
            EXPECT_NEAR(row.xMin(), margin, 3) << s(caption) << (rtl ? " right to left" : "");
            EXPECT_NEAR(row.xMax(), pageWidth - margin, 3) << s(caption) << (rtl ? " right to left" : "");
            EXPECT_TRUE(row.text().startsWith(caption)) << s(row.text());
        }
        // The customer line starts on the page's reading side.
        const PdfLine customer = pdf.lineWith(u"Salma"_qs);
        if (rtl) {
            EXPECT_NEAR(customer.xMax(), pageWidth - margin, 3);
        } else {
            EXPECT_NEAR(customer.xMin(), margin, 3);
        }
    }
}

TEST(ReceiptPage, anArabicReceiptRunsRightToLeftInTheArabicFace)
{
    ReceiptData receipt = fullReceipt();
    receipt.labels = ReceiptLabels::arabic();
    receipt.isRtl = true;
    receipt.header = u"دار العود Oud House"_qs;
    A4PrinterService printer;
    const QByteArray bytes = printer.buildPdf(receipt);
    // The font's name is looked for in the raw bytes of the PDF, which the word reader does not
    // report on here.
    EXPECT_TRUE(bytes.contains("NotoKufiArabic")) << "the Arabic text is not in the Arabic face";

    const PdfWords pdf(bytes);
    // A Latin phrase inside the Arabic header must keep its own left to right order, so it is
    // found as "Oud House" and not reversed.
    EXPECT_GE(pdf.lineIndex(u"Oud House"_qs), 0) << s(pdf.text());
    EXPECT_GE(pdf.lineIndex(u"#3F2A9C1E"_qs), 0) << s(pdf.text());
    // The row runs total, price, quantity, name from the left, each figure as it is written.
    const PdfLine row = pdf.lineWith(u"Rice"_qs);
    EXPECT_EQ(s(row.text()), "20.00 SAR 10.00 SAR 2 Rice");
    // The captions are Arabic here, so the row is found by its amount.
    const PdfLine grandTotal = pdf.lineWith(u"1,234.50 SAR"_qs);
    ASSERT_FALSE(grandTotal.words.empty());
    EXPECT_NEAR(grandTotal.xMax(), pageWidth - margin, 3);
}

TEST(ReceiptPage, userTextIsPlainTextAndLongNamesWrapInTheirCell)
{
    ReceiptData receipt = bareReceipt();
    // Tags and entities must come out letter for letter. If the header were treated as rich text,
    // the tags would vanish and &amp; would become a plain ampersand.
    receipt.header = u"<b>Dar</b> &amp; Oud"_qs;
    receipt.items[0].name = u"Hand-pressed extra virgin olive oil from the hills above the old town, "
                            u"first cold pressing of the autumn harvest, one litre tin"_qs;
    receipt.footer = u"Returns within 7 days\nKeep this receipt"_qs;
    const PdfWords pdf = pdfOf(receipt);

    EXPECT_GE(pdf.lineIndex(u"<b>Dar</b> &amp; Oud"_qs), 0) << s(pdf.text());

    // The left edge of the Qty heading serves as the right limit of the name column.
    const PdfWord *qtyHeader = pdf.word(u"Qty"_qs);
    ASSERT_TRUE(qtyHeader);
    const int first = pdf.lineIndex(u"Hand-pressed"_qs);
    const int last = pdf.lineIndex(u"tin"_qs);
    // The first and last words of the name must be on different lines, which is what shows that it
    // wrapped.
    EXPECT_GT(last, first) << "the name did not wrap:\n" << s(pdf.text());
    for (const PdfWord &w : pdf.words) {
        if (w.text == u"tin"_qs || w.text == u"Hand-pressed"_qs || w.text == u"harvest,"_qs) {
            EXPECT_LT(w.xMax, qtyHeader->xMin) << s(w.text) << " leaves its cell";
        }
    }

    // The line break in the footer gives two separate lines, each centred on its own: the middle
    // of its left and right ends must be within 2 points of 297.64.
    for (const QString &footerLine : {u"Returns within 7 days"_qs, u"Keep this receipt"_qs}) {
        const PdfLine line = pdf.lineWith(footerLine);
        ASSERT_FALSE(line.words.empty()) << s(footerLine);
        EXPECT_EQ(s(line.text()), s(footerLine));
        EXPECT_NEAR((line.xMin() + line.xMax()) / 2, pageWidth / 2, 2) << s(footerLine);
    }
}

TEST(ReceiptPage, aLongReceiptGoesOnOverPagesEachWithTheHeaderRow)
{
    ReceiptData receipt = bareReceipt();
    receipt.items.clear();
    for (int i = 1; i <= 60; ++i)
        receipt.items.push_back({u"Line %1"_qs.arg(i, 2, 10, QLatin1Char('0')), 1, 1, 1});
    const PdfWords pdf = pdfOf(receipt);

    ASSERT_GE(pdf.pages, 2) << s(pdf.text());
    for (int page = 1; page <= pdf.pages; ++page) {
        const std::vector<PdfWord> words = pdf.wordsOnPage(page);
        const auto header = std::find_if(words.begin(), words.end(), [](const PdfWord &w) { return w.text == u"Qty"_qs; });
        const auto firstLine =
            std::find_if(words.begin(), words.end(), [](const PdfWord &w) { return w.text == u"Line"_qs; });
        // A page that holds no item, such as one with just the totals, needs no header row.
        if (firstLine == words.end())
            continue;
        ASSERT_NE(header, words.end()) << "no header row on page " << page;
        // The bottom of the header must be above the top of the first item on the same page.
        EXPECT_LT(header->yMax, firstLine->yMin) << "page " << page;
    }
    // Every line printed once, in order, and the totals after the last.
    const std::vector<PdfLine> lines = pdf.lines();
    int previous = -1;
    for (int i = 1; i <= 60; ++i) {
        const int at = pdf.lineIndex(u"Line %1 "_qs.arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_GT(at, previous) << "line " << i;
        previous = at;
    }
    EXPECT_GT(pdf.lineIndex(u"Subtotal"_qs), previous);
    EXPECT_EQ(lines.back().page, pdf.pages);
    EXPECT_EQ(s(lines.back().text()), "Powered by Veltano");
}

TEST(ReceiptPage, aLogoThatIsNoImageFailsThePage)
{
    ReceiptData receipt = bareReceipt();
    receipt.logo = QByteArray("iVBORw0KGgo but nothing after");
    A4PrinterService printer;
    try {
        printer.buildPdf(receipt);
        // Reached when buildPdf returns normally, so a page printed without its logo counts as a
        // failure, not as a lenient success.
        FAIL() << "a logo that is no image was printed";
    } catch (const PrintFailure &failure) {
        // The message has to mention the logo, otherwise a PrintFailure with some other cause
        // would pass this test.
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(u"logo"_qs)) << failure.what();
    }
}

TEST(ReceiptPage, thePageEmbedsTheFacesItWritesWith)
{
    ReceiptData receipt = fullReceipt();
    receipt.logo.reset();
    A4PrinterService printer;
    const QByteArray pdf = printer.buildPdf(receipt);
    // FontFile2 is the PDF key for an embedded TrueType font program. A font that is merely
    // referred to by name would not have it.
    EXPECT_TRUE(pdf.contains("FontFile2")) << "no font embedded";
    EXPECT_TRUE(pdf.contains("NotoSans")) << "not written in the theme's Latin face";
}
