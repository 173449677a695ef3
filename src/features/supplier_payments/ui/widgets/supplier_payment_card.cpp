/*
 * Paints one supplier payment as a card and chooses the words, colours and order of what it shows.
 * paint() works inside the card's padding: the width of the amount and date decides what is left
 * for the name and number, and the badges and notes follow below. The text functions turn a
 * payment and its looked-up names into strings and do no drawing. height() adds up the same fonts,
 * gaps and header rule that paint() places its rows by, so the two must change together.
 */
#include "features/supplier_payments/ui/widgets/supplier_payment_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "shared/widgets/v_pill.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal spTileRadius = 10;
constexpr qreal spColumnGap = 12;
constexpr qreal spRowGap = 8;
constexpr qreal spBadgeHeight = 22;
constexpr qreal spBadgeGap = 6;
constexpr qreal spBadgeIcon = 12;
constexpr qreal spBadgePadding = 8;

constexpr QColor spBlue = app_colors_detail::argb(0xFF3B82F6);
constexpr QColor spAmber = app_colors_detail::argb(0xFFF59E0B);
constexpr QColor spGreen = app_colors_detail::argb(0xFF22C55E);
constexpr QColor spPurple = app_colors_detail::argb(0xFFA855F7);

QString spCardWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}

QFont spNameFont()
{
    return AppTextStyle::sans(14, 700).font();
}
QFont spNumberFont()
{
    return AppTextStyle::mono(11, 400).font();
}
QFont spAmountFont()
{
    return AppTextStyle::sans(15, 800).font();
}
QFont spSmallFont()
{
    return AppTextStyle::sans(11, 400).font();
}
QFont spBadgeFont()
{
    return AppTextStyle::sans(11, 600).font();
}
QFont spNotesFont()
{
    QFont font = AppTextStyle::sans(12, 400).font();
    font.setItalic(true);
    return font;
}

// Rounds the line height up to a whole pixel, so 16.3 becomes 17. height() and paint() both build
// on this value, and their rows would drift apart if one used the raw metric.
qreal spLine(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

} // namespace

// Only an absent name gives the fallback; a name that is present but empty is returned as it is.
QString SupplierPaymentCard::supplierText(const SupplierPaymentNames &names, bool rtl)
{
    return names.supplier.value_or(spCardWord(rtl, u"Unknown supplier", u"مورّد غير معروف"));
}

QString SupplierPaymentCard::numberText(const SupplierPayment &payment)
{
    if (payment.paymentNumber && !payment.paymentNumber->isEmpty())
        return *payment.paymentNumber;
    return payment.id.left(8);
}

// The order doubles as priority: paint() draws from the front and stops at the first badge that
// does not fit, so what is added last is the first to go on a narrow card.
std::vector<SupplierPaymentCard::Badge> SupplierPaymentCard::badges(const SupplierPayment &payment,
                                                                    const SupplierPaymentNames &names, bool rtl,
                                                                    const QColor &muted)
{
    std::vector<Badge> out;
    const bool linked = payment.purchaseInvoiceId && !payment.purchaseInvoiceId->isEmpty();
    // A link to an invoice this device does not hold still shows as linked, under the prepayment words.
    const QString linkText = names.invoiceNumber ? spCardWord(rtl, u"Invoice ", u"فاتورة ") + *names.invoiceNumber
                                                 : spCardWord(rtl, u"Prepayment", u"دفعة مقدّمة");
    out.push_back(linked ? Badge{VIcons::invoice, linkText, spBlue} : Badge{VIcons::alert, linkText, spAmber});
    const QString &method = payment.paymentMethod;
    if (method == u"cash")
        out.push_back({VIcons::cash, spCardWord(rtl, u"Cash", u"نقد"), spGreen});
    else if (method == u"bank")
        out.push_back({VIcons::bank, spCardWord(rtl, u"Bank", u"تحويل بنكي"), spBlue});
    else if (method == u"check")
        out.push_back({VIcons::invoice, spCardWord(rtl, u"Check", u"شيك"), spPurple});
    else
        out.push_back({VIcons::cash, method, muted});
    out.push_back(payment.synced ? Badge{VIcons::check, spCardWord(rtl, u"Synced", u"مؤكد"), spGreen}
                                 : Badge{VIcons::clock, spCardWord(rtl, u"Pending", u"قيد الإرسال"), spAmber});
    // Needs the check method as well as a number that is not blank, so a number left on a cash
    // payment adds no badge.
    if (method == u"check" && payment.checkNumber && !payment.checkNumber->trimmed().isEmpty())
        out.push_back({VIcons::barcode, QStringLiteral("# ") + *payment.checkNumber, spPurple});
    return out;
}

QString SupplierPaymentCard::notesText(const SupplierPayment &payment)
{
    const QString notes = payment.notes.value_or(QString()).trimmed();
    // The marker is matched anywhere and without a closing bracket, so "late [REVERSED 3]" hides
    // the whole note, "late" included.
    if (notes.isEmpty() || notes.contains(QStringLiteral("[REVERSED")))
        return {};
    return notes;
}

// Takes no payment, so a card without notes keeps the empty line. With a 40 header and a 15 notes
// line the sum is 12 + 40 + 8 + 22 + 8 + 15 + 12 = 117.
qreal SupplierPaymentCard::height()
{
    const qreal header = std::max(tileSide, spLine(spNameFont()) + 2 + spLine(spNumberFont()));
    return padding + header + spRowGap + spBadgeHeight + spRowGap + spLine(spNotesFont()) + padding;
}

void SupplierPaymentCard::paint(QPainter &painter, const QRectF &card, const SupplierPayment &payment,
                                const SupplierPaymentNames &names, const Look &look)
{
    const QRectF inner = card.adjusted(padding, padding, -padding, -padding);
    // Boxes are worked out from the start edge, then mirrored for a right-to-left card.
    auto place = [&](qreal x, qreal y, qreal w, qreal h) {
        // With an inner width of 336, a 40 wide box at x = 0 starts 0 from the inner left edge, or
        // 336 - 0 - 40 = 296 from it when mirrored.
        const qreal left = look.rtl ? inner.right() - x - w : inner.left() + x;
        return QRectF(left, inner.top() + y, w, h);
    };
    // AlignAbsolute keeps Qt from swapping left and right again under a right-to-left painter; the
    // swap is already made here.
    const Qt::Alignment start = Qt::AlignAbsolute | (look.rtl ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment end = Qt::AlignAbsolute | (look.rtl ? Qt::AlignLeft : Qt::AlignRight);
    auto text = [&](const QRectF &box, const QString &value, const QFont &font, const QColor &color,
                    Qt::Alignment align, Qt::LayoutDirection direction) {
        painter.setFont(font);
        painter.setPen(color);
        painter.setLayoutDirection(direction);
        const QString shown = QFontMetricsF(font).elidedText(value, Qt::ElideRight, box.width());
        painter.drawText(box, int(Qt::AlignVCenter | Qt::TextSingleLine | align), shown);
    };
    const Qt::LayoutDirection own = look.rtl ? Qt::RightToLeft : Qt::LeftToRight;

    // Font, pen, layout direction, clip and render hint all change below; the matching restore()
    // hands the caller's painter back as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(card);

    const QRectF tile = place(0, 0, tileSide, tileSide);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, spTileRadius, spTileRadius);
    painter.fillPath(tilePath, AppColors::withOpacity(amountColor, 0.12));
    const qreal glyph = std::round(tileSide * 0.5);
    VIcons::paint(painter, VIcons::cash, QRectF(tile.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                  amountColor);

    const QString amount = Formatters::amount(payment.amount);
    const QString date = Formatters::date(payment.paymentDate);
    // The wider of amount and date sets the end column, and the 2 extra pixels keep rounding from
    // eliding either.
    const qreal endWidth = std::ceil(std::max(QFontMetricsF(spAmountFont()).horizontalAdvance(amount),
                                              QFontMetricsF(spSmallFont()).horizontalAdvance(date))) +
                           2;
    const qreal middleX = tileSide + spColumnGap;
    // An inner width of 336 and an end column of 80 leave 336 - 52 - 80 - 12 = 192. The floor of 0
    // keeps the width from going negative on a very narrow card.
    const qreal middleWidth = std::max<qreal>(0, inner.width() - middleX - endWidth - spColumnGap);
    const qreal nameLine = spLine(spNameFont());
    text(place(middleX, 0, middleWidth, nameLine), supplierText(names, look.rtl), spNameFont(), look.text, start, own);
    // Left to right in both layouts, so the parts of a number such as PAY-12 keep their order;
    // only the alignment follows the card.
    text(place(middleX, nameLine + 2, middleWidth, spLine(spNumberFont())), numberText(payment), spNumberFont(),
         look.faint, start, Qt::LeftToRight);
    const qreal amountLine = spLine(spAmountFont());
    text(place(inner.width() - endWidth, 0, endWidth, amountLine), amount, spAmountFont(), amountColor, end,
         Qt::LeftToRight);
    text(place(inner.width() - endWidth, amountLine + 2, endWidth, spLine(spSmallFont())), date, spSmallFont(),
         look.text2, end, Qt::LeftToRight);

    // The badges, as many as fit on one line.
    const qreal badgeY = std::max(tileSide, nameLine + 2 + spLine(spNumberFont())) + spRowGap;
    qreal x = 0;
    const QFontMetricsF badgeMetrics(spBadgeFont());
    for (const Badge &badge : badges(payment, names, look.rtl, look.text2)) {
        // The text's width plus 32: two paddings of 8, the 12 icon and a gap of 4. A 40 wide text
        // gives 72, and the next badge starts 78 further on.
        const qreal width =
            std::ceil(spBadgePadding * 2 + spBadgeIcon + 4 + badgeMetrics.horizontalAdvance(badge.text));
        if (x + width > inner.width())
            break;
        const QRectF box = place(x, badgeY, width, spBadgeHeight);
        VPill::paint(painter, box, AppColors::withOpacity(badge.color, 0.12));
        const QRectF icon =
            place(x + spBadgePadding, badgeY + (spBadgeHeight - spBadgeIcon) / 2, spBadgeIcon, spBadgeIcon);
        VIcons::paint(painter, badge.icon, icon, badge.color);
        const qreal textX = x + spBadgePadding + spBadgeIcon + 4;
        // For a 72 wide badge the text box is 72 - 24 - 8 + 1 = 41, one more than the text, so
        // rounding does not elide it.
        text(place(textX, badgeY, width - (textX - x) - spBadgePadding + 1, spBadgeHeight), badge.text, spBadgeFont(),
             badge.color, start, own);
        x += width + spBadgeGap;
    }

    const QString notes = notesText(payment);
    if (!notes.isEmpty())
        text(place(0, badgeY + spBadgeHeight + spRowGap, inner.width(), spLine(spNotesFont())), notes, spNotesFont(),
             look.text2, start, own);
    painter.restore();
}
