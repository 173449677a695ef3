/*
 * Decides how a voucher's type, status and reversal mark look, and paints them as rounded pills.
 * Callers get a look (label, fill and text colour) and a set of metrics, measure them with
 * pillSize, place the box themselves and pass all of it to paintPill. The measuring and painting
 * steps share their padding and icon gap, so a change to one needs the same change in the other.
 * Nothing is stored between calls: language and brightness come in as arguments.
 */
#include "features/vouchers/ui/widgets/voucher_looks.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
// Adds an opaque alpha byte to a colour written as 0xRRGGBB: 0x22C55E becomes 0xFF22C55E, that is
// red 34, green 197, blue 94.
QColor voucherHex(quint32 rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

const AppLocalizations &messages(bool english)
{
    return AppLocalizations::lookup(english ? QStringLiteral("en") : QStringLiteral("ar"));
}

// The neutral look, used for reversed vouchers and as the fallback for codes not known here.
VoucherPillLook grey(const QString &label, Brightness b)
{
    return {label, AppColors::pick(b, voucherHex(0xF1F5F9), voucherHex(0x1E293B)),
            AppColors::pick(b, voucherHex(0x475569), voucherHex(0x94A3B8))};
}
} // namespace

namespace VoucherLooks {

// The active localisation decides when there is one; without it the layout direction stands in,
// and anything not right-to-left counts as English.
bool english(const QWidget *widget)
{
    if (const AppLocalizations *active = AppLocalizations::of())
        return active->isEnglish();
    return !ResponsiveContext::isRtl(widget);
}

QString pick(const QWidget *widget, const QString &englishText, const QString &arabicText)
{
    return english(widget) ? englishText : arabicText;
}

// Codes are compared exactly, case included. The same four codes are listed in typeAccent and
// typeIcon, so a new type has to be added to all three or it gets the fallback there.
VoucherPillLook type(const QString &code, bool english, Brightness b)
{
    const AppLocalizations &m = messages(english);
    if (code == u"RV")
        return {m.receiptVoucher(), AppColors::pick(b, voucherHex(0xDCFCE7), voucherHex(0x14532D)),
                AppColors::pick(b, voucherHex(0x166534), voucherHex(0x86EFAC))};
    if (code == u"PV")
        return {m.paymentVoucher(), AppColors::pick(b, voucherHex(0xFEE2E2), voucherHex(0x7F1D1D)),
                AppColors::pick(b, voucherHex(0x991B1B), voucherHex(0xFCA5A5))};
    if (code == u"JV")
        return {m.journalVoucher(), AppColors::pick(b, voucherHex(0xDBEAFE), voucherHex(0x1E3A5F)),
                AppColors::pick(b, voucherHex(0x1E40AF), voucherHex(0x93C5FD))};
    if (code == u"CV")
        return {m.contraVoucher(), AppColors::pick(b, voucherHex(0xF3E8FF), voucherHex(0x3B0764)),
                AppColors::pick(b, voucherHex(0x6B21A8), voucherHex(0xD8B4FE))};
    // An unknown code is shown as it stands, so the pill still tells the user something.
    return grey(code, b);
}

QColor typeAccent(const QString &code)
{
    if (code == u"RV")
        return voucherHex(0x22C55E);
    if (code == u"PV")
        return voucherHex(0xEF4444);
    if (code == u"JV")
        return voucherHex(0x3B82F6);
    if (code == u"CV")
        return voucherHex(0x8B5CF6);
    return voucherHex(0x64748B);
}

VIconData typeIcon(const QString &code)
{
    if (code == u"RV")
        return VIcons::arrowDown;
    if (code == u"PV")
        return VIcons::arrowUp;
    if (code == u"JV")
        return VIcons::exchange;
    if (code == u"CV")
        return VIcons::sync;
    return VIcons::invoice;
}

VoucherPillLook status(const QString &status, bool isReversed, bool english, Brightness b)
{
    const AppLocalizations &m = messages(english);
    // Has to come before the plain cancelled case, which would otherwise win: a cancelled voucher
    // with isReversed set gets the grey reversed label, and without it the red cancelled one.
    if (status == u"cancelled" && isReversed)
        return grey(m.reversed(), b);
    if (status == u"draft")
        return {m.draft(), AppColors::pick(b, voucherHex(0xFEF3C7), voucherHex(0x78350F)),
                AppColors::pick(b, voucherHex(0x92400E), voucherHex(0xFDE68A))};
    if (status == u"approved")
        return {m.approved(), AppColors::pick(b, voucherHex(0xDCFCE7), voucherHex(0x14532D)),
                AppColors::pick(b, voucherHex(0x166534), voucherHex(0x86EFAC))};
    if (status == u"cancelled")
        return {m.cancelled(), AppColors::pick(b, voucherHex(0xFEE2E2), voucherHex(0x7F1D1D)),
                AppColors::pick(b, voucherHex(0x991B1B), voucherHex(0xFCA5A5))};
    if (status == u"reversed")
        return grey(m.reversed(), b);
    return grey(status, b);
}

VoucherPillLook reversalEntry(bool english, Brightness b)
{
    // Both wordings are written here and not taken from AppLocalizations, so a change of text is
    // made in this place.
    return {english ? QStringLiteral("Reversal Entry") : QStringLiteral("قيد عكس"),
            AppColors::pick(b, voucherHex(0xFFEDD5), voucherHex(0x7C2D12)),
            AppColors::pick(b, voucherHex(0x9A3412), voucherHex(0xFDBA74))};
}

VoucherPillMetrics smallMetrics()
{
    AppTextStyle style = AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(600);
    return {8, 3, 10, 0, style.font()};
}

VoucherPillMetrics largeMetrics()
{
    AppTextStyle style = AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).withWeight(600);
    return {14, 6, 16, 0, style.font()};
}

VoucherPillMetrics reversalMetrics(bool large)
{
    const AppTypeMetrics &scale = large ? AppTypeScale::labelMedium : AppTypeScale::labelSmall;
    AppTextStyle style = AppTextStyle::fromMetrics(scale, {}).withWeight(700);
    return large ? VoucherPillMetrics{14, 6, 16, 16, style.font()} : VoucherPillMetrics{8, 3, 10, 12, style.font()};
}

// Returns the smallest whole-pixel box that paintPill can fill without eliding the label.
QSize pillSize(const VoucherPillLook &look, const VoucherPillMetrics &metrics)
{
    const QFontMetricsF fm(metrics.font);
    qreal width = std::ceil(fm.horizontalAdvance(look.label)) + 2 * metrics.paddingX;
    // The icon's room depends on the metrics alone, so metrics with an icon size reserve it even
    // if paintPill is then called without an icon.
    if (metrics.iconSize > 0)
        width += metrics.iconSize + 4;
    const qreal height = std::max<qreal>(std::ceil(fm.height()), metrics.iconSize) + 2 * metrics.paddingY;
    // The extra pixel is slack for rounding. With a paddingX of 8 and no icon, a label 40.2 wide
    // gives 41 + 16 + 1 = 58.
    return {int(width) + 1, int(height)};
}

// Saves and restores the painter, so a caller's font, pen and layout direction survive the call.
// The box may be narrower than pillSize asked for; the label is then elided.
void paintPill(QPainter &painter, const QRectF &box, const VoucherPillLook &look, const VoucherPillMetrics &metrics,
               Qt::LayoutDirection direction, const VIconData *icon)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Capped at half the height, so a low box gets fully round ends and no distorted corners.
    const qreal radius = std::min<qreal>(metrics.radius, box.height() / 2);
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, look.fill);
    QRectF content = box.adjusted(metrics.paddingX, metrics.paddingY, -metrics.paddingX, -metrics.paddingY);
    if (icon && metrics.iconSize > 0) {
        const qreal side = metrics.iconSize;
        const qreal x = direction == Qt::RightToLeft ? content.right() - side : content.left();
        VIcons::paint(painter, *icon, QRectF(x, content.center().y() - side / 2, side, side), look.text);
        // The label is centred in what remains beside the icon, using the same 4-pixel gap that
        // pillSize counted.
        if (direction == Qt::RightToLeft)
            content.setRight(content.right() - side - 4);
        else
            content.setLeft(content.left() + side + 4);
    }
    painter.setFont(metrics.font);
    painter.setPen(look.text);
    painter.setLayoutDirection(direction);
    // The extra pixel here and the wider box below absorb fractions of a pixel, which could
    // otherwise elide or cut a label that fits.
    const QString shown = QFontMetricsF(metrics.font).elidedText(look.label, Qt::ElideRight, content.width() + 1);
    painter.drawText(content.adjusted(-1, 0, 1, 0), int(Qt::AlignCenter | Qt::TextSingleLine), shown);
    painter.restore();
}

} // namespace VoucherLooks
