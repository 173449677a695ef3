/*
 * Describes a purchase invoice to the shared document card, which does the overall layout. Static
 * helpers turn the stored status, return status, supplier, date and amounts into words and
 * colours, and the constructor collects them into the card's description. The badge is a pair of
 * functions, one that measures and one that paints, and both must use the same pill sizes or the
 * text would not fit the space reserved for it. The card's height is worked out without an
 * invoice, so it depends only on look and width.
 */
#include "features/purchase_invoices/ui/widgets/purchase_invoice_card.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/v_pill.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal piCardPadX = 7;
constexpr qreal piCardPadY = 3;
constexpr qreal piCardBadgeGap = 4;
constexpr qreal piCardReturnIcon = 10;
// The total, what was paid and what is left.
constexpr int piCardMoneyChips = 3;

// Measuring and painting both take their font from here, which keeps the measured width true to
// what is drawn.
AppTextStyle piCardBadgeStyle()
{
    return AppTextStyle::sans(11, 700).withLineHeight(1.3);
}

// extra is room for an icon beside the text. Text 41.2 wide with no icon gives 42 + 4 = 46 before
// padding; with the return icon's 16 it gives 62.
QSizeF piCardPillSize(const QString &text, qreal extra)
{
    const QFontMetricsF fm(piCardBadgeStyle().font());
    // Arabic shaped right to left can come out a little wider than measured.
    return VPill::sizeFor(
        QSizeF(std::ceil(fm.horizontalAdvance(text)) + 4 + extra, std::ceil(piCardBadgeStyle().lineHeightPx())),
        piCardPadX, piCardPadY);
}

// The status pill and, when goods went back, the return pill after it.
VDocumentCard::Badge piCardBadge(QString returnStatus)
{
    const QString returned = PurchaseInvoiceCard::returnLabel(returnStatus);
    return {[returned](const QString &status, const VDocumentCard::Look &look) {
                QSizeF size = piCardPillSize(PurchaseInvoiceCard::statusLabel(status, look.messages->isEnglish()), 0);
                // Pills 50 and 70 wide ask for 50 + 4 + 70 = 124, and the taller one sets the
                // height. An empty label means no return pill and no gap.
                if (!returned.isEmpty()) {
                    const QSizeF back = piCardPillSize(returned, piCardReturnIcon + 6);
                    size = QSizeF(size.width() + piCardBadgeGap + back.width(), std::max(size.height(), back.height()));
                }
                return size;
            },
            [returned, returnStatus](QPainter &painter, const QRectF &box, const QString &status,
                                     const VDocumentCard::Look &look) {
                const bool rtl = painter.layoutDirection() == Qt::RightToLeft;
                const QString label = PurchaseInvoiceCard::statusLabel(status, look.messages->isEnglish());
                const QColor color = PurchaseInvoiceCard::statusColor(status);
                // The box may be narrower than the size asked for. The status pill takes its width
                // first, cut to the box if needed, and the return pill gets what remains.
                const QSizeF first = piCardPillSize(label, 0).boundedTo(box.size());
                const QRectF pill(rtl ? box.right() - first.width() : box.left(), box.top(), first.width(),
                                  first.height());
                VPill::paint(painter, pill,
                             AppColors::withOpacity(color, look.brightness == Brightness::Dark ? 0.3 : 0.16));
                // The pill is a faint tint of the status colour, so its text uses a lighter shade
                // of that colour on dark and a darker one on light to stay readable.
                const QColor ink = look.brightness == Brightness::Dark ? color.lighter(140) : color.darker(170);
                VPill::paintLabel(painter, VPill::contentBox(pill, piCardPadX, piCardPadY), label,
                                  piCardBadgeStyle().font(), ink, painter.layoutDirection(), Qt::AlignHCenter);
                if (returned.isEmpty())
                    return;
                const QSizeF second = piCardPillSize(returned, piCardReturnIcon + 6);
                // In a box 100 wide with a status pill of 50, 46 remain, so a return pill of 70 is
                // cut to 46. At a width of 54 nothing remains and it is left out.
                const qreal room = box.width() - first.width() - piCardBadgeGap;
                if (room <= 0)
                    return;
                const qreal width = std::min(second.width(), room);
                const QRectF back(rtl ? pill.left() - piCardBadgeGap - width : pill.right() + piCardBadgeGap, box.top(),
                                  width, second.height());
                VPill::paint(painter, back, PurchaseInvoiceCard::returnColor(returnStatus));
                const QRectF inside = VPill::contentBox(back, piCardPadX, piCardPadY);
                // The icon leads the words: on the right right to left.
                const QRectF icon(rtl ? inside.right() - piCardReturnIcon : inside.left(),
                                  inside.center().y() - piCardReturnIcon / 2, piCardReturnIcon, piCardReturnIcon);
                VIcons::paint(painter, VIcons::exchange, icon, AppColors::white);
                // Steps past the icon's 10 and a gap of 6, the same 16 that was added when the
                // pill was measured. Change both together.
                const QRectF words = rtl ? inside.adjusted(0, 0, -(piCardReturnIcon + 6), 0)
                                         : inside.adjusted(piCardReturnIcon + 6, 0, 0, 0);
                // The return labels are Arabic in both languages, so they are drawn right to left
                // whatever the painter's direction.
                VPill::paintLabel(painter, words, returned, piCardBadgeStyle().font(), AppColors::white,
                                  Qt::RightToLeft, Qt::AlignHCenter);
            }};
}

// The number of entries must match piCardMoneyChips, which the height is computed from. A total of
// 500 with 200 paid gives "500.00", "200.00" and a red "300.00"; once fully paid, the last is
// "0.00" in the neutral colour.
std::vector<VDocumentCard::Money> piCardMoney(const PurchaseInvoice &invoice, const VDocumentCard::Look &look)
{
    const AppTheme &theme = AppTheme::of(look.brightness);
    const double left = PurchaseInvoiceCard::remaining(invoice);
    const QColor neutral = look.text2;
    return {
        {QStringLiteral("الإجمالي"), QString::number(invoice.total, 'f', 2), theme.colorScheme.primary},
        {QStringLiteral("المدفوع"), QString::number(invoice.paidAmount, 'f', 2), QColor::fromRgb(0xFF16A34A)},
        {QStringLiteral("المتبقي"), QString::number(left, 'f', 2), left > 0 ? QColor::fromRgb(0xFFDC2626) : neutral},
    };
}
} // namespace

// The plain amount stays empty because the total is already the first of the money chips.
PurchaseInvoiceCard::PurchaseInvoiceCard(const QRectF &card, const PurchaseInvoice &invoice,
                                         const std::optional<QString> &supplierName, const Look &look)
    : VDocumentCard(card,
                    {.number = invoice.invoiceNumber,
                     .status = invoice.status,
                     .accent = statusColor(invoice.status),
                     .tileOpacity = 0.15,
                     .icon = VIcons::invoice,
                     .name = supplierText(invoice, supplierName),
                     .date = dateText(invoice),
                     .amount = {},
                     .stackWhenNarrow = true,
                     .money = piCardMoney(invoice, look)},
                    piCardBadge(invoice.returnStatus), look)
{
}

qreal PurchaseInvoiceCard::height(const Look &look, qreal width)
{
    // Every card is as tall as one with a return badge beside its status.
    const Badge badge = piCardBadge(QStringLiteral("partial"));
    // A width equal to stackBelow is not stacked, so the default argument gives the unstacked
    // height.
    if (width < stackBelow)
        return VDocumentCard::stackedHeight(look, badge, QStringLiteral("draft"), width, piCardMoneyChips, false);
    return VDocumentCard::height(look, badge, QStringLiteral("draft"), piCardMoneyChips);
}

// Matches the stored text exactly, including case. A new status needs a branch here and in
// statusColor, or the badge shows the raw value on grey.
QString PurchaseInvoiceCard::statusLabel(const QString &status, bool english)
{
    if (status == u"draft")
        return english ? QStringLiteral("Draft") : QStringLiteral("مسودة");
    if (status == u"approved")
        return english ? QStringLiteral("Approved") : QStringLiteral("معتمد");
    if (status == u"partial_paid")
        return QStringLiteral("مدفوعة جزئياً");
    if (status == u"paid")
        return QStringLiteral("مدفوعة");
    if (status == u"overdue")
        return QStringLiteral("متأخرة");
    if (status == u"cancelled")
        return QStringLiteral("ملغاة");
    return status;
}

QColor PurchaseInvoiceCard::statusColor(const QString &status)
{
    if (status == u"draft")
        return QColor::fromRgb(0xFFFFB300);
    if (status == u"approved")
        return QColor::fromRgb(0xFF1E88E5);
    if (status == u"partial_paid")
        return QColor::fromRgb(0xFFFB8C00);
    if (status == u"paid")
        return QColor::fromRgb(0xFF43A047);
    if (status == u"overdue")
        return QColor::fromRgb(0xFFE53935);
    // "cancelled" has no branch of its own and gets its grey here, along with unknown statuses.
    return QColor::fromRgb(0xFF757575);
}

// The empty result for "none" or an empty status is the signal on which piCardBadge leaves the
// second pill out.
QString PurchaseInvoiceCard::returnLabel(const QString &returnStatus)
{
    if (returnStatus.isEmpty() || returnStatus == u"none")
        return {};
    return returnStatus == u"full" ? QStringLiteral("مرتجع") : QStringLiteral("مرتجع جزئي");
}

// Gives amber even for "none", so check returnLabel first, as the badge painter does.
QColor PurchaseInvoiceCard::returnColor(const QString &returnStatus)
{
    return returnStatus == u"full" ? QColor::fromRgb(0xFFE53935) : QColor::fromRgb(0xFFFFA000);
}

// An overpaid invoice, such as 120 paid on 100, counts as 0 left rather than -20.
double PurchaseInvoiceCard::remaining(const PurchaseInvoice &invoice)
{
    return std::max(0.0, invoice.total - invoice.paidAmount);
}

// The id is checked before the name, so an invoice without a supplier shows the dash even if a
// name is passed.
QString PurchaseInvoiceCard::supplierText(const PurchaseInvoice &invoice, const std::optional<QString> &supplierName)
{
    if (!invoice.supplierId || invoice.supplierId->isEmpty())
        return QStringLiteral("—");
    return supplierName.value_or(QStringLiteral("..."));
}

// The day is taken in local time: 22:30 UTC on 7 March is 8 March at UTC+3.
QString PurchaseInvoiceCard::dateText(const PurchaseInvoice &invoice)
{
    return QDateTime::fromMSecsSinceEpoch(invoice.invoiceDate.toMSecs()).date().toString(QStringLiteral("yyyy-MM-dd"));
}
