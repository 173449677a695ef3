/*
 * Turns stored order values into small pills, then measures and paints them. Each badge function
 * maps a source, a flag, a return status or a pair of amounts to a text, an icon and colours; all
 * but the return badge get their two colours from one tone through toned. pillSize and paintPill
 * share font, icon side, padding and gap, so a pill painted into a box of its measured size has
 * room for its text. No state is held: language, brightness and direction come from the caller.
 */
#include "features/orders/ui/widgets/order_card_badges.h"

#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "core/utils/formatters.h"
#include "features/orders/ui/widgets/order_tones.h"
#include "shared/widgets/v_pill.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal badgeFontSize = 9;
constexpr qreal paymentFontSize = 10.5;
constexpr qreal paddingX = 7;
constexpr qreal paddingY = 2;
constexpr qreal iconGap = 3;

OrderCardPill toned(const QString &text, OrderIcon icon, const QColor &tone, qreal fontSize, Brightness brightness)
{
    const StatusColors::Pair pair = StatusColors::resolve(tone, brightness);
    return {text, icon, pair.background, pair.foreground, fontSize};
}

QFont pillFont(qreal size)
{
    // Half sizes are kept: 10.5 is drawn as a point size would be, a little over 10 pixels.
    QFont font = AppTextStyle::sans(size, 700).font();
    // setPixelSize takes an int, so the size is rounded: 9 stays 9 and 10.5 becomes 11. The lower
    // bound of 1 is there because Qt refuses pixel sizes of zero or less.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    return font;
}

qreal iconSide(qreal fontSize)
{
    // A quarter larger than the font size, rounded up: 9 gives ceil(11.25) = 12 and 10.5 gives
    // ceil(13.125) = 14.
    return std::ceil(fontSize * 1.25);
}

} // namespace

OrderIcon OrderCardBadges::paymentIcon(const QString &paymentMethod)
{
    if (paymentMethod == u"cash")
        return OrderIcon::banknotes;
    if (paymentMethod == u"card")
        return OrderIcon::creditCard;
    if (paymentMethod == u"bank_transfer")
        return OrderIcon::bank;
    return OrderIcon::receipt;
}

QColor OrderCardBadges::sourceColor(const QString &source)
{
    // The keys and colours match those in originBadge, so the payment tile and the origin pill
    // agree; a new source has to be added to both.
    const QString key = source.toLower();
    if (key == u"pos_mobile")
        return AppColors::info;
    if (key == u"pos_web")
        return OrderTones::purple;
    if (key == u"online_store" || key == u"online")
        return AppColors::danger;
    return AppColors::accent;
}

OrderCardPill OrderCardBadges::syncBadge(bool synced, bool english, Brightness brightness)
{
    if (synced)
        return toned(english ? QStringLiteral("Synced") : QStringLiteral("متزامن"), OrderIcon::cloudCheck,
                     AppColors::accent, badgeFontSize, brightness);
    return toned(english ? QStringLiteral("Pending") : QStringLiteral("قيد الانتظار"), OrderIcon::cloudSync,
                 AppColors::danger, badgeFontSize, brightness);
}

OrderCardPill OrderCardBadges::originBadge(const QString &source, bool english, Brightness brightness)
{
    const QString key = source.toLower();
    if (key == u"online_store" || key == u"online")
        return toned(english ? QStringLiteral("Server") : QStringLiteral("السيرفر"), OrderIcon::cloud,
                     AppColors::danger, badgeFontSize, brightness);
    if (key == u"pos_mobile")
        return toned(english ? QStringLiteral("App · Mobile") : QStringLiteral("التطبيق · جوال"), OrderIcon::phone,
                     AppColors::info, badgeFontSize, brightness);
    if (key == u"pos_web")
        return toned(english ? QStringLiteral("App · Web") : QStringLiteral("التطبيق · ويب"), OrderIcon::desktop,
                     OrderTones::purple, badgeFontSize, brightness);
    // An unrecognised source is labelled as the app, with the same accent tone that sourceColor
    // falls back to.
    return toned(english ? QStringLiteral("App") : QStringLiteral("التطبيق"), OrderIcon::pointOfSale,
                 AppColors::accent, badgeFontSize, brightness);
}

std::optional<OrderCardPill> OrderCardBadges::returnBadge(const QString &returnStatus)
{
    // These pills set their colours directly, white on a fixed ground, so they look the same at
    // either brightness.
    if (returnStatus == u"full")
        return OrderCardPill{QStringLiteral("مرتجع"), OrderIcon::returned, OrderTones::returnedFull, AppColors::white,
                             badgeFontSize};
    if (returnStatus == u"partial")
        return OrderCardPill{QStringLiteral("مرتجع جزئي"), OrderIcon::returned, OrderTones::returnedPartly,
                             AppColors::white, badgeFontSize};
    return std::nullopt;
}

std::vector<OrderCardPill> OrderCardBadges::paymentRow(double total, double paid, bool english, Brightness brightness)
{
    const double remaining = std::max(0.0, total - paid);
    // Tested before the paid amount, so an order with a total of 0 and nothing paid reads as fully
    // paid, not as unpaid. Overpayment ends here too, since the remainder is clamped to 0.
    if (remaining <= paymentTolerance)
        return {toned(english ? QStringLiteral("Fully paid") : QStringLiteral("مدفوع بالكامل"), OrderIcon::checkCircle,
                      AppColors::accent, paymentFontSize, brightness)};
    const QString left = Formatters::amount(remaining);
    // A payment within the tolerance counts as none. For a total of 100, paying 40 gives two
    // pills, 40 of 100 and then 60 left, while paying 0.01 gives the single unpaid pill.
    if (paid > paymentTolerance) {
        const QString paidText = english ? u"Paid "_qs + Formatters::amount(paid) + u" of "_qs + Formatters::amount(total)
                                         : u"مدفوع "_qs + Formatters::amount(paid) + u" من "_qs + Formatters::amount(total);
        return {toned(paidText, OrderIcon::partRing, AppColors::danger, paymentFontSize, brightness),
                toned((english ? u"Remaining "_qs : u"متبقي "_qs) + left, OrderIcon::arrowDown, AppColors::danger,
                      paymentFontSize, brightness)};
    }
    return {toned((english ? u"Unpaid · remaining "_qs : u"غير مدفوع · متبقي "_qs) + left, OrderIcon::crossedCircle,
                  AppColors::danger, paymentFontSize, brightness)};
}

QSize OrderCardBadges::pillSize(const OrderCardPill &pill)
{
    const QFontMetricsF metrics(pillFont(pill.fontSize));
    const qreal side = iconSide(pill.fontSize);
    // Icon, gap and text make the width; the taller of icon and text line makes the height. The
    // text is rounded up so that a lost fraction of a pixel cannot cut its last letter.
    const QSizeF content(side + iconGap + std::ceil(metrics.horizontalAdvance(pill.text)),
                         std::max(side, std::ceil(metrics.height())));
    return VPill::sizeFor(content, paddingX, paddingY);
}

void OrderCardBadges::paintPill(QPainter &painter, const QRectF &box, const OrderCardPill &pill,
                                Qt::LayoutDirection direction)
{
    VPill::paint(painter, box, pill.background);
    QRectF content = VPill::contentBox(box, paddingX, paddingY);
    const qreal side = iconSide(pill.fontSize);
    const bool rtl = direction == Qt::RightToLeft;
    // The icon sits where reading starts, the right edge for right-to-left, and is centred
    // vertically.
    const QRectF icon(rtl ? content.right() - side : content.left(), content.center().y() - side / 2, side, side);
    OrderIcons::paint(painter, pill.icon, icon, pill.foreground, 1.4);
    // Takes the icon and its gap off the side the icon occupies; what remains of the content box
    // is the label's room.
    if (rtl)
        content.setRight(icon.left() - iconGap);
    else
        content.setLeft(icon.right() + iconGap);
    // The extra pixel on each side absorbs rounding in the text width. AlignAbsolute stops Qt from
    // swapping left and right for right-to-left text, because the side has already been chosen
    // here.
    VPill::paintLabel(painter, content.adjusted(-1, 0, 1, 0), pill.text, pillFont(pill.fontSize), pill.foreground,
                      direction, Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
}
