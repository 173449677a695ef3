/*
 * Renders sample receipts to PDF, one with five lines and one with thirty, in the language asked
 * for. sale builds the whole receipt from a small stock table, including a logo painted on the
 * spot, and works out its sums line by line. The printer service then turns that data into the
 * document. Each call builds its data afresh, so the documents share nothing but the constant
 * stock table.
 */
#include "scene_registry.h"

#include "core/db/date_time.h"
#include "features/pos/data/a4_printer_service.h"
#include "features/pos/data/receipt_builder.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <iterator>

namespace {

// The shop's mark as a settings screen would hold it: a wide PNG with a transparent ground.
QByteArray shopLogo()
{
    QImage image(480, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x4E, 0x79));
    p.drawEllipse(QRectF(10, 10, 180, 180));
    // Two curves, down one side and back up the other, meet again at (100, 40), so the shape is
    // closed for filling.
    QPainterPath drop;
    drop.moveTo(100, 40);
    drop.cubicTo(150, 100, 140, 160, 100, 160);
    drop.cubicTo(60, 160, 50, 100, 100, 40);
    p.setBrush(QColor(0xF2, 0xC1, 0x4E));
    p.drawPath(drop);
    QFont font(u"Noto Sans"_qs);
    font.setPixelSize(96);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x1F, 0x4E, 0x79));
    p.drawText(QRectF(210, 0, 270, 200), Qt::AlignVCenter | Qt::AlignLeft, u"OUD"_qs);
    // Painting has to end before the image is saved below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Price and discount are per unit, and the tax rate is a percentage.
struct Line
{
    const char16_t *english;
    const char16_t *arabic;
    double quantity, price, discount, taxRate;
};

// A sale at the perfume shop, with every block of the receipt filled in: the logo, the header,
// the tax number, a customer, a line discount and tax, a coupon, cash received and change.
ReceiptData sale(const QString &language, int lines)
{
    const bool arabic = language == u"ar";
    static const Line stock[] = {
        {u"Oud oil, 12 ml", u"دهن العود، 12 مل", 1, 350, 0, 15},
        {u"Rose water", u"ماء الورد", 3, 18.5, 0, 15},
        {u"Musk Tahara, 50 ml bottle with the gift box and the travel atomiser",
         u"مسك الطهارة، زجاجة 50 مل مع علبة الهدية وبخاخ السفر", 2, 95, 10, 15},
        {u"Bakhoor, by the gram", u"بخور بالجرام", 2.5, 12, 0, 15},
        {u"Saffron 1 g", u"زعفران 1 جم", 4, 22, 0, 0},
    };
    ReceiptData r;
    r.receiptNumber = u"3F2A9C1E"_qs;
    // A fixed date, so the receipt does not change from one day to the next.
    r.date = DateTime::parseLocal(u"2026-12-16 18:42:00"_qs);
    r.logo = shopLogo();
    r.header = arabic ? u"دار العود للعطور"_qs : u"Dar Al Oud Perfumes"_qs;
    r.taxRegNumber = u"300012345600003"_qs;
    r.customerName = arabic ? u"سلمى حداد"_qs : u"Salma Haddad"_qs;
    double net = 0, tax = 0, discount = 0;
    for (int i = 0; i < lines; ++i) {
        // The table repeats when more lines are asked for: with five entries, the sixth line is
        // oud oil again.
        const Line &l = stock[i % std::size(stock)];
        // The discount comes off before tax. Two musk bottles at 95 less 10 give 170 net, 25.50
        // tax and a line total of 195.50.
        const double lineNet = (l.price - l.discount) * l.quantity;
        const double lineTax = lineNet / 100 * l.taxRate;
        QString name = QString::fromUtf16(arabic ? l.arabic : l.english);
        // Numbers are added only when entries repeat, to tell the copies apart.
        if (lines > int(std::size(stock)))
            name += u" #%1"_qs.arg(i + 1);
        r.items.push_back({name, l.quantity, l.price, lineNet + lineTax});
        net += lineNet;
        tax += lineTax;
        discount += l.discount * l.quantity;
    }
    // The subtotal is already net of discounts, so the discount is reported beside it and not
    // taken off again.
    r.subtotal = net;
    r.totalTax = tax;
    r.totalDiscount = discount;
    r.grandTotal = net + tax;
    r.labels = arabic ? ReceiptLabels::arabic() : ReceiptLabels::english();
    r.paymentLabel = r.labels.cash;
    // Cash is rounded up to the next 50. Five lines come to 693.50 + 90.825 = 784.325, so 800 is
    // received and 15.675 is change; an exact multiple of 50 gives no change.
    r.receivedAmount = std::ceil(r.grandTotal / 50) * 50;
    r.changeAmount = *r.receivedAmount - r.grandTotal;
    // The coupon is just a code here; no sum above is reduced for it.
    r.couponCode = u"EID10"_qs;
    r.currencySymbol = arabic ? u"ر.س"_qs : u"SAR"_qs;
    r.footer = arabic ? u"الاستبدال خلال 7 أيام مع الإيصال\nنسعد بزيارتكم"_qs
                      : u"Exchanges within 7 days with this receipt\nWe look forward to your next visit"_qs;
    r.isRtl = arabic;
    return r;
}

} // namespace

void registerReceiptScenes(SceneRegistry &registry)
{
    registry.addDocument({u"receipt_page"_qs, [](const QString &language) {
                              A4PrinterService printer;
                              return printer.buildPdf(sale(language, 5));
                          }});
    // Thirty lines print each stock entry six times, numbered #1 to #30.
    registry.addDocument({u"receipt_two_pages"_qs, [](const QString &language) {
                              A4PrinterService printer;
                              return printer.buildPdf(sale(language, 30));
                          }});
}
